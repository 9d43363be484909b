// The actors' sound tables: the shared category names and the per-folder sound sets.
#include "actors/ActorSounds.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "app/Client.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "core/HandleStr.h"
#include "core/KeyIndex.h"
#include "core/Text.h"
#include "core/data/XmlbDocument.h"
#include "Engine/Sound/SoundSystem.h"
#include "game/map/Map.h"

namespace
{
const SNameValue kCategories[] = {
    {"snd_pain", 0},          {"snd_jump", 1},          {"snd_land", 2},
    {"snd_pickup", 3},        {"snd_throw", 4},         {"snd_struggle", 5},
    {"snd_punched", 6},       {"snd_death", 7},         {"snd_superdrop_yell", 9},
    {"snd_tauntkd", 10},      {"snd_victory", 11},      {"snd_nopower", 12},
    {"snd_tooheavy", 13},     {"snd_nowork", 14},       {"snd_sight", 15},
    {"snd_cmd_attacktarget", 16}, {"snd_cmd_attackany", 17}, {"snd_cmd_follow", 18},
    {"snd_resp_affirm", 19},  {"snd_lowhealth", 20},    {"snd_epitaph", 21},
    {"snd_solo_begin", 22},   {"snd_solo_end", 23},     {"snd_vorkan", 24},
    {"snd_vorkan2", 25},      {"snd_iseeyou", 26},      {"snd_cantgo", 27},
    {"snd_incoming", 28},     {"snd_throw_taunt", 29},  {"snd_levelup", 30},
    {"snd_bosstaunt", 31},    {"snd_bored", 32},        {nullptr, 0},
};

// The categories a zone that restricts character sounds still loads.
bool IsRestrictedKeep(int32_t category)
{
    return category == 14 || category == 19 || category == 27 || category == 32;
}

handle_str<0> g_aSharedNames[kSoundCategories];
SActorSoundSet g_aSets[kSoundSets];
bool g_bLoaded = false;

void ResetSet(SActorSoundSet& set)
{
    set.m_uUseCount = 0;
    set.m_uFlags = 0;
    set.m_folder = handle_str<0>();
    for (int32_t& id : set.m_aiSounds)
        id = -1;
    set.m_uCount = kSoundCategories;
}

struct SSetsInit
{
    SSetsInit()
    {
        for (SActorSoundSet& set : g_aSets)
            ResetSet(set);
    }
} g_setsInit;

// Appends the text when the whole result fits in 255 characters.
void Append(char (&path)[256], const char* text)
{
    const size_t used = std::strlen(path), more = std::strlen(text);
    if (used + more < sizeof(path)) std::memcpy(path + used, text, more + 1);
}

// The folders of a sound set's effects ("char/<folder>/") and voice (the same, with a
// "_m/" ending of the folder's first such part read as "_v/").
void SoundSetFolders(const char* folder, char (&effects)[256], char (&voice)[256])
{
    effects[0] = 0;
    Append(effects, "char/");
    Append(effects, folder);
    Append(effects, "/");
    std::memcpy(voice, effects, sizeof(voice));
    if (char* m = std::strstr(voice, "_m/")) m[1] = 'v';
}
} // namespace

int32_t GetBanterCategory(const char* name)
{
    if (!name || !*name) return kNoBanterCategory;
    // The playable heroes of the roster in alphabetical order of their keys.
    ICharacters& roster = GetCharacters();
    const char* keys[kBanterRows];
    int32_t n = 0;
    for (int16_t i = 1; i < roster.GetCharacterCount() && n < kBanterRows; ++i)
    {
        const handle_str<0>* key = roster.IsPlayable(i) ? roster.GetEntryName(i) : nullptr;
        if (key && !key->empty()) keys[n++] = key->c_str();
    }
    std::sort(keys, keys + n, [](const char* a, const char* b) { return strcasecmp(a, b) < 0; });
    for (int32_t r = 0; r < n; ++r)
        if (strcasecmp(keys[r], name) == 0) return kFirstBanterCategory + r;
    return kNoBanterCategory;
}

int32_t GetBanterCategoryOfDefinition(const char* definition)
{
    // The game makes a hero's definition as "Hero_" and the hero's key; the banter
    // categories are named by the key alone ("banter_<key>").
    if (!definition) return kNoBanterCategory;
    if (strncasecmp(definition, "Hero_", 5) == 0) definition += 5;
    return GetBanterCategory(definition);
}

int32_t FindSoundCategory(const char* name)
{
    if (!name) return -1;
    // The first row of the name in any case, as a search of the table in order finds it.
    static const CNameValueIndex s_categories(kCategories);
    int32_t id = -1;
    if (s_categories.Find(name, id)) return id;
    if (strncasecmp(name, "banter_", 7) == 0)
    {
        const int32_t banter = GetBanterCategory(name + 7);
        return banter < kSoundCategories ? banter : -1;
    }
    return -1;
}

void LoadSharedSounds()
{
    XmlbDocument document;
    if (!document.Load("data/shared_sounds.xmlb", false, 0, false)) return;
    const XmlbNode* root = document.GetRoot("SOUNDTABLE");
    const XmlbNode* sounds = root ? root->FindChild("sounds") : nullptr;
    if (!sounds) return;
    g_bLoaded = true;
    const XmlbAttribute* attributes = sounds->GetAttributes();
    for (uint32_t i = 0; i < sounds->GetAttributeCount(); ++i)
    {
        const int32_t category = FindSoundCategory(attributes[i].m_pszName);
        if (category < 0 || category >= kSoundCategories) continue;
        const char* value = attributes[i].m_pszValue;
        g_aSharedNames[category] = value && *value ? handle_str<0>(value) : handle_str<0>();
    }
}

void InitActorSounds()
{
    LoadSharedSounds();
}

bool AcquireActorSoundSet(const SCharacterRecord* record, int32_t& index)
{
    if (!record) return false;
    const char* folder = record->m_soundDir.c_str();
    if (!*folder && record->m_uTeam != 28) return false;
    if (!g_bLoaded) LoadSharedSounds();
    int32_t free = -1;
    for (int32_t i = 0; i < kSoundSets; ++i)
    {
        SActorSoundSet& set = g_aSets[i];
        if ((set.m_uFlags & 1u) && strcasecmp(set.m_folder.c_str(), folder) == 0)
        {
            ++set.m_uUseCount;
            index = i;
            return true;
        }
        if (!(set.m_uFlags & 1u) && free < 0) free = i;
        GetClient()->RenderFrame(0);
    }
    if (free < 0) return false;
    // Only a new set reads its sounds from the folders.
    char effects[256], voice[256];
    SoundSetFolders(folder, effects, voice);
    SActorSoundSet& set = g_aSets[free];
    set.m_uUseCount = uint8_t(set.m_uUseCount + 1);
    set.m_uFlags |= 1u;
    set.m_folder = handle_str<0>(folder);
    index = free;
    const bool restricted = g_bLoaded && GetMap().IsCombatLocked() && strcasecmp(record->m_name.c_str(), "velth") != 0;
    for (int32_t c = 0; c < kSoundCategories; ++c)
    {
        set.m_aiSounds[c] = -1;
        if ((restricted && !IsRestrictedKeep(c)) || g_aSharedNames[c].empty()) continue;
        char path[256];
        std::memcpy(path, c >= 8 ? voice : effects, sizeof(path));
        Append(path, g_aSharedNames[c].c_str());
        // One id request answers as "has it, then its id" would: a sound it has gets an id.
        const int32_t id = GetSoundSystem()->GetSoundId(path, 0, 0);
        set.m_aiSounds[c] = id >= 0 ? id : -1;
        GetClient()->RenderFrame(0);
    }
    return true;
}

void QueueActorSoundSetReadAhead(CFileSetReadAhead& set, const SCharacterRecord* record)
{
    ISoundSystem* sound = GetSoundSystem();
    if (!record || !g_bLoaded || !sound) return;
    const char* folder = record->m_soundDir.c_str();
    if (!*folder && record->m_uTeam != 28) return;
    char effects[256], voice[256];
    SoundSetFolders(folder, effects, voice);
    bool free = false;
    for (const SActorSoundSet& held : g_aSets)
    {
        if ((held.m_uFlags & 1u) && strcasecmp(held.m_folder.c_str(), folder) == 0) return;
        free = free || !(held.m_uFlags & 1u);
    }
    if (!free) return;
    const bool restricted = GetMap().IsCombatLocked() && strcasecmp(record->m_name.c_str(), "velth") != 0;
    // The effects' sounds (categories below 8) come from one bank and the voice's from
    // another (or the same): the first name of each that the sound system does not know
    // decides whether its bank is read.
    for (int32_t part = 0; part < 2; ++part)
        for (int32_t c = part ? 8 : 0; c < (part ? kSoundCategories : 8); ++c)
        {
            if ((restricted && !IsRestrictedKeep(c)) || g_aSharedNames[c].empty()) continue;
            char path[256];
            std::memcpy(path, part ? voice : effects, sizeof(path));
            Append(path, g_aSharedNames[c].c_str());
            if (sound->IsSoundKnown(path)) continue;
            sound->QueueSoundReadAhead(set, path);
            break;
        }
}

void ReleaseActorSoundSet(int32_t index)
{
    if (index < 0 || index >= kSoundSets) return;
    SActorSoundSet& set = g_aSets[index];
    if (set.m_uUseCount > 0) --set.m_uUseCount;
    if (set.m_uUseCount == 0)
    {
        set.m_uFlags = 0;
        set.m_folder = handle_str<0>();
    }
}

const SActorSoundSet& GetActorSoundSet(const SCharacterRecord*, int32_t index)
{
    // An actor whose set could not be had (no folder, or every set serving another) is
    // silent rather than speaking with another character's voice.
    static SActorSoundSet s_silent = []
    {
        SActorSoundSet set;
        ResetSet(set);
        return set;
    }();
    return index >= 0 && index < kSoundSets ? g_aSets[index] : s_silent;
}

bool GetSoundSetEntry(const SActorSoundSet& set, int32_t category, int32_t* out)
{
    if (!out || category < 0 || category >= kSoundCategories) return false;
    *out = set.m_aiSounds[category];
    return true;
}

int32_t GetActorSoundSetCount()
{
    return kSoundSets;
}
