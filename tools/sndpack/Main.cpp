// sndpack: makes the game's sound files. "fsb DESC OUT" writes a sound file from a sound
// description, "sis DESC OUT" an info file from an info description, "wav DESC OUT" a WAV
// file of a description's first sub-sound, and "list FILE" lists a sound or info file back
// (SoundPack.h gives the descriptions). A bad input gives exit code 1 and a one-line
// reason; bad usage exit code 2.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fmodex/SoundFile.h"
#include "sndpack/SoundPack.h"

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: sndpack fsb|sis|wav DESCRIPTION OUT | sndpack list FILE\n");
    return 2;
}

// Returns the exit code itself, so a caller can report and leave in one return statement.
int Fail(const char* path, const std::string& reason)
{
    std::fprintf(stderr, "sndpack: %s: %s\n", path, reason.c_str());
    return 1;
}

// Writes to a temporary file beside the target and renames it over the target only once it is
// complete, so a failed write leaves an existing output as it was.
bool WriteBytes(const char* path, const std::vector<uint8_t>& bytes)
{
    const std::string temporary = std::string(path) + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    // The flush pushes buffered bytes out here, so an error that fwrite did not see still counts
    // as a failure.
    const bool ok =
        std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    // The order matters: fclose runs first on every path, and the rename is reached only if the
    // close and the write both succeeded.
    if (std::fclose(file) != 0 || !ok || std::rename(temporary.c_str(), path) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Keeps the trailing slash because the parser joins folder and WAV name directly: "snd/a.txt"
// gives "snd/", while "a.txt" gives an empty prefix.
std::string FolderOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? std::string(path, size_t(slash - path + 1)) : std::string();
}

int List(const char* path)
{
    std::vector<uint8_t> bytes;
    if (!sndpack::ReadBytes(path, bytes)) return Fail(path, "cannot be read");
    // Anything without this magic is listed as an info file, whose own magic is printed but not
    // checked.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "QFSB", 4) == 0)
    {
        static FMOD::File::SSoundFile s_file;
        char error[128];
        if (!FMOD::File::ReadSoundFile(bytes.data(), bytes.size(), s_file, error, sizeof(error)))
            return Fail(path, error);
        std::printf("sound file: %u sub-sounds\n", s_file.m_uSubSounds);
        for (uint32_t i = 0; i < s_file.m_uSubSounds; ++i)
        {
            const FMOD::File::SSubSound& sub = s_file.m_aSub[i];
            std::printf("  %u: rate %u channels %u frames %u (%.3f s)\n", i, sub.m_uRate, sub.m_uChannels,
                        sub.m_uFrames, double(sub.m_uFrames) / sub.m_uRate);
        }
        return 0;
    }
    // The highest header byte read below is index 12, so 13 bytes are enough even for a truncated
    // file.
    if (bytes.size() < 13) return Fail(path, "shorter than an info file's header");
    std::printf("info file: magic %.4s first %u count %u 3d %u type %u mode %u\n",
                reinterpret_cast<const char*>(bytes.data()), sndpack::GetU16(&bytes[4]),
                sndpack::GetU16(&bytes[8]), bytes[10], bytes[11], bytes[12]);
    // The walk follows each record's own size, not the header's count. With first 16 and two
    // 8-byte records it visits 16 and 24, then stops at 32, the end of the file.
    size_t at = sndpack::GetU16(&bytes[4]);
    for (int i = 0; i < 32 && at + 6 <= bytes.size(); ++i)
    {
        const uint32_t size = sndpack::GetU16(&bytes[at]);
        std::printf("  record %d: size %u stream %u loop %u\n", i, size, bytes[at + 4], bytes[at + 5]);
        // A size of 0 would list the same record again and again.
        if (size < 6) break;
        at += size;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "list") == 0) return List(argv[2]);
    if (argc != 4) return Usage();
    const char* kind = argv[1];
    std::vector<uint8_t> text;
    if (!sndpack::ReadBytes(argv[2], text)) return Fail(argv[2], "cannot be read");
    const std::string description(text.begin(), text.end());
    std::vector<uint8_t> bytes;
    std::string error;
    if (std::strcmp(kind, "sis") == 0)
    {
        if (!sndpack::WriteInfoFile(description, bytes, error)) return Fail(argv[2], error);
    }
    else if (std::strcmp(kind, "fsb") == 0 || std::strcmp(kind, "wav") == 0)
    {
        std::vector<sndpack::SSub> subs;
        if (!sndpack::ParseSoundDescription(description, FolderOf(argv[2]), subs, error))
            return Fail(argv[2], error);
        // front() relies on the parser having refused a description without sub-sounds.
        bytes = kind[0] == 'f' ? sndpack::WriteSoundFile(subs) : sndpack::WriteWav(subs.front());
    }
    else
        return Usage();
    if (!WriteBytes(argv[3], bytes)) return Fail(argv[3], "cannot be written");
    return 0;
}
