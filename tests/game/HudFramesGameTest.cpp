// The hero frames in the running game, read from the HUD playfield's drawn frame: the
// one-player layout at the title-safe bottom-left corner with the hero's head model, the
// danger meter a script sets, no target panel without a target, and the team combo of two
// heroes' power hits on one enemy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "app/Display.h"
#include "app/engine/InputContext.h"
#include "app/engine/InputScript.h"
#include "combat/CombatSystem.h"
#include "entities/World.h"
#include "game/GameFixture.h"
#include "game/HudGlyphs.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "render/Playfield.h"
#include "render/ProcGeometry.h"
#include "ui/hud/Hud.h"
#include "ui/hud/ProcText.h"

namespace
{
// The HUD sheets' primitives of the glyph in the last drawn frame within the distance of
// a point of the HUD screen.
int32_t GlyphsNear(uint16_t glyph, float x, float y, float distance)
{
    int32_t n = 0;
    for (int32_t i = 0; i < GetRecordedProcPrimitiveCount(); ++i)
    {
        const SRecordedProcPrimitive& p = *GetRecordedProcPrimitive(i);
        if (p.m_iPlayfield != 2 || std::strcmp(p.m_pszGenerator, "HUD") != 0 || !IsGlyph(p, glyph)) continue;
        const SVec3& at = p.m_aVertices[0].m_vPosition;
        n += std::fabs(at.x - x) <= distance && std::fabs(at.z - y) <= distance;
    }
    return n;
}

bool DrewText(const char* text)
{
    for (int32_t i = 0; i < GetDrawnTextStringCount(); ++i)
        if (std::strcmp(GetDrawnTextString(i)->text, text) == 0) return true;
    return false;
}

class HudFramesGame : public GameTest
{
  protected:
    void UntilPlayAllowed()
    {
        for (int32_t i = 0; i < 600 && !GetHud().IsPlayInputAllowed(); ++i)
            ASSERT_TRUE(Frame());
        ASSERT_TRUE(GetHud().IsPlayInputAllowed());
        ASSERT_TRUE(Frame());
    }
};
} // namespace

TEST_F(HudFramesGame, TheOnePlayerLayoutDangerMeterAndNoTargetPanels)
{
    ASSERT_TRUE(ExecUntilZonePlays("builddefaultteam;loadmap demo_zone"));
    UntilPlayAllowed();
    CHud& hud = GetHud();
    const CDisplay& display = GetDisplay();
    const float x = display.GetSafeLeft() + 53.0f, y = display.GetSafeBottom() + 53.0f;
    for (uint16_t glyph : {77, 78, 93, 94})
        EXPECT_GT(GlyphsNear(glyph, x, y, 60.0f), 0) << "glyph " << glyph << " at the frame's anchor";
    // The hero's head model hangs in the HUD playfield.
    auto* playfield = static_cast<CPlayfield*>(hud.GetHudPlayfield());
    ASSERT_NE(playfield, nullptr);
    bool head = false;
    for (const SHudHeroRecord& record : hud.GetFrames().heroes)
        head = head || (record.headModel && playfield->IsInSecondList(record.headModel));
    EXPECT_TRUE(head);

    // No target: the four panels draw nothing.
    for (const SHudTargetPanel& panel : hud.GetFrames().targetPanels)
    {
        EXPECT_FALSE(panel.target.IsActive());
        EXPECT_EQ(panel.target.GetTarget(), 0u);
    }

    // A script sets the danger level: the meter's red fill is 95 x 0.8 wide.
    ASSERT_TRUE(Exec("runscript setDangerLevel(0.8)"));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    EXPECT_FLOAT_EQ(hud.GetDangerLevel(), 0.8f);
    bool fill = false;
    for (int32_t i = 0; i < GetRecordedProcPrimitiveCount(); ++i)
    {
        const SRecordedProcPrimitive& p = *GetRecordedProcPrimitive(i);
        if (p.m_iPlayfield != 2 || p.m_iVertexCount < 4 ||
            p.m_aVertices[0].m_uColour != PackColor(0.8f, 0.2f, 0.2f, 1.0f))
            continue;
        float x0 = p.m_aVertices[0].m_vPosition.x, x1 = x0;
        for (int32_t k = 1; k < p.m_iVertexCount; ++k)
            x0 = std::fmin(x0, p.m_aVertices[k].m_vPosition.x),
            x1 = std::fmax(x1, p.m_aVertices[k].m_vPosition.x);
        fill = fill || std::fabs((x1 - x0) - 76.0f) < 0.01f;
    }
    EXPECT_TRUE(fill) << "the red fill of the danger meter";
}

TEST_F(HudFramesGame, TwoHeroesPowerHitsOnOneEnemyDrawTheTeamCombo)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    UntilPlayAllowed();
    CGame& game = GetGameObject();
    // Two heroes of the party who know the ember powers: an AI partner's hit starts the
    // combo and the player's hero finishes it.
    CActor* heroes[2] = {};
    for (int32_t i = 0; i < game.GetHeroCount(); ++i)
        if (CActor* a = GetActor(game.GetHero(i));
            a && a->FindNode("ember_wave") && a->FindNode("ember_guard"))
            heroes[a->IsAiControlled() ? 0 : 1] = a;
    ASSERT_TRUE(heroes[0] && heroes[1]) << "the player's hero and a partner know the ember powers";
    CActor* enemy = nullptr;
    for (int32_t i = 0; i < SEntitySet::kBits && !enemy; ++i)
        if (CActor* a = AsActor(GetWorld()->GetEntityByIndex(i));
            a && a->IsAlive() && a->GetTeam() != heroes[0]->GetTeam())
            enemy = a;
    ASSERT_NE(enemy, nullptr);
    enemy->SetMaxHealth(10000.0f);
    enemy->SetHealth(10000.0f);
    auto PowerHit = [&](CActor* attacker, const char* node)
    {
        SAttackInfo hit;
        hit.hAttacker = attacker->GetHandle();
        hit.fDamage = 20.0f;
        hit.bFromPower = 1;
        hit.iAttackId = GetCombatSystem().NextAttackId();
        hit.hNodeName = handle_str<3>(node).value();
        return GetCombatSystem().HitVictim(attacker, enemy, hit, true);
    };
    ASSERT_TRUE(PowerHit(heroes[0], "ember_wave"));
    ASSERT_TRUE(PowerHit(heroes[1], "ember_guard"));
    ASSERT_TRUE(GetHud().GetCombo().IsActive());
    // Past the slide-in of the first 0.2 s.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    EXPECT_TRUE(DrewText("Ember Wall!")) << "the starter's and the finisher's texts";
    const float centre = GetDisplay().GetScreenCenterX(), top = GetDisplay().GetScreenTop() - 90.0f;
    const float w = GetHud().GetCombo().GetHalfWidth();
    EXPECT_GE(w, 85.0f);
    EXPECT_GT(GlyphsNear(102, centre - w, top - 8.0f, 30.0f), 0) << "the first hero's head ring";
    EXPECT_GT(GlyphsNear(102, centre + w, top - 8.0f, 30.0f), 0) << "the second hero's head ring";
    EXPECT_GT(GlyphsNear(4, centre, top, 140.0f), 0) << "the bar behind the title";
}

TEST_F(HudFramesGame, ATargetedEnemyAndAButtonHintShowInPlay)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    UntilPlayAllowed();
    CActor* hero = nullptr;
    for (int32_t i = 0; i < GetGameObject().GetHeroCount() && !hero; ++i)
        if (CActor* a = GetActor(GetGameObject().GetHero(i)); a && !a->IsAiControlled()) hero = a;
    ASSERT_NE(hero, nullptr);
    const int32_t slot = hero->GetPlayerIndex();
    ASSERT_GE(slot, 0);
    // The nearest living enemy becomes the hero's target.
    CActor* enemy = nullptr;
    float best = 1e30f;
    for (int32_t i = 0; i < SEntitySet::kBits; ++i)
        if (CActor* a = AsActor(GetWorld()->GetEntityByIndex(i));
            a && a->IsAlive() && a->GetTeam() != hero->GetTeam())
        {
            const SVec3 d{a->GetOrigin().x - hero->GetOrigin().x, a->GetOrigin().y - hero->GetOrigin().y,
                          0.0f};
            if (d.x * d.x + d.y * d.y < best) best = d.x * d.x + d.y * d.y, enemy = a;
        }
    ASSERT_NE(enemy, nullptr);
    hero->SetTarget(enemy->GetHandle());
    // The panel slides down from above the screen once it shows an engaged target.
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    const CHudTarget& panel = GetHud().GetFrames().targetPanels[slot].target;
    ASSERT_NE(hero->GetTarget(), 0u);
    EXPECT_EQ(panel.GetTarget(), hero->GetTarget()) << "the game tells the HUD its hero's target";
    EXPECT_TRUE(panel.IsActive());
    int32_t frames = 0;
    for (uint16_t glyph : {86, 89})
        for (int32_t i = 0; i < GetRecordedProcPrimitiveCount(); ++i)
        {
            const SRecordedProcPrimitive& p = *GetRecordedProcPrimitive(i);
            frames += p.m_iPlayfield == 2 && std::strcmp(p.m_pszGenerator, "HUD") == 0 && IsGlyph(p, glyph);
        }
    EXPECT_GT(frames, 0) << "the panel's health frame";

    // A button hint over the hero: its prompt, the large released ATTACK glyph, takes the
    // place of the hero's input map.
    hero->SetButtonHintStyle(0);
    hero->SetButtonHintButton(4);
    const uint32_t params[5] = {hero->GetHandle(), 0, 0, 0, 0};
    const int32_t id = GetHud().ShowButtonHint(0, 5.0f, params);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(Frame());
    SVec3 anchor{};
    GetHud().GetFrameValue(anchor, slot);
    EXPECT_GT(GlyphsNear(39, anchor.x, anchor.z, 40.0f), 0) << "the prompt at the map's anchor";
    EXPECT_TRUE(GetHud().GetFrames().heroes[slot].inputMap.IsShowing());
}

// The keyboard-and-mouse player's power bar: a click on its second button (power slot 1)
// sets the HUD's player values 7 (POWER) and 5 (the slot's face button), and the next
// frame the client holds those actions on the player's controller; a held button clicks
// once.
TEST_F(HudFramesGame, AClickOnTheMousePowerBarPressesPowerWithTheSlotsButton)
{
    ASSERT_TRUE(Exec("builddefaultteam;loadmap demo_zone"));
    UntilPlayAllowed();
    CInput& input = GetInput();
    ASSERT_TRUE(input.SetKeyboardPlayer(0));
    const CDisplay& display = GetDisplay();
    // The bar's second button, at HUD (233, 26.25), as the window pixel the mouse reports.
    const float x = 191.0f + 42.0f, y = 26.25f;
    const int32_t mx =
        int32_t((x - display.GetScreenLeft()) * float(display.GetWidth()) / display.GetHalfWidth());
    const int32_t my = int32_t(float(display.GetHeight()) -
                               (y - display.GetScreenBottom()) * float(display.GetHeight()) / display.GetHalfHeight());
    const std::string text = "0 mouse move " + std::to_string(mx) + " " + std::to_string(my) + "\n2 mouse left 1\n";
    Gap::Display::igInputScript script;
    ASSERT_TRUE(script.parse(text.c_str(), int32_t(text.size())));
    for (uint32_t frame = 0; frame < 2; ++frame)
    {
        script.apply(frame, *input.GetEngineInputManager());
        ASSERT_TRUE(Frame());
    }
    ASSERT_EQ(input.GetMousePlayer(), 0);
    EXPECT_EQ(GetHud().GetPlayerValue(7), 0.0f) << "no click yet";
    script.apply(2, *input.GetEngineInputManager());
    ASSERT_TRUE(Frame());
    EXPECT_EQ(GetHud().GetPlayerValue(7), 1.0f);
    EXPECT_EQ(GetHud().GetPlayerValue(5), 1.0f);
    EXPECT_EQ(GetHud().GetPlayerValue(4), 0.0f) << "only the clicked slot's button";
    ASSERT_TRUE(Frame());
    const IController* controller = input.GetController(0);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetActionMask() & ((1u << 7) | (1u << 5)), (1u << 7) | (1u << 5));
    EXPECT_EQ(GetHud().GetPlayerValue(7), 0.0f) << "the button still held clicks no more";
}
