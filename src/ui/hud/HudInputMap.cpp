// The input map: a hero's four powers drawn around the directions of the face buttons,
// the power choices of one slot fanned out beside it for a while, the special-ready
// marker, and the clickable power bar of the keyboard-and-mouse player.
#include <cmath>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "app/Display.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "online/platform/ProfileInfo.h"
#include "quib/map.h"
#include "ui/hud/Hud.h"
#include "ui/hud/HudComponents.h"
#include "ui/hud/ProcIcons.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// Keeps one player's power map and draws it in HUD coordinates, where x and z span the screen and
// y separates the layers. Update looks up the hero's powers and fills the entries: 1 to 4 hold
// power slots 0 to 3, and those from 5 up hold the power choices. Render then draws what Update
// left there. The direction tables, their fill count and the mouse button state are shared by the
// input maps. Render also draws the mouse bar from the same entries, even while the map itself is
// inactive.
struct SDirection
{
    float x, y;
};
// The two direction tables every input map shares, filled by the first Init.
quib::map_vs<int32_t, SDirection, 4> s_offsets;
// Turns of the ring glyph in radians, under the same keys as the offsets; GetEntryOffset reads
// both.
quib::map_vs<int32_t, float, 4> s_angles;
// Counts fills, not maps: an Init that finds both tables filled leaves it alone.
int32_t s_iFills = 0;
// The left mouse button's state at the last mouse-bar draw, so a click counts once.
bool s_bMouseWasDown = false;

// The row is the slot to draw last, and each row ends with its own index. With order 2 the slots
// go 1, 0, 3, 2, so slot 2 comes after its neighbours.
constexpr int32_t kOrder[4][4] = {{3, 2, 1, 0}, {2, 0, 3, 1}, {1, 0, 3, 2}, {0, 1, 2, 3}};
// Indexed by power slot, not by place in the bar: a click on slot 2 raises player value 8.
constexpr uint32_t kSlotButtons[4] = {4, 5, 8, 6};
// Rotations for slots 0 to 3, which lie down, right, left and up, in the same order as the arrows
// in Render.
constexpr float kHighlightAngles[4] = {-kPi, kPi / 2.0f, -kPi / 2.0f, 0.0f};

// The fallback clock lets IsShowing and ShowPowerChoices work on a map that has no owner.
float Now(IHud* owner)
{
    return owner ? owner->GetGameTime() : GetGameObject().GetGameTime();
}

CActor* HeroOfPlayer(int32_t player)
{
    // Players run from 0 to 3. Any other number, such as the -1 that Update tests for, gives null
    // before the game object is asked.
    if (player < 0 || player > 3) return nullptr;
    return GetActor(GetGameObject().GetPlayerHeroName(player));
}

// One living AI-controlled hero is enough, and a name without an actor is passed over. Render uses
// this to decide whether a held action may hide the highlight arrow.
bool AnyAiHeroAlive()
{
    uint32_t heroes[CGame::kPlayers];
    const int32_t n = GetGameObject().GetHeroes(heroes, -1);
    for (int32_t i = 0; i < n; ++i)
        if (const CActor* a = GetActor(heroes[i]); a && a->IsAiControlled() && !a->IsDead()) return true;
    return false;
}

void Glyph(IHud& hud, const SVec3& p, float size, const float (&colour)[4], float rotation, uint16_t glyph,
           int32_t controller)
{
    const float at[3] = {p.x, p.y, p.z};
    hud.DrawGlyphRect(at, size, colour, rotation, glyph, 1, controller);
}

// The node's power icon at the position in the grey of the brightness, with the key's name
// for a keyboard player.
void DrawPowerIcon(IHud& hud, const CCombatNode* node, const SVec3& p, float size, float b,
                   uint16_t direction, int32_t controller)
{
    const float colour[4] = {b, b, b, 1.0f};
    const CFightStyle* style = node ? node->GetStyle() : nullptr;
    CProcIcons* icons = style ? const_cast<CProcIcons*>(style->GetIcons()) : nullptr;
    // Icon 255 stands for no icon, as in Update. The button glyph below is drawn either way.
    if (icons && node->GetIcon() != 255)
    {
        const float at[3] = {p.x, p.y, p.z};
        icons->AddIcon(at, colour, size, node->GetIcon(), 0.0f, node->GetIcon());
    }
    // The button glyph is placed by its corner, half a size left of and above p: size 32 at (100,
    // 50) gives the corner (84, 66).
    const float at[3] = {p.x - size / 2.0f, p.y, p.z + size / 2.0f}, box[2] = {size, size};
    hud.DrawButtonGlyph(at, box, colour, direction, controller);
}
} // namespace

int32_t CHudInputMap::GetDirectionFills()
{
    return s_iFills;
}

void CHudInputMap::Init(IHud* owner)
{
    m_pOwner = owner;
    // If either table is empty, both are cleared and refilled, so the keys of the two stay the
    // same.
    if (!s_offsets.empty() && !s_angles.empty()) return;
    s_offsets.clear();
    s_angles.clear();
    // HUD units at scale 1, x to the right and z upwards; the second number becomes z in
    // GetEntryOffset.
    s_offsets.insert(kChainDown, {0.0f, -26.0f});
    s_offsets.insert(kChainRight, {26.0f, 0.0f});
    s_offsets.insert(kChainLeft, {-26.0f, 0.0f});
    s_offsets.insert(kChainUp, {0.0f, 26.0f});
    s_angles.insert(kChainDown, kPi);
    s_angles.insert(kChainRight, kPi / 2.0f);
    s_angles.insert(kChainLeft, -kPi / 2.0f);
    s_angles.insert(kChainUp, 0.0f);
    ++s_iFills;
}

// The shared tables stay filled for other maps. With both times at 0, IsShowing turns false once
// the game time is 0.25 or more.
void CHudInputMap::Shutdown(bool)
{
    openTime = pingTime = 0.0f;
    SetActive(false);
}

void CHudInputMap::SetActive(bool on)
{
    // A repeated call does nothing, so the choices' end time is cleared only on the change to
    // inactive. The next Update that gets as far as the choices then drops them.
    if (on == m_bActive) return;
    m_bActive = on;
    if (!on) choicesEndTime = 0.0f;
}

// Overwrites the whole entry; an index out of range is ignored. In the drawing, state 0 shows the
// node's icon, state 1 the glyph of the power slot, and state 2 neither, only the surrounding
// glyphs. Flag bit 0 is marked, bit 1 is dimmed.
void CHudInputMap::SetEntry(int32_t i, uint32_t state, int32_t powerSlot, CCombatNode* node, float brightness,
                            bool marked, bool dimmed)
{
    if (i < 0 || i >= kEntries) return;
    SInputMapEntry& entry = entries[i];
    entry.state = state;
    entry.powerSlot = powerSlot;
    entry.node = node;
    entry.brightness = brightness;
    entry.flags = uint8_t((marked ? 1u : 0u) | (dimmed ? 2u : 0u));
}

void CHudInputMap::ShowPowerChoices(const SPowerChoiceList* list)
{
    if (!list) return;
    // The clamping works on the map's own list, not the caller's, and keeps the name lookups in
    // Update inside the array. A new call restarts the 1.5 seconds.
    choices = *list;
    if (choices.m_iCount < 0) choices.m_iCount = 0;
    if (choices.m_iCount > SPowerList::kMax) choices.m_iCount = SPowerList::kMax;
    choicesEndTime = Now(m_pOwner) + 1.5f;
}

bool CHudInputMap::IsShowing() const
{
    const float now = Now(m_pOwner);
    // Update makes the same test with its own time to set the active state, so the two limits must
    // be changed together.
    return now - openTime < 0.25f || now - pingTime < 0.01f;
}

bool CHudInputMap::Update(float now)
{
    CActor* hero = HeroOfPlayer(player);
    // Without a living, player-controlled hero, or without a current node that has a handler, the
    // entries keep their last contents and only the visibility test at the end runs.
    if (hero && !hero->IsDead() && !hero->IsAiControlled() && player != -1)
    {
        const IController* controller = GetInput().GetController(player);
        const uint32_t mask = controller ? controller->GetActionMask() : 0u;
        if (CCombatNode* current = hero->GetCurrentNode(); current && current->GetHandler())
        {
            for (SInputMapEntry& entry : entries)
            {
                // State 1 with slot -1 fails the presence test in DrawEntry, so an entry that is
                // not filled below stays hidden.
                entry.state = 1;
                entry.brightness = 1.0f;
                entry.powerSlot = -1;
                entry.flags = 0;
            }
            SStyleSet* styles = hero->GetStyleSet();
            if (styles && GetStyleLayer(*styles, 4) && (mask & (1u << 7)))
            {
                // Renewed on each pass while action bit 7 is set, which keeps the map open for
                // 0.25 s after the bit clears.
                openTime = now;
                pingTime = 0.0f;
            }
            // Has to come before the loop over the choices: a count of 0 leaves entries 5 and up
            // hidden and no slot highlighted.
            if (now >= choicesEndTime) choices.m_iCount = 0;
            order = 3;
            highlight = -1;
            SCharacterRecord* record = hero->GetStatRecord();
            for (int32_t k = 0; record && k < choices.m_iCount && k < SPowerList::kMax && 5 + k < kEntries;
                 ++k)
            {
                const char* name = choices.m_aNames[k].c_str();
                CCombatNode* node = hero->FindNode(name);
                const uint32_t slot = record->FindPowerSlot(name);
                // A slot above 3 is taken as none of the four, and the choice is shown at 0.75
                // without a mark. Otherwise its slot becomes both the highlight and the one drawn
                // last; if several choices match, the last one wins.
                if (slot > 3)
                    SetEntry(5 + k, node ? 0 : 1, -1, node, 0.75f, false, false);
                else
                {
                    highlight = order = int8_t(slot);
                    SetEntry(5 + k, node ? 0 : 1, int32_t(slot), node, 1.0f, true, false);
                }
                // Replaces the state 0 just set, as there is no icon to draw.
                if (node && node->GetIcon() == 255) entries[5 + k].state = 2;
            }
            for (int32_t j = 0; j < 4; ++j)
            {
                const int32_t s = kOrder[order][j];
                const char* name = record ? record->GetPowerName(s) : "";
                CCombatNode* node = name && name[0] ? hero->FindNode(name) : nullptr;
                // One bit per slot: a usableSlots of 5 makes slots 0 and 2 usable.
                const bool usable = node && ((usableSlots >> s) & 1u);
                // Needs the highlight from the choices loop above. With slot 2 highlighted, 0, 1
                // and 3 are dimmed; slot 3 is also dimmed whenever it is not usable.
                const bool dimmed = (highlight >= 0 && s != highlight) || (s == 3 && !usable);
                // A slot without a node keeps its number in state 1, so it shows its slot glyph
                // instead of vanishing.
                if (!node)
                    SetEntry(s + 1, 1, s, nullptr, 1.0f, false, dimmed);
                else
                    SetEntry(s + 1, node->GetIcon() == 255 ? 2 : 0, s, node, usable ? 1.0f : 0.5f, false,
                             dimmed || !usable);
            }
        }
    }
    // The map goes inactive only while its anchor lies inside the box tested below; with the
    // anchor outside, the active state stays as it was.
    if (now - openTime < 0.25f || now - pingTime < 0.01f)
        SetActive(true);
    else if (m_vAnchor.x > -40.0f && m_vAnchor.x < 552.0f && m_vAnchor.z > -40.0f && m_vAnchor.z < 424.0f)
        SetActive(false);
    return true;
}

SVec3 CHudInputMap::GetEntryOffset(int32_t i, const SVec3& anchor, float scale, float* angle) const
{
    // Set first, so the caller gets a defined angle on each path: the choices and a missing key
    // keep 0.
    if (angle) *angle = 0.0f;
    if (i < 5)
    {
        // The special-ready marker, -1, takes the place of the upper entry.
        const int32_t key = i < 0 ? kChainUp : i;
        const uint32_t at = s_offsets.find(key), turn = s_angles.find(key);
        if (at == quib::null_index) return {};
        if (angle && turn != quib::null_index) *angle = s_angles.value(turn);
        const SDirection& d = s_offsets.value(at);
        return {d.x * scale, 0.0f, d.y * scale};
    }
    // The choices fan out towards the middle of the screen, 0.396 radians apart and centred on the
    // horizontal. With three choices, scale 1 and an anchor on the left, the angles are -0.396, 0
    // and 0.396, and the first lies at about (55.4, -23.1). On the right the fan is mirrored, so
    // the first choice is again the lowest.
    const bool right = anchor.x > 256.0f;
    const float dir = right ? -1.0f : 1.0f;
    const float count = float(choices.m_iCount);
    const float a = (right ? kPi : 0.0f) - (count - 1.0f) * dir * 0.396f * 0.5f + float(i - 5) * dir * 0.396f;
    const float r = 60.0f * scale;
    return {r * std::cos(a), 0.0f, r * std::sin(a)};
}

void CHudInputMap::DrawEntry(int32_t i, const SVec3& anchor, float scale, int32_t playerSlot)
{
    // Index -1 passes on purpose: it is the special-ready marker, which has no entry and must
    // return before entries is indexed below.
    if (!m_pOwner || i >= kEntries) return;
    IHud& hud = *m_pOwner;
    const float now = hud.GetGameTime();
    if (i >= 0)
    {
        const SInputMapEntry& e = entries[i];
        const bool present =
            (e.state == 0 && e.node) || (e.state == 1 && e.powerSlot >= 0) || (e.state == 2 && e.node);
        if (!present) return;
    }
    float angle = 0.0f;
    const SVec3 offset = GetEntryOffset(i, anchor, scale, &angle);
    const float factor = i >= 5 ? 0.6f : 1.0f;
    // Entry i holds slot i - 1, hence the shift against highlight.
    const bool highlighted = i >= 1 && i < 5 && i - 1 == highlight;
    const SVec3 p{anchor.x + offset.x, anchor.y + offset.y, anchor.z + offset.z};
    const float size = 32.0f * scale * factor;
    if (i == -1)
    {
        const float* c = GetMenuMgr().GetColor(85, 1.0f, 1.0f);
        const float colour[4] = {c ? c[0] : 1.0f, c ? c[1] : 1.0f, c ? c[2] : 1.0f, c ? c[3] : 1.0f};
        // One full turn per second of game time.
        Glyph(hud, p, 1.33f * size, colour, 2.0f * kPi * now, 73, -1);
        return;
    }
    const SInputMapEntry& e = entries[i];
    const SVec3 icon{p.x, p.y, p.z - 0.5f * scale * factor};
    if (e.state == 0)
    {
        // Picked from where the entry ends up on screen, with x tested before z. An offset within
        // one unit on both axes falls through to 107.
        const uint16_t direction = offset.x > 1.0f    ? 109
                                   : offset.x < -1.0f ? 108
                                   : offset.z > 1.0f  ? 106
                                                      : 107;
        DrawPowerIcon(hud, e.node, icon, size, e.brightness, direction, i < 5 ? playerSlot : -1);
    }
    else if (e.state == 1)
    {
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        Glyph(hud, icon, size, white, 0.0f, uint16_t(34 + (e.powerSlot & 3)), i < 5 ? playerSlot : -1);
    }
    const float faint[4] = {1.0f, 1.0f, 1.0f, 0.25f};
    // Only y differs from the icon's place by more than a fraction, which puts this glyph and the
    // ring on layers of their own.
    Glyph(hud, {p.x, p.y - 500.0f, p.z}, 1.5f * size, faint, 0.0f, 99, -1);
    float ring[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // With two or more active players the ring takes the player's colour, 14 + player; alone, or
    // without such a colour, it stays white.
    if (GetMultiplayer().GetActivePlayerCount() >= 2 && player >= 0)
        if (const float* c = GetMenuMgr().GetColor(uint32_t(14 + player), 1.0f, 1.0f))
            for (int32_t k = 0; k < 4; ++k)
                ring[k] = c[k];
    Glyph(hud, {p.x, p.y + 50.0f, p.z}, 58.0f * scale * factor * 0.825f, ring, angle, 102, -1);
    if ((e.flags & 1u) || highlighted)
    {
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        Glyph(hud, p, 58.0f * scale * factor * 1.05f, white,
              highlight >= 0 ? kHighlightAngles[highlight & 3] : 0.0f, 83, -1);
    }
}

void CHudInputMap::Render(float scale, int32_t playerSlot)
{
    if (!m_pOwner) return;
    IHud& hud = *m_pOwner;
    // A set wanted hides the map for one Render, since the end of this method clears it; the mouse
    // bar is not affected.
    if (m_bActive && hud.IsPlayInputAllowed() && !wanted)
    {
        for (int32_t j = 0; j < 4; ++j)
            DrawEntry(kOrder[order & 3][j] + 1, m_vAnchor, scale, playerSlot);
        DrawEntry(0, m_vAnchor, scale, playerSlot);
        for (int32_t i = 5; i < kEntries; ++i)
            DrawEntry(i, m_vAnchor, scale, -1);
        if (const CActor* hero = HeroOfPlayer(player); hero && hero->IsSpecialMeterReady())
            DrawEntry(-1, m_vAnchor, scale, playerSlot);
        const IController* controller = player >= 0 ? GetInput().GetController(player) : nullptr;
        // Adds up the frame time while action bit 13 is set and an AI hero lives; past 0.25 s the
        // arrow below is hidden. Letting go resets it at once.
        if (controller && (controller->GetActionMask() & (1u << 13)) && AnyAiHeroAlive())
            holdTime += GetGameObject().GetFrameTime();
        else
            holdTime = 0.0f;
        if (holdTime <= 0.25f && highlight >= 0 && highlight < 4)
        {
            const SVec3 arrows[4] = {{0, 0, -6}, {6, 0, 0}, {-6, 0, 0}, {0, 0, 6}};
            const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            const SVec3& a = arrows[highlight];
            Glyph(hud, {m_vAnchor.x + a.x, m_vAnchor.y + a.y, m_vAnchor.z + a.z}, 14.0f, white,
                  kHighlightAngles[highlight], 97, -1);
        }
    }
    CProfileInfo& profiles = GetProfileInfo();
    if (player >= 0 && GetInput().GetKeyboardPlayer() == player && profiles.IsSignedIn(player) &&
        profiles.HasController(player))
        DrawMouseBar(player);
    wanted = 0;
}

void CHudInputMap::DrawMouseBar(int32_t p)
{
    if (!m_pOwner) return;
    IHud& hud = *m_pOwner;
    // The order from left to right, so slots 3 and 2 trade places. The directions below are
    // indexed by slot and agree with the glyphs DrawEntry picks.
    const int32_t slots[4] = {0, 1, 3, 2};
    const uint16_t directions[4] = {107, 109, 108, 106};
    float mx = 0.0f, my = 0.0f;
    const bool mouse = GetInput().IsMouseAssigned() && GetMenuMgr().GetMousePosition(mx, my);
    const bool down = GetInput().GetPressedMouseButton() == 1;
    // Compared before the stored state is renewed. A button held down counts once, and dragging it
    // from elsewhere onto an icon does not count as a click.
    const bool click = mouse && down && !s_bMouseWasDown;
    s_bMouseWasDown = down;
    for (int32_t n = 0; n < 4; ++n)
    {
        const int32_t s = slots[n];
        // Centres at 191, 233, 275 and 317. The hit box reaches 21 to each side, half the step of
        // 42, so neighbouring boxes meet without a gap.
        const float x = 191.0f + 42.0f * float(n), y = 26.25f;
        const bool hovered = mouse && std::fabs(mx - x) <= 21.0f && std::fabs(my - y) <= 21.0f;
        if (hovered)
        {
            GetInput().SetInputModeBits(32, true);
            if (click)
            {
                // The client turns these into a POWER press with the slot's face button.
                hud.SetPlayerValue(7, 1.0f);
                hud.SetPlayerValue(int32_t(kSlotButtons[s]), 1.0f);
            }
        }
        const SInputMapEntry& e = entries[s + 1];
        const bool present =
            (e.state == 0 && e.node) || (e.state == 1 && e.powerSlot >= 0) || (e.state == 2 && e.node);
        if (!present) continue;
        // Hovering enlarges the whole cell: the 32-unit icon becomes 40, while the hit box keeps
        // its size.
        const float f = hovered ? 1.25f : 1.0f;
        const SVec3 at{x, 0.0f, y};
        if (e.state == 0)
            DrawPowerIcon(hud, e.node, at, 32.0f * f, e.brightness, directions[s], p);
        else
        {
            const float* c = GetMenuMgr().GetColor(uint32_t(80 + s), 1.0f, 1.0f);
            const float colour[4] = {c ? c[0] : 1.0f, c ? c[1] : 1.0f, c ? c[2] : 1.0f, c ? c[3] : 1.0f};
            Glyph(hud, at, 58.0f * f, colour, 0.0f, 82, -1);
            // The corner of the button glyph, as in DrawPowerIcon, so it stays centred when f
            // grows.
            const float box[3] = {x - 16.0f * f, 0.0f, y + 16.0f * f}, size[2] = {32.0f * f, 32.0f * f};
            const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            hud.DrawButtonGlyph(box, size, white, directions[s], p);
        }
        const float faint[4] = {1.0f, 1.0f, 1.0f, 0.25f};
        Glyph(hud, {x, -500.0f, y}, 1.5f * 32.0f * f, faint, 0.0f, 99, -1);
        float ring[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        if (GetMultiplayer().GetActivePlayerCount() >= 2)
            if (const float* c = GetMenuMgr().GetColor(uint32_t(14 + p), 1.0f, 1.0f))
                for (int32_t k = 0; k < 4; ++k)
                    ring[k] = c[k];
        Glyph(hud, {x, 50.0f, y}, 58.0f * f * 0.825f, ring, 0.0f, 102, -1);
        if ((e.flags & 1u) || hovered)
        {
            const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            Glyph(hud, at, 58.0f * f * 1.05f, white, 0.0f, 80, -1);
        }
    }
}
