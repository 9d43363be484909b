// The HUD's frame: the per-frame update of its components, hints and messages, the
// message panels, letterbox and skip, the game-over tint, the special-mode bars, and the
// effects of play input being switched on or off.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "app/Cheats.h"
#include "app/Display.h"
#include "core/Clock.h"
#include "core/MathUtils.h"
#include "core/data/Strings.h"
#include "entities/World.h"
#include "game/SharedConstants.h"
#include "game/camera/Camera.h"
#include "game/map/Map.h"
#include "game/missions/MissionMgr.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "online/net/NetManager.h"
#include "render/Playfield.h"
#include "script/ConversationSystem.h"
#include "script/ScriptSystem.h"
#include "simulator/Simulator.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/hud/Subtitles.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// Program-wide values of the drawing code, kept across zones.
float s_fPreviousClock = 0.0f;
// The id returned by SetMessage is handed back with the next request for the same line. Each of
// the three recurring lines needs its own.
int32_t s_iFlag7Message = 0;
int32_t s_iFlag6Message = 0;
int32_t s_iObjectiveTitle = 0;

// A row of the menu colour table (white when there is none).
struct SColour
{
    float rgba[4];
};
// Returns the colour by value, so a caller can pass .rgba straight into a call: the temporary
// lives until that full expression ends.
SColour MenuColour(uint32_t id)
{
    const float* colour = GetMenuMgr().GetColor(id, 1.0f, 1.0f);
    SColour out{{1.0f, 1.0f, 1.0f, 1.0f}};
    for (int32_t i = 0; colour && i < 4; ++i)
        out.rgba[i] = colour[i];
    return out;
}

// Does nothing without a sound system or when the name gives a negative id.
void PlaySound2D(const char* name)
{
    ISoundSystem* sound = GetSoundSystem();
    if (!sound) return;
    const int32_t id = sound->GetSoundId(name, 0, 0);
    if (id >= 0) sound->PlaySfx2D(id);
}
} // namespace

// Turns the HUD light with the camera's heading. The direction (cos a, 2, sin a) always has length
// sqrt(5), so the middle component stays near 0.894 and only the other two swing. Only elements 8
// to 10 of the record change.
void CHud::StepLight()
{
    SPlayfieldLight* light = m_pHudPlayfield ? m_pHudPlayfield->GetLight() : nullptr;
    if (!light) return;
    Gap::Math::igMatrix44f view;
    GetCamera().GetViewMatrix(view);
    const SVec3 row{view.m[0][0], view.m[0][1], view.m[0][2]};
    const float a = DirectionToAngles(row).z;
    const float c = std::cos(a), s = std::sin(a);
    const float length = std::sqrt(c * c + 4.0f + s * s);
    m_afLight[8] = c / length;
    m_afLight[9] = 2.0f / length;
    m_afLight[10] = s / length;
    light->SetRecord(0, m_afLight);
}

void CHud::UpdateMessageAnchors()
{
    const CDisplay& display = GetDisplay();
    const float metrics[3] = {display.GetScreenCenterX(), display.GetSafeBottom(), display.GetHalfHeight()};
    if (metrics[0] == m_afAnchorMetrics[0] && metrics[1] == m_afAnchorMetrics[1] &&
        metrics[2] == m_afAnchorMetrics[2])
        return;
    // Computed again whenever the display's metrics change, so messages follow a new mode.
    for (int32_t i = 0; i < 3; ++i)
        m_afAnchorMetrics[i] = metrics[i];
    char one[2] = "A";
    const float h1 = GetFontMgr().LayoutText(1000.0f, one, 0, true, 1.0f);
    const float x = display.GetScreenCenterX();
    // The bottom anchor leaves room for one line above the safe edge: a line height of 16 and a
    // safe bottom of 20 give 34.
    m_avAnchors[0] = m_avAnchors[5] = {x, 0.0f, h1 + display.GetSafeBottom() - 2.0f};
    m_avAnchors[1] = m_avAnchors[2] = m_avAnchors[3] = {x, 0.0f, 250.0f};
    m_avAnchors[4] = {x, 0.0f, 150.0f};
}

// Runs one HUD frame. Whether play input is allowed is sampled once and steers the messages, the
// letterbox, the components and the switch at the end, so all of them agree within the frame.
void CHud::Draw()
{
    // Only positive values are reset; negative ones are left alone.
    for (float& value : m_afPlayerValues)
        if (value > 0.0f) value = 0.0f;
    // Stat refresh: every actor whose derived stats are marked dirty gets them rebuilt.
    if (IWorld* world = GetWorld())
        for (int32_t i = world->NextInUse(0); i < CWorld::kSlots; i = world->NextInUse(i + 1))
            if (CActor* actor = AsActor(world->GetEntityByIndex(i)); actor && actor->HasStatCacheSlot())
                actor->GetStatCache();
    CMap& map = GetMap();
    const bool mapReady = map.IsZoneActive() && !map.IsLoading();
    // The HUD starts itself on the first frame with an active zone that has finished loading.
    // Until then the frame ends here, after the stat refresh above.
    if (!(m_uFlagsA & kAStarted))
    {
        if (!mapReady) return;
        Start(false);
    }
    const float clock = GetClock().GetSeconds(false);
    // A gap under one unit is closed at once, so the slide ends exactly on its target: -49.4 with
    // a target of -50 jumps to -50.
    if (std::fabs(m_fPanelOffset - m_fPanelOffsetTarget) >= 1.0f)
        BlendFloatsToward(&m_fPanelOffset, &m_fPanelOffsetTarget, 1, 0.033f, clock - s_fPreviousClock);
    else
        m_fPanelOffset = m_fPanelOffsetTarget;
    // Stored before the hidden case returns, so time spent hidden does not become one large step
    // when the HUD is shown again.
    s_fPreviousClock = clock;
    StepLight();
    CGame& game = GetGameObject();
    const float now = game.GetGameTime(), dt = game.GetFrameTime();
    if (m_pHudPlayfield) m_pHudPlayfield->SetTime(now);
    if (m_pAutoMapPlayfield) m_pAutoMapPlayfield->SetTime(now);
    // The frame ends here while hidden: messages are not shifted, the countdown and fade are not
    // stepped, and a change of play input is noticed only on the next visible frame.
    if (m_uFlagsA & (kADrawOff | kAHidden))
    {
        Hide();
        m_textLayer.Clear();
        return;
    }
    Show();
    UpdateMessageAnchors();
    const bool allowed = IsPlayInputAllowed();
    bool blockedMessages = !allowed;
    if (allowed)
    {
        DrawScorePopups(dt);
        // Runtime flag 0 follows state flag 3 while play is allowed. The letterbox and blocked
        // branches further down set it to true.
        game.SetRuntimeFlag0(game.IsStateFlag3());
        if (!GetSimulator().IsCourseActive() && !game.GetJoinReminder())
        {
            uint32_t heroes[CGame::kPlayers];
            const int32_t players = GetMultiplayer().GetActivePlayerCount();
            // The reminder appears once a shortage of heroes against active players has added up
            // to one second of frame time. The flag set with it prevents a repeat.
            if (players > 1 && game.GetHeroes(heroes, -1) < players)
            {
                m_fJoinReminderTime += dt;
                if (m_fJoinReminderTime >= 1.0f)
                {
                    GetPopupDialog().ShowTimed(GetStrings().Get(161), 0.75f, 0, true);
                    game.SetJoinReminder(true);
                }
            }
        }
        if (game.IsStateFlag3())
            blockedMessages = true;
        else
        {
            if (game.GetRuntimeFlag7())
            {
                s_iFlag7Message =
                    SetMessage(s_iFlag7Message, GetStrings().Get(195), 3.0f, MenuColour(68).rgba, 1);
                // The request flag is cleared as it is served, so one request gives one message.
                game.SetRuntimeFlag7(false);
            }
            if (now >= m_fNextObjectiveCheck)
            {
                // An active type 1 or 3 message other than the objective title itself postpones
                // the check by 0.1 s: at 20.0 it moves to 20.1.
                for (int32_t i = m_messages.First(); i >= 0; i = m_messages.Next(i))
                {
                    const CHudMessage& m = m_messages[i];
                    if (m.IsActive() && (m.type == 1 || m.type == 3) && m.id != s_iObjectiveTitle)
                        m_fNextObjectiveCheck = now + 0.1f;
                }
                char text[160];
                // The time is tested again because the loop may just have moved it. PopMessage
                // comes second so that nothing is taken from the mission queue while another title
                // is up.
                if (now >= m_fNextObjectiveCheck && GetMissionMgr().PopMessage(text, sizeof(text)))
                {
                    m_fNextObjectiveCheck = now + 1.0f;
                    s_iObjectiveTitle =
                        SetMessage(s_iObjectiveTitle, GetStrings().Get(148), 3.0f, MenuColour(64).rgba, 1);
                    // The text is type 2 and shares an anchor and running offset with the type 1
                    // title, so the two stack instead of overlapping.
                    AddMessage(text, 3.0f, MenuColour(63).rgba, 2);
                    PlaySound2D("common/game/objectives_up");
                }
            }
            if (game.GetRuntimeFlag6())
            {
                s_iFlag6Message =
                    SetMessage(s_iFlag6Message, GetStrings().Get(185), 3.0f, MenuColour(67).rgba, 1);
                game.SetRuntimeFlag6(false);
            }
            UpdateHudEvents(allowed);
            DrawHudMessages(6);
        }
    }
    // While play is blocked messages do not run out.
    if (blockedMessages && !GetClock().IsPaused())
        for (int32_t i = m_messages.First(); i >= 0; i = m_messages.Next(i))
            m_messages[i].ShiftTimes(dt);
    const CDisplay& display = GetDisplay();
    const float L = display.GetScreenLeft(), R = display.GetScreenRight();
    const float T = display.GetScreenTop(), B = display.GetScreenBottom();
    const float W = display.GetHalfWidth(), H = display.GetHalfHeight();
    if (game.GetSpecialMode() == s_hPitfall.value())
    {
        DrawHudMessages(0);
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float scale[2] = {1.0f, 1.0f}, offset[2] = {0.0f, 0.0f};
        const float height = (T + 50.0f) - (B - 50.0f);
        // Two black panels cover everything left of x = 0 and right of x = 512, with 50 units to
        // spare outside the screen. With L at -100 the left one starts at -150, is 150 wide and
        // ends at 0.
        AddSheetRect({L - 50.0f, 0.0f, T + 50.0f}, {50.0f - L, height}, black, 0.0f, scale, offset, 0, 1, 0);
        AddSheetRect({512.0f, 0.0f, T + 50.0f}, {R + 50.0f - 512.0f, height}, black, 0.0f, scale, offset, 0,
                     1, 0);
    }
    const bool conversation = GetConversationSystem().IsActive();
    if (!conversation &&
        ((!allowed && IsCinematic()) || IsCutScene() || m_iFakeMode == 1 || m_iFakeMode == 3))
    {
        // The letterbox bars are opaque black.
        const float bar[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // Each bar is 100 high but partly off the screen, so 55 units of it show: the upper one
        // reaches down to T - 55, the lower one up to B + 55.
        DrawGlyph({L - 50.0f, 0.0f, T + 45.0f}, {W + 100.0f, 100.0f}, bar, 0.0f, 1.0f, 0, 0, 0);
        DrawGlyph({L - 50.0f, 0.0f, B + 55.0f}, {W + 100.0f, 100.0f}, bar, 0.0f, 1.0f, 0, 0, 0);
        GetHudSubtitles().Draw(&m_textLayer, -1.0f);
        game.SetRuntimeFlag0(true);
        const uint32_t actions = GetMenuMgr().PollMenuActions(1, -1);
        // Either action bit is enough, but without a skip script name the press has no effect.
        if ((actions & ((1u << 4) | (1u << 20))) && m_szSkipScript[0])
        {
            if (ISoundSystem* sound = GetSoundSystem()) sound->FadeOutAll(0.5f);
            GetPythonGameInterface().LoadScript(m_szSkipScript);
            GetPythonGameInterface().RunScript(m_szSkipScript, false);
        }
    }
    else if (!allowed)
    {
        game.SetRuntimeFlag0(true);
        // During a conversation the text layer is left alone, otherwise its text would be wiped
        // while play is blocked.
        if (!conversation) m_textLayer.Clear();
    }
    const char* netMessage = GetNetManager().GetCurrentMessage();
    m_textLayer.SetDepth(netMessage && netMessage[0] ? -855.0f : -800.0f);
    // A negative total means no countdown is running. The tint grows from 0 to half opacity: a
    // total of 10 with 4 left gives 0.5 * 6 / 10 = 0.3. A total of 0 uses 0.5 directly, which
    // avoids the division.
    if (m_fCountdownTotal >= 0.0f)
    {
        const float alpha = m_fCountdownTotal > 0.0f
                                ? 0.5f * (m_fCountdownTotal - m_fCountdownLeft) / m_fCountdownTotal
                                : 0.5f;
        const float tint[4] = {0.3f, 0.0f, 0.0f, alpha};
        DrawGlyph({L - 20.0f, 0.0f, T + 20.0f}, {W + 40.0f, H + 40.0f}, tint, 0.0f, 1.0f, 0, 1, 0);
        // The remaining time stops at 0, so the tint holds at its strongest until the total is
        // changed.
        m_fCountdownLeft = m_fCountdownLeft - dt > 0.0f ? m_fCountdownLeft - dt : 0.0f;
    }
    if (!allowed) m_frames.HideTargetPanels();
    m_fade.Update(dt);
    UpdateHudComponents(allowed);
    // Runs only on the frame where the permission differs from the stored flag. The flag is
    // updated last, so the work is done once per change.
    if (allowed != ((m_uFlagsA & kAPlayAllowed) != 0))
    {
        SetFightStyleModelsAttached(allowed);
        for (int32_t cheat : {1, 3, 4, 7})
            GetCheats().SetCheatActive(cheat, allowed);
        SetBit(m_uFlagsA, kAPlayAllowed, allowed);
    }
}

void CHud::UpdateHudComponents(bool allowed)
{
    CGame& game = GetGameObject();
    const float t = GetGameTime();
    m_combo.Update(t);
    // Switched off between Update and Draw, so the combo is already inactive when it draws in a
    // blocked frame.
    if (!allowed) m_combo.SetActive(false);
    m_combo.Draw();
    m_teamVorkan.Update(t);
    m_teamVorkan.Draw();
    m_frames.SetActive(allowed && !game.IsStateFlag3());
    // While state flag 3 is set, the hero frames and the map are neither stepped nor drawn. The
    // indicators below still run, with the targets they were last given.
    if (!game.IsStateFlag3())
    {
        m_frames.Update(t);
        m_frames.Draw();
        const uint32_t fallback = game.GetDefaultTarget();
        for (int32_t i = 0; i < 4; ++i)
        {
            const CActor* hero = GetPlayerHero(i);
            // Indicators 0 to 3 follow the heroes and 4 to 7 their targets, so hero 2 uses 2 and
            // 6. A slot without a hero gets handle 0 in both.
            m_aOffscreen[i].SetTarget(hero ? hero->GetHandle() : 0, 0);
            uint32_t target = hero ? hero->GetTarget() : 0;
            // A hero with no valid target points at the game's default target, provided that one
            // is valid.
            if (hero && !IsEntityHandleValid(target) && IsEntityHandleValid(fallback)) target = fallback;
            m_aOffscreen[4 + i].SetTarget(hero ? target : 0, 1);
        }
        m_autoMap.Update(t);
        m_autoMap.Draw();
    }
    for (CHudOffscreen& indicator : m_aOffscreen)
    {
        indicator.Update(t);
        indicator.Draw();
    }
    m_overlay.Update(t);
    m_overlay.Draw();
}

void CHud::UpdateHudEvents(bool allowed)
{
    const float t = GetGameTime();
    for (int32_t i = m_events.First(); i >= 0;)
    {
        // The successor is read first because Remove resets the entry's links to -1, which would
        // end the walk early.
        const int32_t next = m_events.Next(i);
        CHudEvent& event = m_events[i];
        if (!event.Update(t))
            m_events.Remove(i);
        else if (event.IsActive() && allowed)
            event.Draw();
        i = next;
    }
}

// Updates every message, draws those of the type given by filter (6 takes all types), and sets
// where the bottom panel should slide to. Because every message is updated whatever the filter,
// expired ones of other types are removed too.
void CHud::DrawHudMessages(uint32_t filter)
{
    UpdateMessageAnchors();
    const CDisplay& display = GetDisplay();
    CFontMgr& fonts = GetFontMgr();
    const float now = GetGameTime();
    const bool allowed = IsPlayInputAllowed();
    const bool specialShowing = m_teamVorkan.IsActive();
    float offsets[6] = {};
    float stack = 0.0f;
    bool bottomShowing = false, drewAny = false;
    for (int32_t i = m_messages.First(); i >= 0;)
    {
        const int32_t next = m_messages.Next(i);
        CHudMessage& message = m_messages[i];
        const bool keep = message.Update(now);
        const uint32_t type = message.type > 5 ? 0 : message.type;
        // Types 1 to 3 give way while the team element is active. With play blocked, only type 5
        // and the type equal to m_uMessageMode still show.
        const bool shown = (filter == 6 || filter == type) && !(specialShowing && type >= 1 && type <= 3) &&
                           message.IsActive() && (type == 5 || allowed || type == m_uMessageMode);
        if (shown)
        {
            int32_t width = int32_t(display.GetSafeRight() - display.GetSafeLeft());
            if (type == 0) width /= 2;
            const uint8_t font = (type == 1 || type == 3) ? 1 : 0;
            char laid[256];
            // The layout works on a local copy, so message.text keeps its wording whatever happens
            // to the buffer.
            snprintf(laid, sizeof(laid), "%s", message.text);
            const float h = fonts.LayoutText(float(width), laid, font, true, 1.0f);
            const SVec3& anchor = m_avAnchors[type];
            // Messages at one anchor share a running offset (0 and 5 share the bottom one).
            float& offset = offsets[type == 5 ? 0 : type <= 3 && type >= 1 ? 1 : type];
            const float y = anchor.z - offset;
            if (type == 0 || type == 5)
            {
                // Bottom messages stack upward, hence the negative offset. A height of 16.4 is
                // truncated to a step of 18, which puts the second message 18 above the first.
                offset -= float(int32_t(h + 2.0f));
                if (-offset > stack) stack = -offset;
                message.m_vAnchor = {anchor.x, anchor.y, m_fPanelOffset + y};
                message.flags = uint8_t(message.flags & ~CHudMessage::kFadeOut);
                // Only a message that is not fading holds the panel open, so the panel can start
                // to close while the last one fades.
                if (!message.IsFading(now)) bottomShowing = true;
            }
            else
            {
                offset += float(int32_t(h + 2.0f));
                const SVec3 at{anchor.x, anchor.y, y};
                // An anchor of all zeros counts as not yet placed and is set directly. Afterwards
                // only the target position follows the stack.
                if (message.m_vAnchor.x == 0.0f && message.m_vAnchor.y == 0.0f && message.m_vAnchor.z == 0.0f)
                    message.m_vAnchor = at;
                else
                    message.targetPosition = at;
            }
            message.alignment = 1;
            message.font = font;
            message.layoutWidth = width;
            // Titles in font 1 ignore the colour they were added with. With colour[3] at 1, the
            // fade alone decides their alpha.
            if (font == 1)
                message.colour[0] = message.colour[1] = message.colour[2] = message.colour[3] = 1.0f;
            message.Draw();
            drewAny = true;
        }
        // Removal waits until here because message refers to the pool entry while it is being
        // drawn.
        if (!keep) m_messages.Remove(i);
        i = next;
    }
    // The bottom panel behind the bottom messages, or the question marker's text.
    const float S = stack > 0.0f ? stack + 4.0f : 0.0f;
    const float W = display.GetHalfWidth(), L = display.GetScreenLeft(), safeBottom = display.GetSafeBottom();
    const float y0 = safeBottom + m_fPanelOffset;
    float barPosition[3] = {L - 20.0f, 0.0f, y0 + S};
    float barSize[2] = {W + 40.0f, S};
    int32_t style = 0;
    float target = -50.0f;
    if (!m_szQuestionText[0] || S > 0.0f)
    {
        // This offset puts the panel's top edge at -5. With a safe bottom of 30 and S of 22 it is
        // -57, and 30 - 57 + 22 = -5. A result above -50 is not used, so the panel moves at least
        // 50.
        const float candidate = -safeBottom - (S + 5.0f);
        if (candidate <= -50.0f) target = candidate;
    }
    else
    {
        char laid[256];
        snprintf(laid, sizeof(laid), "%s", m_szQuestionText);
        const float h = fonts.LayoutText(250.0f, laid, 0, true, 1.0f);
        // With a safe bottom of 20 and a text height of 36, k is 52. The bar's top then lies at 59
        // plus the panel offset, and the closing offset of -62 takes it to -3.
        const int32_t k = int32_t(safeBottom + h - 4.0f);
        m_textLayer.DrawText(0, 131, int32_t(float(k) + m_fPanelOffset), 250, int32_t(h), 1.0f, 1,
                             MenuColour(41).rgba, laid);
        style = 2;
        barSize[1] = h + 5.0f;
        barPosition[2] += float(k) - safeBottom + 7.0f;
        const float candidate = -10.0f - float(k);
        if (candidate <= -50.0f) target = candidate;
        drewAny = true;
    }
    if (m_uQuestionShown || (S > 0.0f && (m_uFlagsB & kBMessageFrame) && bottomShowing))
        m_fPanelOffsetTarget = 0.0f;
    else
        m_fPanelOffsetTarget = target;
    if (m_fPanelOffset <= m_fPanelOffsetTarget || !drewAny || barSize[1] <= 0.0f)
    {
        if (!m_uQuestionShown) m_szQuestionText[0] = 0;
        return;
    }
    DrawBar(barPosition, barSize, 1.0f, style);
}
