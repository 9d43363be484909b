// A character's resources: skin unlocks, changing the skin (which reloads the character's
// packages and talents for its category), default powers, and the use counting that loads
// the resources for the first user and releases them after the last.
#include <cstring>
#include <strings.h>

#include "Engine/Sound/SoundSystem.h"
#include "actors/MultipartManager.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/Characters.h"
#include "characters/TalentSystem.h"
#include "characters/TalentValues.h"
#include "core/Text.h"
#include "core/precache/PrecacheMgr.h"
#include "fx/FxManager.h"
#include "game/map/Map.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "render/Model.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr uint32_t kFirstHeroCategory = CTalentSystem::kCategoryFirstHero;
constexpr uint32_t kLastHeroCategory = kFirstHeroCategory + CGame::kPlayers - 1;

bool IsHeroCategory(uint32_t category)
{
    return category >= kFirstHeroCategory && category <= kLastHeroCategory;
}

void PumpLoading()
{
    GetMap().LoadingStep(nullptr, false, 0, -1.0f);
}

// The sound folder's bank and its voice bank, the folder with its last character "v".
void VoiceBankName(const char* folder, char (&out)[32])
{
    strcpy_Safe(out, folder, int32_t(sizeof(out)));
    const size_t length = strlen(out);
    if (length > 0) out[length - 1] = 'v';
}
} // namespace

void UnloadCharacterCategory(uint32_t category)
{
    GetTalentSystem().UnloadCategory(category);
    GetPrecacheMgr().UnloadCategory(category, false);
    GetFxManager()->UnloadEffectGroup(category);
}

bool SCharacterRecord::IsSkinUnlocked(int32_t slot) const
{
    if (slot < 0 || slot >= kSkins) return false;
    const COptions& options = GetOptions();
    return options.AreAllSkinsUnlocked() || options.IsOutfitUnlocked(m_uTableIndex, slot);
}

void SCharacterRecord::UnlockSkin(int32_t slot)
{
    if (slot >= 1 && slot < kSkins) GetOptions().SetOutfitUnlocked(m_uTableIndex, slot, true);
}

void SCharacterRecord::LockSkin(int32_t slot)
{
    if (slot >= 1 && slot < kSkins) GetOptions().SetOutfitUnlocked(m_uTableIndex, slot, false);
}

uint32_t SCharacterRecord::CountUnlockedAltSkins() const
{
    uint32_t count = 0;
    for (int32_t i = 0; i < kSkins; ++i)
        if (m_auSkins[i] != 0 && m_auSkins[i] != m_auSkins[0] && IsSkinUnlocked(i)) ++count;
    return count;
}

uint8_t SCharacterRecord::NextUnlockedSkin()
{
    if (CountUnlockedAltSkins() == 0) return m_uSkinIndex;
    // The slots after the current one up to 5, then from 0 on up to the current one.
    const int32_t current = m_uSkinIndex;
    for (int32_t visit = 0; visit < 2 * kSkins; ++visit)
    {
        const int32_t i = visit < kSkins ? current + 1 + visit : visit - kSkins;
        if (visit < kSkins && i >= kSkins) continue;
        if (i == current) break;
        if (m_auSkins[i] != 0 && IsSkinUnlocked(i))
        {
            m_uSkinIndex = uint8_t(i);
            break;
        }
    }
    return m_uSkinIndex;
}

void SCharacterRecord::FillDefaultPowers()
{
    if (!GetCharacters().IsHeroEntry(int16_t(m_uTableIndex))) return;
    for (int32_t slot = 0; slot < kPowerSlots; ++slot)
    {
        const uint16_t id = m_attributes.FindLearnedTalent(m_aPowers[slot].m_name.c_str());
        if (id != CTalentSystem::kNoTalent && m_attributes.GetEffectiveTalentLevel(id, nullptr, nullptr) != 0)
            continue;
        SPowerList list;
        if (ListAssignablePowers(list, slot) > 0) m_aPowers[slot].m_name.assign(list.m_aNames[0].c_str());
    }
}

void SCharacterRecord::ChangeSkin(int32_t category, int32_t customSkin, int32_t kind)
{
    PumpLoading();
    if (customSkin >= 0)
    {
        m_uSkinIndex = kSkins;
        m_auSkins[kSkins - 1] = uint8_t(customSkin);
    }
    char path[64];
    if (!BuildModelPath(path, int32_t(sizeof(path)), kind)) return; // a name unfit for a path loads nothing
    CGame& game = GetGameObject();
    const uint32_t c = uint32_t(category);
    if (IsHeroCategory(c) && !game.IsPlayerCharacterNot(int32_t(c - kFirstHeroCategory), path))
    {
        // The package is the one already loaded: only the fight styles and talents.
        char styles[64];
        if (BuildModelPath(styles, int32_t(sizeof(styles)), 0)) GetPrecacheMgr().LoadPackage(styles, c);
        GetTalentSystem().LoadForCharacter(m_name.c_str(), c);
        RecomputeTalentValues(nullptr);
        // The multipart manager's per-category hook (Slot4) does nothing.
        return;
    }
    if (IsHeroCategory(c)) UnloadCharacterCategory(c);
    GetPrecacheMgr().LoadPackage(path, c);
    if (IsHeroCategory(c))
    {
        game.SetPlayerName(int32_t(c - kFirstHeroCategory), path);
        // The category was emptied: the character's talents come back with its package.
        GetTalentSystem().LoadForCharacter(m_name.c_str(), c);
    }
    RecomputeTalentValues(nullptr);
}

void SCharacterRecord::AddUse(int32_t customSkin)
{
    if (++m_uUseCount != 1) return;
    CCharacters& roster = GetCharacters();
    if (m_uTeam == 30 || m_uTeam == 31) roster.UnlockCharacter(roster.FindCharacter(m_name.c_str(), -1));
    if (roster.GetEntryFlag6(int16_t(m_uTableIndex)) && !m_soundDir.empty())
    {
        PumpLoading();
        char voice[32];
        VoiceBankName(m_soundDir.c_str(), voice);
        GetSoundSystem()->LoadBank(m_soundDir.c_str());
        GetSoundSystem()->LoadBank(voice);
    }
    CGame& game = GetGameObject();
    if (game.FindPlayerByName(m_name.c_str()) != -1) ChangeSkin(game.ClassifyName(m_name.c_str()), customSkin, 2);
    RecomputeTalentValues(nullptr);
    if ((m_uTeam == 29 || m_uTeam == 30) && GetOptions().IsCharacterUnlocked(m_uTableIndex, false))
    {
        // The hero's scene file ("models/<name>") is brought into the scene cache by a model
        // made and let go at once, so the team menu and the HUD find it loaded.
        CSafePtr<IModel> model;
        if (GetMenuMgr().CreateModelInstance(model, m_name.c_str(), 1)) ReleaseModel(model);
    }
}

void SCharacterRecord::ReleaseUse(bool force)
{
    if (m_uUseCount == 0) return;
    if (!force && --m_uUseCount != 0) return;
    m_uUseCount = 0;
    GetTalentValues().ClearCharacter(this);
    // A hero's category goes with its last use. The permanent category (the team
    // character's) also holds the shared talents every record uses: it stays.
    const int32_t category = GetGameObject().ClassifyName(m_name.c_str());
    if (IsHeroCategory(uint32_t(category))) GetTalentSystem().UnloadCategory(uint32_t(category));
    CCharacters& roster = GetCharacters();
    if (m_uMultipartHandle != 0 && !roster.IsHeroEntry(int16_t(m_uTableIndex)))
    {
        GetMultipartManager().FreePart(m_uMultipartHandle);
        m_uMultipartHandle = 0;
    }
    DetachPowerups(nullptr);
    if (roster.GetEntryFlag6(int16_t(m_uTableIndex)) && !m_soundDir.empty())
    {
        char voice[32];
        VoiceBankName(m_soundDir.c_str(), voice);
        GetSoundSystem()->UnloadBank(m_soundDir.c_str());
        GetSoundSystem()->UnloadBank(voice);
    }
}

SCharacterRecord* CCharacters::PrecacheCharacter(const char* name, int32_t skinIndex)
{
    SCharacterRecord* record = FindOrAddCharacterRecord(name);
    // Only characters of the hero file have generated model packages.
    if (!record || !record->IsHeroFileEntry()) return record;
    const uint8_t current = record->m_uSkinIndex;
    if (skinIndex >= 0 && skinIndex < SCharacterRecord::kSkins) record->m_uSkinIndex = uint8_t(skinIndex);
    char path[64] = {};
    const bool built = record->BuildModelPath(path, int32_t(sizeof(path)), 2);
    record->m_uSkinIndex = current;
    if (built) GetPrecacheMgr().LoadPackage(path, 12);
    return record;
}
