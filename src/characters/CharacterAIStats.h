// The AI statistics of the character records, as the brains read them: the AI class word,
// ranges, timers, chances and flags of one character, its power names and the powers it
// may be given. Until the roster holds these in its records they are read from
// "data/aistats.xmlb", one "character" element per character.
#pragma once
#include <cstdint>

#include "quib/string.h"

struct SCharacterAIStats
{
    static constexpr int32_t kPowerSlots = 4;
    static constexpr int32_t kAssignable = 9;

    quib::string_vs<32> m_name;
    uint32_t m_uAIClass = 12;     // "aiclasstype": the class word's value, 12 none
    bool m_bForceRanged = false;  // "aiforceranged"
    int32_t m_iAlertRadius = 300; // "alertradius"
    int32_t m_iAttackRange = 70;  // "attackrange"
    float m_fMeleeTimerOffset = 0.6f;
    float m_fMeleeTimerRandomAdd = 1.2f;
    float m_fRangedTimerOffset = 1.2f;
    float m_fGrabChance = 10.0f;          // percent
    float m_fPickupThrowChance = 35.0f;   // percent
    float m_fPickupWeaponChance = 100.0f; // percent, "aipickupweaponchance"
    bool m_bNonHumanoidSkeleton = false;
    uint32_t m_uScriptLevel = 2;
    float m_fDangerRating = 5.0f;
    int32_t m_iComboLevel = 2;
    bool m_bCanFly = false;
    bool m_bNoStrafe = false; // "ainostraffe"
    uint8_t m_uWillFlee = 0;
    float m_fFleeDistance = 100.0f; // "fleeDistance"
    quib::string_vs<32> m_aPowerNames[kPowerSlots];
    quib::string_vs<21> m_aAssignable[kAssignable];
    int32_t m_iAssignable = 0;

    const char* GetPowerName(int32_t slot) const
    {
        return slot >= 0 && slot < kPowerSlots ? m_aPowerNames[slot].c_str() : "";
    }
    void SetPowerName(int32_t slot, const char* name)
    {
        if (slot >= 0 && slot < kPowerSlots) m_aPowerNames[slot].assign(name ? name : "");
    }
    // The learned powers that may go into the slot (at most 9 names); their count.
    int32_t ListAssignablePowers(int32_t slot, const char* (&out)[kAssignable]) const;
};

// The AI class value of a class word ("artillery ", "genericranged"...), ignoring case and
// trailing blanks; 12 for a word that names no class.
uint32_t ParseAIClassWord(const char* word);

class CCharacterAIStats
{
  public:
    static constexpr int32_t kCapacity = 32;

    // The statistics of a character (name ignoring case), or null.
    SCharacterAIStats* Find(const char* name);
    // Adds or replaces a character's statistics; false when the table is full.
    bool Add(const SCharacterAIStats& stats);
    // Reads the data file once; false (reported) when it exists but cannot be read.
    bool Load(const char* path);
    void Clear();
    int32_t GetCount() const { return m_iCount; }

  private:
    SCharacterAIStats m_aStats[kCapacity];
    int32_t m_iCount = 0;
    bool m_bLoaded = false;
};

CCharacterAIStats& GetCharacterAIStats();
