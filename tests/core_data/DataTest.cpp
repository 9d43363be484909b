// The data tests' scratch folder, file writers, error log and record layout.
#include "DataTest.h"

#include "support/DataFolder.h"

#include "core/ConfigSystem.h"
#include "core/Report.h"
#include "core/data/XmlCache.h"
#include "core/files/FileMgr.h"

namespace datatest
{
namespace
{
// Every CErrorLog reads this one list, so it keeps its messages after a log ends, until the next
// outermost log clears it.
std::vector<std::string> g_messages;
int g_logs = 0;

void Collect(const char* message)
{
    g_messages.emplace_back(message);
}

// Made before any test runs, so that the file manager starts on it; removed at the end.
CDataFolderEnvironment* g_pScratch = static_cast<CDataFolderEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new CDataFolderEnvironment("qzt-data")));
} // namespace

const std::string& Folder()
{
    return g_pScratch->m_folder;
}

// A failed ASSERT leaves only this helper, so the calling test is marked as failed but runs on.
void WriteFile(const std::string& path, const void* bytes, size_t size)
{
    ASSERT_TRUE(g_pScratch->m_scratch.Write(path, std::string(static_cast<const char*>(bytes), size))) << path;
}

void WriteText(const std::string& path, const std::string& text)
{
    WriteFile(path, text.data(), text.size());
}

void RemoveFile(const std::string& path)
{
    g_pScratch->m_scratch.Remove(path);
}

// A function that returns a value cannot use ASSERT, so a text that does not compile is reported
// with the compiler's error and the caller still gets the bytes.
std::vector<char> Compile(const std::string& xml)
{
    std::vector<char> bytes;
    std::string error;
    EXPECT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    return bytes;
}

void WriteCompiled(const std::string& path, const std::string& xml)
{
    std::vector<char> bytes = Compile(xml);
    WriteFile(path, bytes.data(), bytes.size());
}

// The order matters: the file must exist before the settings open, and LC_ALL must hold the locale
// while the cache chooses. The last argument of setenv replaces a value already in the
// environment.
void ChooseLanguages(const std::string& buildLines, const char* locale)
{
    WriteText("build.ini", "[BUILD]\n" + buildLines);
    setenv("LC_ALL", locale, 1);
    CBuildConfigSystem build;
    build.Open("build", 0);
    GetXmlCache().ChooseLanguages(build);
    build.Close();
    unsetenv("LC_ALL");
}

CErrorLog::CErrorLog()
{
    // Only the outermost log clears the list. A second log made inside a first one takes the count
    // from 1 to 2 and keeps what the first has collected.
    if (g_logs++ == 0) g_messages.clear();
    core::SetErrorSink(Collect);
}

CErrorLog::~CErrorLog()
{
    if (--g_logs == 0) core::SetErrorSink(nullptr);
}

const std::vector<std::string>& CErrorLog::Messages() const
{
    return g_messages;
}

bool CErrorLog::Contains(const char* text) const
{
    for (const std::string& message : g_messages)
        if (message.find(text) != std::string::npos) return true;
    return false;
}

// Works in two passes. Links may point to later records and strings lie behind the last record, so
// every record offset and the end must be known before a word is written.
std::vector<char> LayOut(const std::vector<SRawRecord>& records)
{
    std::vector<uint32_t> offsets;
    uint32_t end = xmlb::kHeaderSize;
    for (const SRawRecord& record : records)
    {
        offsets.push_back(end);
        end += uint32_t(xmlb::kRecordSize + xmlb::kAttributeSize * record.m_attributes.size());
    }
    std::string strings;
    std::vector<std::pair<std::string, uint32_t>> stored;
    auto place = [&](const std::string& text)
    {
        // A text used twice is stored once, and both uses get the same offset.
        for (const auto& [known, at] : stored)
            if (known == text) return at;
        const uint32_t at = end + uint32_t(strings.size());
        stored.emplace_back(text, at);
        // The extra byte copies the terminating zero, which separates one string from the next.
        strings.append(text.c_str(), text.size() + 1);
        return at;
    };
    std::vector<char> bytes(end, 0);
    SetWord(bytes, 0, xmlb::kMagic);
    SetWord(bytes, 4, xmlb::kVersion);
    // A negative index becomes 0, which no record can have as its offset because the header comes
    // first.
    auto link = [&](int32_t index) { return index < 0 ? 0u : offsets[size_t(index)]; };
    for (size_t i = 0; i < records.size(); ++i)
    {
        size_t at = offsets[i];
        SetWord(bytes, at, place(records[i].m_name));
        SetWord(bytes, at + 4, link(records[i].m_iNext));
        SetWord(bytes, at + 8, link(records[i].m_iChild));
        SetWord(bytes, at + 12, uint32_t(records[i].m_attributes.size()));
        for (const auto& [name, value] : records[i].m_attributes)
        {
            // The step comes before the writes, so the first pair lands at kAttributeSize + 8 from
            // the record's start, behind its four words.
            at += xmlb::kAttributeSize;
            SetWord(bytes, at + 8, place(name));
            SetWord(bytes, at + 12, place(value));
        }
    }
    bytes.insert(bytes.end(), strings.begin(), strings.end());
    return bytes;
}
} // namespace datatest
