// Fixtures of the file-layer tests.
#include "FilesTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <zlib.h>

#include "gap/SceneFile.h"

#include "core/files/FolderArchive.h"
#include "gap/File.h"

namespace fs = std::filesystem;

// Prepares the disk state and the test data that the file-layer tests run against. The fixture
// points the engine's base folder at a scratch folder before a test and undoes that afterwards, so
// an engine path such as data/a.txt resolves below the scratch folder. The zip builder grows one
// byte buffer through small little-endian append helpers, and the scene builders feed a scene
// writer and copy out the bytes it finishes with.
Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes MixedBytes(size_t size, uint32_t seed)
{
    static const char* const kWords[] = {"<node name=\"", "\" value=\"", "\"/>\n",
                                         "strength",      "data/",       "0.5"};
    Bytes out;
    out.reserve(size);
    // Multiplying by an odd number modulo 2^32 keeps distinct seeds distinct; seed 0 starts at 1.
    uint32_t x = seed * 2654435761u + 1;
    while (out.size() < size)
    {
        x = x * 1664525u + 1013904223u;
        // The top four bits give 0 to 15, so about 11 rounds in 16 append a word. A word has at
        // most 12 bytes and a noise run 24, so noise still makes up a large share of the bytes.
        if ((x >> 28) < 11)
        {
            const char* word = kWords[(x >> 8) % 6];
            // The size is checked per byte, so the last word is cut short and the result has
            // exactly the size asked for.
            while (*word && out.size() < size)
                out.push_back(uint8_t(*word++));
        }
        else
        {
            for (int i = 0; i < 24 && out.size() < size; ++i)
            {
                x = x * 1664525u + 1013904223u;
                out.push_back(uint8_t(x >> 24));
            }
        }
    }
    return out;
}

void CScratchFolderTest::SetUp()
{
    // A fatal failure in SetUp makes googletest skip the test body; TearDown still runs.
    ASSERT_TRUE(m_scratch.IsValid());
    m_folder = m_scratch.Path();
    ASSERT_TRUE(Gap::Core::igFileContext::get().setBaseFolder(m_folder.c_str()));
}

void CScratchFolderTest::TearDown()
{
    // Mounts and base folder are process-wide and would leak into the next test. This runs before
    // m_scratch is destroyed, so the archives are let go while their folder still exists.
    UnmountFolderArchives();
    Gap::Core::igFileContext::get().setBaseFolder("");
}

std::string CScratchFolderTest::Path(const std::string& relative) const
{
    return m_scratch.Path(relative);
}

void CScratchFolderTest::Write(const std::string& relative, const Bytes& data) const
{
    ASSERT_TRUE(m_scratch.Write(relative, std::string(data.begin(), data.end()))) << relative;
}

Bytes CScratchFolderTest::Read(const std::string& relative) const
{
    Bytes out;
    FILE* file = fopen(Path(relative).c_str(), "rb");
    // A file that does not open reads as empty, just like an empty file; Exists tells the two
    // apart.
    if (!file) return out;
    // An int, so that the byte 0xFF stays distinct from EOF.
    int c;
    while ((c = fgetc(file)) != EOF)
        out.push_back(uint8_t(c));
    fclose(file);
    return out;
}

bool CScratchFolderTest::Exists(const std::string& relative) const
{
    return fs::exists(Path(relative));
}

namespace
{
// Keeps the low 16 bits, low byte first: 0x6000 becomes 00 60.
void Put16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutBytes(Bytes& out, const Bytes& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}
void PutText(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

Bytes RawDeflate(const Bytes& data)
{
    z_stream stream = {};
    // Negative window bits give a raw deflate stream without zlib header and checksum, which is
    // what a zip entry holds.
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound is taken after the init because it depends on the stream's settings; with that
    // much room one Z_FINISH call completes the stream.
    Bytes out(deflateBound(&stream, uLong(data.size())));
    stream.next_in = const_cast<uint8_t*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}
} // namespace

Bytes TypicalExtraField()
{
    Bytes extra;
    Put16(extra, 0x5455); // extended timestamp: flags, modification and access time
    // One flag byte and two 4-byte times make 9.
    Put16(extra, 9);
    extra.push_back(3);
    Put32(extra, 1700000000);
    Put32(extra, 1700000000);
    Put16(extra, 0x7875); // Unix uid and gid
    // A version byte, then a length byte and a 4-byte id twice: 1 + 5 + 5 = 11.
    Put16(extra, 11);
    extra.push_back(1);
    extra.push_back(4);
    Put32(extra, 1000);
    extra.push_back(4);
    Put32(extra, 1000);
    return extra;
}

Bytes BuildZip(const std::vector<SZipEntrySpec>& entries, const std::string& comment)
{
    Bytes out;
    Bytes central;
    for (const SZipEntrySpec& entry : entries)
    {
        uint32_t crc = uint32_t(crc32(0, entry.m_data.data(), uInt(entry.m_data.size())));
        // The flipped bit goes into both the local and the central header, so the two agree and
        // just the content contradicts them.
        if (entry.m_bWrongCrc) crc ^= 0x00010000;
        Bytes stored = entry.m_bDeflate ? RawDeflate(entry.m_data) : entry.m_data;
        // Taken before the local header is appended, so it is that header's position; the first
        // entry gets 0.
        uint32_t offset = uint32_t(out.size());
        uint16_t method = entry.m_bDeflate ? 8 : 0;
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, 0);
        Put16(out, method);
        // DOS time keeps the hour from bit 11: 12 << 11 is 0x6000. The date counts years from 1980
        // at bit 9 and months at bit 5: 44 << 9 | 1 << 5 | 1 is 0x5821.
        Put16(out, 0x6000); // 12:00:00
        Put16(out, 0x5821); // 2024-01-01
        Put32(out, crc);
        Put32(out, uint32_t(stored.size()));
        Put32(out, uint32_t(entry.m_data.size()));
        Put16(out, uint32_t(entry.m_name.size()));
        Put16(out, uint32_t(entry.m_localExtra.size()));
        PutText(out, entry.m_name);
        PutBytes(out, entry.m_localExtra);
        PutBytes(out, stored);

        Put32(central, 0x02014b50);
        Put16(central, 0x031E);
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, method);
        Put16(central, 0x6000);
        Put16(central, 0x5821);
        Put32(central, crc);
        Put32(central, uint32_t(stored.size()));
        Put32(central, uint32_t(entry.m_data.size()));
        Put16(central, uint32_t(entry.m_name.size()));
        // The central record declares no extra field even when the local header has one, so a
        // reader must take the local header's own lengths to find the data.
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        PutText(central, entry.m_name);
    }
    uint32_t centralOffset = uint32_t(out.size());
    PutBytes(out, central);
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint32_t(entries.size()));
    Put16(out, uint32_t(entries.size()));
    Put32(out, uint32_t(central.size()));
    Put32(out, centralOffset);
    Put16(out, uint32_t(comment.size() & 0xFFFF));
    PutText(out, comment);
    return out;
}

Bytes ReadEngineFile(const char* path, bool* archived)
{
    Bytes out;
    Gap::igSmartPointer<Gap::Core::igStandardFile> file(
        Gap::Core::igStandardFile::instantiateFromPool(nullptr));
    if (!file->open(path, "rb"))
    {
        // The ASSERT macros return without a value and cannot be used here, so the failure is
        // recorded and empty bytes go back. The archived flag then keeps the caller's value.
        ADD_FAILURE() << "cannot open " << path;
        return out;
    }
    if (archived) *archived = file->isArchived();
    uint8_t chunk[4096];
    int64_t count;
    while ((count = file->read(chunk, 1, sizeof(chunk))) > 0)
        out.insert(out.end(), chunk, chunk + count);
    file->close();
    return out;
}

uint32_t WriteLoopingAnimation(Gap::Core::igSceneWriter& writer, const char* name)
{
    writer.beginObject("igAnimation");
    writer.addBytes("_name", name, uint32_t(std::strlen(name)));
    writer.addFloat("_duration", 1.0f);
    writer.addInt("_loop", 1);
    writer.addFloat("_speed", 0.0f);
    writer.addFloat("_rootX", 0.0f);
    writer.addFloat("_rootY", 0.0f);
    writer.addFloat("_rootZ", 0.0f);
    writer.addInt("_root", 0);
    return writer.endObject();
}

Bytes MotionSceneFile(const std::vector<const char*>& names)
{
    Gap::Core::igSceneWriter writer;
    for (const char* name : names)
        WriteLoopingAnimation(writer, name);
    const std::vector<uint8_t> bytes = writer.finish();
    return Bytes(bytes.begin(), bytes.end());
}

Bytes SceneInfoFile()
{
    Gap::Core::igSceneWriter writer;
    writer.beginObject("igGroup");
    writer.addBytes("_name", "root", 4);
    writer.addRef("_parent", 0);
    writer.addRef("_bound", 0);
    // The group is finished first because the scene info refers to it by the id that endObject
    // returns.
    const uint32_t root = writer.endObject();
    writer.beginObject("igSceneInfo");
    writer.addRef("_sceneGraph", root);
    writer.endObject();
    const std::vector<uint8_t> bytes = writer.finish();
    return Bytes(bytes.begin(), bytes.end());
}
