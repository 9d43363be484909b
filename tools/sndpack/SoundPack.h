// sndpack's writers, shared with the tests that need sound fixtures: sound files (".fsb",
// the layout of platform/fmodex/SoundFile.h) from short sound descriptions or WAV files,
// sound info files (".sis") byte for byte from a small text description, and WAV files.
//
// A sound description, one statement a line ('#' starts a comment):
//   rate N               sample rate of the sub-sounds that follow (22050)
//   channels N           channel count of the sub-sounds that follow (1)
//   envelope A R         attack and release in seconds for the sub-sounds that follow (0 0)
//   sub tone HZ SECONDS [AMPLITUDE]
//   sub noise SECONDS [AMPLITUDE]
//   sub silence SECONDS
//   sub tune BEAT AMPLITUDE NOTE...   one sub-sound of notes BEAT seconds each: a note is a
//                        frequency in Hz, 0 a rest; each note fades in and out over 10 ms
//   sub wav FILE         a 16-bit PCM WAV file as it is (relative to the description)
// An info description writes, in this order, a 16-byte header and 8-byte records:
//   magic TEXT (0SIS)   first N (16)   count N (records)   3d N (0)   type N (0)   mode N (0)
//   record STREAM LOOP [SIZE]         one sub-sound record (size 8 unless given)
//   truncate N                        the file is cut to N bytes
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace sndpack
{
struct SSub
{
    uint32_t m_uRate = 22050;
    uint32_t m_uChannels = 1;
    std::vector<int16_t> m_samples; // interleaved
};

inline void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

inline void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// A tune: the notes one after another, each a tone of the beat (0 a rest) with a short
// fade at both ends against clicks, the whole shaped by the envelope.
inline SSub MakeTune(const std::vector<double>& notes, double beat, double amplitude, uint32_t rate,
                     uint32_t channels, double attack, double release)
{
    SSub sub;
    sub.m_uRate = rate;
    sub.m_uChannels = channels;
    const uint32_t per = uint32_t(beat * rate + 0.5);
    const double seconds = double(per) * double(notes.size()) / rate;
    const double fade = 0.01;
    for (size_t n = 0; n < notes.size(); ++n)
        for (uint32_t f = 0; f < per; ++f)
        {
            const double local = double(f) / rate, t = double(n * per + f) / rate;
            double gain = notes[n] > 0.0 ? amplitude : 0.0;
            if (local < fade) gain *= local / fade;
            if (beat - local < fade) gain *= (beat - local) / fade;
            if (attack > 0.0 && t < attack) gain *= t / attack;
            if (release > 0.0 && seconds - t < release) gain *= (seconds - t) / release;
            const double v = std::sin(2.0 * M_PI * notes[n] * local) * gain;
            const int16_t s = int16_t(std::lround(std::fmax(-1.0, std::fmin(1.0, v)) * 32767.0));
            for (uint32_t c = 0; c < channels; ++c)
                sub.m_samples.push_back(s);
        }
    return sub;
}

// The bytes of a sound file of the sub-sounds.
inline std::vector<uint8_t> WriteSoundFile(const std::vector<SSub>& subs)
{
    std::vector<uint8_t> out = {'Q', 'F', 'S', 'B'};
    PutU32(out, 1);
    PutU32(out, uint32_t(subs.size()));
    for (const SSub& sub : subs)
    {
        PutU32(out, sub.m_uRate);
        PutU16(out, sub.m_uChannels);
        PutU16(out, 0);
        PutU32(out, uint32_t(sub.m_samples.size() / (sub.m_uChannels ? sub.m_uChannels : 1)));
        for (int16_t s : sub.m_samples)
            PutU16(out, uint16_t(s));
    }
    return out;
}

// A sub-sound of the seconds: a tone, noise or silence shaped by the envelope.
inline SSub MakeSub(const std::string& kind, double hz, double seconds, double amplitude, uint32_t rate,
                    uint32_t channels, double attack, double release)
{
    SSub sub;
    sub.m_uRate = rate;
    sub.m_uChannels = channels;
    const uint32_t frames = uint32_t(seconds * rate + 0.5);
    uint32_t noise = 12345;
    for (uint32_t f = 0; f < frames; ++f)
    {
        const double t = double(f) / rate;
        double v = 0.0;
        if (kind == "tone")
            v = std::sin(2.0 * M_PI * hz * t);
        else if (kind == "noise")
        {
            noise = noise * 1103515245u + 12345u;
            v = double((noise >> 16) & 0x7fff) / 16383.5 - 1.0;
        }
        double gain = amplitude;
        if (attack > 0.0 && t < attack) gain *= t / attack;
        const double left = seconds - t;
        if (release > 0.0 && left < release) gain *= left / release;
        const int16_t s = int16_t(std::lround(std::fmax(-1.0, std::fmin(1.0, v * gain)) * 32767.0));
        for (uint32_t c = 0; c < channels; ++c)
            sub.m_samples.push_back(s);
    }
    return sub;
}

inline uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint32_t GetU16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// A 16-bit PCM WAV file's samples; false with the reason.
inline bool ReadWav(const std::vector<uint8_t>& bytes, SSub& out, std::string& error)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    {
        error = "not a WAV file";
        return false;
    }
    bool format = false;
    size_t at = 12;
    while (bytes.size() - at >= 8)
    {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t size = GetU32(chunk + 4);
        if (size > bytes.size() - at - 8)
        {
            error = "a WAV chunk is cut short";
            return false;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16)
        {
            if (GetU16(chunk + 8) != 1 || GetU16(chunk + 22) != 16)
            {
                error = "only 16-bit PCM WAV files are read";
                return false;
            }
            out.m_uChannels = GetU16(chunk + 10);
            out.m_uRate = GetU32(chunk + 12);
            format = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (!format || out.m_uChannels == 0)
            {
                error = "the WAV data comes before its format";
                return false;
            }
            const uint32_t frames = size / (2 * out.m_uChannels);
            out.m_samples.resize(size_t(frames) * out.m_uChannels);
            for (size_t i = 0; i < out.m_samples.size(); ++i)
                out.m_samples[i] = int16_t(GetU16(chunk + 8 + 2 * i));
            return true;
        }
        at += 8 + size + (size & 1);
    }
    error = "the WAV file has no data";
    return false;
}

// A 16-bit PCM WAV file of one sub-sound.
inline std::vector<uint8_t> WriteWav(const SSub& sub)
{
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    const uint32_t data = uint32_t(sub.m_samples.size() * 2);
    PutU32(out, 36 + data);
    for (char c : std::string("WAVEfmt "))
        out.push_back(uint8_t(c));
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, sub.m_uChannels);
    PutU32(out, sub.m_uRate);
    PutU32(out, sub.m_uRate * sub.m_uChannels * 2);
    PutU16(out, sub.m_uChannels * 2);
    PutU16(out, 16);
    for (char c : std::string("data"))
        out.push_back(uint8_t(c));
    PutU32(out, data);
    for (int16_t s : sub.m_samples)
        PutU16(out, uint16_t(s));
    return out;
}

inline bool ReadBytes(const std::string& path, std::vector<uint8_t>& out)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        out.insert(out.end(), chunk, chunk + got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// The sub-sounds of a sound description; false with "line N: reason".
inline bool ParseSoundDescription(const std::string& text, const std::string& folder, std::vector<SSub>& subs,
                                  std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    uint32_t rate = 22050, channels = 1;
    double attack = 0.0, release = 0.0;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        const auto fail = [&](const char* reason)
        {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        };
        if (word == "rate")
        {
            if (!(words >> rate) || rate < 1000 || rate > 192000) return fail("rate must be 1000 to 192000");
        }
        else if (word == "channels")
        {
            if (!(words >> channels) || channels < 1 || channels > 8) return fail("channels must be 1 to 8");
        }
        else if (word == "envelope")
        {
            if (!(words >> attack >> release) || attack < 0 || release < 0)
                return fail("envelope ATTACK RELEASE");
        }
        else if (word == "sub")
        {
            std::string kind;
            words >> kind;
            double hz = 0.0, seconds = 0.0, amplitude = 0.5;
            if (kind == "tone")
            {
                if (!(words >> hz >> seconds)) return fail("sub tone HZ SECONDS [AMPLITUDE]");
                words >> amplitude;
            }
            else if (kind == "noise")
            {
                if (!(words >> seconds)) return fail("sub noise SECONDS [AMPLITUDE]");
                words >> amplitude;
            }
            else if (kind == "silence")
            {
                if (!(words >> seconds)) return fail("sub silence SECONDS");
            }
            else if (kind == "tune")
            {
                double beat = 0.0;
                if (!(words >> beat >> amplitude)) return fail("sub tune BEAT AMPLITUDE NOTE...");
                std::vector<double> notes;
                double note = 0.0;
                while (words >> note)
                {
                    if (note < 0.0 || note > 20000.0) return fail("a note is 0 to 20000 Hz");
                    notes.push_back(note);
                }
                if (!words.eof()) return fail("a note is a number");
                if (notes.empty() || notes.size() > 1024) return fail("a tune has 1 to 1024 notes");
                if (!(beat >= 0.02 && beat <= 10.0)) return fail("the beat must be 0.02 to 10 seconds");
                if (beat * double(notes.size()) > 600.0) return fail("seconds must be 0 to 600");
                subs.push_back(MakeTune(notes, beat, amplitude, rate, channels, attack, release));
                continue;
            }
            else if (kind == "wav")
            {
                std::string file;
                if (!(words >> file)) return fail("sub wav FILE");
                std::vector<uint8_t> bytes;
                if (!ReadBytes(folder + file, bytes)) return fail("the WAV file cannot be read");
                SSub sub;
                std::string reason;
                if (!ReadWav(bytes, sub, reason)) return fail(reason.c_str());
                subs.push_back(sub);
                continue;
            }
            else
                return fail("sub tone, noise, silence, tune or wav");
            if (seconds < 0.0 || seconds > 600.0) return fail("seconds must be 0 to 600");
            subs.push_back(MakeSub(kind, hz, seconds, amplitude, rate, channels, attack, release));
        }
        else
            return fail("unknown statement");
    }
    if (subs.empty() || subs.size() > 256)
    {
        error = "a sound has 1 to 256 sub-sounds";
        return false;
    }
    return true;
}

// The bytes of an info description; false with "line N: reason".
inline bool WriteInfoFile(const std::string& text, std::vector<uint8_t>& out, std::string& error)
{
    std::string magic = "0SIS";
    uint32_t first = 16, type = 0, mode = 0, threeD = 0;
    long count = -1, truncate = -1;
    struct SRecord
    {
        uint32_t m_uStream, m_uLoop, m_uSize;
    };
    std::vector<SRecord> records;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        bool ok = true;
        if (word == "magic")
            ok = bool(words >> magic) && magic.size() == 4;
        else if (word == "first")
            ok = bool(words >> first) && first <= 0xffff;
        else if (word == "count")
            ok = bool(words >> count) && count >= 0 && count <= 0xffff;
        else if (word == "3d")
            ok = bool(words >> threeD) && threeD <= 255;
        else if (word == "type")
            ok = bool(words >> type) && type <= 255;
        else if (word == "mode")
            ok = bool(words >> mode) && mode <= 255;
        else if (word == "truncate")
            ok = bool(words >> truncate) && truncate >= 0;
        else if (word == "record")
        {
            SRecord record = {0, 0, 8};
            ok = bool(words >> record.m_uStream >> record.m_uLoop) && record.m_uStream <= 255 &&
                 record.m_uLoop <= 255;
            if (ok && (words >> record.m_uSize)) ok = record.m_uSize <= 0xffff;
            records.push_back(record);
        }
        else
            ok = false;
        if (!ok)
        {
            error = "line " + std::to_string(number) + ": bad statement or value";
            return false;
        }
    }
    out.assign(magic.begin(), magic.end());
    PutU16(out, first);
    PutU16(out, 0);
    PutU16(out, uint32_t(count >= 0 ? count : long(records.size())));
    out.push_back(uint8_t(threeD));
    out.push_back(uint8_t(type));
    out.push_back(uint8_t(mode));
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
    // Records start at the first-record offset; without records the offset is only written.
    while (!records.empty() && out.size() < first)
        out.push_back(0);
    for (const SRecord& record : records)
    {
        PutU16(out, record.m_uSize);
        PutU16(out, 0);
        out.push_back(uint8_t(record.m_uStream));
        out.push_back(uint8_t(record.m_uLoop));
        out.push_back(0);
        out.push_back(0);
    }
    if (truncate >= 0 && size_t(truncate) < out.size()) out.resize(size_t(truncate));
    return true;
}
} // namespace sndpack
