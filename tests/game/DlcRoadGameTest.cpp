// The additional-content road (screens_dlc.txt) played in the program from the start screen
// as `--input` plays it: the team menu takes up the additional-content archive, its head
// package and its voice bank; the outfit page lists the outfit the archive brings and the
// player puts it on, the team stage showing the hero in the archive's body. Then the options'
// video page lowers the quality, kept in the graphics settings file, and the pause menu saves
// the game and, after a walk, loads it back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "GameFixture.h"
#include "RoadPlay.h"
#include "Engine/Sound/FModSoundSystem.h"
#include "actors/Actor.h"
#include "app/engine/InputScript.h"
#include "characters/CharacterRecord.h"
#include "core/files/FileMgr.h"
#include "entities/World.h"
#include "gap/File.h"
#include "game/options/GraphicsOptions.h"
#include "render/ActorMotion.h"
#include "render/Model.h"
#include "support/ProgramRun.h"
#include "ui/menus/List.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/team/MenuTeam.h"

namespace
{
class DlcRoadGameTest : public StartingGameTest
{
};

// The skin a team-stage actor wears, and whether its actor file gave it a skeleton (a skin
// whose file is missing keeps its name but has none).
std::string StageBody(const char* name)
{
    CMenu* live = GetMenuMgr().GetLiveMenu();
    CMenuItem* item = live ? live->FindItem(name) : nullptr;
    CMenuItemActorModel* stage = item ? item->AsActorModel() : nullptr;
    IModel* model = stage ? stage->GetActorModel() : nullptr;
    if (!model) return "";
    CModelActor* actor = model->GetActor();
    return std::string(model->GetSceneName()) + (actor && actor->HasSkeleton() ? " with its skeleton" : "");
}

// The text of the outfit page's row of that skin slot; "" when the page shows none.
std::string OutfitRow(int32_t slot)
{
    CMenu* live = GetMenuMgr().GetLiveMenu();
    CMenuItem* item = live ? live->FindItem("outfit_list") : nullptr;
    CMenuItemList* list = item ? item->AsList() : nullptr;
    for (int32_t i = 0; list && i < list->GetCount(); ++i)
        if (list->GetRowValue(i) == -1 - slot) return list->GetRowText(i);
    return "";
}

// Where the hero actor of that character stands; false when none does.
bool HeroAt(const char* character, SVec3& out)
{
    IWorld* world = GetWorld();
    for (int32_t i = 0; world && i < CWorld::kSlots; ++i)
    {
        const CActor* actor = AsActor(world->GetEntityByIndex(i));
        if (!actor || std::strcmp(actor->GetCharacter().c_str(), character) != 0) continue;
        out = actor->GetOrigin();
        return true;
    }
    return false;
}

float Apart(const SVec3& a, const SVec3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

TEST_F(DlcRoadGameTest, TheAdditionalContentsOutfitIsWornAndTheGameSavedAndLoaded)
{
    const auto* sound = dynamic_cast<const CSoundSystem*>(GetSoundSystem());
    ASSERT_NE(sound, nullptr);
    const char* head = "";
    ASSERT_TRUE(static_cast<CFileMgr&>(GetFileMgr(true)).GetChainEntry(0, head));
    // The install's archive is in the chain from the start; its voice bank and search folder
    // come with the team menu.
    EXPECT_STREQ(head, "zip\\qzt_dlc.zip");
    EXPECT_LT(sound->FindBankId("x_vce_dlc.pak"), 0);
    const int32_t quality = GetGraphicsOptions().m_iQuality;
    bool teamSeen = false, bankWithTeam = false, folderWithTeam = false;
    std::string mantleRow, wornRow, stageBody;
    std::set<std::string> popups;
    // Where the player's hero (the one the outfit page handed the pad to) stood at the save,
    // after the walk that follows it, and after the load.
    SVec3 atSave{}, beforeLoad{}, afterLoad{};
    bool saved = false, loaded = false;
    const auto look = [&](uint32_t)
    {
        const bool team = std::strcmp(GetMenuMgr().GetLiveMenuName(), "team") == 0;
        if (team && !teamSeen)
        {
            teamSeen = true;
            const int32_t bank = sound->FindBankId("x_vce_dlc.pak");
            bankWithTeam = bank >= 0 && sound->CountBankNames(bank) == 1 &&
                           std::strcmp(sound->GetBankSoundName(bank, 0), "voice/brannoc_winter_mantle") == 0;
            char path[Gap::Core::igFileContext::kSearchPathSize];
            Gap::Core::igFileContext::get().getSearchPath(path, sizeof(path));
            folderWithTeam = std::strstr(path, ",qztdlc:") != nullptr;
        }
        const SCharacterRecord* shown = team ? GetTeamMenuShared().mHero : nullptr;
        if (shown && std::strcmp(shown->m_name.c_str(), "brannoc") == 0)
        {
            const std::string row = OutfitRow(3);
            if (mantleRow.empty()) mantleRow = row;
            if (shown->m_uSkinIndex == 3 && !row.empty()) wornRow = row;
            if (shown->m_uSkinIndex == 3 && stageBody.empty()) stageBody = StageBody("actor02_model");
        }
        const std::string popup = GetPopupDialog().IsOpen() ? GetPopupDialog().GetText() : "";
        if (!popup.empty()) popups.insert(popup);
        if (popup == "Saving... Do not switch off." && !saved) saved = HeroAt("brannoc", atSave);
        if (popup == "The game in progress will be lost. Load anyway?") HeroAt("brannoc", beforeLoad);
        if (!beforeLoad.x && !beforeLoad.y) return;
        if (!GetPopupDialog().IsOpen() && GetMenuMgr().GetLiveMenuName()[0] == '\0')
            loaded = HeroAt("brannoc", afterLoad);
    };
    ASSERT_TRUE(PlayWholeRoad(*this, "screens_dlc.txt", look));
    ASSERT_TRUE(teamSeen) << "the pause menu's team page opens";
    EXPECT_TRUE(bankWithTeam) << "the additional content's voice bank, with its one line";
    EXPECT_TRUE(folderWithTeam) << "the additional content's folder joins the search path";
    EXPECT_EQ(mantleRow, "~45Winter Mantle~~\t~88 ~~") << "the outfit page lists the winter mantle";
    EXPECT_EQ(wornRow, "~45Winter Mantle~~\t~88worn~~") << "accept puts it on";
    EXPECT_EQ(stageBody, "0204 with its skeleton") << "the team stage shows the hero in the archive's body";

    // The video page's quality stepped down once, and kept in the settings file.
    EXPECT_EQ(GetGraphicsOptions().m_iQuality, quality - 1);
    char path[512];
    ASSERT_TRUE(GetGraphicsOptions().GetFilePath(path, int32_t(sizeof(path))));
    EXPECT_NE(ReadWholeFile(path).find("Quality=\"" + std::to_string(quality - 1) + "\""), std::string::npos)
        << ReadWholeFile(path);
    for (const char* text : {"Save the changes?", "Choose a slot to save into.", "Choose a saved game to load."})
        EXPECT_TRUE(popups.count(text)) << text;
    // The load puts the hero back where the save found him, away from where he walked.
    ASSERT_TRUE(saved && loaded);
    EXPECT_GT(Apart(atSave, beforeLoad), 100.0f);
    EXPECT_LT(Apart(atSave, afterLoad), 5.0f);
}
