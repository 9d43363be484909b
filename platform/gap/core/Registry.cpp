// The settings registry: a conventional ini reader. Sections and keys are found
// without regard to case; values keep their text, with surrounding blanks removed.
#include "gap/Core.h"
#include "os/Os.h"

#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

namespace Gap::Core
{
// Parses ini text into sections of key and value strings, and answers typed lookups by section
// index. load() checks and reads a file, then passes its text to loadFromText(), which merges it
// into what is already stored; setValue() edits the same data. Callers turn a name into an index
// with findSection() and give it to the typed getters, which go through getValue() and leave their
// output untouched when they return false. The storage is created by the first parse or set and
// lasts until clear() or destruction.
struct igRegistry::Data
{
    struct Entry
    {
        std::string key;
        std::string value;
    };
    struct Section
    {
        std::string name;
        std::vector<Entry> entries;
    };
    std::vector<Section> sections;
};

namespace
{
// Works on a half-open range, and a range of blanks gives an empty string. Stripping '\r' lets
// files with CRLF line ends parse like the others.
std::string Trim(const char* begin, const char* end)
{
    while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\r'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r'))
        --end;
    return std::string(begin, end);
}

constexpr int64_t kMaxFileSize = 1 << 20;

// " (and N more)" after the first damaged line's number.
std::string FormatCount(int more)
{
    char text[40];
    snprintf(text, sizeof(text), " (and %d more)", more);
    return text;
}
} // namespace

igRegistry* igRegistry::instantiateFromPool(igMemoryPool* pool)
{
    return Core::instantiateFromPool<igRegistry>(pool);
}

igRegistry::~igRegistry() { delete m_data; }

void igRegistry::clear()
{
    // Pointers handed out by getValue() and getString() point into this storage and end with it.
    delete m_data;
    m_data = nullptr;
}

bool igRegistry::load(const char* path)
{
    // Only a regular file within the size limit is read: a FIFO or a device in place of a
    // settings file must not stall the program. A file that is there but cannot be used,
    // and each damaged line of one that is read, is reported; a missing file is not.
    if (!path || !path[0]) return false;
    int64_t size = 0;
    os::EUserFile opened = os::EUserFile::kFailed;
    const int fd = os::OpenUserFile(path, size, opened);
    if (fd < 0)
    {
        if (opened != os::EUserFile::kMissing)
            igReportPrintf("settings: \"%s\" %s; its defaults apply\n", path, os::DescribeUserFile(opened));
        return false;
    }
    std::string text;
    bool read = size >= 0 && size <= kMaxFileSize;
    if (!read)
        igReportPrintf("settings: \"%s\" has %lld bytes, more than a settings file may (%lld); its defaults "
                       "apply\n",
                       path, static_cast<long long>(size), static_cast<long long>(kMaxFileSize));
    else
    {
        text.resize(size_t(size));
        read = os::ReadExactly(fd, text.data(), text.size());
        if (!read) igReportPrintf("settings: \"%s\" cannot be read; its defaults apply\n", path);
    }
    // Oversized files and failed reads also pass through here, so the descriptor is closed before
    // either return.
    close(fd);
    if (!read) return false;
    int badLine = 0;
    int badCount = 0;
    const bool loaded = loadFromText(text.data(), text.size(), &badLine, &badCount);
    if (badCount > 0)
        igReportPrintf("settings: \"%s\" line %d%s is not a [section] or a key = value line of a section; "
                       "passed over\n",
                       path, badLine, badCount > 1 ? FormatCount(badCount - 1).c_str() : "");
    return loaded;
}

bool igRegistry::loadFromText(const char* text, size_t length, int* firstBadLine, int* badLines)
{
    int lineNumber = 0;
    auto damaged = [&]
    {
        // The counter doubles as the test for the first damaged line, so a caller that passes it
        // must start it at 0.
        if (firstBadLine && (!badLines || *badLines == 0)) *firstBadLine = lineNumber;
        if (badLines) ++*badLines;
    };
    if (!m_data)
        m_data = new Data;
    const char* p = text;
    const char* end = text + length;
    Data::Section* section = nullptr;
    while (p < end)
    {
        const char* lineEnd = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        // The last line may lack a newline; it then runs to the end of the text.
        if (!lineEnd)
            lineEnd = end;
        std::string line = Trim(p, lineEnd);
        p = lineEnd < end ? lineEnd + 1 : end;
        ++lineNumber;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        // A control byte (a NUL, a torn write) marks a damaged line: it is passed over.
        bool control = false;
        // The unsigned cast keeps bytes from 0x80 up, such as UTF-8 text, from comparing as
        // negative and counting as control bytes.
        for (char c : line)
            control =
                control || (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r') || c == 0x7F;
        if (control)
        {
            damaged();
            continue;
        }
        if (line[0] == '[')
        {
            // Text after the bracket is ignored: "[Video] x" opens section "Video".
            size_t close = line.find(']');
            if (close == std::string::npos)
            {
                damaged();
                // Forgetting the section keeps the keys below a broken header out of the previous
                // section; they count as damaged until a good header follows.
                section = nullptr;
                continue;
            }
            std::string name = Trim(line.data() + 1, line.data() + close);
            section = nullptr;
            // A repeated header, in this text or an earlier load, continues the existing section.
            for (auto& s : m_data->sections)
                if (strcasecmp(s.name.c_str(), name.c_str()) == 0)
                    section = &s;
            if (!section)
            {
                m_data->sections.push_back({name, {}});
                // Taken again after push_back, which may move the whole vector.
                section = &m_data->sections.back();
            }
            continue;
        }
        // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
        size_t equals = line.find('=');
        if (!section || equals == std::string::npos)
        {
            damaged();
            continue;
        }
        std::string key = Trim(line.data(), line.data() + equals);
        std::string value = Trim(line.data() + equals + 1, line.data() + line.size());
        if (key.empty())
        {
            damaged();
            continue;
        }
        // For a duplicate key the later value wins, while the entry keeps its original position.
        bool replaced = false;
        for (auto& e : section->entries)
            if (strcasecmp(e.key.c_str(), key.c_str()) == 0)
            {
                e.value = value;
                replaced = true;
            }
        if (!replaced)
            section->entries.push_back({key, value});
    }
    return true;
}

bool igRegistry::setValue(const char* section, const char* key, const char* value)
{
    if (!section || !section[0] || !key || !key[0]) return false;
    if (!m_data) m_data = new Data();
    int index = findSection(section);
    if (index < 0)
    {
        m_data->sections.push_back({section, {}});
        index = int(m_data->sections.size()) - 1;
    }
    auto& entries = m_data->sections[size_t(index)].entries;
    for (auto& e : entries)
        if (strcasecmp(e.key.c_str(), key) == 0)
        {
            // A null value is stored as an empty string; the key stays present.
            e.value = value ? value : "";
            return true;
        }
    entries.push_back({key, value ? value : ""});
    return true;
}

int igRegistry::findSection(const char* section) const
{
    if (!m_data || !section)
        return -1;
    for (size_t i = 0; i < m_data->sections.size(); ++i)
        if (strcasecmp(m_data->sections[i].name.c_str(), section) == 0)
            return int(i);
    return -1;
}

// The returned text belongs to the entry: replacing that value, or adding entries or sections, can
// invalidate the pointer. Null means the section or key was not found, while an empty value gives
// an empty string.
const char* igRegistry::getValue(int section, const char* key) const
{
    if (!m_data || !key || section < 0 || size_t(section) >= m_data->sections.size())
        return nullptr;
    for (const auto& e : m_data->sections[size_t(section)].entries)
        if (strcasecmp(e.key.c_str(), key) == 0)
            return e.value.c_str();
    return nullptr;
}

bool igRegistry::getString(int section, const char* key, const char*& out) const
{
    const char* value = getValue(section, key);
    if (!value)
        return false;
    out = value;
    return true;
}

bool igRegistry::getBool(int section, const char* key, bool& out) const
{
    const char* value = getValue(section, key);
    if (!value)
        return false;
    if (strcasecmp(value, "true") == 0 || strcasecmp(value, "yes") == 0 || strcasecmp(value, "on") == 0)
        out = true;
    else if (strcasecmp(value, "false") == 0 || strcasecmp(value, "no") == 0 || strcasecmp(value, "off") == 0)
        out = false;
    else
    {
        char* end = nullptr;
        // Values that are not one of the words are read as a number in base 0: "0" is false, "2"
        // and "0x10" are true. An empty value or trailing text fails.
        long number = strtol(value, &end, 0);
        if (end == value || *end != 0)
            return false;
        out = number != 0;
    }
    return true;
}

bool igRegistry::getInt(int section, const char* key, int32_t& out) const
{
    const char* value = getValue(section, key);
    // An empty value must be refused here: strtoll would consume nothing, *end would be 0, and the
    // result would pass as a valid 0.
    if (!value || !*value)
        return false;
    char* end = nullptr;
    // Base 0 reads decimal and 0x hex; unsigned so that 0xFFFFFFFF fits.
    long long number = strtoll(value, &end, 0);
    // Accepts -2147483648 to 4294967295. Larger input saturates in strtoll and so falls outside
    // this range too.
    if (*end != 0 || number < INT32_MIN || number > int64_t(UINT32_MAX))
        return false;
    // Values above INT32_MAX wrap to the same bit pattern: 0xFFFFFFFF is read as 4294967295 and
    // stored as -1.
    out = int32_t(uint32_t(number));
    return true;
}

bool igRegistry::getFloat(int section, const char* key, float& out) const
{
    const char* value = getValue(section, key);
    if (!value || !*value)
        return false;
    char* end = nullptr;
    float number = strtof(value, &end);
    // The whole value must be a number, so "1.5f" is refused rather than read as 1.5.
    if (*end != 0)
        return false;
    out = number;
    return true;
}

bool igRegistry::getVector(int section, const char* key, float* out, int count) const
{
    const char* value = getValue(section, key);
    if (!value || !out || count <= 0)
        return false;
    // Components are collected here first, so that a failure halfway leaves the caller's array
    // unchanged; its size limits count to 16.
    float parsed[16];
    if (count > 16)
        return false;
    const char* p = value;
    for (int i = 0; i < count; ++i)
    {
        // Blanks and commas separate alike, and runs of them count as one: "1, 2 3" and "1,,2,3"
        // both give three components.
        while (*p == ' ' || *p == '\t' || *p == ',')
            ++p;
        char* end = nullptr;
        parsed[i] = strtof(p, &end);
        if (end == p)
            return false;
        p = end;
    }
    while (*p == ' ' || *p == '\t' || *p == ',')
        ++p;
    // Anything left over fails the call, so four numbers are refused when count is 3.
    if (*p != 0)
        return false;
    for (int i = 0; i < count; ++i)
        out[i] = parsed[i];
    return true;
}
} // namespace Gap::Core
