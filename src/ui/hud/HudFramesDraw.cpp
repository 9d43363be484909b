// The hero frames' drawing: the one-player cross and the co-op corners with each hero's
// ring frame (health and energy arcs, special-meter ring, head model), the order wheel,
// the counter tabs, the danger meter, the overlay gauge, the four target panels and the
// health bars over marked physical entities.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "ai/IAI.h"
#include "app/Display.h"
#include "characters/StatsData.h"
#include "collision/Query.h"
#include "core/data/Strings.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "game/camera/Camera.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "online/platform/ProfileInfo.h"
#include "render/ModelComponents.h"
#include "simulator/Simulator.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/hud/HudComponents.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr float kFrameSize = 60.8f;
// The ring spans are in radians: 1.9634954 is 112.5 degrees to either side of the frame's axis,
// and the backing arc runs half a degree further, to 113. kRingGap holds health and energy half a
// degree off the axis each, which leaves a 1 degree seam between them.
constexpr float kHalfRing = 1.9634954f;
constexpr float kHalfRingBack = 1.9722221f;
constexpr float kRingGap = 0.008726646f;
// 24 degrees, the length by which a glow arc overshoots both ends of the arc it surrounds.
constexpr float kHalo = 0.41887903f;
constexpr float kRingInner = 26.0f, kRingOuter = 33.0f;

struct SRgba
{
    float v[4];
};
// A negative alpha keeps the menu colour's own alpha; zero or more replaces it. If the menu
// manager returns no colour, the result stays white.
SRgba MenuColour(uint32_t id, float alpha = -1.0f)
{
    const float* c = GetMenuMgr().GetColor(id, 1.0f, 1.0f);
    SRgba out{{1.0f, 1.0f, 1.0f, 1.0f}};
    for (int32_t i = 0; c && i < 4; ++i)
        out.v[i] = c[i];
    if (alpha >= 0.0f) out.v[3] = alpha;
    return out;
}
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// An undying actor at zero health does not count as dead, so it keeps its living frame, and the
// low-health mark pulses for it instead of turning dark.
bool IsActorDead(const CActor* a)
{
    return !a->IsUndying() && a->GetHealth() <= 0.0f;
}

// Gates the order wheel: without a living AI hero there is nobody to command.
bool IsAiHeroAlive()
{
    uint32_t heroes[CGame::kPlayers];
    const int32_t n = GetGameObject().GetHeroes(heroes, -1);
    for (int32_t i = 0; i < n; ++i)
        if (const CActor* a = GetActor(heroes[i]); a && a->IsAiControlled() && !IsActorDead(a)) return true;
    return false;
}

// In all these helpers x and z lie on the screen, with z growing upwards, and y is the depth.
// Callers lower y to put a layer on top of the frame's backing.
void Glyph(IHud& hud, const SVec3& p, float size, const float (&colour)[4], float rotation, uint16_t glyph)
{
    const float at[3] = {p.x, p.y, p.z};
    hud.DrawGlyphRect(at, size, colour, rotation, glyph, 1, -1);
}

// Radii go from inner to outer, and angles may run either way, which is how mirrored frames are
// drawn. A u1 below 1 uses just that part of the glyph's width, so a partly filled arc can cut its
// picture off instead of squeezing it.
void Arc(IHud& hud, const SVec3& p, float r0, float r1, float a0, float a1, uint8_t segments,
         const float (&colour)[4], float rotation, uint16_t glyph, float u1 = 1.0f)
{
    const float at[3] = {p.x, p.y, p.z}, radii[2] = {r0, r1}, angles[2] = {a0, a1};
    const float scale[2] = {u1, 1.0f}, offset[2] = {0.0f, 0.0f};
    hud.DrawGlyphArc(at, radii, angles, segments, colour, scale, offset, rotation, glyph, 1);
}

// The depth comes between x and y here, unlike in most 2D calls. Mirroring negates the horizontal
// texture scale and leaves the rectangle where it is.
void Sheet(IHud& hud, float x, float d, float y, float w, float h, const float (&colour)[4], uint16_t glyph,
           bool mirrored, float uScale = 1.0f)
{
    const float at[3] = {x, d, y}, size[2] = {w, h};
    const float scale[2] = {mirrored ? -uScale : uScale, 1.0f}, offset[2] = {0.0f, 0.0f};
    hud.AddSheetRect(at, size, colour, 0.0f, scale, offset, glyph, 1, 0);
}

// The low-health mark's colour: pulsing red under a quarter of the health, dark red when
// dead, else clear.
SRgba LowHealthColour(const CActor* hero, float now)
{
    // Death is tested first, since a dead hero's health is also under a quarter.
    if (IsActorDead(hero)) return {{0.33f, 0.0f, 0.0f, 1.0f}};
    // The alpha swings between 0.6 and 1.0, so the mark never fades out while it warns. The test
    // on the maximum keeps actors without health from being marked.
    if (hero->GetMaxHealth() > 0.0f && hero->GetHealth() < 0.25f * hero->GetMaxHealth())
        return {{1.0f, 0.0f, 0.0f, (std::sin(now * 20.0f) + 1.0f) * 0.5f * 0.4f + 0.6f}};
    return {{0.0f, 0.0f, 0.0f, 0.0f}};
}

// Overwrites the model's whole transform with a uniform scale and a position, so nothing carries
// over from the last frame. A null model is ignored, which lets callers pass a head that failed to
// load.
void PlaceHeadModel(IModel* model, const SVec3& p, float scale)
{
    if (!model) return;
    Gap::Math::igMatrix44f m;
    m.makeIdentity();
    m.m[0][0] = m.m[1][1] = m.m[2][2] = scale;
    m.setTranslation({p.x, p.y, p.z});
    if (IModelTransform* place = model->GetTransform()) place->SetMatrix(m);
}

// The one-player cross: the order of player slots per active hero, and their offsets.
constexpr int32_t kCrossOrder[4][4] = {{3, 2, 1, 0}, {2, 0, 3, 1}, {1, 0, 3, 2}, {0, 1, 2, 3}};
// The second index is the place in kCrossOrder's row, not the player slot, so both tables must
// change together. For active hero 0, place 0 is slot 3 at (0, -1), 22 units below the centre once
// scaled by 22, and place 3 is slot 0 itself at 1.33, about 29 units above. Each row ends with the
// active hero, who is therefore drawn last.
constexpr float kCrossOffset[4][4][2] = {{{0, -1}, {-1, 0}, {1, 0}, {0, 1.33f}},
                                         {{-1, 0}, {0, 1}, {0, -1}, {1.33f, 0}},
                                         {{1, 0}, {0, 1}, {0, -1}, {-1.33f, 0}},
                                         {{0, 1}, {1, 0}, {-1, 0}, {0, -1.33f}}};
// Indexed by player slot: up, right, left and down, the sides on which the cross puts the active
// hero.
constexpr float kFrameAngles[4] = {0.0f, kPi / 2.0f, -kPi / 2.0f, kPi};
} // namespace

// Sets only where a slot should head and its blend value; drawing code reads the current place
// back through GetSlotPosition. Slots are shared by number: 0 and 1 for the cross's base and
// shift, 6-9 input maps, 10-13 target panels, 14-17 cross offsets, 18-21 player tabs and 25-28
// order wheels. A new user needs a number outside these ranges.
void CHudFrames::SetSlotTarget(int32_t i, const SVec3& at, float blend)
{
    if (i < 0 || i >= kSlots) return;
    slots[i].target[0] = at.x;
    slots[i].target[1] = at.y;
    slots[i].target[2] = at.z;
    slots[i].target[3] = blend;
}

// Head models are scene objects that stay where they were last put, so hiding one means moving it
// far off the screen. The frames drawn afterwards bring back only the heads they need.
void CHudFrames::HideHeadModels()
{
    for (SHudHeroRecord& hero : heroes)
        PlaceHeadModel(hero.headModel, {-99999.0f, 0.0f, -99999.0f}, 1.0f);
}

// Runs for every drawn frame, so it returns early while the same record's model is loaded. Both
// the model and the record must match: after a failed load the model is null and the next call
// tries again. A null record leaves the present model in place.
void CHudFrames::SetHeadModel(int32_t i, const SCharacterRecord* record)
{
    if (i < 0 || i >= kHeroes || !record) return;
    SHudHeroRecord& hero = heroes[i];
    if (hero.headModel && hero.headModelRecord == record) return;
    if (hero.headModel)
    {
        // The owner must let go of the model before it is released, or it would hold on to a model
        // that has been given up.
        if (m_pOwner) m_pOwner->DetachModel(hero.headModel, false);
        ReleaseModel(hero.headModel);
    }
    // Cleared before loading, so that a load that yields nothing cannot leave the released pointer
    // behind.
    hero.headModel = nullptr;
    GetMenuMgr().LoadHeroHeadModel(hero.headModel, record->m_name.c_str(), true, 1);
    if (hero.headModel && m_pOwner) m_pOwner->AttachModel(hero.headModel, true, false);
    hero.headModelRecord = record;
}

void CHudFrames::Draw()
{
    // Comes before the active check on purpose: when the HUD is switched off, the heads still have
    // to leave the screen.
    HideHeadModels();
    if (!m_bActive || !m_pOwner) return;
    InitCounterTabs();
    DrawTargetPanels();
    // Fewer than two active players selects the cross, so a count of zero does as well.
    const bool onePlayer = GetMultiplayer().GetActivePlayerCount() < 2;
    if (onePlayer)
        DrawOnePlayer();
    else
        DrawCoop();
    DrawCounterTabs(onePlayer);
    DrawDangerMeter();
    DrawOverlayMeter();
    DrawEntityHealthBars();
}

void CHudFrames::DrawTargetPanels()
{
    // The shared last target stays only while it is a live actor one of the panels shows.
    const CActor* last = GetActor(m_uLastTarget);
    bool shown = false;
    for (SHudTargetPanel& panel : targetPanels)
        shown = shown || (m_uLastTarget && panel.target.GetTarget() == m_uLastTarget);
    // Dropped as soon as the actor is gone, dead or no longer on any panel, so later users of the
    // shared target do not act on a stale handle.
    if (!last || IsActorDead(last) || !shown) m_uLastTarget = 0;
    const CDisplay& display = GetDisplay();
    const SVec3 none{-9999.0f, -9999.0f, -9999.0f};
    int32_t empty = -1;
    bool claimed = false;
    for (int32_t j = 0; j < kHeroes; ++j)
    {
        CHudTarget& panel = targetPanels[j].target;
        // An engaged panel rests 7 units above the safe top; any other heads for 57 above it, so
        // panels slide in and out from the top edge.
        const float y =
            display.GetSafeTop() + 7.0f + ((panel.GetFlags() & CHudTarget::kEngaged) ? 0.0f : 50.0f);
        SetSlotTarget(13 - j, {display.GetScreenCenterX(), 0.0f, y}, 0.05f);
        panel.m_vAnchor = GetSlotPosition(13 - j, none);
        panel.Draw();
        if (panel.GetFlags() & (CHudTarget::kFocusPortrait | CHudTarget::kLarge)) claimed = true;
        // Keeps the last free panel found, so the default target goes to the highest free index.
        if (!IsEntityHandleValid(panel.GetTarget())) empty = j;
    }
    const uint32_t fallback = GetGameObject().GetDefaultTarget();
    // The game's default target is shown only if no panel has a focus portrait or a large target,
    // and one panel is free. That panel has already drawn itself without a valid target, so it is
    // drawn again with the new one.
    if (!claimed && empty >= 0 && fallback)
    {
        CHudTarget& panel = targetPanels[empty].target;
        panel.SetTarget(fallback, 0);
        panel.Draw();
    }
}

void CHudFrames::DrawOnePlayer()
{
    IHud& hud = *m_pOwner;
    const CDisplay& display = GetDisplay();
    const SVec3 zero{};
    SetSlotTarget(0, {display.GetSafeLeft(), 0.0f, display.GetSafeBottom()}, 0.1f);
    const SVec3 base = GetSlotPosition(0, zero);
    uint32_t list[CGame::kPlayers];
    const int32_t count = GetGameObject().GetHeroes(list, -1);
    // k is the place of the first human-controlled hero in the game's hero list. It selects the
    // row of the cross tables and is also compared with player slots below. Without such a hero
    // nothing of the cross is drawn.
    int32_t k = -1;
    for (int32_t i = 0; i < count && k < 0; ++i)
        if (const CActor* a = GetActor(list[i]); a && !a->IsAiControlled()) k = i;
    if (k < 0) return;
    // The tables have four rows, so a longer hero list must not index past them.
    if (k > 3) k = 3;
    const bool few = count < 2;
    // The active hero sits 29 units out from the centre. When that is to the left (2) or below (3)
    // it would run into the screen's edge, so the whole cross moves 25 units the other way. Going
    // through slot 1 makes the move gradual when the active hero changes.
    const SVec3 shift = k == 2 ? SVec3{25.0f, 0.0f, 0.0f} : k == 3 ? SVec3{0.0f, 0.0f, 25.0f} : SVec3{};
    SetSlotTarget(1, shift, 0.2f);
    const SVec3 s1 = GetSlotPosition(1, zero);
    const SVec3 centre = few ? SVec3{base.x + s1.x + 29.75f, base.y + s1.y, base.z + s1.z + 17.5f}
                             : SVec3{base.x + s1.x + 35.0f, base.y + s1.y, base.z + s1.z + 35.0f};
    const float now = hud.GetGameTime();
    (void)now;
    for (int32_t j = 0; j < 4; ++j)
    {
        const int32_t i = kCrossOrder[k][j];
        CActor* hero = GetPlayerHero(i);
        if (i == k)
        {
            CHudInputMap& map = heroes[i].inputMap;
            // The map rests 40 units inside the safe right edge and, when not showing, 90 beyond
            // the screen's right edge. It is rendered even then, so that it can slide out instead
            // of vanishing.
            float x = display.GetSafeRight() - 40.0f;
            if (GetMultiplayer().GetActivePlayerCount() < 2 && !map.IsShowing())
                x = display.GetScreenRight() + 90.0f;
            SetSlotTarget(9 - i, {x, 0.0f, display.GetSafeTop() - 40.0f}, 0.05f);
            map.m_vAnchor = GetSlotPosition(9 - i, zero);
            map.Render(1.0f, hero ? hero->GetPlayerIndex() : -1);
            DrawCommandWheel(hero, i, kWhite, false);
        }
        const SVec3 offset =
            few ? SVec3{} : SVec3{kCrossOffset[k][j][0] * 22.0f, 0.0f, kCrossOffset[k][j][1] * 22.0f};
        // The slot is updated before the check for a missing hero, so an empty place keeps
        // following the cross and a hero who appears there starts from a current position.
        SetSlotTarget(17 - i, offset, 0.1f);
        const SVec3 slot = GetSlotPosition(17 - i, zero);
        // Each later place lies 5 units further towards the front, so the enlarged active frame,
        // which comes last, overlaps its neighbours.
        const SVec3 p{centre.x + slot.x, -5.0f * float(j), centre.z + slot.z};
        if (!hero) continue;
        const bool mirrored = i == 2 || i == 3;
        // The human's hero gets the full ring frame with energy, the AI heroes the small one
        // without arcs.
        if (!hero->IsAiControlled())
            DrawHeroFrame(i, hero, p, kFrameAngles[i], mirrored, true, false);
        else
            DrawCompactHeroFrame(i, hero, p, kFrameAngles[i]);
    }
    if (!few)
    {
        // The arrow sits 3 units off the cross's centre on the active hero's side; a lone hero has
        // no cross and gets no arrow.
        const SVec3 arrows[4] = {{0, -50, 3}, {3, -50, 0}, {-3, -50, 0}, {0, -50, -3}};
        const float rotations[4] = {0.0f, kPi / 2.0f, -kPi / 2.0f, -kPi};
        const SRgba c = MenuColour(41);
        Glyph(hud, {centre.x + arrows[k].x, centre.y + arrows[k].y, centre.z + arrows[k].z}, 12.0f, c.v,
              rotations[k], 97);
    }
}

// Returns the centre of a co-op frame and refreshes the cached corners and name anchors together
// when needed. An index out of range gives corner 0.
SVec3 CHudFrames::GetCoopCorner(int32_t i)
{
    const CDisplay& display = GetDisplay();
    const float metrics[4] = {display.GetSafeLeft(), display.GetSafeRight(), display.GetSafeTop(),
                              display.GetSafeBottom()};
    if (std::memcmp(metrics, m_afCornerMetrics, sizeof(metrics)) != 0)
    {
        // Computed again whenever the display's metrics change, so a new mode moves them.
        std::memcpy(m_afCornerMetrics, metrics, sizeof(metrics));
        const float L = metrics[0] + 30.0f, R = metrics[1] - 30.0f;
        const float T = metrics[2] - 38.0f, B = metrics[3] + 38.0f;
        m_avCorners[0] = {L, 0.0f, T};
        m_avCorners[1] = {R, 0.0f, T};
        m_avCorners[2] = {L, 0.0f, B};
        m_avCorners[3] = {R, 0.0f, B};
        // Names lie 20 units nearer the side edge than the frame and 43 nearer the middle of the
        // screen. With a safe left of 0 and a safe top of 400, corner 0 is (30, 362) and its name
        // anchor (10, 319).
        const float dx[4] = {-20.0f, 20.0f, -20.0f, 20.0f}, dy[4] = {-43.0f, -43.0f, 43.0f, 43.0f};
        for (int32_t c = 0; c < kHeroes; ++c)
            m_avNameAnchors[c] = {m_avCorners[c].x + dx[c], -50.0f, m_avCorners[c].z + dy[c]};
    }
    return m_avCorners[i < 0 || i >= kHeroes ? 0 : i];
}

SVec3 CHudFrames::GetCoopNameAnchor(int32_t i)
{
    // Called for its side effect alone: it brings the anchors up to date with the display before
    // they are read.
    GetCoopCorner(i);
    return m_avNameAnchors[i < 0 || i >= kHeroes ? 0 : i];
}

void CHudFrames::DrawCoop()
{
    IHud& hud = *m_pOwner;
    CGame& game = GetGameObject();
    const CDisplay& display = GetDisplay();
    const float now = hud.GetGameTime();
    const SVec3 zero{};
    const float frameAngles[4] = {kPi / 2.0f, -kPi / 2.0f, kPi / 2.0f, -kPi / 2.0f};
    // Falls from 1.25 to 0.25 over each second and then jumps back, so the glyph that uses it as
    // alpha flashes up and fades once a second.
    const float pulse = (0.5f - (now - std::floor(now))) + 0.75f;
    // Both arrays are filled by the first loop and read by the second: the input map must know
    // whether the wheel took its place, and followers must know which corners are left. The two
    // loops therefore cannot be merged.
    bool wheelShown[kHeroes] = {};
    bool cornerUsed[kHeroes] = {};
    CTextLayer* text = hud.GetTextLayer();
    for (int32_t i = 0; i < kHeroes; ++i)
    {
        CActor* hero = GetPlayerHero(i);
        // With runtime flag 11 set, AI heroes get no corner here and theirs counts as free below.
        if (!hero || (hero->IsAiControlled() && game.IsRuntimeFlag11())) continue;
        const SVec3 corner = GetCoopCorner(i);
        const bool right = i == 1 || i == 3;
        cornerUsed[i] = true;
        const int32_t slot = hero->GetPlayerIndex();
        // Menu colours 14 to 17 belong to players 0 to 3; a human without a player index falls
        // back to 14, and AI heroes are white.
        const SRgba colour =
            hero->IsAiControlled() ? SRgba{{1, 1, 1, 1}} : MenuColour(uint32_t(14 + (slot < 0 ? 0 : slot)));
        wheelShown[i] = DrawCommandWheel(hero, i, colour.v, true);
        if (!hero->IsAiControlled() && slot >= 0 && slot < 4)
        {
            // Tabs from 3 on belong to single players and are drawn beside their own corner; the
            // shared tabs before them are left to DrawCounterTabs.
            SHudCounterTab& tab = tabs[3 + slot];
            if (IsTabVisible(tab))
            {
                tab.alignFlags = right ? 2u : 0u;
                const SVec3 at{right ? display.GetSafeRight() : display.GetSafeLeft(), 0.0f,
                               i < 2 ? display.GetSafeTop() - 110.0f : display.GetSafeBottom() + 89.0f};
                SetSlotTarget(21 - slot, at, 0.1f);
                float w = 0.0f, h = 0.0f;
                DrawTab(3 + slot, GetSlotPosition(21 - slot, zero), w, h);
            }
        }
        DrawHeroFrame(i, hero, corner, frameAngles[i], right, true, true);
        const int32_t device = GetMultiplayer().DeviceOfPlayer(slot);
        const char* name = device >= 0 ? GetProfileInfo().GetName(device) : nullptr;
        if (text && name && name[0])
        {
            char escaped[96];
            // Player names are free text, so they are escaped before the text layer could take
            // parts of them for menu markup.
            GetMenuMgr().EscapeMenuText(name, escaped, int32_t(sizeof(escaped)), 96);
            const SVec3 at = GetCoopNameAnchor(i);
            text->DrawTextBox(0, at.x + (right ? -15.0f : 15.0f), at.z, 0.0f, 16.0f, 0.8f, right ? 2u : 0u,
                              kWhite, escaped);
        }
        if (game.IsRuntimeFlag11() && !GetSimulator().IsCourseActive())
        {
            const float respawn = game.GetPlayerFloat(device);
            if (respawn > now && IsActorDead(hero))
            {
                char count[16];
                // The 1 added after rounding down makes the countdown end on 1 and not 0: 2.4
                // seconds left reads 3, and 0.3 reads 1.
                snprintf(count, sizeof(count), "%d", int32_t(respawn - now) + 1);
                if (text)
                    text->DrawText(1, int32_t(corner.x - 15.0f), int32_t(corner.z - 22.0f), 30, 38, 1.0f, 9,
                                   kWhite, count);
            }
            else if (IsActorDead(hero))
            {
                // A dead hero with no respawn time ahead gets a flashing glyph in place of the
                // number.
                const float c[4] = {1.0f, 1.0f, 1.0f, pulse};
                Glyph(hud, {corner.x, -50.0f, corner.z}, 48.0f, c, 0.0f, 34);
            }
        }
        if (hero->IsAiControlled() && !IsActorDead(hero))
        {
            const SRgba c = MenuColour(41);
            Glyph(hud,
                  {right ? display.GetSafeRight() - 52.0f : display.GetSafeLeft() + 52.0f, -50.0f, corner.z},
                  12.0f, c.v, kFrameAngles[i], 97);
        }
    }
    for (int32_t j = 0; j < kHeroes; ++j)
    {
        CActor* listed = GetActor(game.GetPlayerHeroName(j));
        CActor* hero = GetPlayerHero(j);
        CActor* human = hero && !hero->IsAiControlled()       ? hero
                        : listed && !listed->IsAiControlled() ? listed
                                                              : nullptr;
        // The wheel and the input map use the same spot by the corner, so the map is drawn only if
        // the wheel was not. The player's hero is preferred as the human, then the listed hero for
        // this index.
        if (!wheelShown[j] && human)
        {
            CHudInputMap& map = heroes[j].inputMap;
            const bool right = j == 1 || j == 3, top = j < 2;
            float y = top ? display.GetSafeTop() - 35.0f : display.GetSafeBottom() + 35.0f;
            if (GetMultiplayer().GetActivePlayerCount() < 2 && !map.IsShowing()) y += top ? 140.0f : -140.0f;
            SetSlotTarget(9 - j,
                          {right ? display.GetSafeRight() - 100.0f : display.GetSafeLeft() + 100.0f, 0.0f, y},
                          0.05f);
            map.m_vAnchor = GetSlotPosition(9 - j, zero);
            map.Render(0.75f, human->GetPlayerIndex());
        }
        // A follower that plays no player's character takes the first corner left empty.
        const SCharacterRecord* record = listed ? listed->GetStatRecord() : nullptr;
        if (listed && (!record || game.FindPlayerByName(record->m_name.c_str()) < 0))
            for (int32_t c = 0; c < kHeroes; ++c)
            {
                if (cornerUsed[c]) continue;
                cornerUsed[c] = true;
                // Drawn without energy, so the health arc takes both halves of the ring. The break
                // gives each follower one corner; if all four are used, it is not drawn.
                DrawHeroFrame(c, listed, GetCoopCorner(c), frameAngles[c], c == 1 || c == 3, false, true);
                break;
            }
    }
}

// Draws back to front by depth and order: backing, pointer, special ring, arcs, head and then the
// marks over the head. The angle a turns the whole ring, mirrored swaps the sides of health and
// energy, and withEnergy decides whether health gets half of the ring or all of it.
void CHudFrames::DrawHeroFrame(int32_t i, CActor* hero, const SVec3& p, float a, bool mirrored,
                               bool withEnergy, bool selected)
{
    if (!hero || i < 0 || i >= kHeroes) return;
    IHud& hud = *m_pOwner;
    SHudHeroRecord& record = heroes[i];
    const float now = hud.GetGameTime(), dt = GetGameObject().GetFrameTime();
    // Multiplying every arc angle by s flips the ring about its axis, so the left and right frames
    // share the same code.
    const float s = mirrored ? -1.0f : 1.0f;
    const SRgba base = MenuColour(41);
    const int32_t slot = hero->GetPlayerIndex();
    Glyph(hud, p, kFrameSize, base.v, 0.0f, 77);
    const SVec3 front{p.x, p.y - 10.0f, p.z};
    Glyph(hud, front, kFrameSize, MenuColour(41, 0.25f).v, 0.0f, 98);
    const SRgba pointer =
        selected && !hero->IsAiControlled() ? MenuColour(uint32_t(14 + (slot < 0 ? 0 : slot))) : base;
    Glyph(hud, front, kFrameSize, pointer.v, a, 78);
    DrawSpecialMeterRing(i, hero, p, a - kPi);

    const bool dead = IsActorDead(hero);
    // A maximum of zero or less gives an empty arc instead of a division by zero.
    const float h =
        dead || hero->GetMaxHealth() <= 0.0f ? 0.0f : Clamp01(hero->GetHealth() / hero->GetMaxHealth());
    const float pulse = (std::sin(now * 30.0f) + 1.0f) * 0.5f * 0.4f + 0.6f;
    // With energy shown and no mirroring, health runs from -112.5 to -0.5 degrees, so half health
    // fills up to -56.5. Without energy it runs on to +112.5 and uses twice the segments to stay
    // as smooth.
    const float hStart = -kHalfRing * s;
    const float hEnd = withEnergy ? -kRingGap * s : kHalfRing * s;
    const uint8_t hSegments = withEnergy ? 16 : 32;
    const float healthBack[4] = {1.0f, 0.0f, 0.0f, 0.25f};
    Arc(hud, p, kRingInner, kRingOuter, -kHalfRingBack * s, withEnergy ? 0.0f : kHalfRingBack * s, hSegments,
        healthBack, a, 93);
    // The trail reaches to the lagging shown value and the real fill is drawn over it, so only the
    // part just lost remains visible. After healing the shown value is the lower one and there is
    // no trail.
    if (record.shownHealth > h)
    {
        const float trail[4] = {pulse, 0.0f, 0.0f, 0.5f * pulse};
        Arc(hud, p, kRingInner, kRingOuter, hStart, hStart + (hEnd - hStart) * record.shownHealth, hSegments,
            trail, a, 93);
    }
    const float hFill = hStart + (hEnd - hStart) * h;
    Arc(hud, p, kRingInner, kRingOuter, hStart, hFill, hSegments, base.v, a, 93);
    // The trail stands still until half a second after the last hit, so a run of hits adds up to
    // one visible loss before it shrinks.
    if (now - hero->GetLastHitTime() > 0.5f) BlendFloatsToward(&record.shownHealth, &h, 1, 0.5f, dt);

    float e = 0.0f;
    // A hero that wields an actor as its weapon shows that weapon's health on the energy
    // side, in white on arc 95, instead of its energy.
    const float weapon = hero->GetWieldedWeaponHealth(), weaponMax = hero->GetWieldedWeaponMaxHealth();
    const bool second = hero->GetHeldEntity() != 0 && weapon > 0.0f;
    const float energyBack[4] = {second ? 1.0f : 0.0f, second ? 1.0f : 0.7294118f, 1.0f, 0.25f};
    const uint16_t energyGlyph = second ? 95 : 94;
    // Energy fills from the opposite end of the ring towards the same seam as health.
    const float eStart = kHalfRing * s, eEnd = kRingGap * s;
    float eFill = eStart;
    if (withEnergy)
    {
        // A held weapon with health left but no maximum counts as full, and energy without a
        // maximum as empty.
        if (dead)
            e = 0.0f;
        else if (second)
            e = weaponMax > 0.0f ? Clamp01(weapon / weaponMax) : 1.0f;
        else
            e = hero->GetMaxEnergy() <= 0.0f ? 0.0f : Clamp01(hero->GetEnergy() / hero->GetMaxEnergy());
        Arc(hud, p, kRingInner, kRingOuter, kHalfRingBack * s, 0.0f, 16, energyBack, a, energyGlyph);
        if (record.shownEnergy > e)
        {
            const float trail[4] = {energyBack[0] * pulse, energyBack[1] * pulse, pulse, 0.5f * pulse};
            Arc(hud, p, kRingInner, kRingOuter, eStart, eStart + (eEnd - eStart) * record.shownEnergy, 16,
                trail, a, energyGlyph);
        }
        eFill = eStart + (eEnd - eStart) * e;
        Arc(hud, p, kRingInner, kRingOuter, eStart, eFill, 16, base.v, a, energyGlyph);
        // Unlike health, the energy trail starts shrinking at once, with no wait after a hit.
        BlendFloatsToward(&record.shownEnergy, &e, 1, 0.5f, dt);
        float stats[4] = {};
        const SCharacterRecord* character = hero->GetStatRecord();
        if (character && character->m_pStats) character->m_pStats->GetColor4(stats);
        // The character's stats colour serves only as a switch: if it is nearly black, the
        // six-step meter is left out. Its value is not used for drawing.
        if (stats[0] * stats[0] + stats[1] * stats[1] + stats[2] * stats[2] > 0.001f)
        {
            const float v = hero->GetStatsValue();
            const SVec3 at{p.x, p.y - 55.0f, p.z};
            for (int32_t n = 0; n < 6; ++n)
            {
                // Six steps share the quarter turn from 135 down to 45 degrees, 15 degrees each
                // less a 1 degree gap: the first covers 120 to 134.
                const float a0 = 2.3561945f - float(n + 1) / 6.0f * kPi / 2.0f;
                const float a1 = 2.3561945f - float(n) / 6.0f * kPi / 2.0f - 0.017453292f;
                // Green rises step by step from 0 to 5/6, so the colours go from red to yellow. At
                // a full value the green of all steps pulses together.
                float lit[4] = {1.0f, float(n) / 6.0f, 0.0f, 1.0f};
                if (v >= 1.0f) lit[1] = std::sin(now * 15.0f) * 0.5f + 0.5f;
                const float unlit[4] = {0.5f, 0.5f, 0.5f, 0.8f};
                // A step lights only when the value has reached its end: 0.55 lights three, as the
                // fourth needs 0.667.
                Arc(hud, at, 17.0f, 22.0f, a0, a1, 4, float(n + 1) / 6.0f <= v ? lit : unlit, 0.0f, 101);
            }
        }
    }
    // The glow reaches 24 degrees past both ends of the fill. At 5 percent or less it is left out,
    // since the overshoot alone would make an almost empty arc look filled.
    if (h > 0.05f)
        Arc(hud, p, 16.0f, 43.0f, hStart - kHalo * s, hFill + kHalo * s, hSegments, healthBack, a, 2);
    if (withEnergy && e > 0.05f)
        Arc(hud, p, 16.0f, 43.0f, eStart + kHalo * s, eFill - kHalo * s, 16, energyBack, a, 2);

    // The model has to be settled before it is placed, because this call may replace the one in
    // the record.
    SetHeadModel(i, hero->GetStatRecord());
    PlaceHeadModel(record.headModel, {p.x, p.y - 17.0f, p.z}, 1.5f);
    const SVec3 mark{p.x, p.y - 8.0f, p.z};
    if (dead)
    {
        const float shade[4] = {0.0f, 0.0f, 0.0f, 0.65f};
        Glyph(hud, mark, 58.0f, shade, 0.0f, 5);
    }
    // Drawn for healthy heroes too; their colour has zero alpha and leaves nothing visible.
    Glyph(hud, mark, 48.0f, LowHealthColour(hero, now).v, 0.0f, 3);
    const float t = now - record.rewardTime;
    if (GetOptions().GetSwitch(COptions::kDisplayDamage) && record.reward != 0 && t < 3.0f)
        if (CTextLayer* text = hud.GetTextLayer())
        {
            SRgba c = MenuColour(7, 1.0f);
            if (t > 2.55f) c.v[3] = Clamp01(1.0f - (t - 2.55f) * 0.85f);
            // The number swells for its first 0.3 seconds, reaching 1.33 times its size at 0.15,
            // and then stays at normal size.
            const float scale = t < 0.3f ? 1.0f + 0.33f * std::sin(t * 3.3333333f * kPi) : 1.0f;
            char reward[24];
            snprintf(reward, sizeof(reward), "+%d", record.reward);
            text->DrawText(0, int32_t(p.x - 100.0f), int32_t(p.z), 200, 30, scale, 1, c.v, reward);
        }
    if (hero->IsSpecialMeterReady()) DrawSpecialReady(p, 1.0f);
}

// Draws nothing unless the hero's character belongs to a player, the hero has a player index, the
// special is allowed and the meter is above zero. The record remembers the last value and ready
// state, so that the burst and the sparkle can be timed from the moment of change.
void CHudFrames::DrawSpecialMeterRing(int32_t i, CActor* hero, const SVec3& p, float c)
{
    const SCharacterRecord* character = hero->GetStatRecord();
    if (!character || GetGameObject().FindPlayerByName(character->m_name.c_str()) < 0) return;
    if (hero->GetPlayerIndex() < 0 || !hero->TestState(CActor::kSSpecialAllowed)) return;
    const float m = hero->GetSpecialMeter();
    // Written as a negated comparison so that a NaN meter is rejected as well.
    if (!(m > 0.0f)) return;
    IHud& hud = *m_pOwner;
    SHudHeroRecord& record = heroes[i];
    const float now = hud.GetGameTime();
    const bool ready = hero->IsSpecialMeterReady();
    // Only the change from not ready to ready starts the burst. This relies on specialWasReady
    // still holding the last drawn state, so that field is written at the very end.
    if (ready && !record.specialWasReady) record.specialReadyTime = now;
    // Any change, up or down, restarts the one-second sparkle at the tip of the ring.
    if (m != record.specialValue)
    {
        record.specialValue = m;
        record.specialValueTime = now;
    }
    // The ring covers 136 degrees to each side of c and leaves 88 open. It fills with falling
    // angles; at half a meter the fill ends exactly at c.
    const float start = c + 2.3736477f, end = c - 2.3736477f;
    const float fill = start + (end - start) * Clamp01(m);
    const float sinceReady = now - record.specialReadyTime;
    if (ready && sinceReady < 0.25f)
    {
        // Runs from 0 to 1 in a quarter of a second, while two rings grow from 83 to 103 and to
        // 163 units and fade out.
        const float t = 4.0f * sinceReady;
        const float a1[4] = {1.0f, 1.0f, 1.0f, 1.0f - t * t}, a2[4] = {1.0f, 1.0f, 1.0f, 1.0f - t};
        Glyph(hud, p, 83.0f + 20.0f * t, a1, 0.0f, 3);
        Glyph(hud, p, 83.0f + 80.0f * t, a2, 0.0f, 2);
    }
    Arc(hud, p, 22.0f, 25.5f, start, fill, 32, kWhite, 0.0f, 96, Clamp01(m));
    // The rim widens and throbs between 2.5 and 3.5 units once the special is ready; before that
    // it stays at 1.5.
    const float w = ready ? 3.0f + 0.5f * std::sin(now * 20.0f) : 1.5f;
    const float rim[4] = {1.0f, 1.0f, 1.0f, ready ? 0.75f : 0.5f};
    Arc(hud, p, 22.0f - w, 25.5f + w, start - 0.05f, fill + 0.05f, 32, rim, 0.0f, 2);
    const float t = now - record.specialValueTime;
    if (t < 1.0f)
    {
        const float r = 23.75f;
        // The sine goes to x and the cosine to z because angle 0 points up. The radius 23.75 is
        // the middle of the band from 22 to 25.5, so the sparkle rides on the end of the fill.
        const SVec3 tip{p.x + std::sin(fill) * r, p.y, p.z + std::cos(fill) * r};
        const float sparkle[4] = {1.0f, 1.0f, 1.0f, 1.0f - t};
        Glyph(hud, tip, 16.0f, sparkle, 15.0f * now, 8);
        Glyph(hud, tip, 12.0f, sparkle, 15.0f * now, 2);
    }
    record.specialWasReady = ready;
}

// The glyph spins once a second and a faint glow circles at the same rate, 20 units out; f scales
// sizes and orbit alike, so the small frames can use it with 0.6.
void CHudFrames::DrawSpecialReady(const SVec3& p, float f)
{
    IHud& hud = *m_pOwner;
    const float now = hud.GetGameTime();
    const SRgba c = MenuColour(85);
    Glyph(hud, {p.x, p.y - 50.0f, p.z}, 50.0f * f, c.v, 2.0f * kPi * now, 73);
    const SRgba faint = MenuColour(85, 0.25f);
    const float turn = 2.0f * kPi * now;
    Glyph(hud, {p.x + std::sin(turn) * 20.0f * f, p.y - 50.0f, p.z + std::cos(turn) * 20.0f * f}, 16.0f * f,
          faint.v, 0.0f, 2);
}

// Has no arcs, so health shows only through the low-health mark and the red glyphs of a dead hero.
// It uses the same head model record as the full frame, just placed at a smaller scale.
void CHudFrames::DrawCompactHeroFrame(int32_t i, CActor* hero, const SVec3& p, float a)
{
    IHud& hud = *m_pOwner;
    const SRgba base = MenuColour(41);
    const SVec3 front{p.x, p.y - 10.0f, p.z};
    Glyph(hud, p, 40.0f, base.v, 0.0f, 79);
    Glyph(hud, front, 41.0f, MenuColour(41, 0.25f).v, 0.0f, 99);
    if (!IsActorDead(hero))
        Glyph(hud, front, 41.0f, base.v, a, 80);
    else
    {
        const float red[4] = {0.5f, 0.0f, 0.0f, 1.0f};
        Glyph(hud, front, 41.0f, red, a, 81);
        Glyph(hud, front, 41.0f, red, 0.0f, 99);
    }
    SetHeadModel(i, hero->GetStatRecord());
    PlaceHeadModel(heroes[i].headModel, {p.x, p.y - 17.0f, p.z}, 0.9f);
    Glyph(hud, {p.x, p.y - 8.0f, p.z}, 28.0f, LowHealthColour(hero, hud.GetGameTime()).v, 0.0f, 3);
    if (hero->IsSpecialMeterReady()) DrawSpecialReady(p, 0.6f);
}

// Returns true only if the wheel's entries were drawn. The co-op drawing uses that to decide
// whether the input map may have the spot.
bool CHudFrames::DrawCommandWheel(CActor* hero, int32_t i, const float (&colour)[4], bool coop)
{
    if (!hero || i < 0 || i >= kHeroes || !IsAiHeroAlive()) return false;
    IHud& hud = *m_pOwner;
    const CDisplay& display = GetDisplay();
    SHudHeroRecord& record = heroes[i];
    const float now = hud.GetGameTime();
    SVec3 shown, hidden;
    if (!coop)
    {
        // In one-player mode the closed wheel waits 100 units left of its open place.
        shown = {display.GetSafeLeft() + 32.0f, 0.0f, display.GetSafeTop() - 32.0f};
        hidden = {shown.x - 100.0f, 0.0f, shown.z};
    }
    else
    {
        const bool right = i == 1 || i == 3, top = i < 2;
        shown = {right ? display.GetSafeRight() - 100.0f : display.GetSafeLeft() + 100.0f, 0.0f,
                 top ? display.GetSafeTop() - 35.0f : display.GetSafeBottom() + 35.0f};
        hidden = {right ? display.GetSafeRight() : display.GetSafeLeft(), 0.0f, shown.z};
    }
    const float since = now - record.commandTime;
    // An order stays recent for 2 seconds but holds the wheel open for only 1.5, so in one-player
    // mode the entries are still drawn for the last half second while they slide away. A
    // commandTime of zero means no order.
    const bool recent = record.commandTime > 0.0f && since < 2.0f;
    const bool open = (record.commandTime > 0.0f && since < 1.5f) || record.commandHoldTime > 0.25f;
    // Set even when nothing is drawn below, so the slot goes on moving to its hidden place and the
    // next opening starts from there.
    SetSlotTarget(28 - i, open ? shown : hidden, 0.05f);
    const SVec3 slot = GetSlotPosition(28 - i, SVec3{});
    // Co-op wheels appear in place; only the one-player wheel follows the sliding slot.
    const SVec3 at = coop ? shown : slot;
    // The wheel opens on a hold of more than a quarter second or after orders 4 to 6. The mode
    // orders 1 and 2 do not open it on their own.
    const bool entries =
        record.commandHoldTime > 0.25f || (recent && record.command >= 4 && record.command <= 6);
    if (!entries) return false;
    struct SEntry
    {
        SVec3 offset;
        float angle;
        int32_t text;
        uint16_t glyph;
        int32_t order;
    };
    // The mode entry shows a fresh mode order for its 2 s, else what the hero's team call
    // would do now: send the team at the target (3661) or call it back (3662). The AI is
    // asked through its side-effect-free query: the check-only team call itself holds
    // the team's attack order, which the drawing must not do every frame.
    const bool modeOrder = recent && (record.command == 1 || record.command == 2);
    const int32_t mode = modeOrder ? (record.command == 2 ? kTeamCallAttack : kTeamCallRegroup)
                                   : GetAi().GetTeamCallMode(hero);
    int32_t modeText = 3662;
    uint16_t modeGlyph = 58;
    if (mode == kTeamCallAttack) modeText = 3661, modeGlyph = 59;
    // The fourth entry stands for both mode orders, so its order field is not used: the test below
    // checks for 1 or 2 instead.
    const SEntry list[4] = {{{0, 0, -20}, kPi, 3659, 60, 4},
                            {{0, 0, 20}, 0.0f, 3658, 62, 6},
                            {{20, 0, 0}, kPi / 2.0f, 3660, 61, 5},
                            {{-20, 0, 0}, -kPi / 2.0f, modeText, modeGlyph, 0}};
    const SVec3 arrows[4] = {{0, 0, -5}, {0, 0, 5}, {5, 0, 0}, {-5, 0, 0}};
    for (int32_t n = 0; n < 4; ++n)
    {
        const SEntry& entry = list[n];
        const bool given =
            recent && (n < 3 ? record.command == entry.order : record.command == 1 || record.command == 2);
        // The entry of the order just given pulses between half and full brightness, alpha
        // included; the others stay steady.
        const float pv = given ? std::sin(now * 20.0f) * 0.25f + 0.75f : 1.0f;
        const SVec3 p{at.x + entry.offset.x, at.y + entry.offset.y, at.z + entry.offset.z};
        Glyph(hud, p, 38.0f, colour, entry.angle, 102);
        const float lit[4] = {pv, pv, pv, pv};
        Glyph(hud, p, 28.0f, lit, 0.0f, entry.glyph);
        const float shade[4] = {1.0f, 1.0f, 1.0f, 0.25f};
        Glyph(hud, p, 28.0f, shade, 0.0f, 100);
        if (!given) continue;
        Glyph(hud, {at.x + arrows[n].x, at.y + arrows[n].y, at.z + arrows[n].z}, 12.0f, kWhite, entry.angle,
              97);
        if (CTextLayer* text = hud.GetTextLayer())
        {
            // The caption goes below a wheel high on the screen and above one low on it, so it
            // stays in view.
            const float y = at.z > 180.0f ? at.z - 38.0f : at.z + 45.0f;
            text->DrawText(0, int32_t(at.x - 50.0f), int32_t(y), 100, 20, 1.0f, 1, MenuColour(41).v,
                           GetStrings().Get(entry.text));
        }
    }
    return true;
}

void CHudFrames::DrawCounterTabs(bool onePlayer)
{
    const CDisplay& display = GetDisplay();
    const float middle = (display.GetSafeTop() + display.GetSafeBottom()) / 2.0f;
    // One player sees tabs 2, 1 and 0 from the bottom up; in co-op tab 2 is skipped. Rows are 25
    // units apart, and a hidden tab leaves its row empty, so the others do not jump.
    const int32_t order[3] = {2, 1, 0};
    const int32_t count = onePlayer ? 3 : 2;
    for (int32_t n = 0; n < count; ++n)
    {
        const int32_t k = order[onePlayer ? n : n + 1];
        if (!IsTabVisible(tabs[k])) continue;
        float w = 0.0f, h = 0.0f;
        DrawTab(k, {display.GetSafeLeft(), 0.0f, middle - 37.5f + 25.0f * float(n)}, w, h);
    }
}

// Draws one tab and runs its whole life: fade in, unroll, count to the value, wait and fade out. p
// is the left edge, or the right edge for tabs aligned right. outW and outH stay zero when nothing
// is drawn.
void CHudFrames::DrawTab(int32_t k, const SVec3& p, float& outW, float& outH)
{
    outW = outH = 0.0f;
    if (k < 0 || k >= kTabs) return;
    IHud& hud = *m_pOwner;
    SHudCounterTab& tab = tabs[k];
    const float now = hud.GetGameTime();
    float basis = 10.0f;
    const float value = GetTabValue(tab, &basis, nullptr);
    // The basis is the counting speed in units per second: from 100 to 150 at a basis of 10 takes
    // 5 seconds. A falling value gives a negative duration and, like an unchanged one, is shown at
    // once.
    const float duration = basis > 0.0f ? (value - tab.startValue) / basis : 0.0f;
    // A value that has not changed since the start counts for no time: it shows at once.
    const float progress = duration > 0.0f ? Clamp01((now - tab.startTime) / duration) : 1.0f;
    tab.countEndTime = tab.startTime + (duration > 0.0f ? duration : 0.0f);
    // The tab stays for 7.5 seconds after the count ends, then its times are reset so that the
    // next change starts with a fresh opening.
    if (now >= tab.countEndTime + 7.5f)
    {
        tab.startTime = tab.firstShownTime = tab.countEndTime = 0.0f;
        return;
    }
    // Kept apart from startTime, so a value that changes while the tab is open restarts the count
    // but not the opening.
    if (tab.firstShownTime <= 0.0f) tab.firstShownTime = tab.startTime;
    const float t = now - tab.firstShownTime;
    float alpha = 1.0f, u = 1.0f;
    // The icon fades in during the first quarter second with the body rolled up, the body unrolls
    // during the second, and the last second fades everything out.
    if (t < 0.25f)
        alpha = 4.0f * t, u = 0.0f;
    else if (t < 0.5f)
        u = 4.0f * (t - 0.25f);
    else
    {
        const float left = tab.countEndTime + 7.5f - now;
        if (left < 1.0f) alpha = left;
    }
    alpha = Clamp01(alpha);
    u = Clamp01(u);
    tab.alpha = alpha;
    const float shownValue = duration > 0.0f ? tab.startValue + (value - tab.startValue) * progress : value;
    const float since = now - tab.startTime;
    const float pop = since < 0.25f ? 1.0f + 0.33f * std::sin(4.0f * kPi * since) : 1.0f;
    char text[32];
    FormatTabValue(tab, text, int32_t(sizeof(text)), shownValue);
    CFontMgr& fonts = GetFontMgr();
    // The height comes from a fixed sample and not from the shown text, so every tab with the same
    // text line is equally tall whatever it says.
    char sample[8] = "AB01";
    const float h = 1.25f * fonts.LayoutText(100.0f, sample, tab.textLine, false, 1.0f);
    const int32_t measured = int32_t(fonts.MeasureText(text, 1.0f, tab.textLine)) + 5;
    // The width only grows, from at least 50, so the tab does not twitch as the digits change
    // during a count.
    int32_t width = tab.width > measured ? tab.width : measured;
    tab.width = int16_t(width > 50 ? width : 50);
    float W = float(tab.width) + 2.25f * h;
    // While unrolling, the width grows from 2.25h, the room for the icon, to its full size.
    if (u < 1.0f) W = 2.25f * h + (W - 2.25f * h) * u;
    outW = W;
    outH = h;
    const float I = 1.9f * h, q = 0.25f * h;
    const float px = p.x, pd = p.y, py = p.z;
    const SRgba bodyColour = MenuColour(94);
    const float body[4] = {bodyColour.v[0], bodyColour.v[1], bodyColour.v[2], bodyColour.v[3] * alpha};
    const float white[4] = {1.0f, 1.0f, 1.0f, alpha}, shade[4] = {1.0f, 1.0f, 1.0f, 0.25f * alpha};
    const bool right = (tab.alignFlags & 2u) != 0;
    // Only tab 0 carries the mission timer; the other tabs have no second fill on their body.
    const float fraction = k == 0 ? GetGameObject().GetMissionTimerFraction() : 0.0f;
    // Lays the timer's fill over the body in up to three pieces: first end, middle and last end.
    // With q 6 and f 20 they are 6, 14 and 6 wide. A fill no wider than q is just the first end,
    // with its texture cut to match.
    auto timerFill = [&](float x1, uint16_t first)
    {
        const float f = (W - q - I) * fraction;
        if (f <= 0.0f) return;
        const float m = f / q < 1.0f ? f / q : 1.0f;
        Sheet(hud, x1, pd, py + h, f < q ? f : q, h, body, first, !right, m);
        if (f <= q) return;
        const float r = f - q;
        float x = x1 + q;
        if (r > q)
        {
            Sheet(hud, x, pd, py + h, r, h, body, 89, right);
            x += r;
        }
        Sheet(hud, x, pd, py + h, r < q ? r : q, h, body, 88, false);
    };
    float textX = 0.0f, textBox = 0.0f;
    if (!right)
    {
        const float x1 = px + 1.425f * h;
        Sheet(hud, px, pd, py + 1.45f * h, I, I, white, 82, false);
        Sheet(hud, px, pd, py + 1.45f * h, I, I, white, 84, true);
        Sheet(hud, px + 0.19f * h, pd, py + 1.26f * h, 1.52f * h, 1.52f * h, white, tab.glyph, false);
        Sheet(hud, px, pd, py + 1.45f * h, I, I, shade, 100, true);
        if (u > 0.0f)
        {
            Sheet(hud, x1, pd, py + h, q, h, body, 87, true);
            Sheet(hud, x1 + q, pd, py + h, W - 1.5f * q - I, h, body, 89, false);
            Sheet(hud, x1 + W - 0.5f * q - I, pd, py + h, q, h, body, 86, true);
            if (k == 0) timerFill(x1, 87);
        }
        // The cap rides on the body's moving end, or rests against the icon while the body is
        // still rolled up.
        const float capX = u > 0.0f ? x1 + W - 0.7f * q - I : px + 0.69f * I;
        Sheet(hud, capX, pd, py + 1.25f * h, 0.495f * h, 1.5f * h, white, 85, false);
        textX = px + 1.71f * h;
        textBox = 512.0f;
    }
    else
    {
        // Aligned right, the tab hangs to the left of p.x, so unrolling moves its left end while
        // the icon stays near the edge. The pieces are the left layout's with their mirroring
        // reversed.
        const float X0 = px - W, x1 = X0 + 0.198f * h;
        if (u > 0.0f)
            Sheet(hud, X0, pd, py + 1.25f * h, 0.495f * h, 1.5f * h, body, 85, true);
        else
            Sheet(hud, X0 + 1.14f * q, pd, py + 1.25f * h, 0.495f * h, 1.5f * h, white, 85, true);
        if (u > 0.0f)
        {
            Sheet(hud, x1, pd, py + h, q, h, body, 86, false);
            Sheet(hud, x1 + q, pd, py + h, W - 1.5f * q - I, h, body, 89, true);
            Sheet(hud, x1 + W - 0.5f * q - I, pd, py + h, q, h, body, 87, false);
            if (k == 0) timerFill(x1, 86);
        }
        const float xi = u > 0.0f ? x1 + W - 1.4f * q - I : X0 + 0.69f * q;
        Sheet(hud, xi, pd, py + 1.45f * h, I, I, white, 82, true);
        Sheet(hud, xi, pd, py + 1.45f * h, I, I, white, 84, false);
        Sheet(hud, xi + 0.19f * h, pd, py + 1.26f * h, 1.52f * h, 1.52f * h, white, tab.glyph, true);
        Sheet(hud, xi, pd, py + 1.45f * h, I, I, shade, 100, false);
        textX = X0 + q;
        textBox = W - I - q;
    }
    if (tab.kind >= 2)
    {
        const float spin[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        Glyph(hud, {right ? px - 0.95f * h : px + 0.75f * h, pd, py + 0.75f * h}, h * pop, spin, now * kPi,
              8);
    }
    // The text waits until the body is nine tenths open, so it does not stick out of a tab that is
    // still unrolling.
    if (text[0] && u >= 0.9f)
        if (CTextLayer* layer = hud.GetTextLayer())
        {
            const float c[4] = {tab.colour[0], tab.colour[1], tab.colour[2], tab.colour[3] * alpha};
            layer->DrawText(tab.textLine, int32_t(textX), int32_t(py + 0.55f * h), int32_t(textBox),
                            int32_t(h), pop, tab.alignFlags | 16u, c, text);
        }
    tab.lastValue = shownValue;
}

void CHudFrames::DrawDangerMeter()
{
    IHud& hud = *m_pOwner;
    float level = hud.GetDangerLevel();
    // A negative level means there is no meter to show; zero still draws the empty bar.
    if (level < 0.0f) return;
    if (level > 1.0f) level = 1.0f;
    const CDisplay& display = GetDisplay();
    const float x = display.GetSafeLeft(), y = display.GetSafeBottom() + 140.0f;
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f}, black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    hud.DrawGlyph({x, 0.0f, y}, {100.0f, 10.0f}, grey, 0.0f, 1.0f, 0, 0, 0);
    hud.DrawGlyph({x + 3.0f, -5.0f, y - 2.0f}, {95.0f, 6.0f}, black, 0.0f, 1.0f, 0, 0, 0);
    float fill[4] = {0.2f, 0.8f, 0.2f, 1.0f};
    // Tested from the top down: red above 0.7, yellow above 0.4 and green below. Above 0.9 the bar
    // flashes between red and white.
    if (level > 0.9f)
    {
        const float k = std::sin(hud.GetGameTime() * 20.0f) * 0.4f + 0.6f;
        fill[0] = 0.8f + 0.2f * k, fill[1] = 0.2f + 0.8f * k, fill[2] = 0.2f + 0.8f * k;
    }
    else if (level > 0.7f)
        fill[0] = 0.8f, fill[1] = 0.2f, fill[2] = 0.2f;
    else if (level > 0.4f)
        fill[0] = 0.8f, fill[1] = 0.8f, fill[2] = 0.2f;
    // The level scales both the width and the glyph's own fraction, so the fill is cut off at its
    // end and not squeezed.
    hud.DrawGlyph({x + 3.0f, -5.0f, y - 2.0f}, {95.0f * level, 6.0f}, fill, 0.0f, level, 0, 0, 0);
}

void CHudFrames::DrawOverlayMeter()
{
    IHud& hud = *m_pOwner;
    float level = hud.GetOverlayLevel();
    // As with the danger meter, a negative level hides the gauge.
    if (level < 0.0f) return;
    if (level > 1.0f) level = 1.0f;
    hud.DrawFrame({186.0f, 0.0f, 80.0f}, {140.0f, 28.0f}, level, 0.0f, 0.0f, false, false, true);
    // The end icons sit 5 units inside the ends of the 140-wide frame, at 191 and 321, and half
    // its height of 28 below its top. They must move along if the frame does.
    Glyph(hud, {191.0f, 0.0f, 66.0f}, 25.0f, kWhite, 0.0f, 9);
    Glyph(hud, {191.0f, 0.0f, 66.0f}, 20.0f, kWhite, 0.0f, 75);
    Glyph(hud, {321.0f, 0.0f, 66.0f}, 25.0f, kWhite, 0.0f, 9);
    Glyph(hud, {321.0f, 0.0f, 66.0f}, 20.0f, kWhite, 0.0f, 76);
}

void CHudFrames::DrawEntityHealthBars()
{
    IWorld* world = GetWorld();
    if (!world) return;
    CStaticQuery* query = CreateQueryOfClassName("physent");
    if (!query) return;
    query->CombineTypeBits(kQueryKeep, 34);
    const SEntitySet set = query->GetSet();
    // The set has been copied out, so the query can go back before the loop, whose early exits
    // then need no cleanup.
    ReleaseQuery(query);
    IHud& hud = *m_pOwner;
    for (int32_t i = 0; i < SEntitySet::kBits; ++i)
    {
        if (!set.Test(i)) continue;
        CPhysicalEntity* entity = AsPhysicalEntity(world->GetEntityByIndex(i));
        // The flag is tested again on the entity itself. The negated comparison also turns away a
        // NaN maximum and protects the division below.
        if (!entity || !entity->TestFlag(34) || !(entity->GetMaxHealth() > 0.0f)) continue;
        const float health = entity->GetHealth() > 0.0f ? entity->GetHealth() : 0.0f;
        const float fraction = Clamp01(health / entity->GetMaxHealth());
        SVec3 point = entity->GetOrigin();
        if (CActor* actor = AsActor(entity))
        {
            // Actors are measured from the head, so the bar follows their pose and height; other
            // entities get a fixed 100 units above their origin.
            point = actor->GetHeadPoint();
            point.z += 80.0f;
        }
        else
            point.z += 100.0f;
        // Points out of view are skipped before projection, as a point behind the camera has no
        // useful screen position. The radius of 40 keeps bars at the border from popping out too
        // early.
        if (!GetCamera().IsSphereVisible(point, 40.0f, 0)) continue;
        SVec3 s;
        GetCamera().WorldToScreen(s, point, nullptr);
        const bool ignores = entity->IgnoresDamage();
        // Moving left by 24 centres the 48-wide bar over the point. Entities that ignore damage
        // get the frame's other style through the two opposite flags.
        hud.DrawFrame({s.x - 24.0f, s.y, s.z}, {48.0f, 12.0f}, fraction, 0.0f, 0.0f, !ignores, ignores,
                      false);
    }
}
