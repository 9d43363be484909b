// Localized texts: reading the string files with the platform filter, the lookup with its
// missing-string text, and the platform names the filter compares.
#include "core/data/Strings.h"

#include <cstdlib>
#include <cstring>

#include "core/Memory.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/data/XmlbDocument.h"

namespace
{
// Fills one id-to-text table from two files and answers lookups from it, dropping entries whose
// platform list does not match. Load runs LoadFile for each file, and LoadFile asks
// IsForThisPlatform about entries that carry a list. The platform mimic is shared state that
// counts only in strict calls; loading is not strict, so it filters as "PC" whatever the mimic
// says.
constexpr int kMimicSize = 12;
constexpr int kListSize = 256;
char g_szPlatformMimic[kMimicSize] = "";

bool IsOldGeneration(const char* platform)
{
    return StrNCmpNoCase(platform, "360", kMimicSize) == 0 || StrNCmpNoCase(platform, "PS3", kMimicSize) == 0;
}
} // namespace

const char* GetStringText(uint16_t id)
{
    const char* text = GetStrings().Get(id);
    // An id outside the table gives the missing-string marker from Get, not an empty text; only a
    // null becomes "".
    return text ? text : "";
}

void SetPlatformMimic(const char* platform)
{
    SafeStrNCopy(g_szPlatformMimic, platform ? platform : "", kMimicSize);
}

const char* GetPlatformMimic()
{
    return g_szPlatformMimic;
}

void CStrings::Load()
{
    // The order decides repeats: an id in both files keeps the text from this one.
    LoadFile("data/strings.xmlb");
    LoadFile("data/strings_txv.xmlb");
}

void CStrings::LoadFile(const char* name)
{
    XmlbDocument document;
    if (!document.Load(name, false, kPoolGame, false)) return;
    XmlbIterator root;
    root.InitRoot(document, "strings");
    XmlbIterator entry;
    for (entry.InitFirstChild(root, "string"); entry.IsValid(); entry.Next())
    {
        const char* idText = entry.GetString("id", nullptr);
        if (!idText) continue;
        const char* platforms = entry.GetString("platform", nullptr);
        if (platforms && IsForThisPlatform(platforms, false) == 0) continue;
        const uint16_t id = uint16_t(strtol(idText, nullptr, 10));
        const handle_str<0> text(entry.GetString("text", nullptr));
        // Checked before the repeat test, so with 1125 texts held even a repeated id ends the
        // file.
        if (m_table.full())
        {
            ReportError("CStrings::Load(): \"%s\": the table of %d texts is full\n", name, kCapacity);
            break;
        }
        // A repeated id keeps its first text; the rest of the file is still read. Only a
        // different text is worth a message (a second load meets every id again).
        const uint32_t at = m_table.find(id);
        if (at != quib::null_index)
        {
            if (m_table.value(at) != text)
                ReportError("CStrings::Load(): \"%s\": string id %u appears again and is skipped\n", name,
                            unsigned(id));
            continue;
        }
        m_table.insert(id, text);
    }
    document.Release();
}

const char* CStrings::Get(uint16_t id)
{
    const uint32_t at = m_table.find(id);
    if (at != quib::null_index) return m_table.value(at).c_str();
    // Id 42 gives "**Missing String 00042**", 24 characters; the largest id, 65535, also has five
    // digits, so 26 bytes are enough.
    FormatString(m_szMissing, "**Missing String %05d**", int(id));
    return m_szMissing;
}

int32_t CStrings::IsForThisPlatform(const char* platforms, bool strict)
{
    if (!platforms || !platforms[0]) return 1;
    char list[kListSize];
    // strtok_r writes into the text it splits, so it gets a copy.
    SafeStrNCopy(list, platforms, kListSize);
    const char* mimic = g_szPlatformMimic;
    // In a strict call the mimic "PS3" makes this true and "NG" matches; a mimic other than "360"
    // or "PS3" makes it false and "CG" matches.
    const bool newGeneration = !strict || !mimic[0] || IsOldGeneration(mimic);
    const char* platform = GetPlatformName(strict);
    char* rest = nullptr;
    // The first matching token decides: in a non-strict call "NG,PC" gives 1 and "PC,NG" gives 2.
    for (char* token = strtok_r(list, " ,\t", &rest); token; token = strtok_r(nullptr, " ,\t", &rest))
    {
        if (StrNCmpNoCase(token, "NG", kListSize) == 0 && newGeneration) return 1;
        if (StrNCmpNoCase(token, "CG", kListSize) == 0 && !newGeneration) return 1;
        if (StrNCmpNoCase(token, platform, kListSize) == 0) return 2;
    }
    return 0;
}

const char* CStrings::GetPlatformName(bool strict)
{
    return !strict || !g_szPlatformMimic[0] ? "PC" : g_szPlatformMimic;
}

CStrings& GetStrings()
{
    static CStrings strings;
    return strings;
}
