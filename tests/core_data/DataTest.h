// Helpers of the data tests: a scratch data folder that the file manager reads, binary-XML
// files compiled from XML text or laid out record by record, reported errors collected,
// and the languages chosen from a "build.ini" written for the test.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "xmlbc/XmlbCompiler.h"

namespace datatest
{
// The scratch folder (made once per process) that is the file manager's base folder.
const std::string& Folder();
// Writes a file below the scratch folder, making its folders.
void WriteFile(const std::string& path, const void* bytes, size_t size);
void WriteText(const std::string& path, const std::string& text);
void RemoveFile(const std::string& path);

// XML text compiled by the data compiler; fails the test when it does not compile.
std::vector<char> Compile(const std::string& xml);
void WriteCompiled(const std::string& path, const std::string& xml);

// Writes "build.ini" with the lines given (section BUILD), opens the settings, chooses the
// languages of the data-file cache under the locale and closes the settings again.
void ChooseLanguages(const std::string& buildLines, const char* locale);

// Collects every reported error while it lives.
class CErrorLog
{
  public:
    CErrorLog();
    ~CErrorLog();
    const std::vector<std::string>& Messages() const;
    bool Contains(const char* text) const;
};

// A file laid out exactly as given: records at the offsets their order implies, strings
// stored in the order first used, attributes not sorted. Element links are record
// indices (-1 none) so that a test can also point them anywhere by patching words.
struct SRawRecord
{
    std::string m_name;
    int32_t m_iNext;
    int32_t m_iChild;
    std::vector<std::pair<std::string, std::string>> m_attributes;
};
std::vector<char> LayOut(const std::vector<SRawRecord>& records);

inline uint32_t Word(const std::vector<char>& bytes, size_t at)
{
    uint32_t word;
    memcpy(&word, bytes.data() + at, 4);
    return word;
}
inline void SetWord(std::vector<char>& bytes, size_t at, uint32_t word)
{
    memcpy(bytes.data() + at, &word, 4);
}
} // namespace datatest
