// The team menu's equipment panel, slot changes and overlays in the running game: items
// put on, swapped, refused and sold on the demo heroes, revives paid for, queued uses, the
// knock-out time of the focused pad, the power-slot icons and the team-bonus banner.
#include <cstring>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "characters/TalentSystem.h"
#include "characters/TeamBonus.h"
#include "characters/items/InventorySystem.h"
#include "core/data/Strings.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/map/ZoneStats.h"
#include "render/ModelComponents.h"
#include "game/TeamMenuGameSupport.h"
#include "game/session/GameObject.h"
#include "ui/menus/List.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/ListSkills.h"
#include "ui/menus/MenuInventoryList.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/team/MenuTeam.h"

namespace
{
using D = Gap::Display::igInputDevice;

class TeamEquipmentGame : public GameTest
{
  protected:
    void Press(int32_t signal) { PressTeamPad(*this, signal); }
    void DismissTips()
    {
        for (int i = 0; i < 30 && GetPopupDialog().IsOpen(); ++i)
            Press(D::kSignalRightPadDown);
        GetPopupDialog().CloseAll();
    }
    CMenuTeam* UntilSettled() { return UntilTeamMenuSettled(*this); }
    // The team menu reached from the first demo zone by a command, tavi's slot selected:
    // "loadmap demo_zone2 0 1" on the way on (the named team, no actors), or
    // "opencharactersmenu" from play (the heroes keep their actors).
    SCharacterRecord* OpenOnTavi(const char* command = "loadmap demo_zone2 0 1")
    {
        if (!Exec("builddefaultteam") || !Exec("loadmap demo_zone") || !UntilZonePlaysWithHero("demo_zone") ||
            !Exec(command))
            return nullptr;
        m_team = UntilSettled();
        if (!m_team) return nullptr;
        DismissTips();
        m_team->SelectTeamSlot(GetGameObject().FindPlayerByName("tavi"));
        SCharacterRecord* tavi = GetTeamMenuShared().mHero;
        return tavi && std::strcmp(tavi->m_name.c_str(), "tavi") == 0 ? tavi : nullptr;
    }
    SCharacterRecord* OpenFromPlay() { return OpenOnTavi("opencharactersmenu"); }
    CMenuTeam* ToMode(int32_t mode)
    {
        std::string line = "menusetmode " + std::to_string(mode);
        if (!Exec(line.c_str())) return nullptr;
        m_team = UntilSettled();
        DismissTips();
        return m_team;
    }
    static SItemHandle Make(const char* type, uint8_t owner)
    {
        CInventorySystem& inventory = GetInventorySystem();
        SItemHandle item = inventory.CreateInstance(inventory.FindItemType(type), 1, 0, 0, -1, -1);
        EXPECT_TRUE(inventory.AddToInventory(item, 1, owner)) << type;
        return item;
    }
    static int32_t Serial(const SItemHandle& item) { return int32_t(item.Get()->GetValue()); }
    static uint8_t Pack(const SCharacterRecord* hero) { return uint8_t(kOwnerPack + hero->GetControllingPlayer(false)); }
    static SCharacterRecord* Record(const char* name) { return GetCharacters().GetRecordByName(name, -1); }
    static bool Wears(const SCharacterRecord* hero, const SItemHandle& item)
    {
        for (int32_t i = 0; i < hero->m_pStats->GetEntryCount(); ++i)
            if (hero->m_pStats->GetEntry(i) == item) return true;
        return false;
    }
    static void SetLevel(SCharacterRecord* hero, uint8_t level)
    {
        hero->m_attributes.SetLevel(level);
        hero->m_pStats->SetTeamLevel(level);
    }
    // The hero wears exactly this item (or nothing), through the menu's own list.
    void Dress(SCharacterRecord* hero, const SItemHandle& item)
    {
        hero->m_pStats->UnequipAllItems(hero->GetControllingPlayer(false));
        if (item.IsValid())
        {
            ASSERT_TRUE(hero->m_pStats->EquipItem(item));
        }
        m_team->RebuildEquipment();
    }

    CMenuTeam* m_team = nullptr;
};
} // namespace

TEST_F(TeamEquipmentGame, EquipSwapRefuseUnequipUseAndSell)
{
    SCharacterRecord* tavi = OpenFromPlay();
    ASSERT_NE(tavi, nullptr);
    SCharacterRecord* brannoc = Record("brannoc");
    ASSERT_TRUE(brannoc && brannoc->m_pStats);
    ASSERT_NE(ToMode(4), nullptr);
    ASSERT_EQ(m_team->GetCurrentMode(), 4);
    CInventorySystem& inventory = GetInventorySystem();
    const uint32_t player = uint32_t(tavi->GetControllingPlayer(false));
    SetLevel(tavi, 1);
    const SItemHandle vest = Make("GEAR_VEST", Pack(tavi));
    const SItemHandle boots = Make("GEAR_BOOTS", Pack(tavi));
    const SItemHandle crest = Make("GEAR_CREST", Pack(tavi));
    const SItemHandle key = Make("KEY1", Pack(tavi));
    const SItemHandle worn = Make("GEAR_BOOTS", Pack(tavi));

    struct SCase
    {
        const char* what;
        SItemHandle before; // what tavi wears first
        SItemHandle put;    // the item the action is on
        bool done;
        SItemHandle after; // what tavi wears afterwards
    };
    const SCase cases[] = {
        {"a second item for the occupied place swaps", vest, boots, true, boots},
        {"failed requirements keep the old item on", vest, crest, false, vest},
        {"a hero with a stats entry takes nothing new", key, vest, false, key},
        {"accept on the worn item takes it off", vest, vest, true, SItemHandle()},
    };
    for (const SCase& c : cases)
    {
        Dress(tavi, c.before);
        EXPECT_EQ(m_team->DoItemAction(Serial(c.put), false), c.done) << c.what;
        EXPECT_EQ(tavi->m_pStats->GetEntryCount(), c.after.IsValid() ? 1 : 0) << c.what;
        if (c.after.IsValid())
        {
            EXPECT_TRUE(Wears(tavi, c.after)) << c.what;
        }
        EXPECT_EQ(FindMenuInventoryEntry(c.put).m_pWearer, c.after == c.put ? tavi : nullptr) << c.what;
    }
    EXPECT_EQ(m_team->CanHeroUseItem(crest, tavi, true), false);
    SetLevel(tavi, 3);
    EXPECT_EQ(m_team->CanHeroUseItem(crest, tavi, true), true);
    SetLevel(tavi, 1);

    // Unequipping: 19 carried items leave room, 20 do not (text 160, nothing changes).
    GetPopupDialog().CloseAll();
    Dress(tavi, worn);
    int32_t carried = inventory.CountItemsOfType(2, int32_t(player));
    while (carried < 19)
    {
        Make("GEAR_BOOTS", Pack(tavi));
        ++carried;
    }
    m_team->RebuildEquipment();
    EXPECT_TRUE(m_team->DoItemAction(Serial(worn), false));
    EXPECT_FALSE(GetPopupDialog().IsOpen());
    Dress(tavi, worn);
    Make("GEAR_BOOTS", Pack(tavi));
    m_team->RebuildEquipment();
    ASSERT_EQ(inventory.CountItemsOfType(2, int32_t(player)), 20);
    EXPECT_FALSE(m_team->DoItemAction(Serial(worn), false));
    EXPECT_TRUE(Wears(tavi, worn));
    EXPECT_STREQ(GetPopupDialog().GetText(), GetStrings().Get(160));
    GetPopupDialog().CloseAll();

    // Selling an item brannoc wears takes it off him and pays tavi's player.
    const SItemHandle sold = Make("GEAR_VEST", Pack(tavi));
    Dress(brannoc, sold);
    m_team->RebuildEquipment();
    const SMenuInventoryEntry& entry = FindMenuInventoryEntry(sold);
    ASSERT_EQ(entry.m_pWearer, brannoc);
    const int32_t price = GetMenuInventorySellPrice(entry);
    ASSERT_GT(price, 0);
    inventory.SetMoney(player, 100);
    EXPECT_TRUE(m_team->DoItemAction(Serial(sold), true));
    EXPECT_EQ(inventory.GetMoney(player), uint32_t(100 + price));
    EXPECT_EQ(brannoc->m_pStats->GetEntryCount(), 0);
    EXPECT_FALSE(sold.IsValid());

    // Uses refused: code 1 (the named team takes no uses) shows 1062, code 2 (the hero is
    // down) 1127.
    CMenuItemList* list = static_cast<CMenuItemList*>(m_team->FindItem("equipment_inv"));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->GetCount(), 0);
    list->SetSelectedIndex(0);
    CActor* actor = FindHeroRecord(m_team, tavi);
    ASSERT_NE(actor, nullptr);
    const float health = actor->GetHealth();
    uint8_t& flags = GetTeamMenuShared().mStaticFlags;
    const uint8_t named = flags;
    for (const auto& [down, text] : {std::pair<bool, int>{false, 1062}, {true, 1127}})
    {
        GetPopupDialog().CloseAll();
        flags = down ? uint8_t(flags & ~STeamMenuShared::kNamedTeam) : uint8_t(flags | STeamMenuShared::kNamedTeam);
        actor->SetHealth(down ? 0.0f : health);
        int32_t row = -1, action = 0;
        bool handled = true;
        m_team->UseSelectedItem(row, action, handled);
        EXPECT_EQ(action, 2);
        EXPECT_EQ(row, -1) << text;
        EXPECT_STREQ(GetPopupDialog().GetText(), GetStrings().Get(uint16_t(text)));
    }
    actor->SetHealth(health);
    flags = named;
    GetPopupDialog().CloseAll();
}

TEST_F(TeamEquipmentGame, RevivesQueuedUsesAndItemRowsOfSlotChanges)
{
    SCharacterRecord* tavi = OpenFromPlay();
    ASSERT_NE(tavi, nullptr);
    SCharacterRecord* brannoc = Record("brannoc");
    ASSERT_TRUE(brannoc && brannoc->m_pStats);
    CInventorySystem& inventory = GetInventorySystem();
    const int32_t slot = GetGameObject().FindPlayerByName("tavi");
    const uint32_t player = uint32_t(tavi->GetControllingPlayer(false));
    const int32_t price = brannoc->GetRevivePrice();
    ASSERT_GE(price, 200);

    // Revives of a knocked-out brannoc, one local player: a running knock-out time only
    // refreshes (paid all the same), short money is refused, a run-out time revives.
    struct SRevive
    {
        const char* what;
        uint32_t money;
        float countdown;
        uint32_t moneyAfter;
        bool downAfter;
    };
    const SRevive revives[] = {
        {"time still running", uint32_t(price) + 50, 5.0f, 50, true},
        {"money too short", uint32_t(price) - 1, 0.0f, uint32_t(price) - 1, true},
        {"paid and revived", uint32_t(price), 0.0f, 0, false},
    };
    for (const SRevive& r : revives)
    {
        brannoc->m_pStats->OnDeath();
        brannoc->m_pStats->SetReviveCountdown(r.countdown);
        inventory.SetMoney(player, r.money);
        m_team->ApplySlotChange(slot, false, false, "brannoc", 0, -1);
        EXPECT_EQ(inventory.GetMoney(player), r.moneyAfter) << r.what;
        EXPECT_EQ(brannoc->m_pStats->IsTimerExpired(), r.downAfter) << r.what;
    }

    // Item rows: -1 changes nothing; an unknown serial reads as "INVALID ITEM".
    const SItemHandle vest = Make("GEAR_VEST", Pack(tavi));
    m_team->SetCurrentHero(tavi, GetTeamMenuShared().mHero);
    Dress(tavi, SItemHandle());
    m_team->ApplySlotChange(slot, false, false, "tavi", 1, -1);
    EXPECT_EQ(tavi->m_pStats->GetEntryCount(), 0);
    m_team->ApplySlotChange(slot, false, false, "tavi", 1, 0x7FFFFFF0);
    EXPECT_STREQ(m_team->GetLastItemName(), "INVALID ITEM");
    EXPECT_EQ(tavi->m_pStats->GetEntryCount(), 0);
    m_team->ApplySlotChange(slot, false, false, "tavi", 1, Serial(vest));
    EXPECT_TRUE(Wears(tavi, vest));
    EXPECT_STRNE(m_team->GetLastItemName(), "INVALID ITEM");
    m_team->ApplySlotChange(slot, false, false, "tavi", 2, Serial(vest));
    EXPECT_EQ(tavi->m_pStats->GetEntryCount(), 0);

    // Queued uses outside the named team: the limit is 25 with nothing lying near.
    uint8_t& flags = GetTeamMenuShared().mStaticFlags;
    const uint8_t named = flags;
    flags = uint8_t(flags & ~STeamMenuShared::kNamedTeam);
    CActor* actor = FindHeroRecord(m_team, tavi);
    ASSERT_NE(actor, nullptr);
    // The limit part counts what lies near the hero; the queue takes the rest of 25.
    const int32_t near = GetGameObject().GetInventoryLimit(actor->GetOrigin());
    ASSERT_LT(near, 24);
    while (m_team->GetPendingItemCount() < 24 - near)
    {
        STeamItemChange change;
        ASSERT_TRUE(m_team->AddItemChange(change));
    }
    const SItemHandle potion = Make("GEAR_BOOTS", Pack(tavi));
    m_team->RebuildEquipment();
    EXPECT_EQ(m_team->QueueItemUse(Serial(potion)), 0);
    EXPECT_EQ(m_team->GetPendingItemCount() + near, 25);
    EXPECT_FALSE(inventory.IsInInventory(potion)) << "handed back, waiting as a pickup";
    EXPECT_TRUE(potion.IsValid());
    const SItemHandle another = Make("GEAR_BOOTS", Pack(tavi));
    m_team->RebuildEquipment();
    EXPECT_EQ(m_team->QueueItemUse(Serial(another)), 1);
    EXPECT_TRUE(inventory.IsInInventory(another));
    flags = named;
}

// An item given in the team menu (a queued use, handed back as a pickup) is reported as
// picked up by the slot's hero when the team is committed: the zone's statistics count it
// for that player, and the queue is empty again.
TEST_F(TeamEquipmentGame, AnItemGivenInTheMenuIsCountedAsAPickupWhenTheTeamIsCommitted)
{
    SCharacterRecord* tavi = OpenFromPlay();
    ASSERT_NE(tavi, nullptr);
    const int32_t slot = GetGameObject().FindPlayerByName("tavi");
    ASSERT_GE(slot, 0);
    uint8_t& flags = GetTeamMenuShared().mStaticFlags;
    const uint8_t named = flags;
    flags = uint8_t(flags & ~STeamMenuShared::kNamedTeam);
    const CZoneStats& stats = GetMap().GetZoneStats();
    ASSERT_TRUE(stats.IsActive());
    const float before = stats.GetPlayerStat(7, slot);
    const SItemHandle boots = Make("GEAR_BOOTS", Pack(tavi));
    m_team->RebuildEquipment();
    ASSERT_EQ(m_team->QueueItemUse(Serial(boots)), 0);
    ASSERT_EQ(m_team->GetPendingItemCount(), 1);
    m_team->CommitTeam();
    EXPECT_EQ(stats.GetPlayerStat(7, slot), before + 1.0f);
    EXPECT_EQ(m_team->GetPendingItemCount(), 0);
    flags = named;
}

TEST_F(TeamEquipmentGame, HeroesWithoutActorsArePlayedByPreviewActorsThatTheMenuLetsGo)
{
    // On the way to the next zone the heroes have no actors: their stand-ins carry their
    // records and the maxima their stats give, and leave the world untouched.
    SCharacterRecord* tavi = OpenOnTavi();
    ASSERT_NE(tavi, nullptr);
    const int32_t slot = GetGameObject().FindPlayerByName("tavi");
    ASSERT_GE(slot, 0);
    ASSERT_EQ(GetActor(GetPlayerActor(slot)), nullptr);
    CActor* preview = m_team->GetPreviewActor(slot);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->IsPreview());
    EXPECT_EQ(FindHeroRecord(m_team, tavi), preview);
    EXPECT_EQ(preview->GetStatRecord(), tavi);
    EXPECT_NE(GetActor(preview->GetHandle()), preview);
    EXPECT_FALSE(preview->IsDead());
    EXPECT_GT(preview->GetMaxHealth(), 0.0f);
    EXPECT_FLOAT_EQ(preview->GetMaxHealth(), tavi->ComputeMaxHealth(false, preview, nullptr));
    EXPECT_EQ(preview->GetTeam(), int32_t(tavi->m_uTeam));
    // The hero's vitals are not the stand-in's health: the maxima less their bonus.
    preview->SetHealth(1.0f);
    STeamHeroSummary summary;
    ASSERT_TRUE(m_team->GetHeroSummary(tavi, summary));
    EXPECT_FLOAT_EQ(summary.m_fHealth, summary.m_fMaxHealth - summary.m_fHealthBonus);
    EXPECT_GT(summary.m_fHealth, 1.0f);
    // The header's "xp" bar fills to the hero's share of the way to the next level.
    CMenuItem* xp = m_team->FindItem("xp");
    ASSERT_NE(xp, nullptr);
    EXPECT_FLOAT_EQ(static_cast<CMenuItemBar*>(xp)->GetFill(), m_team->GetHeaderXp());
    // Letting them go gives back every stat cache they held.
    int32_t held = 0;
    for (int32_t i = 0; i < 4; ++i)
        if (CActor* actor = m_team->GetPreviewActor(i)) held += actor->HasStatCacheSlot() ? 1 : 0;
    EXPECT_EQ(held, 4);
    const int32_t caches = GetStatCachesInUse();
    m_team->ReleasePreviewActors();
    EXPECT_EQ(m_team->GetPreviewActor(slot), nullptr);
    EXPECT_EQ(GetStatCachesInUse(), caches - held);
}

TEST_F(TeamEquipmentGame, ThePadsButtonsEquipAndSell)
{
    SCharacterRecord* tavi = OpenOnTavi();
    ASSERT_NE(tavi, nullptr);
    ASSERT_NE(ToMode(4), nullptr);
    CInventorySystem& inventory = GetInventorySystem();
    const uint32_t player = uint32_t(tavi->GetControllingPlayer(false));
    SetLevel(tavi, 1);
    Dress(tavi, SItemHandle());
    const SItemHandle vest = Make("GEAR_VEST", Pack(tavi));
    const SItemHandle boots = Make("GEAR_BOOTS", Pack(tavi));
    m_team->RebuildEquipment();
    CMenuItemList* list = static_cast<CMenuItemList*>(m_team->FindItem("equipment_inv"));
    ASSERT_NE(list, nullptr);
    m_team->SetFocusItem(list);
    auto select = [&](const SItemHandle& item) {
        for (int32_t row = 0; row < list->GetCount(); ++row)
            if (list->GetRowValue(row) == Serial(item)) list->SetSelectedIndex(row);
        return list->GetSelectedValue() == Serial(item);
    };
    ASSERT_TRUE(select(vest));
    Press(D::kSignalRightPadDown);
    EXPECT_TRUE(Wears(tavi, vest));
    EXPECT_EQ(FindMenuInventoryEntry(vest).m_pWearer, tavi);
    EXPECT_TRUE(GetTeamMenuShared().mSlotTouchedMask & (1u << GetTeamMenuShared().mSelPlayer));

    inventory.SetMoney(player, 10);
    const int32_t price = GetMenuInventorySellPrice(FindMenuInventoryEntry(boots));
    ASSERT_TRUE(select(boots));
    // The panel shows the selected row's own sell value.
    m_team->UpdateDescription(nullptr);
    auto* value = static_cast<CMenuItemText*>(m_team->FindItem("equipment_value"));
    ASSERT_NE(value, nullptr);
    const std::string shown = value->GetText();
    EXPECT_EQ(shown.substr(shown.rfind(' ') + 1), std::to_string(price)) << shown;
    Press(D::kSignalRightPadLeft);
    EXPECT_EQ(inventory.GetMoney(player), uint32_t(10 + price));
    EXPECT_FALSE(boots.IsValid());
    EXPECT_TRUE(Wears(tavi, vest));
}

TEST_F(TeamEquipmentGame, KnockOutTimePowerSlotIconsAndTheBonusBanner)
{
    SCharacterRecord* tavi = OpenOnTavi();
    ASSERT_NE(tavi, nullptr);

    // Mode 1: the knock-out time of the hero on the focused pad, rounded to seconds.
    ASSERT_NE(ToMode(1), nullptr);
    ASSERT_EQ(m_team->GetCurrentMode(), 1);
    CMenuItem* pad = m_team->FindItem("pad03_model");
    ASSERT_NE(pad, nullptr);
    m_team->SetFocusItem(pad);
    SCharacterRecord* onPad = CMenuTeam::GetPartyRecord(m_team->GetPadPartyIndex(3));
    ASSERT_NE(onPad, nullptr);
    const std::string label = GetStrings().Get(3669);
    struct STime
    {
        float seconds;
        const char* shown;
    };
    for (const STime& t : {STime{75.4f, " (01:15)"}, STime{119.6f, " (02:00)"}, STime{59.5f, " (01:00)"}})
    {
        onPad->m_pStats->OnDeath();
        onPad->m_pStats->SetReviveCountdown(t.seconds);
        m_team->UpdateVisuals();
        EXPECT_EQ(m_team->GetOverlayFrame().m_szKnockOut, label + "  " + std::string(t.shown).substr(1)) << t.seconds;
        EXPECT_GT(m_team->GetOverlayFrame().m_afFrame[2], 56.0f);
    }
    onPad->m_pStats->ClearStoredState(true);
    m_team->UpdateVisuals();
    EXPECT_STREQ(m_team->GetOverlayFrame().m_szKnockOut, "");

    // Mode 6: a power in slot 0 at level 0 draws no icon but keeps its point; no
    // "assign_icons" item puts the cross on (100, 100) at depth 0.
    ASSERT_NE(ToMode(2), nullptr);
    const SSkillTree& tree = GetTeamSkillTree();
    const uint16_t rush = GetTalentSystem().FindTalentByName("tavi_rush");
    int32_t leaf = -1;
    for (int32_t i = 0; i < tree.m_iCount; ++i)
        if (tree.m_aLeaves[i].GetSkillInfo() == rush) leaf = i;
    ASSERT_GE(leaf, 0);
    ASSERT_EQ(tree.m_aLeaves[leaf].GetSkill()->GetType(), 2);
    for (int32_t s = 0; s < 4; ++s)
        tavi->SetPowerName(s, "");
    const char* power = tree.m_aLeaves[leaf].GetSkill()->GetName();
    tavi->SetPowerName(0, power);
    tavi->m_attributes.SetTalentLevel(rush, 0);
    m_team->SetAssignLeaf(leaf);
    ASSERT_NE(ToMode(6), nullptr);
    ASSERT_EQ(m_team->GetCurrentMode(), 6);
    m_team->UpdateVisuals();
    const STeamOverlayFrame& frame = m_team->GetOverlayFrame();
    ASSERT_EQ(tavi->FindPowerSlot(power), 0u);
    ASSERT_EQ(GetTeamMenuShared().mHero, tavi);

    EXPECT_EQ(frame.m_afAnchor[0], 100.0f);
    EXPECT_EQ(frame.m_afAnchor[1], 0.0f);
    EXPECT_EQ(frame.m_afAnchor[2], 100.0f);
    ASSERT_EQ(frame.m_iIconCount, 1);
    EXPECT_EQ(frame.m_aIcons[0].m_iLeaf, leaf);
    EXPECT_FALSE(frame.m_aIcons[0].m_bShown);
    EXPECT_EQ(frame.m_aIcons[0].m_afPoint[0], 100.0f);
    EXPECT_EQ(frame.m_aIcons[0].m_afPoint[2], 72.0f) << "slot 0 lies below";
    // The glyphs of slots 0 to 2 pulse for a kind-2 skill while no feedback runs.
    ASSERT_EQ(m_team->GetFeedbackState(), CMenuTeam::kNoMode);
    EXPECT_EQ(frame.m_uGlyphSlots, 7u) << "slots 0 to 2, never 3";
    // A skill of another kind, or none, gets no glyphs; nor does one whose feedback runs.
    int32_t passive = -1;
    for (int32_t i = 0; i < tree.m_iCount; ++i)
        if (tree.m_aLeaves[i].GetSkill() && tree.m_aLeaves[i].GetSkill()->GetType() != 2) passive = i;
    ASSERT_GE(passive, 0);
    for (int32_t assign : {passive, -1})
    {
        m_team->SetAssignLeaf(assign);
        m_team->UpdateVisuals();
        EXPECT_EQ(m_team->GetOverlayFrame().m_uGlyphSlots, 0u) << assign;
    }
    m_team->SetAssignLeaf(leaf);
    m_team->ShowSkillAssigned(1);
    ASSERT_NE(m_team->GetFeedbackState(), CMenuTeam::kNoMode);
    // The level-0 skill's slot feedback model follows its point all the same.
    m_team->SetSlotFx(0, "ui/models/m_invis", 10.0f);
    IModel* fx = m_team->GetSlotFxModel(0);
    ASSERT_TRUE(fx && fx->GetTransform());
    m_team->UpdateVisuals();
    EXPECT_EQ(m_team->GetOverlayFrame().m_uGlyphSlots, 0u) << "feedback running";
    Gap::Math::igMatrix44f placed;
    fx->GetTransform()->GetMatrix(placed, 0.0f);
    EXPECT_FLOAT_EQ(placed.getTranslation().x, 100.0f);
    EXPECT_FLOAT_EQ(placed.getTranslation().z, 72.0f);

    // Mode 0: the team-bonus banner by its time.
    ASSERT_NE(ToMode(0), nullptr);
    ASSERT_EQ(m_team->GetCurrentMode(), 0);
    ASSERT_TRUE(GetTeamBonus().IsBonusActive()) << "the demo team earns its bonus";
    struct SBanner
    {
        float time;
        int32_t phase;
        bool a, b, c, resting;
    };
    const SBanner banners[] = {
        {4.5f, 1, false, false, false, false}, {3.4f, 2, true, false, false, false},
        {3.1f, 3, true, true, false, false},   {2.5f, 4, true, true, false, false},
        {1.0f, 5, true, true, true, false},    {0.0f, 0, false, false, false, true},
        {-1.0f, 0, false, false, false, false},
    };
    for (const SBanner& b : banners)
    {
        m_team->SetBonusBannerFlags(0);
        m_team->SetBonusBannerTime(b.time);
        m_team->UpdateVisuals();
        const STeamOverlayFrame& f = m_team->GetOverlayFrame();
        EXPECT_EQ(f.m_iBannerPhase, b.phase) << b.time;
        EXPECT_EQ(f.m_abLines[0], b.a) << b.time;
        EXPECT_EQ(f.m_abLines[1], b.b) << b.time;
        EXPECT_EQ(f.m_abLines[2], b.c) << b.time;
        EXPECT_EQ(f.m_bRestingLine, b.resting) << b.time;
        // The sound plays on the first frame from phase 2 on, even entered late.
        EXPECT_EQ((m_team->GetBonusBannerFlags() & 1u) != 0, b.phase >= 2) << b.time;
    }
}
