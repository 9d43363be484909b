// Reading the characters' AI statistics and the class words.
#include "characters/CharacterAIStats.h"

#include <cstring>
#include <strings.h>

#include "core/Report.h"
#include "core/data/XmlbDocument.h"

namespace
{
// Classes 1 to 3 and 5 to 9 have words; the others are told by their role.
const struct
{
    // Words are kept without trailing blanks, because the parser strips those from its input
    // before it compares.
    const char* m_pszWord;
    uint32_t m_uClass;
} kClassWords[] = {
    {"artillery", 1},   {"affector", 2},      {"support", 3},
    {"flynonav", 5},    {"genericranged", 6}, {"genericrangednostraffe", 7},
    {"rangedenemy", 8}, {"teleporter", 9},
};
} // namespace

uint32_t ParseAIClassWord(const char* word)
{
    // Null, the empty word and unknown words all give 12, the same value a record has by default.
    if (!word) return 12;
    size_t length = std::strlen(word);
    while (length > 0 && word[length - 1] == ' ')
        --length;
    // The lengths must agree as well: comparing by the input's length alone would let "tele" pass
    // for "teleporter", and an empty word for the first entry. "artillery " is cut from 10 to 9
    // characters and gives 1.
    for (const auto& entry : kClassWords)
        if (std::strlen(entry.m_pszWord) == length && strncasecmp(entry.m_pszWord, word, length) == 0)
            return entry.m_uClass;
    return 12;
}

int32_t SCharacterAIStats::ListAssignablePowers(int32_t slot, const char* (&out)[kAssignable]) const
{
    // Just slot 0 has a list. The names handed out point into this record, so they last only while
    // it stays unchanged, and elements of the array past the returned count are not written.
    if (slot != 0) return 0;
    for (int32_t i = 0; i < m_iAssignable; ++i)
        out[i] = m_aAssignable[i].c_str();
    return m_iAssignable;
}

SCharacterAIStats* CCharacterAIStats::Find(const char* name)
{
    // An empty name is never found, which is why Add refuses to store one. The result points into
    // the table, and a later Add for the same name overwrites what it points to.
    if (!name || !name[0]) return nullptr;
    for (int32_t i = 0; i < m_iCount; ++i)
        if (strcasecmp(m_aStats[i].m_name.c_str(), name) == 0) return &m_aStats[i];
    return nullptr;
}

bool CCharacterAIStats::Add(const SCharacterAIStats& stats)
{
    // Replacement is tried before the capacity test, so a full table still takes new values for a
    // character it already holds.
    if (SCharacterAIStats* existing = Find(stats.m_name.c_str()))
    {
        *existing = stats;
        return true;
    }
    if (m_iCount >= kCapacity || stats.m_name.empty()) return false;
    m_aStats[m_iCount++] = stats;
    return true;
}

void CCharacterAIStats::Clear()
{
    m_iCount = 0;
    // Dropping the flag lets the next Load read the file again.
    m_bLoaded = false;
}

bool CCharacterAIStats::Load(const char* path)
{
    if (m_bLoaded) return true;
    // Set before the reading, so there is one attempt until Clear, whatever its outcome.
    m_bLoaded = true;
    XmlbDocument document;
    if (!document.Load(path, true, 4, false)) return true;
    XmlbIterator root;
    for (root.InitRoot(document, "aistats"); root.IsValid(); root.Next())
    {
        XmlbIterator it;
        for (it.InitFirstChild(root, "character"); it.IsValid(); it.Next())
        {
            // A fresh object for each element: its member defaults are passed as fallbacks below,
            // so a missing attribute gets the default and not the previous character's value.
            SCharacterAIStats stats;
            const char* name = it.GetString("name", "");
            // The name is limited to 31 characters to suit the 32-size string that holds it.
            if (!name[0] || std::strlen(name) >= 32)
            {
                ReportError("aistats: a character without a usable name is skipped\n");
                continue;
            }
            stats.m_name.assign(name);
            stats.m_uAIClass = ParseAIClassWord(it.GetString("aiclasstype", ""));
            stats.m_bForceRanged = it.GetBool("aiforceranged", false);
            stats.m_iAlertRadius = it.GetInt("alertradius", stats.m_iAlertRadius);
            stats.m_iAttackRange = it.GetInt("attackrange", stats.m_iAttackRange);
            stats.m_fMeleeTimerOffset = it.GetFloat("meleetimeroffset", stats.m_fMeleeTimerOffset);
            stats.m_fMeleeTimerRandomAdd = it.GetFloat("meleetimerrandomadd", stats.m_fMeleeTimerRandomAdd);
            stats.m_fRangedTimerOffset = it.GetFloat("rangedtimeroffset", stats.m_fRangedTimerOffset);
            stats.m_fGrabChance = it.GetFloat("grabchance", stats.m_fGrabChance);
            stats.m_fPickupThrowChance = it.GetFloat("pickupthrowchance", stats.m_fPickupThrowChance);
            stats.m_fPickupWeaponChance = it.GetFloat("aipickupweaponchance", stats.m_fPickupWeaponChance);
            stats.m_bNonHumanoidSkeleton = it.GetBool("nonhumanoidskeleton", false);
            stats.m_uScriptLevel = uint32_t(it.GetInt("scriptlevel", int32_t(stats.m_uScriptLevel)));
            stats.m_fDangerRating = it.GetFloat("dangerRating", stats.m_fDangerRating);
            stats.m_iComboLevel = it.GetInt("combolevel", stats.m_iComboLevel);
            stats.m_bCanFly = it.GetBool("canFly", false);
            stats.m_bNoStrafe = it.GetBool("ainostraffe", false);
            stats.m_uWillFlee = it.GetBool("willflee", false) ? 1 : 0;
            stats.m_fFleeDistance = it.GetFloat("fleeDistance", stats.m_fFleeDistance);
            // If a name occurs twice, the later element replaces the earlier one; this report is
            // for new names that come after the table has 32.
            if (!Add(stats))
                ReportError("aistats: more than %d characters; \"%s\" is skipped\n", kCapacity, name);
        }
    }
    return true;
}

CCharacterAIStats& GetCharacterAIStats()
{
    static CCharacterAIStats s_stats;
    return s_stats;
}
