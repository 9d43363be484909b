/*
 * Makes items change look and animate when a trigger such as a focus change occurs, and moves the
 * timed segments of a menu's scene frames. Records go from XML into one shared table under an
 * owner pointer and a running number, and need their item names resolved before they can act. A
 * trigger restarts the matching records and plays those without a delay; timed updates play the
 * others once their delay has passed. Scene segments count down a remaining time, which gives the
 * frame's position, the alpha of animated text and the end test. Button presses can cut a menu's
 * opening or closing short.
 */
#include "ui/menus/MenuAnims.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/data/XmlbDocument.h"
#include "online/session/NetPlayManager.h"
#include "render/Model.h"
#include "render/ModelIGB.h"
#include "render/UIFrame.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuItem.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// The index of a name is stored as the record's type and compared with kAnimFocus, kAnimNoFocus
// and kAnimBoth, so the order must agree with those constants.
constexpr const char* kTypeNames[8] = {
    "focus", "nofocus", "both", "list_focus", "list_focus_alt", "list_up_arrow", "list_down_arrow", "dummy"};

// The fallback covers a missing or empty attribute; text that is not a number reads as 0, because
// strtod then converts nothing.
float ReadFloat(const XmlbNode* element, const char* name, float fallback)
{
    const char* value = element->FindAttribute(name);
    return value && value[0] ? float(std::strtod(value, nullptr)) : fallback;
}

// Stores a 0 to 1 fraction as 0 to 255, cutting the rest off: 0.5 gives 127. The clamp comes first
// because converting a float outside the byte's range is undefined.
uint8_t ReadByte(const XmlbNode* element, const char* name)
{
    float value = ReadFloat(element, name, 0.0f);
    value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return uint8_t(value * 255.0f);
}

// "filter": numbers separated by blanks, commas or tabs, each below 32 setting its bit; an
// empty list gives bit 0.
uint32_t ReadFilter(const char* text)
{
    uint32_t mask = 0;
    for (const char* p = text ? text : ""; *p;)
    {
        if (*p == ' ' || *p == ',' || *p == '\t')
        {
            ++p;
            continue;
        }
        char* end = nullptr;
        const long bit = std::strtol(p, &end, 10);
        if (end == p)
        {
            // Text that is no number is passed one character at a time; without this step the loop
            // would stay on it for ever.
            ++p;
            continue;
        }
        // The range test keeps the shift defined. "0 2" gives mask 5, while 40 sets nothing.
        if (bit >= 0 && bit < 32) mask |= 1u << bit;
        p = end;
    }
    // A list whose numbers were all out of range also ends here with mask 0 and gets bit 0, so a
    // record read from a file answers to at least one filter.
    return mask ? mask : 1u;
}

// "loopwait": a number or a range "a-b" (named tuning values are read as their number).
void ReadLoopWait(const char* text, float& low, float& high)
{
    low = high = 0.0f;
    if (!text || !text[0]) return;
    char* end = nullptr;
    low = float(std::strtod(text, &end));
    high = low;
    // "2-5" gives 2 and 5. The minus must follow the first number directly and have text after it,
    // otherwise both ends stay equal.
    if (end && *end == '-' && end[1]) high = float(std::strtod(end + 1, nullptr));
}

// Visits an owner's records in file order and stops at the first number that is not found, so the
// numbers must run from 0 without a gap.
template <class Fn> void ForEachRecord(const void* owner, Fn fn)
{
    for (int32_t sequence = 0;; ++sequence)
    {
        CMenuFocus* record = FindMenuAnim(owner, sequence);
        if (!record) return;
        fn(*record);
    }
}

constexpr uint8_t kAnimsPending = CMenu::kAnimsPending;
} // namespace

// The filter is a bit number, not a mask: a record with mask 5 answers to filters 0 and 2. A
// "both" record answers to focus and nofocus, but the reverse does not hold. Filters from 32 up
// match nothing, which also keeps the shift in range.
bool CMenuFocus::Matches(uint32_t type, uint32_t filter) const
{
    if (filter >= 32 || !((m_uFilter >> filter) & 1u)) return false;
    return m_uType == type || ((type == kAnimFocus || type == kAnimNoFocus) && m_uType == kAnimBoth);
}

// One table serves the records of all owners and is built on first use.
CMenuFocusTable& GetMenuFocusTable()
{
    static CMenuFocusTable s_table;
    return s_table;
}

// Reads the children with the given tag, compared without case, as the owner's records. Numbering
// starts at 0 in each call, and children met while the table is full are skipped.
void ReadMenuAnims(const void* owner, const XmlbNode* element, const char* childName)
{
    if (!element) return;
    CMenuFocusTable& table = GetMenuFocusTable();
    int32_t sequence = -1;
    for (const XmlbNode* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        const char* tag = child->GetName();
        if (!tag || strcasecmp(tag, childName) != 0 || table.full()) continue;
        ++sequence;
        const uint32_t at = table.insert(CMenuFocusKey{owner, sequence});
        if (at == quib::null_index) continue;
        CMenuFocus& record = table.value(at);
        // A type that is none of the eight names reads as "focus".
        if (const char* type = child->FindAttribute("type"))
            for (uint32_t i = 0; i < 8; ++i)
                if (strcasecmp(type, kTypeNames[i]) == 0) record.m_uType = i;
        if (const char* item = child->FindAttribute("item")) record.m_itemName = handle_str<2>(item);
        if (const char* model = child->FindAttribute("model")) record.m_modelName = handle_str<2>(model);
        record.m_fDelay = ReadFloat(child, "delay", 0.0f);
        record.m_uLoop = ReadByte(child, "loop");
        record.m_uStart = ReadByte(child, "start");
        ReadLoopWait(child->FindAttribute("loopwait"), record.m_fLoopWaitMin, record.m_fLoopWaitMax);
        // The default of -1 lies outside 0 to 1 and so stands for no target; PlayMenuAnim passes
        // it on as 255.
        record.m_fTweenTarget = ReadFloat(child, "tween_target", -1.0f);
        record.m_fTweenSpeed = ReadFloat(child, "tween_speed", 0.1f);
        if (const char* value = child->FindAttribute("loopmenutime"); value && strcasecmp(value, "true") == 0)
            record.m_uFlags |= 1u;
        if (const char* scene = child->FindAttribute("scene_anim")) record.m_sceneAnim = handle_str<2>(scene);
        record.m_uFilter = ReadFilter(child->FindAttribute("filter"));
    }
}

// Erases upwards from 0 until a number is missing. The key holds the owner's address, so records
// left behind could be found by another object later created there.
void RemoveMenuAnims(const void* owner)
{
    CMenuFocusTable& table = GetMenuFocusTable();
    for (int32_t sequence = 0;; ++sequence)
        if (!table.erase(CMenuFocusKey{owner, sequence})) return;
}

// The pointer refers to the record inside the table, so changes through it persist. Null is also
// how ForEachRecord recognises the end.
CMenuFocus* FindMenuAnim(const void* owner, int32_t sequence)
{
    CMenuFocusTable& table = GetMenuFocusTable();
    const uint32_t at = table.find(CMenuFocusKey{owner, sequence});
    return at == quib::null_index ? nullptr : &table.value(at);
}

// Has to run once the menu's items exist. A name that is empty or finds no item leaves null, and
// PlayMenuAnim passes over such a record.
void ResolveMenuAnimItems(CMenu* menu, const void* owner)
{
    if (!menu) return;
    ForEachRecord(owner,
                  [menu](CMenuFocus& record)
                  {
                      record.m_pItem =
                          record.m_itemName.empty() ? nullptr : menu->FindItem(record.m_itemName.c_str());
                      // An item driven by a record follows someone else's focus, so it is marked
                      // not to take the focus itself.
                      if (record.m_pItem) record.m_pItem->m_uFlags |= CMenuItem::kNeverFocus;
                  });
}

// Restarts the delay of every matching record, then makes an immediate pass over them.
void TriggerMenuAnims(CMenu* menu, const void* owner, uint32_t type, bool start, uint32_t filter)
{
    if (!menu) return;
    ForEachRecord(owner,
                  [&](CMenuFocus& record)
                  {
                      if (!record.Matches(type, filter)) return;
                      record.m_fElapsed = 0.0f;
                      menu->m_uFlagsB |= kAnimsPending;
                  });
    // The negative time marks the immediate pass: records without a delay play now, and on a stop
    // the delayed ones do too.
    if (menu->m_uFlagsB & kAnimsPending) UpdateMenuAnims(menu, owner, type, start, filter, -1.0f);
}

// A negative dt is the immediate pass from TriggerMenuAnims; otherwise dt is the time to add to
// the delays. Records without a delay play again on each timed call that matches them.
void UpdateMenuAnims(CMenu* menu, const void* owner, uint32_t type, bool start, uint32_t filter, float dt)
{
    if (!menu) return;
    ForEachRecord(owner,
                  [&](CMenuFocus& record)
                  {
                      if (!record.Matches(type, filter)) return;
                      if (dt < 0.0f)
                      {
                          if (record.m_fDelay <= 0.0f || !start) PlayMenuAnim(menu, record, start);
                          return;
                      }
                      if (record.m_fDelay <= 0.0f)
                      {
                          PlayMenuAnim(menu, record, start);
                          return;
                      }
                      const float next = record.m_fElapsed + dt;
                      if (!start)
                      {
                          // A stop does not wait for the delay, but the elapsed time still
                          // advances.
                          PlayMenuAnim(menu, record, start);
                          record.m_fElapsed = next;
                          return;
                      }
                      if (next <= record.m_fDelay)
                      {
                          // Raising the flag again keeps the menu's updates coming while this
                          // record waits.
                          menu->m_uFlagsB |= kAnimsPending;
                          record.m_fElapsed = next;
                          return;
                      }
                      // The old elapsed time makes a delayed start play once. With delay 0.5,
                      // elapsed 0.48 and dt 0.03 the new time 0.51 passes the delay and plays; on
                      // the next call 0.51 is already beyond it.
                      if (record.m_fElapsed <= record.m_fDelay) PlayMenuAnim(menu, record, start);
                      record.m_fElapsed = next;
                  });
}

namespace
{
// A 0..100 number as the items' 16-bit percentage: 100 is 65533, others x 655.34.
uint16_t MenuPercent16(float p)
{
    // Both ends are handled before the multiplication, so the result fits 16 bits; 50 gives 32767.
    if (p >= 100.0f) return 65533;
    if (p <= 0.0f) return 0;
    return uint16_t(int32_t(p * 655.34f));
}
} // namespace

// Applies one record to its item. A stop only removes the focused look; model and scene animations
// are started on a start alone.
void PlayMenuAnim(CMenu* menu, CMenuFocus& record, bool start)
{
    CMenuItem* item = record.m_pItem;
    if (!item) return;
    ++record.m_iPlays;
    if (!start)
    {
        item->SetFocused(false);
        return;
    }
    // Starting a "nofocus" or list record therefore gives the item its unfocused look.
    item->SetFocused(record.m_uType == kAnimFocus || record.m_uType == kAnimBoth);
    // An item with a model animation takes the record's loop, wait, tween and model.
    SMenuModelAnim anim;
    anim.m_uLoop = record.m_uLoop;
    anim.m_uDelayMin = MenuPercent16(record.m_fLoopWaitMin);
    anim.m_uDelayMax = MenuPercent16(record.m_fLoopWaitMax);
    // Targets from 0 to 1 map to 0 to 254, 0.5 giving 127, which leaves 255 free to mean none.
    anim.m_uTarget = record.m_fTweenTarget >= 0.0f && record.m_fTweenTarget <= 1.0f
                         ? uint8_t(record.m_fTweenTarget * 254.0f)
                         : uint8_t(255);
    anim.m_uBlendSpeed = MenuPercent16(record.m_fTweenSpeed > 0.0001f ? record.m_fTweenSpeed : 0.0001f);
    // The text still belongs to the record; only the pointer is handed over.
    anim.m_pszModel = record.m_modelName.c_str();
    anim.m_fStart = float(record.m_uStart) / 255.0f;
    item->ApplyModelAnim(anim);
    if (!record.m_sceneAnim.empty()) menu->PlaySceneAnim(record.m_sceneAnim.value(), 2);
}

namespace
{
// The animation that plays a menu frame: the menu's own scene frame, and for frame 1 of a
// menu without one its background scene.
IRigidAnimCtrl* MenuFrameAnim(const CMenu* menu, int32_t frame)
{
    if (frame < 0 || frame > 1) return nullptr;
    // A frame of the menu's own decides the answer even if it has no animation; the background
    // scene is not tried then.
    if (IUIFrame* own = menu ? menu->GetFrame(frame) : nullptr) return own->GetAnimCtrl();
    if (frame != 1) return nullptr;
    IModel* scene = GetMenuMgr().GetMenuSceneModel();
    IModelIGB* igb = scene ? scene->GetIGB() : nullptr;
    return igb ? igb->GetAnimCtrl() : nullptr;
}
} // namespace

// Gives 0 without an animation, which makes every segment of that frame zero long.
float GetMenuFrameAnimLength(const CMenu* menu, int32_t frame)
{
    const IRigidAnimCtrl* anim = MenuFrameAnim(menu, frame);
    return anim ? anim->GetDuration() : 0.0f;
}

// Start and end are fractions of the frame's length. The absolute value allows segments that run
// backwards: length 4 from 0.75 to 0.25 lasts 2.
float GetSceneAnimDuration(const CMenu* menu, const SMenuSceneAnim& segment)
{
    const float length = GetMenuFrameAnimLength(menu, segment.m_iFrame);
    return std::fabs(length * segment.m_fEnd - length * segment.m_fStart);
}

// Turns the remaining time into a position between start and end. For a segment of duration 2 from
// 0.75 to 0.25 with 0.5 left, three quarters are done and the phase is 0.375.
float GetSceneAnimPhase(const CMenu* menu, const SMenuSceneAnim& segment)
{
    const float duration = GetSceneAnimDuration(menu, segment);
    // Avoids dividing by zero when the frame has no animation or start equals end.
    if (duration <= 0.0f) return segment.m_fStart;
    const float phase =
        (1.0f - segment.m_fRemaining / duration) * (segment.m_fEnd - segment.m_fStart) + segment.m_fStart;
    return phase < 0.0f ? 0.0f : (phase > 1.0f ? 1.0f : phase);
}

// Moves a segment on by one menu frame. A negative remaining continues from the stored time; zero
// or more replaces it first, and the frame time is taken off that as well.
void StepSceneAnim(SMenuSceneAnim* segment, CMenu* menu, float remaining)
{
    if (!segment || !menu) return;
    const float from = remaining >= 0.0f ? remaining : segment->m_fRemaining;
    // An ended segment is left alone, but an explicit 0 goes on so that the final position still
    // gets written.
    if (from <= 0.0f && remaining < 0.0f) return;
    const float dt = GetMenuMgr().GetMenuFrameTime();
    // Must be taken before the remaining time is overwritten, as the phase is computed from it.
    const float before = GetSceneAnimPhase(menu, *segment);
    const float duration = GetSceneAnimDuration(menu, *segment);
    float left = from - dt;
    left = left < 0.0f ? 0.0f : (left > duration ? duration : left);
    segment->m_fRemaining = left;
    const float after = GetSceneAnimPhase(menu, *segment);
    // An unchanged position is not written again, except when the frame time is zero.
    if (after == before && dt > 0.0f) return;
    if (IRigidAnimCtrl* anim = MenuFrameAnim(menu, segment->m_iFrame)) anim->SetNormalizedTime(after);
}

// Jumps a running segment to its end position.
void FinishSceneAnim(SMenuSceneAnim* segment, CMenu* menu)
{
    if (!segment || segment->m_fRemaining <= 0.0f) return;
    StepSceneAnim(segment, menu, 0.0f);
    // Without a menu the step returns early, so the time is cleared here to make the segment count
    // as done.
    segment->m_fRemaining = 0.0f;
}

// Does not run the segment backwards but starts its counterpart, "close" for "open" and the other
// way round. Other types, and segments without duration, do nothing.
void ReverseSceneAnim(SMenuSceneAnim* segment, CMenu* menu)
{
    if (!segment || !menu || GetSceneAnimDuration(menu, *segment) <= 0.0f) return;
    if (segment->m_type == handle_str<2>("open"))
        menu->PlaySceneAnim(handle_str<2>("close").value(), 2);
    else if (segment->m_type == handle_str<2>("close"))
        menu->PlaySceneAnim(handle_str<2>("open").value(), 2);
}

// A null segment counts as done, so an empty channel holds nothing up.
bool IsMenuAnimDone(const SMenuSceneAnim* segment)
{
    return !segment || segment->m_fRemaining <= 0.0f;
}

// Blends linearly between the track's two keys around the phase of the segment on channel 0. With
// alpha 0 at 0.2 and alpha 1 at 0.6, phase 0.3 gives 0.25. A track's keys are expected in rising
// time order.
float GetAnimTextAlpha(const CMenu* menu, const char* track)
{
    const SMenuSceneAnim* segment = menu ? menu->GetSceneAnimChannel(0) : nullptr;
    if (!segment || !track || !track[0]) return 1.0f;
    const float t = GetSceneAnimPhase(menu, *segment);
    const handle_str<2> name = handle_str<2>::Find(track);
    int32_t lo = -1, hi = -1;
    const int32_t count = menu->GetAnimTextKeyCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const SMenuAnimTextKey& key = *menu->GetAnimTextKey(i);
        if (!(key.m_track == name)) continue;
        // A later key that is already reached replaces the lower one and drops the upper one, so
        // the upper key comes from behind the lower one in the array.
        if (key.m_fTime <= t)
        {
            lo = i;
            hi = -1;
        }
        else if (lo >= 0 && hi < 0)
            hi = i;
    }
    // Before the first key, after the last or without keys the text is opaque.
    if (lo < 0 || hi < 0) return 1.0f;
    const SMenuAnimTextKey& a = *menu->GetAnimTextKey(lo);
    const SMenuAnimTextKey& b = *menu->GetAnimTextKey(hi);
    const float span = b.m_fTime - a.m_fTime;
    if (span <= 0.0f) return a.m_fAlpha;
    return a.m_fAlpha + (b.m_fAlpha - a.m_fAlpha) * (t - a.m_fTime) / span;
}

// Returns true while the menu is closing, pressed or not, and when an opening has been turned
// back; an opening that is merely finished early returns false.
bool SkipMenuTransition(CMenu* menu)
{
    CMenuMgr& menus = GetMenuMgr();
    if (!menu) return false;
    if (!menus.IsOpening())
    {
        if (!menus.IsClosing()) return false;
        if (menus.AnyMenuButtonPressed()) menus.FinishTransition();
        return true;
    }
    if (!menus.AnyMenuButtonPressed() || !menu->CanSkipOpening()) return false;
    // In a network session an opening is only finished early, never reversed.
    if (GetNetPlayManager().IsSessionActive())
    {
        menus.FinishTransition();
        return false;
    }
    // Reversing needs a way out to show: a "close" segment on frame 0 or a fade-out. With neither,
    // the press just completes the opening.
    bool closeSegment = false;
    const handle_str<2> close = handle_str<2>::Find("close");
    for (int32_t i = 0; i < menu->GetSceneAnimCount() && !closeSegment; ++i)
        if (const SMenuSceneAnim* segment = menu->GetSceneAnim(i);
            segment->m_iFrame == 0 && segment->m_type == close)
            closeSegment = true;
    if (!closeSegment && !(menu->m_uFlagsA & CMenu::kFadeOut))
    {
        menus.FinishTransition();
        return false;
    }
    // Turning back also needs a menu in the history to return to and action bit 21 among the
    // polled actions; any other press finishes the opening.
    if (menus.GetMenuHistoryCount() > 0 && (menus.PollMenuActions(0, -1) & (1u << 21)))
    {
        menus.ReverseTransition();
        return true;
    }
    menus.FinishTransition();
    return false;
}
