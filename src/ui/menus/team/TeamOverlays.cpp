// The team menu's per-frame overlays, drawn after its items: the icons of the skills in the
// hero's power slots while a skill is put on a button, the icons of the skills the
// described skill needs, the skills-list marker at the banner, the team-bonus banner and
// the knock-out time of the hero on the focused pad.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/Display.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/StatsData.h"
#include "characters/TalentSystem.h"
#include "characters/TeamBonus.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/session/GameObject.h"
#include "online/session/NetPlayManager.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/TextLayer.h"
#include "ui/menus/ListSkills.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/PopupDialog.h"
#include "ui/menus/team/MenuTeam.h"
#include "ui/menus/team/TeamInternal.h"

using namespace TeamMenu;

namespace
{
// The power-slot cross around the "assign_icons" point, in units of 28.
struct SSlotCross
{
    // The steps are whole arms of the cross: DrawAssignIcons multiplies them by 28 and adds them
    // to the anchor point. Height grows upwards in this menu, so a step of -1 in Y is the lower
    // arm.
    int32_t m_iX, m_iY;
    // Null for the fourth slot, so a loop that prints the glyphs must stop after the first three.
    const char* m_pszGlyph;
};
constexpr SSlotCross kCross[4] = {{0, -1, "$ATTACK"}, {1, 0, "$SMASH"}, {-1, 0, "$GUARD"}, {0, 1, nullptr}};
// Limits of the banner's countdown, falling from 4 to 0. Phase k runs from entry k - 1 down to
// entry k, so the phases last 0.5, 0.25, 0.25, 1 and 2.
constexpr float kBannerBounds[6] = {4.0f, 3.5f, 3.25f, 3.0f, 2.0f, 0.0f};

// An unknown id gives an empty text, so the result can go straight to a %s.
const char* Text(uint16_t id)
{
    const char* text = GetStrings().Get(id);
    return text ? text : "";
}

// Copies the colour out of the menu's table; an id without an entry gives opaque white.
void Colour(uint32_t id, float (&out)[4])
{
    const float* c = GetMenuMgr().GetColor(id, 1.0f, 1.0f);
    for (int i = 0; i < 4; ++i)
        out[i] = c ? c[i] : 1.0f;
}

// Works in place, byte by byte. The cast matters because toupper is undefined for negative char
// values.
void Upper(char* text)
{
    for (; *text; ++text)
        *text = char(std::toupper(static_cast<unsigned char>(*text)));
}
} // namespace

void FormatKnockOutTime(float seconds, char* out, int32_t size)
{
    if (!out || size <= 0) return;
    // Whole seconds first: a remainder of 59.5 s and more must not print as "60".
    const double rounded = seconds > 0.0f ? std::floor(double(seconds) + 0.5) : 0.0;
    // The cap keeps the conversion to long in range and prints as 99999:59. A time of 75.2 gives
    // 75 and prints as 01:15; zero, negative times and NaN print as 00:00.
    const long total = rounded < 6.0e6 ? long(rounded) : 5999999L;
    std::snprintf(out, size_t(size), " (%02ld:%02ld)", total / 60, total % 60);
}

// Expects a three-character prefix with the number right behind it. A null or short name, or one
// without a digit at index 3, gives 0, which the caller still passes through the pad lookup.
int32_t ReadPadNumber(const char* name)
{
    if (!name || std::strlen(name) <= 3 || !std::isdigit(static_cast<unsigned char>(name[3]))) return 0;
    return ParseTeamItemNumber(name, 3);
}

// Finds the first bound that lies below the time. 3.4 is not above 3.5 but is above 3.25, so it is
// phase 2; a time exactly on a bound already belongs to the later phase. The negated test also
// sends NaN to phase 0.
int32_t GetBonusBannerPhase(float time)
{
    if (!(time > 0.0f)) return 0;
    for (int32_t k = 1; k <= 5; ++k)
        if (kBannerBounds[k] < time) return k;
    return 5;
}

void CMenuTeam::UpdateVisuals()
{
    // mOverlay records what the draw calls below put on screen, so it has to be emptied before any
    // of them runs; otherwise icons and lines of the last frame would stay in it.
    mOverlay.Clear();
    const int32_t mode = m_iCurrentMode;
    if (mode == 7 || mode == 8)
        DrawRelatedLeafIcons();
    else if (mode == 6)
        DrawAssignIcons();
    if (mode >= 2 && mode <= 9)
    {
        CMenuItem* name = FindItem("name");
        CMenuItemSkills* list = AsSkills(FindItem("skill_list"));
        // The marker waits until the name is nearly opaque, so it does not show up while the panel
        // is still fading in.
        if (name && name->GetSceneAlpha() > 0.85f && list)
        {
            float point[3] = {0.0f, -300.0f, 0.0f};
            float size[2] = {0.0f, 0.0f};
            if (const CMenuItem* banner = FindItem("banner"))
            {
                // m_iX and m_iY are the top left corner and height grows upwards, so the centre is
                // half a width to the right and half a height down. A banner at 100, 300 of size
                // 200 by 40 has its centre at 200, 280.
                point[0] = float(banner->m_iX + banner->m_iWidth / 2);
                point[2] = float(banner->m_iY - banner->m_iHeight / 2);
                size[0] = float(banner->m_iWidth);
                size[1] = float(banner->m_iHeight);
            }
            list->AddMarkerIcon(point, size, 12, 15);
            mOverlay.m_bMarker = true;
        }
    }
    // The flags go in by reference, because the banner marks there that its sound has been played.
    // The time is only read here.
    if (mode == 0) DrawBonusBanner(mBonusBannerTime, mBonusBannerFlags);
    if (mode == 1) DrawKnockOutTime();
    CMenu::UpdateVisuals();
}

void CMenuTeam::DrawKnockOutTime()
{
    if (GetGameObject().IsRuntimeFlag11() || GetPopupDialog().IsOpen()) return;
    const CMenuItem* focus = GetFocusItem();
    if (!focus) return;
    // The stage's bounded lookup: a number outside the pad table shows no hero.
    const int32_t party = GetPadPartyIndex(ReadPadNumber(focus->GetName()));
    // The pad lookup may give a negative index, and a pad may stand for a place the party does not
    // fill; both end here, before the record is fetched.
    if (party < 0 || party >= GetPartyCount()) return;
    const SCharacterRecord* record = GetPartyRecord(party);
    if (!record || !IsKnockedOut(record)) return;
    char time[32];
    FormatKnockOutTime(record->m_pStats->GetReviveCountdown(), time, int32_t(sizeof(time)));
    char line[256];
    // The label is cut to 200 characters so that the time, at most 31 characters, always fits
    // behind it in the 256 bytes.
    std::snprintf(line, sizeof(line), "%.200s %s", Text(3669), time);
    CMenuItemText* selected = FindText("name_selected");
    if (!selected || selected->GetSceneAlpha() <= 0.8f) return;
    SafeStrNCopy(mOverlay.m_szKnockOut, line, int32_t(sizeof(mOverlay.m_szKnockOut)));
    CFontMgr& fonts = GetFontMgr();
    const float w = fonts.MeasureText(line, 1.0f, 0);
    char wrapped[256];
    // The layout works on a copy, so the line that is drawn stays the one that was measured. The
    // 10 extra units of width keep rounding from breaking it into two rows.
    SafeStrNCopy(wrapped, line, int32_t(sizeof(wrapped)));
    const float h = std::trunc(fonts.LayoutText(w + 10.0f, wrapped, 0, true, 1.0f));
    CDisplay& display = GetDisplay();
    const float x = display.GetScreenCenterX() - w * 0.5f;
    const float y = float(selected->m_iY + 33);
    float colour[4];
    Colour(6, colour);
    const float lift = fonts.MeasureTextHeight(0, 1.0f) * 0.5f * display.GetUIScaleY();
    if (CTextLayer* layer = GetMenuMgr().GetTextLayer())
        layer->DrawText(0, int32_t(x), int32_t(y - lift), int32_t(w), int32_t(h), 1.0f, 17, colour, line);
    // The frame: a body, two ends and two caps of the HUD sheet.
    const float fx = x - 28.0f, fy = y + 3.0f, fw = w + 56.0f, fh = h + 8.0f;
    // Ends and caps scale with the frame's height. A height of 24 gives ends 6 wide and caps about
    // 31.9 high and 10.5 wide, so the caps reach further out than the ends.
    const float e = fh * 0.25f, H = fh * 1.33f;
    mOverlay.m_afFrame[0] = fx;
    mOverlay.m_afFrame[1] = fy;
    mOverlay.m_afFrame[2] = fw;
    mOverlay.m_afFrame[3] = fh;
    float frame[4];
    Colour(94, frame);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float offset[2] = {0.0f, 0.0f};
    const float plain[2] = {1.0f, 1.0f}, mirrored[2] = {-1.0f, 1.0f};
    CMenuMgr& menus = GetMenuMgr();
    // Raises the caps by half of the extra height, so they stand out equally above and below the
    // body.
    const float capY = fy + (H - fh) * 0.5f;
    menus.DrawHudGlyph({fx, -600.0f, fy}, {fw, fh}, frame, 0.0f, plain, offset, 89, 0, 0);
    menus.DrawHudGlyph({fx - e, -600.0f, fy}, {e, fh}, frame, 0.0f, plain, offset, 86, 0, 0);
    // Each side uses the same glyph, with a scale of -1 turning it round. For the ends the right
    // one is mirrored, for the caps below the left one.
    menus.DrawHudGlyph({fx + fw, -600.0f, fy}, {e, fh}, frame, 0.0f, mirrored, offset, 86, 0, 0);
    menus.DrawHudGlyph({fx - H * 0.33f, -600.0f, capY}, {H * 0.33f, H}, white, 0.0f, mirrored, offset, 85, 0, 0);
    menus.DrawHudGlyph({fx + fw, -600.0f, capY}, {H * 0.33f, H}, white, 0.0f, plain, offset, 85, 0, 0);
}

void CMenuTeam::DrawRelatedLeafIcons()
{
    // The indices come from BuildSkillDescription, which collects them with the text of the next
    // level; a count of 0 means the described skill has nothing to point at.
    if (mRelatedLeafCount < 1) return;
    CMenuItemText* desc = FindText("skill_desc");
    CMenuItemSkills* list = GetSkillListForMode(m_iCurrentMode);
    if (!desc || !list) return;
    // The point under the end of the description's text: its last line's end, below its
    // wrapped height.
    CFontMgr& fonts = GetFontMgr();
    char text[1024];
    SafeStrNCopy(text, desc->GetText(), int32_t(sizeof(text)));
    const float height = fonts.LayoutText(float(desc->m_iWidth), text, 0, true, 1.0f);
    // Only the last row decides where the icons begin; a text without a line break is its own last
    // row.
    const char* last = std::strrchr(text, '\n');
    const float width = fonts.MeasureText(last ? last + 1 : text, 1.0f, 0);
    float point[3] = {float(desc->m_iX) + width + 11.0f, 0.0f, float(desc->m_iY) - height - 16.0f};
    const SSkillTree& tree = GetTeamSkillTree();
    const float alpha = list->GetSceneAlpha();
    for (int32_t i = 0; i < mRelatedLeafCount; ++i)
    {
        const int32_t leaf = mRelatedLeaves[i];
        // The stored indices point into the shared tree, which BuildSkillLeaves can refill with
        // fewer leaves, so each is checked again. A dropped one leaves no gap, as the point moves
        // on only after a drawn icon.
        if (!tree.IsLeaf(leaf)) continue;
        list->DrawSkillIcon(tree.m_aLeaves[leaf], point, 20.0f, true, alpha, true, 0);
        mOverlay.AddIcon(leaf, point, 20.0f, true);
        point[0] += 20.0f;
    }
}

void CMenuTeam::DrawAssignIcons()
{
    // These values stand in when the menu has no anchor item, so the cross still gets a place.
    float X = 100.0f, Y = 100.0f, depth = 0.0f, alpha = 1.0f;
    if (const CMenuItem* anchor = FindItem("assign_icons"))
    {
        X = float(anchor->m_iX + 1);
        Y = float(anchor->m_iY + 2);
        depth = -190.0f;
        alpha = anchor->GetSceneAlpha();
    }
    mOverlay.m_afAnchor[0] = X;
    mOverlay.m_afAnchor[1] = depth;
    mOverlay.m_afAnchor[2] = Y;
    SCharacterRecord* hero = GetTeamMenuShared().mHero;
    CMenuItemSkills* list = AsSkills(FindItem("skill_list"));
    const SSkillTree& tree = GetTeamSkillTree();
    CMenuMgr& menus = GetMenuMgr();
    if (hero && list)
        for (int32_t i = 0; i < tree.m_iCount && i < SSkillTree::kMaxLeaves; ++i)
        {
            const CSkillLeaf& leaf = tree.m_aLeaves[i];
            const ITalent* skill = leaf.GetSkill();
            // A leaf without a skill gets the largest unsigned value, so the single range test
            // below drops it together with every slot outside the cross.
            const uint32_t slot = skill ? hero->FindPowerSlot(skill->GetName()) : ~0u;
            if (slot >= 4) continue;
            // With the anchor at 101, 102 the icon of slot 1 lies at 129, 102 and that of slot 0
            // at 101, 74.
            const float point[3] = {X + 28.0f * float(kCross[slot].m_iX), depth, Y + 28.0f * float(kCross[slot].m_iY)};
            const bool shown = leaf.GetLevel(hero) > 0;
            list->DrawSkillIcon(leaf, point, 32.0f, shown, alpha, true, 0);
            mOverlay.AddIcon(i, point, 32.0f, shown);
            if (mSlotFxModel[slot]) PlaceMenuModel(mSlotFxModel[slot], point[0], point[1], point[2]);
            // A time of -1 means that the effect has no end set. Once the menu time reaches a set
            // end, the effect is replaced and -1 is passed on as its new time.
            if (mSlotFxTime[slot] > -1.0f && menus.GetMenuTime() >= mSlotFxTime[slot]) SetSlotFx(int32_t(slot), "", -1.0f);
        }
    // The button glyphs are a prompt: they appear only while no feedback is running and the skill
    // to be assigned is still a valid leaf.
    if (mFeedbackState != kNoMode || !tree.IsLeaf(mAssignLeaf)) return;
    const ITalent* skill = tree.m_aLeaves[mAssignLeaf].GetSkill();
    if (!skill || skill->GetType() != 2) return;
    CTextLayer* layer = menus.GetTextLayer();
    // The sine swings the opacity between 0.35 and 0.75, then the anchor's own fade scales it.
    const float pulse = (std::sin(10.0f * menus.GetMenuTime()) * 0.2f + 0.55f) * alpha;
    const float colour[4] = {1.0f, 1.0f, 1.0f, pulse};
    // Stops before the fourth slot, whose glyph is null.
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        // Half of the 32 wide box is taken off so that it is centred on the arm. Slot 2 with X at
        // 101 gives 57, and the box from 57 to 89 has its middle at 73.
        const int32_t x = int32_t(X + 28.0f * float(kCross[slot].m_iX) - 16.0f);
        const int32_t y = int32_t(Y + 28.0f * float(kCross[slot].m_iY) - 16.0f + 1.5f);
        if (layer) layer->DrawTextF(0, x, y, 32, 32, 1.0f, 9, colour, "%s", kCross[slot].m_pszGlyph);
        mOverlay.m_uGlyphSlots |= 1u << slot;
    }
}

void CMenuTeam::DrawBonusBanner(float time, uint8_t& flags)
{
    CTeamBonus& bonus = GetTeamBonus();
    if (!bonus.IsBonusActive()) return;
    const char* name1 = bonus.GetActiveBonusText();
    const char* name2 = bonus.GetActiveBonusName2();
    const char* desc = bonus.GetActiveBonusDescription();
    char C[128], D[128], A[128], B[128];
    std::snprintf(C, sizeof(C), "~02%s:~~ %s", Text(1226), desc);
    std::snprintf(D, sizeof(D), "~02%s %s:~~ %s", name1, name2, desc);
    SafeStrNCopy(A, name1, int32_t(sizeof(A)));
    SafeStrNCopy(B, name2, int32_t(sizeof(B)));
    Upper(A);
    Upper(B);
    CMenuMgr& menus = GetMenuMgr();
    CTextLayer* layer = menus.GetTextLayer();
    CDisplay& display = GetDisplay();
    float plain[4];
    Colour(0, plain);
    // The comparison is exact, so a countdown has to end on 0 itself; one that stopped slightly
    // below would leave no line at all.
    if (time == 0.0f)
    {
        float y = display.GetSafeBottom() - 20.0f;
        if (GetNetPlayManager().HasState(2)) y -= 20.0f;
        if (layer) layer->DrawText(0, 75, int32_t(y), 500, 20, 1.0f, 4, plain, D);
        mOverlay.m_bRestingLine = true;
        return;
    }
    const int32_t phase = GetBonusBannerPhase(time);
    if (phase == 0) return;
    mOverlay.m_iBannerPhase = phase;
    const float X = display.GetScreenCenterX();
    const float Y = (display.GetScreenTop() + display.GetScreenBottom()) * 0.5f;
    // Falls from 1 at the start of a phase to 0 at its end. At 3.4, in phase 2, it is 1 - 0.1 /
    // 0.25 = 0.6.
    const float f = 1.0f - (kBannerBounds[phase - 1] - time) / (kBannerBounds[phase - 1] - kBannerBounds[phase]);
    // Tests for phase 2 or later, not phase 2 alone: that phase lasts only 0.25, and a long frame
    // could jump over it and lose the sound. Bit 0 then keeps it from playing again on each frame.
    if (phase >= 2 && !(flags & 1u))
    {
        menus.PlaySoundByName(bonus.GetActiveBonusSound());
        flags = uint8_t(flags | 1u);
    }
    float title[4];
    Colour(41, title);
    auto line = [&](int32_t l, float x, float y, const float (&rgba)[4], const char* text) {
        if (layer) layer->DrawText(l, int32_t(x), int32_t(y), 0, 100, 1.0f, 9, rgba, text);
    };
    if (phase == 2)
    {
        mOverlay.m_abLines[0] = true;
        // The first name slides in from the left edge to the centre: with the centre at 320 and f
        // at 0.6 it is at 128.
        mOverlay.m_afLineA[0] = X * (1.0f - f);
        mOverlay.m_afLineA[1] = Y;
        line(1, X * (1.0f - f), Y, title, A);
        return;
    }
    // Phase 1 is a pause before the entry; only its number is recorded.
    if (phase == 1) return;
    mOverlay.m_abLines[0] = mOverlay.m_abLines[1] = true;
    mOverlay.m_afLineA[0] = X;
    mOverlay.m_afLineA[1] = Y;
    // The second name comes from the opposite side, from twice the centre down to the centre, and
    // rests there from phase 4 on.
    mOverlay.m_afLineB[0] = phase == 3 ? X * (1.0f + f) : X;
    mOverlay.m_afLineB[1] = Y - 32.0f;
    line(1, X, Y, title, A);
    line(1, mOverlay.m_afLineB[0], Y - 32.0f, title, B);
    if (phase == 5)
    {
        mOverlay.m_abLines[2] = true;
        line(0, X, Y - 64.0f, plain, C);
    }
}
