// Bundle writing: appends one entry (a 128-byte name, a 64-byte keyword, a 32-bit
// little-endian data size, the data) to a bundle held in memory. Shared by the bundle
// tool and the tests that make bundles.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qztbundle
{
constexpr size_t kNameField = 128;
constexpr size_t kKeywordField = 64;

// False (with the reason) when the name or keyword is empty or too long for its field
// (127 and 63 characters), or the data is larger than a 32-bit size holds.
inline bool AppendEntry(std::vector<char>& bundle, const std::string& name, const std::string& keyword,
                        const void* data, size_t size, std::string& error)
{
    if (name.empty() || name.size() >= kNameField || name.find('\0') != std::string::npos)
    {
        error = "file name \"" + name + "\" is empty or longer than 127 characters";
        return false;
    }
    if (keyword.empty() || keyword.size() >= kKeywordField || keyword.find('\0') != std::string::npos)
    {
        error = "keyword \"" + keyword + "\" is empty or longer than 63 characters";
        return false;
    }
    if (size > 0xFFFFFFFFu || (size > 0 && !data))
    {
        error = "the data of \"" + name + "\" is too large";
        return false;
    }
    const size_t at = bundle.size();
    bundle.resize(at + kNameField + kKeywordField + 4 + size, 0);
    memcpy(bundle.data() + at, name.data(), name.size());
    memcpy(bundle.data() + at + kNameField, keyword.data(), keyword.size());
    const uint32_t n = uint32_t(size);
    const unsigned char sizeBytes[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    memcpy(bundle.data() + at + kNameField + kKeywordField, sizeBytes, 4);
    if (size > 0) memcpy(bundle.data() + at + kNameField + kKeywordField + 4, data, size);
    return true;
}
} // namespace qztbundle
