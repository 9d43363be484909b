// The HUD in the running game: a zone load starts it and shows the zone's title, a
// completed objective shows its title and text with the objectives sound, the "drawhud"
// entry switches its drawing, a menu hides it, and a script's message runs out.
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/Sound/SoundSystem.h"
#include "GameFixture.h"
#include "core/UIHandler.h"
#include "core/data/Strings.h"
#include "game/map/Map.h"
#include "render/Playfield.h"
#include "render/ProcGeometry.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// Counts the 2-D plays of the objectives sound.
class CObjectiveSound final : public ISoundSystem
{
  public:
    int32_t GetSoundId(const char* name, int32_t, int32_t) override
    {
        return name && std::strcmp(name, "common/game/objectives_up") == 0 ? 5 : -1;
    }
    void Play3D(int32_t, const SVec3&, float, float, float, float) override {}
    bool PlaySfx2D(int32_t id) override
    {
        m_iPlays += id == 5;
        return true;
    }
    int32_t m_iPlays = 0;
};

// The primitives the last drawn frame recorded in the playfield.
int32_t PrimitivesIn(int32_t playfield)
{
    int32_t n = 0;
    for (int32_t i = 0; i < GetRecordedProcPrimitiveCount(); ++i)
        n += GetRecordedProcPrimitive(i)->m_iPlayfield == playfield;
    return n;
}

// The first message of the type, null for none.
const CHudMessage* MessageOfType(uint8_t type)
{
    for (int32_t i = 0; const CHudMessage* m = GetHud().GetMessageAt(i); ++i)
        if (m->type == type) return m;
    return nullptr;
}
} // namespace

TEST_F(GameTest, TheHudStartsWithTheZoneAndShowsItsStateAsTheGamePlays)
{
    CHud& hud = GetHud();
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    // The zone comes up: the title is a type-3 message, the four sheets hang in the HUD
    // playfield and the layout has its 105 entries.
    for (int32_t i = 0; i < 600 && !GetMap().IsZoneActive(); ++i)
        ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(hud.IsStarted());
    EXPECT_GT(PrimitivesIn(2), 0) << "the HUD's text layer draws in its playfield";
    const CHudMessage* title = MessageOfType(3);
    ASSERT_NE(title, nullptr);
    EXPECT_STRCASEEQ(title->text, GetMap().GetZoneDisplayName());
    auto* playfield = static_cast<CPlayfield*>(hud.GetHudPlayfield());
    ASSERT_NE(playfield, nullptr);
    ASSERT_TRUE(hud.GetSheets().AllModelsPresent());
    for (const CSafePtr<IModel>& model : hud.GetSheets().models)
        EXPECT_TRUE(playfield->IsInSecondList(model));
    EXPECT_EQ(hud.GetCoordCount(), CHud::kCoords);
    EXPECT_EQ(hud.GetAutoMapMode(), 1u) << "the zone start sets the automap mode";
    for (int32_t i = 0; i < 600 && !hud.IsPlayInputAllowed(); ++i)
        ASSERT_TRUE(Frame());
    EXPECT_TRUE(hud.IsPlayInputAllowed()) << "the zone is ready and the fade is down";
    EXPECT_LE(hud.GetFade().currentAlpha, 0.5f);
    EXPECT_NE(playfield->GetLight()->m_iRecords, 0) << "the HUD's light has its record";

    // A completed objective: the title message (text 148, type 1), the objective's text
    // (type 2) and the objectives sound.
    ISoundSystem* sound = GetSoundSystem();
    CObjectiveSound objectives;
    SetSoundSystem(&objectives);
    hud.Reset();
    ASSERT_TRUE(Exec("runscript objective(\"gather_relics\",\"EOBJCMD_COMPLETE\")"));
    for (int32_t i = 0; i < 60 && objectives.m_iPlays == 0; ++i)
        ASSERT_TRUE(Frame());
    SetSoundSystem(sound);
    EXPECT_EQ(objectives.m_iPlays, 1);
    const CHudMessage* heading = MessageOfType(1);
    ASSERT_NE(heading, nullptr);
    EXPECT_STREQ(heading->text, GetStrings().Get(148));
    const CHudMessage* objective = MessageOfType(2);
    ASSERT_NE(objective, nullptr);
    EXPECT_NE(std::strstr(objective->text, "Ember relics"), nullptr) << objective->text;

    // The "drawhud" entry switches the drawing off, and a second step on again.
    SUIVarValue value;
    GetUIHandler().Set("drawhud", kUIVarStepUp, value);
    EXPECT_TRUE(hud.GetFlag6());
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(hud.IsHidden());
    EXPECT_FALSE(playfield->IsEnabled());
    ASSERT_TRUE(Frame());
    EXPECT_EQ(PrimitivesIn(2), 0) << "nothing of the HUD is drawn";
    GetUIHandler().Set("drawhud", kUIVarStepUp, value);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(hud.IsHidden());
    EXPECT_TRUE(playfield->IsEnabled());

    // A script's message sits in the centre panel and ends after its time.
    const int32_t before = hud.GetLastMessageId();
    ASSERT_TRUE(Exec("runscript hudMessage(155,1.0,\"1\")"));
    for (int32_t i = 0; i < 30 && hud.GetLastMessageId() == before; ++i)
        ASSERT_TRUE(Frame());
    ASSERT_NE(hud.GetLastMessageId(), before) << "the script ran";
    ASSERT_TRUE(Frame());
    const CHudMessage* line = hud.FindMessage(hud.GetLastMessageId());
    ASSERT_NE(line, nullptr);
    EXPECT_STRCASEEQ(line->text, GetStrings().Get(155));
    // The centre panel (below the objective's two lines still showing there).
    EXPECT_FLOAT_EQ(line->m_vAnchor.x, hud.GetMessageAnchor(3).x);
    EXPECT_LE(line->m_vAnchor.z, hud.GetMessageAnchor(3).z);
    EXPECT_GT(line->m_vAnchor.z, hud.GetMessageAnchor(4).z);
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.2f));
    EXPECT_EQ(MessageOfType(3), nullptr) << "it ran out";

    // A menu hides the HUD; closing it shows the HUD again.
    ASSERT_TRUE(Exec("openmenu pda"));
    for (int32_t i = 0; i < 30 && (!hud.IsHidden() || strcmp(GetMenuMgr().GetLiveMenuName(), "pda") != 0); ++i)
        ASSERT_TRUE(Frame());
    EXPECT_TRUE(hud.IsHidden());
    EXPECT_STREQ(GetMenuMgr().GetLiveMenuName(), "pda");
    ASSERT_TRUE(Frame());
    EXPECT_EQ(PrimitivesIn(2), 0);
    GetMenuMgr().CloseAllMenus();
    for (int32_t i = 0; i < 30 && hud.IsHidden(); ++i)
        ASSERT_TRUE(Frame());
    EXPECT_FALSE(hud.IsHidden());
}
