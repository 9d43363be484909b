// The equipment road (screens_equip.txt) played in the program from the start screen as
// `--input` plays it: the team menu's equipment page handing the padded vest from the
// player's hero to the next hero, the statistics page's rows and details, and the hero choice.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "app/engine/InputContext.h"
#include "app/engine/InputScript.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/items/InventorySystem.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/team/MenuTeam.h"

namespace
{
// The record wears the item.
bool Wears(const SCharacterRecord* record, const SItemHandle& item)
{
    return record && record->m_pStats && item.IsValid() && record->m_pStats->FindEquippedItem(item).IsValid();
}

// The record of a named hero; null when there is none.
const SCharacterRecord* HeroRecord(const char* name)
{
    return GetCharacters().GetRecordByName(name, -1);
}

class EquipRoadGameTest : public StartingGameTest
{
};
} // namespace

// The vest that comes to the party by the start goes on the player's hero, whose gear is
// chosen for him. In the team menu's equipment page accept takes it off him; the right
// shoulder steps to the next hero, whose accept puts it on; back on the player's hero the
// vest is no longer his to take; the drop action on the worn vest says it cannot be used
// now, and accept closes that. Back in play the next hero still wears it. On the statistics
// page each row stepped to tells what it counts, and held, the details show; the right
// shoulder steps the skills page to the next hero; in the hero choice Y looks at the chosen
// pad's hero.
TEST_F(EquipRoadGameTest, TheEquipmentStatisticsAndHeroChoiceAnswerThePad)
{
    bool tavisBeforeMenu = false, offTavi = false, onBrannoc = false, popupClosed = false;
    bool wasTeam = false, closed = false, brannocAtClose = false, taviAtClose = true;
    std::string popup;
    std::set<std::string> statsDescriptions;
    bool detailsHeld = false, detailsLetGo = false, nextOnSkills = false, choosing = false;
    std::string lookedAt;
    const auto look = [&](uint32_t)
    {
        const SItemHandle vest = FindItemInstance("GEAR_VEST");
        const bool team = std::strcmp(GetMenuMgr().GetLiveMenuName(), "team") == 0;
        const CMenu* live = team ? GetMenuMgr().GetLiveMenu() : nullptr;
        const SCharacterRecord* shown = GetTeamMenuShared().mHero;
        if (!team && !wasTeam && !closed && Wears(HeroRecord("tavi"), vest)) tavisBeforeMenu = true;
        if (live && live->GetCurrentMode() == 4 && shown)
        {
            const std::string name = shown->m_name.c_str();
            if (name == "tavi" && !Wears(shown, vest)) offTavi = true;
            if (name == "brannoc" && offTavi && Wears(shown, vest)) onBrannoc = true;
            if (GetPopupDialog().IsOpen() && popup.empty()) popup = GetPopupDialog().GetText();
            if (!popup.empty() && !GetPopupDialog().IsOpen()) popupClosed = true;
        }
        if (wasTeam && !team && !closed) closed = true;
        if (closed && GetMenuMgr().GetLiveMenuName()[0] == '\0')
        {
            brannocAtClose = Wears(HeroRecord("brannoc"), vest);
            taviAtClose = Wears(HeroRecord("tavi"), vest);
        }
        wasTeam = team;
        // The statistics page's rows, their details and the hero choice after the gear.
        const int32_t mode = live ? live->GetCurrentMode() : -1;
        if (mode == 5 && shown)
            statsDescriptions.insert(static_cast<const CMenuTeam*>(live)->GetDescription());
        if (mode == 9 && statsDescriptions.size() > 1) detailsHeld = true;
        if (mode == 5 && detailsHeld) detailsLetGo = true;
        if (mode == 1) choosing = true;
        if (choosing && mode == 2 && shown && lookedAt.empty()) lookedAt = shown->m_name.c_str();
        if (!choosing && mode == 2 && detailsLetGo && shown &&
            std::string(shown->m_name.c_str()) != "brannoc")
            nextOnSkills = true;
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "screens_equip.txt", look));
    EXPECT_TRUE(tavisBeforeMenu) << "the vest's finder puts it on by himself";
    EXPECT_TRUE(offTavi) << "accept takes it off him";
    EXPECT_TRUE(onBrannoc) << "and the next hero's accept puts it on";
    EXPECT_EQ(popup, "That cannot be used now.") << "the drop action on the worn vest";
    EXPECT_TRUE(popupClosed) << "accept closes the popup";
    ASSERT_TRUE(closed) << "the team menu closes";
    EXPECT_TRUE(brannocAtClose) << "back in play the next hero wears the vest";
    EXPECT_FALSE(taviAtClose);
    // Each row of the statistics stepped to tells what it counts.
    for (const char* text :
         {"Health left and most health.", "Energy left and most energy.", "Body raises health.",
          "Strength raises melee damage.", "How strong the hero fights."})
        EXPECT_TRUE(statsDescriptions.count(text)) << text;
    EXPECT_TRUE(detailsHeld && detailsLetGo) << "held, the details show, and go again when let go";
    EXPECT_TRUE(nextOnSkills) << "the right shoulder steps the skills page to the next hero";
    EXPECT_EQ(lookedAt, "tavi") << "Y in the hero choice looks at the chosen pad's hero";
}
