// The menu item base, the text widget with its generator pool and dynamic text slots, and
// the widget pool with the factory of the seventeen widget types.
#include "ui/menus/MenuItem.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/Command.h"
#include "core/Text.h"
#include "core/UIHandler.h"
#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/ModelIGB.h"
#include "render/RigidAnim.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/ProcRect.h"
#include "ui/hud/ProcText.h"
#include "ui/menus/List.h"
#include "ui/menus/ListBox.h"
#include "ui/menus/ListBoxModels.h"
#include "ui/menus/ListItems.h"
#include "ui/menus/ListSkills.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuAnims.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// A missing attribute (null) counts as false, and so does every word other than "true" in any
// letter case: "1" and "yes" are false.
bool IsTrue(const char* value)
{
    return value && strcasecmp(value, "true") == 0;
}

void SetBit(uint8_t& flags, uint8_t bit, bool on)
{
    flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
}

// Null and empty text both give the default handle, so an attribute written as "" is stored like a
// missing one, and Activate can test a command with value() alone.
handle_str<2> Intern(const char* text)
{
    return text && text[0] ? handle_str<2>(text) : handle_str<2>();
}

// A 0..100 percentage in 16 bits: 100 is 65533, others p x 655.34 truncated.
uint16_t StorePercent(long percent)
{
    // Needs its own case, because the product below would give 65534 for 100. As examples of the
    // others, 10 gives 6553.4, stored as 6553, and 25 gives 16383.5, stored as 16383.
    if (percent == 100) return 65533;
    if (percent == 0) return 0;
    return uint16_t(int32_t(double(percent) * 655.34));
}
} // namespace

// ---------------------------------------------------------------------------------------
// The item base

float CMenuItem::GetSceneAlpha() const
{
    return m_animTextScene.empty() ? 1.0f : GetAnimTextAlpha(m_pOwner, m_animTextScene.c_str());
}

bool CMenuItem::IsHidden() const
{
    // The item's own flag is tested first. The popup hides the item just while it is open and
    // leaves kHidden alone, so the item shows again by itself once the dialog closes.
    if (m_uFlags & kHidden) return true;
    return (m_uFlags2 & kHideOnDialog) && GetPopupDialog().IsOpen();
}

void CMenuItem::SetHidden(bool hidden)
{
    SetBit(m_uFlags, kHidden, hidden);
}

bool CMenuItem::HitTest(float x, float y) const
{
    // m_iY is the top edge and y grows upward. With x 10, y 50, width 20 and height 10, a point
    // hits for x between 10 and 30 and y between 40 and 50, edges excluded, so a box of no size is
    // never hit.
    return x > float(m_iX) && x < float(m_iX + m_iWidth) && y > float(m_iY - m_iHeight) && y < float(m_iY);
}

int32_t CMenuItem::Activate()
{
    // A line the command queue refuses (two lines already waiting) is not an accept.
    if (m_mouseClickCmd.value()) return GetCommand().Queue(m_mouseClickCmd.c_str()) ? 3 : 0;
    // Reached just for items without a mouse click command: a click command that the queue refuses
    // returns 0 and does not fall back to the use command.
    if (m_useCmd.value()) return GetCommand().Queue(m_useCmd.c_str()) ? 3 : 0;
    return 0;
}

void CMenuItem::SetDescText(int32_t index, const char* text)
{
    if (index < 0 || index >= kDescTexts) return;
    m_aDescTexts[index] = Intern(text);
}

bool CMenuItem::CheckExcluded()
{
    // Either flag is enough. Clearing kEnabled makes the item unselectable for FindNext, and
    // kNeverFocus keeps IsFocusable false even if the item is enabled again later.
    if (!IsDebug() && !IsExcluded()) return false;
    SetHidden(true);
    m_uFlags = uint8_t((m_uFlags & ~kEnabled) | kNeverFocus);
    return true;
}

// The owner must be set before this call: mode words are looked up in it, and the rectangle is
// read from the owner's scene node that carries the name stored here.
void CMenuItem::ReadAttributes(const XmlbNode* element)
{
    if (!element) return;
    m_name = Intern(element->FindAttribute("name"));
    ReadMenuAnims(this, element, "onfocus");
    // An item called "help" hides behind dialogs by default. The attribute is read after this, so
    // hide_on_dialog="false" can still turn that off.
    if (strcasecmp(GetName(), "help") == 0) m_uFlags2 |= kHideOnDialog;
    if (const char* value = element->FindAttribute("hide_on_dialog"))
        SetBit(m_uFlags2, kHideOnDialog, IsTrue(value));
    if (const char* value = element->FindAttribute("desctext")) SetDescText(0, value);
    char attribute[64];
    // The numbered attributes count from 1 and the slots from 0, so "desctext6" fills slot 5.
    // "desctext" and "desctext1" share slot 0, and the numbered one wins because it is read later.
    for (int32_t i = 1; i <= kDescTexts; ++i)
    {
        std::snprintf(attribute, sizeof(attribute), "desctext%d", i);
        if (const char* value = element->FindAttribute(attribute)) SetDescText(i - 1, value);
    }
    if (IsTrue(element->FindAttribute("menu_ok"))) m_uFlags |= kMenuOk;
    if (IsTrue(element->FindAttribute("menu_cancel"))) m_uFlags |= kMenuCancel;
    m_useCmd = Intern(element->FindAttribute("usecmd"));
    m_leftCmd = Intern(element->FindAttribute("leftcmd"));
    m_rightCmd = Intern(element->FindAttribute("rightcmd"));
    m_mouseClickCmd = Intern(element->FindAttribute("mouseclickcmd"));
    if (const char* name = element->FindAttribute("gamevar"))
    {
        m_pGameVarGetter = GetUIHandler().GetGetter(name);
        m_pGameVarSetter = GetUIHandler().GetSetter(name);
    }
    if (const char* value = element->FindAttribute("neverfocus"))
        SetBit(m_uFlags, kNeverFocus, IsTrue(value));
    // Items are enabled unless the file says otherwise. A disabled item also gets kNeverFocus, and
    // as this comes after "neverfocus" is read, neverfocus="false" does not undo it.
    m_uFlags |= kEnabled;
    if (const char* value = element->FindAttribute("enabled"))
    {
        SetBit(m_uFlags, kEnabled, IsTrue(value));
        if (!IsTrue(value)) m_uFlags |= kNeverFocus;
    }
    if (const char* value = element->FindAttribute("debug")) SetBit(m_uFlags2, kDebug, IsTrue(value));
    const char* platform = element->FindAttribute("platform");
    // An item that is already excluded is not checked again, and a matching platform does not
    // clear the flag. The flag takes effect in CheckExcluded below.
    if (platform && !IsExcluded() && GetStrings().IsForThisPlatform(platform, false) == 0)
        m_uFlags2 |= kExcluded;
    // Any "hide", whatever its value, hides the item.
    SetBit(m_uFlags, kHidden, element->FindAttribute("hide") != nullptr);
    if (const char* value = element->FindAttribute("filter"))
        m_uAnimFilter = uint8_t(strtol(value, nullptr, 10));
    if (const char* value = element->FindAttribute("mode"))
    {
        // strtok_r cuts the text in place, so the words are split in a copy and the document's
        // attribute stays whole.
        char words[256];
        strcpy_Safe(words, value, int32_t(sizeof(words)));
        uint32_t mask = 0;
        char* rest = nullptr;
        for (char* word = strtok_r(words, " ,\t", &rest); word; word = strtok_r(nullptr, " ,\t", &rest))
        {
            // A word naming one of the owner's modes gives its number, any other its value.
            const int32_t mode = m_pOwner ? m_pOwner->FindMode(word) : -1;
            const uint32_t number = mode >= 0 ? uint32_t(mode) : uint32_t(strtol(word, nullptr, 10));
            // The remainder keeps the shift within 32 bits, also for a negative number, which
            // wraps as unsigned. If "0" and "2" name no modes, the words "0 2" set bits 0 and 2
            // and give a mask of 5.
            mask |= 1u << (number % 32u);
        }
        // The mask has 16 bits, so numbers whose remainder is 16 to 31 drop out here. Without a
        // "mode" attribute the mask keeps its earlier value.
        m_uModeMask = uint16_t(mask & 0xFFFFu);
    }
    if (IsTrue(element->FindAttribute("startactive"))) m_uFlags |= kStartActive;
    m_animTextScene = Intern(element->FindAttribute("animtext_scene"));
    // Must come after "hide", "enabled" and "neverfocus" are read, since their SetBit calls could
    // otherwise show or enable an excluded or debug item again.
    CheckExcluded();
    // The rectangle is known before the widgets' own attributes are read: a list box sizes
    // its page and its first column from it.
    UpdateRectFromModel();
}

// Runs as a second pass because a link may name an item that stands later in the menu file, which
// FindItem can find only once that item exists.
bool CMenuItem::ReadLinks(const XmlbNode* element)
{
    if (!element) return true;
    ResolveMenuAnimItems(m_pOwner, this);
    static const char* const kLinks[4] = {"left", "right", "up", "down"};
    // A direction without an attribute keeps its link, while one that is given is overwritten,
    // with null when the item has no owner.
    for (int32_t i = 0; i < 4; ++i)
        if (const char* name = element->FindAttribute(kLinks[i]))
            m_apLinks[i] = m_pOwner ? m_pOwner->FindItem(name) : nullptr;
    if (const char* name = element->FindAttribute("fielditem"))
    {
        m_pFieldItem = m_pOwner ? m_pOwner->FindItem(name) : nullptr;
        // The field item shows the value in place of this item, whose UpdateFromGameVar then
        // leaves its own text alone, and it must not take focus itself.
        if (m_pFieldItem) m_pFieldItem->m_uFlags |= kNeverFocus;
    }
    if (const char* value = element->FindAttribute("animate")) SetBit(m_uFlags2, kAnimate, IsTrue(value));
    if (const char* value = element->FindAttribute("anim_time_offset"))
        m_uAnimTimeOffset = StorePercent(strtol(value, nullptr, 10));
    return true;
}

void CMenuItem::SetFocused(bool focused)
{
    // Setting the state the item already has does nothing, so the focus animations are not started
    // again and the trigger count stays as it is.
    if (focused == IsFocused()) return;
    ++m_iFocusTriggers;
    // The flag first: a record may play on this very item and must not trigger it again.
    SetBit(m_uFlags, kFocused, focused);
    if (CMenu* menu = m_pOwner)
    {
        // The records of the state being left are passed false before those of the new state are
        // passed true: on gaining focus kAnimNoFocus goes first, on losing it kAnimFocus. An item
        // without an owner just changes its flag and count.
        TriggerMenuAnims(menu, this, focused ? kAnimNoFocus : kAnimFocus, false, m_uAnimFilter);
        TriggerMenuAnims(menu, this, focused ? kAnimFocus : kAnimNoFocus, true, m_uAnimFilter);
    }
}

// Follows one kind of link until it meets a selectable item. A horizontal step wins over a
// vertical one when both are given, and no direction at all returns this item.
CMenuItem* CMenuItem::FindNext(int32_t dx, int32_t dy)
{
    int32_t link;
    if (dx < 0)
        link = 0;
    else if (dx >= 1)
        link = 1;
    else if (dy < 0)
        link = 2;
    else if (dy > 0)
        link = 3;
    else
        return this;
    constexpr int32_t kMaxVisited = 32;
    CMenuItem* visited[kMaxVisited];
    int32_t count = 0;
    CMenuItem* current = this;
    for (;;)
    {
        bool seen = false;
        for (int32_t i = 0; i < count && !seen; ++i)
            seen = visited[i] == current;
        // The links come from the menu file and may form a loop that does not pass through this
        // item, such as A to B to C to B with B and C hidden. Without the visited list the walk
        // would not end; here it stops at the second B and the answer is A.
        if (seen || count == kMaxVisited) break;
        visited[count++] = current;
        current = current->m_apLinks[link];
        // A missing link ends the walk with null, which callers must expect. Coming back to the
        // start returns this item without testing whether it is selectable.
        if (!current || current == this) return current;
        if (!current->IsUnselectable()) return current;
    }
    // A cycle: the latest visited item that can be selected, else this one.
    for (int32_t i = count - 1; i >= 0; --i)
        if (!visited[i]->IsUnselectable()) return visited[i];
    return this;
}

// ---------------------------------------------------------------------------------------
// The text widget's generators and dynamic texts

namespace
{
// Raw storage for the text generators, with a ring of free slot numbers. Slots are taken at
// m_iRead and returned at m_iWrite. The two are equal both when the pool is full and when it is
// empty, so m_iFree tells these cases apart.
struct SGeneratorPool
{
    alignas(CProcText) unsigned char m_aStorage[CMenuItemText::kGenerators][sizeof(CProcText)];
    bool m_abInUse[CMenuItemText::kGenerators] = {};
    // Slot numbers are kept in 8 bits, which holds as long as kGenerators is at most 256.
    uint8_t m_auRing[CMenuItemText::kGenerators];
    int32_t m_iRead = 0, m_iWrite = 0, m_iFree = CMenuItemText::kGenerators;

    SGeneratorPool()
    {
        for (int32_t i = 0; i < CMenuItemText::kGenerators; ++i)
            m_auRing[i] = uint8_t(i);
    }
    // The storage is plain bytes, so generators still in use have to be destroyed by hand; free
    // slots hold no object.
    ~SGeneratorPool()
    {
        for (int32_t i = 0; i < CMenuItemText::kGenerators; ++i)
            if (m_abInUse[i]) At(i)->~CProcText();
    }
    CProcText* At(int32_t i) { return std::launder(reinterpret_cast<CProcText*>(m_aStorage[i])); }
    // Returns null when no slot is free. Otherwise a new generator is built in the slot, so
    // nothing of the previous user's lines or font remains.
    CProcText* Take()
    {
        if (m_iFree == 0) return nullptr;
        const int32_t slot = m_auRing[m_iRead];
        m_iRead = (m_iRead + 1) % CMenuItemText::kGenerators;
        --m_iFree;
        m_abInUse[slot] = true;
        return new (m_aStorage[slot]) CProcText();
    }
    void Give(CProcText* generator)
    {
        for (int32_t i = 0; i < CMenuItemText::kGenerators; ++i)
        {
            // Slots not in use are passed over, so a pointer from elsewhere, or one already given
            // back, matches nothing and changes nothing.
            if (!m_abInUse[i] || At(i) != generator) continue;
            generator->~CProcText();
            m_abInUse[i] = false;
            // The slot joins the end of the ring and waits behind the other free ones. If slots 0
            // and 1 are taken from a new pool and 0 is given back, the next Take yields slot 2.
            m_auRing[m_iWrite] = uint8_t(i);
            m_iWrite = (m_iWrite + 1) % CMenuItemText::kGenerators;
            ++m_iFree;
            return;
        }
    }
};
SGeneratorPool* g_pGenerators = nullptr;
alignas(SGeneratorPool) unsigned char g_generatorStorage[sizeof(SGeneratorPool)];

// The pool is built in static storage at first use and destroyed by DestroyTextItemStore rather
// than at process exit. A call after that builds a new one.
SGeneratorPool& Generators()
{
    if (!g_pGenerators) g_pGenerators = new (g_generatorStorage) SGeneratorPool();
    return *g_pGenerators;
}

// Fixed buffers for texts that change often. Writing into one avoids interning a new string for
// each change.
struct SDynamicTexts
{
    char m_aszTexts[CMenuItemText::kDynamicSlots][CMenuItemText::kDynamicSize] = {};
    bool m_abInUse[CMenuItemText::kDynamicSlots] = {};
    int32_t Take()
    {
        for (int32_t i = 0; i < CMenuItemText::kDynamicSlots; ++i)
            if (!m_abInUse[i])
            {
                m_abInUse[i] = true;
                m_aszTexts[i][0] = 0;
                return i;
            }
        // With all 20 slots taken the widget keeps slot -1 and stores its text as an interned
        // string instead.
        return -1;
    }
    void Give(int32_t slot)
    {
        // Accepts -1, so the text widget's destructor can call this without checking whether it
        // has a slot.
        if (slot >= 0 && slot < CMenuItemText::kDynamicSlots) m_abInUse[slot] = false;
    }
};
SDynamicTexts g_dynamicTexts;

struct SAlignName
{
    const char* m_pszName;
    uint8_t m_uValue;
    bool m_bVertical;
};
constexpr SAlignName kAlignNames[] = {
    {"TEXT_ALIGN_LEFT", 0, false}, {"TEXT_ALIGN_CENTER_X", 1, false}, {"TEXT_ALIGN_RIGHT", 2, false},
    {"TEXT_ALIGN_TOP", 4, true},   {"TEXT_ALIGN_CENTER_Y", 8, true},  {"TEXT_ALIGN_BOTTOM", 16, true},
};
// A missing or unknown name leaves the value as it was, for a new widget centred both ways. The
// two values are joined as bits: left and top give 0 | 4 = 4, the defaults 1 | 8 = 9.
void ReadAlign(const char* value, uint8_t& out)
{
    if (!value) return;
    for (const SAlignName& align : kAlignNames)
        if (strcasecmp(value, align.m_pszName) == 0) out = align.m_uValue;
}
} // namespace

// Ends the lifetime of all generators, including those that live text widgets still point to. Such
// widgets must not be updated, attached or detached afterwards.
void DestroyTextItemStore()
{
    if (!g_pGenerators) return;
    g_pGenerators->~SGeneratorPool();
    g_pGenerators = nullptr;
}

int32_t CMenuItemText::GetGeneratorsInUse()
{
    return g_pGenerators ? kGenerators - g_pGenerators->m_iFree : 0;
}

CMenuItemText::CMenuItemText()
{
    // May be null when all generators are taken. The widget still works as an item, but Update and
    // AttachGeometry then return without drawing.
    m_pGenerator = Generators().Take();
}

CMenuItemText::~CMenuItemText()
{
    // The pool may have been destroyed before the widget. Its generator went with it, so nothing
    // is given back then.
    if (m_pGenerator && g_pGenerators) g_pGenerators->Give(m_pGenerator);
    g_dynamicTexts.Give(m_iDynamicSlot);
}

// Null keeps the present text, while an empty string clears it. A widget with a dynamic slot
// writes into the slot's 32 bytes, terminator included, so longer texts do not fit.
void CMenuItemText::SetText(const char* text)
{
    if (!text) return;
    if (m_iDynamicSlot < 0)
        m_text = Intern(text);
    else if (g_dynamicTexts.m_abInUse[m_iDynamicSlot])
        strcpy_Safe(g_dynamicTexts.m_aszTexts[m_iDynamicSlot], text, kDynamicSize);
}

const char* CMenuItemText::GetText() const
{
    if (m_iDynamicSlot >= 0)
        return g_dynamicTexts.m_abInUse[m_iDynamicSlot] ? g_dynamicTexts.m_aszTexts[m_iDynamicSlot] : "";
    return m_text.c_str();
}

void CMenuItemText::SetStyle(const char* name)
{
    const handle_str<0> key = name && name[0] ? handle_str<0>(name) : handle_str<0>();
    m_pStyle = GetMenuMgr().GetTextStyle(&key);
}

void CMenuItemText::ReadAttributes(const XmlbNode* element)
{
    CMenuItem::ReadAttributes(element);
    if (!element) return;
    // The slot is taken before "text" is read, so that the text lands in the slot and not in the
    // interned string. The test for a negative slot keeps a second read from taking another one.
    if (IsTrue(element->FindAttribute("dynamic_text")) && m_iDynamicSlot < 0)
        m_iDynamicSlot = g_dynamicTexts.Take();
    if (const char* text = element->FindAttribute("text")) SetText(text);
    m_bClamp = IsTrue(element->FindAttribute("clamp"));
    // The normal style is set first so that an item without a "style" attribute has one. A later
    // change of style reaches the generator in Update, which compares the fonts.
    SetStyle("STYLE_NORMAL");
    if (const char* style = element->FindAttribute("style")) SetStyle(style);
    // The style has the last word: one that does not allow focus sets kNeverFocus even when the
    // item's attributes said neverfocus="false".
    if (m_pStyle && !(m_pStyle->flags & CMenuTextStyle::kAllowFocus)) m_uFlags |= kNeverFocus;
    ReadAlign(element->FindAttribute("textalignx"), m_uAlignX);
    ReadAlign(element->FindAttribute("textaligny"), m_uAlignY);
    if (m_pGenerator && m_pStyle) m_pGenerator->SetFont(m_pStyle->font);
}

// m_fFocusBlend is a time between 0 and the style's focusTime, not a share from 0 to 1. It grows
// while the item is focused and shrinks while it is not, so a focus change halfway turns the fade
// around from where it stands.
void CMenuItemText::UpdateState()
{
    const float focusTime = m_pStyle ? m_pStyle->focusTime : 0.0f;
    if (focusTime <= 0.0f) return;
    const float step = GetMenuMgr().GetMenuFrameTime();
    if (IsFocused() && m_fFocusBlend < focusTime)
        m_fFocusBlend += step;
    else if (!IsFocused() && m_fFocusBlend > 0.0f)
        m_fFocusBlend -= step;
    // A step can overshoot either end. With a focusTime of 0.2 and frames of 0.15, the blend goes
    // 0, 0.15, then 0.30, which is cut to 0.2.
    m_fFocusBlend = m_fFocusBlend < 0.0f ? 0.0f : m_fFocusBlend > focusTime ? focusTime : m_fFocusBlend;
}

void CMenuItemText::GetDrawColor(float (&rgba)[4]) const
{
    if (!m_pStyle)
    {
        // Without a style the text shows colour 0 of the table.
        const float* colour = GetMenuMgr().GetColor(0, 1.0f, 1.0f);
        for (int32_t i = 0; i < 4; ++i)
            rgba[i] = colour[i];
        return;
    }
    // A style without a focus time has no fade, and UpdateState leaves its blend untouched, so the
    // focus flag picks 0 or 1 directly.
    const float blend = m_pStyle->focusTime > 0.0f ? m_fFocusBlend : IsFocused() ? 1.0f : 0.0f;
    const float alpha = GetSceneAlpha();
    ComputeStyleColor(m_pStyle, blend, rgba, IsEnabled(), &alpha, nullptr);
}

// Shortens the caller's buffer in place and measures again after each cut. If "AB|C" is too wide,
// dropping the C leaves "AB|", so the bar goes as well and "AB" is measured next. One character
// remains even if it is wider than the box.
void ClampMenuText(char* text, int32_t font, float width)
{
    if (!text) return;
    int32_t length = int32_t(std::strlen(text));
    while (length > 1 && GetFontMgr().MeasureText(text, 1.0f, font) > width)
    {
        text[--length] = 0;
        // An escape character is never left alone at the end.
        if (length > 1 && text[length - 1] == '|') text[--length] = 0;
    }
}

void CMenuItemText::UpdateFromGameVar()
{
    if (!m_pGameVarGetter) return;
    static SUIVarValue s_value;
    // The value is shared by all text widgets and kept between calls. Without clearing the flags,
    // a getter that sets no text would show the text left by another item's getter.
    s_value.m_uFlags = 0;
    m_pGameVarGetter(s_value);
    if ((s_value.m_uFlags & SUIVarValue::kText) && !m_pFieldItem) SetText(s_value.m_text.c_str());
}

void CMenuItemText::Update()
{
    // Fetches the game variable first, so that the text tested and drawn below is this frame's. It
    // runs for hidden items too, which therefore show a current text when they appear.
    CMenuItem::Update();
    if (IsHidden() || !GetText()[0] || !m_pGenerator) return;
    IModel* model = GetSceneModel();
    if (!model || !model->GetProceduralGeometry()) return;
    float rgba[4];
    GetDrawColor(rgba);
    // Font and texture must change together, since the generator lays out its letters for the
    // font's own texture.
    if (m_pStyle && m_pGenerator->GetFont() != m_pStyle->font)
    {
        m_pGenerator->SetFont(m_pStyle->font);
        SetProcModelTexture(model, GetFontMgr().GetTexture(m_pStyle->font));
    }
    // The generator shows this frame's line only: a line its playfield did not draw (a
    // frame switched off) is not kept behind the new one.
    m_pGenerator->Clear();
    char clamped[256];
    const char* text = GetText();
    // The cut is made in a local copy, so GetText keeps returning the full text and a wider box
    // shows more of it again. The font was brought up to date above, which the measuring relies
    // on.
    if (m_bClamp)
    {
        strcpy_Safe(clamped, text, int32_t(sizeof(clamped)));
        ClampMenuText(clamped, m_pGenerator->GetFont(), float(m_iWidth));
        text = clamped;
    }
    // The text lies in the model's own space: the box's local left and bottom.
    m_pGenerator->AddText(m_iLocalLeft, m_iLocalTop - m_iHeight, m_iWidth, m_iHeight, 1.0f, GetAlignFlags(),
                          PackColor(rgba), text, -1, 0, -1);
}

// Does nothing unless the scene model has procedural geometry and attributes and the widget owns a
// generator. Without a style, font 0 is used.
void CMenuItemText::AttachGeometry()
{
    IModel* model = GetSceneModel();
    if (!model || !model->GetProceduralGeometry() || !model->GetAttributes() || !m_pGenerator) return;
    const int32_t font = m_pStyle ? m_pStyle->font : 0;
    m_pGenerator->SetFont(font);
    SetProcModelGenerator(model, m_pGenerator, GetFontMgr().GetTexture(font));
    // Font 1 is added over what lies behind (source alpha, one); the others are blended.
    model->GetAttributes()->SetBlendMode(font == 1 ? 3 : 0);
}

void CMenuItemText::DetachGeometry()
{
    IModel* model = GetSceneModel();
    if (!model || !model->GetProceduralGeometry()) return;
    // The model lets go of the generator before its lines are cleared. The generator stays with
    // the widget and can be attached to another model.
    ClearProcModelGenerators(model);
    if (m_pGenerator) m_pGenerator->Clear();
}

bool CMenuItemText::FadeModel(IModel* model, float value)
{
    if (!model) return false;
    if (value >= 1.0f)
    {
        model->ShowSegment(1);
        model->ShowSegment(2);
        return true;
    }
    model->HideSegment(2);
    model->HideSegment(1);
    model->SetColor(value, value, value);
    model->SetAlpha(value);
    return true;
}

// ---------------------------------------------------------------------------------------
// The widget pool and the factory

CMenuItem* CMenuMgr::AllocMenuItem(const char* type)
{
    return GetMenuItemPool().Create(type);
}

void CMenuMgr::FreeMenuItem(CMenuItem* item)
{
    GetMenuItemPool().Free(item);
}

CMenuItemPool& GetMenuItemPool()
{
    static CMenuItemPool s_pool;
    return s_pool;
}

CMenuItemPool::CMenuItemPool()
{
    for (int32_t i = 0; i < kSlots; ++i)
        m_auRing[i] = uint8_t(i);
}

CMenuItemPool::~CMenuItemPool()
{
    // Goes through Free so that the animation records of the remaining widgets are removed and
    // their destructors run.
    for (int32_t i = 0; i < kSlots; ++i)
        if (m_abInUse[i]) Free(std::launder(reinterpret_cast<CMenuItem*>(m_aSlots[i].m_bytes)));
}

// Free and SlotOf take the CMenuItem pointer for the start of the slot, so a widget class must
// have CMenuItem at its first byte. A class that outgrows kSlotSize fails to compile here.
template <class T> CMenuItem* CMenuItemPool::Construct(int32_t slot)
{
    static_assert(sizeof(T) <= kSlotSize && alignof(T) <= alignof(std::max_align_t),
                  "a widget must fit a slot");
    return new (m_aSlots[slot].m_bytes) T();
}

CMenuItem* CMenuItemPool::Create(const char* type)
{
    if (m_iFree == 0 || !type) return nullptr;
    using MakeFn = CMenuItem* (CMenuItemPool::*)(int32_t);
    struct SKind
    {
        const char* m_pszType;
        MakeFn m_make;
    };
    static const SKind kKinds[] = {
        {"MENU_ITEM_TEXT", &CMenuItemPool::Construct<CMenuItemText>},
        {"MENU_ITEM_MODEL", &CMenuItemPool::Construct<CMenuItemModel>},
        {"MENU_ITEM_LIST", &CMenuItemPool::Construct<CMenuItemList>},
        {"MENU_ITEM_LIST_CYCLE", &CMenuItemPool::Construct<CMenuItemListCycle>},
        {"MENU_ITEM_LIST_ITEMS", &CMenuItemPool::Construct<CMenuItemListItems>},
        {"MENU_ITEM_BINARY", &CMenuItemPool::Construct<CMenuItemBinary>},
        {"MENU_ITEM_LISTBOX", &CMenuItemPool::Construct<CMenuItemListBox>},
        {"MENU_ITEM_LISTCODEX", &CMenuItemPool::Construct<CMenuItemListCodex>},
        {"MENU_ITEM_TEXTBOX", &CMenuItemPool::Construct<CMenuItemTextBox>},
        {"MENU_ITEM_ACTORMODEL", &CMenuItemPool::Construct<CMenuItemActorModel>},
        {"MENU_ITEM_EFFECT", &CMenuItemPool::Construct<CMenuItemEffect>},
        {"MENU_ITEM_LISTCHARS", &CMenuItemPool::Construct<CMenuItemListChars>},
        {"MENU_ITEM_BAR", &CMenuItemPool::Construct<CMenuItemBar>},
        {"MENU_ITEM_SKILLS", &CMenuItemPool::Construct<CMenuItemSkills>},
        {"MENU_ITEM_OUTFITS", &CMenuItemPool::Construct<CMenuItemOutfits>},
        {"MENU_ITEM_LIGHT", &CMenuItemPool::Construct<CMenuItemLight>},
        {"MENU_ITEM_LISTBOX_MODELS", &CMenuItemPool::Construct<CMenuItemListBoxModels>},
    };
    const SKind* kind = nullptr;
    for (const SKind& k : kKinds)
        if (strcasecmp(type, k.m_pszType) == 0) kind = &k;
    // The type is looked up before a slot is taken, so an unknown name costs none. Whole names are
    // compared: "MENU_ITEM_LIST" does not match "MENU_ITEM_LISTBOX".
    if (!kind) return nullptr;
    const int32_t slot = m_auRing[m_iRead];
    m_iRead = (m_iRead + 1) % kSlots;
    --m_iFree;
    ++m_iUsed;
    m_abInUse[slot] = true;
    return (this->*kind->m_make)(slot);
}

int32_t CMenuItemPool::SlotOf(const CMenuItem* item) const
{
    const unsigned char* at = reinterpret_cast<const unsigned char*>(item);
    const unsigned char* first = m_aSlots[0].m_bytes;
    if (!item || at < first || at >= first + sizeof(m_aSlots)) return -1;
    const size_t offset = size_t(at - first);
    // A pointer into the middle of a slot is not an item. With slots of 448 bytes, an offset of
    // 896 is slot 2, while 900 gives -1.
    if (offset % sizeof(SSlot) != 0) return -1;
    const int32_t slot = int32_t(offset / sizeof(SSlot));
    // A slot that is not in use gives -1, which makes freeing the same item twice do nothing as
    // long as the slot has not been taken again.
    return m_abInUse[slot] ? slot : -1;
}

void CMenuItemPool::Free(CMenuItem* item)
{
    const int32_t slot = SlotOf(item);
    if (slot < 0) return;
    // The records that refer to the item must go while it still exists; after the destructor they
    // would point to a dead widget or to the next one built in this slot.
    RemoveMenuAnims(item);
    item->~CMenuItem();
    m_abInUse[slot] = false;
    m_auRing[m_iWrite] = uint8_t(slot);
    m_iWrite = (m_iWrite + 1) % kSlots;
    ++m_iFree;
    --m_iUsed;
}

// Scene nodes ---------------------------------------------------------------------------

bool CMenuItem::HasMenuFocus() const
{
    return m_pOwner && m_pOwner->GetFocusItem() == this;
}

// The menu lies in the x and z plane with z upward, and y is the depth. For x 10, y 50, width 40
// and height 20 the point is (30, -100, 40).
void CMenuItem::GetFocusPoint(float (&out)[3]) const
{
    out[0] = float(m_iX) + float(m_iWidth) / 2.0f;
    out[1] = -100.0f;
    out[2] = float(m_iY) - float(m_iHeight) / 2.0f;
}

void CMenuItem::GetModelPosition(float (&out)[3]) const
{
    out[0] = out[1] = out[2] = 0.0f;
    if (!m_pSceneModel) return;
    const Gap::Math::igMatrix44f placement = ModelMatrixOf(m_pSceneModel);
    out[0] = placement.m[3][0], out[1] = placement.m[3][1], out[2] = placement.m[3][2];
}

void CMenuItem::SetModelPosition(const float (&position)[3])
{
    IModelTransform* transform = m_pSceneModel ? m_pSceneModel->GetTransform() : nullptr;
    if (!transform) return;
    Gap::Math::igMatrix44f placement = ModelMatrixOf(m_pSceneModel);
    placement.setTranslation({position[0], position[1], position[2]});
    transform->SetMatrix(placement);
}

float CMenuItem::GetModelAnimLength() const
{
    IModel* model = m_pSceneModel;
    // The model must report a scene component before its IGB part is asked for. A gap anywhere in
    // this chain gives a length of 0.
    IModelIGB* igb = model && model->HasSceneComponent() ? model->GetIGB() : nullptr;
    IRigidAnimCtrl* anim = igb ? igb->GetAnimCtrl() : nullptr;
    return anim ? anim->GetDuration() : 0.0f;
}

void CMenuItem::ClearDescTexts()
{
    for (handle_str<2>& text : m_aDescTexts)
        text = handle_str<2>(" ");
}

bool CMenuItem::SetModel(CSafePtr<IModel>& model, CSafePtr<IModel>* previous)
{
    if (!model) return false;
    CSafePtr<IModel> replaced;
    // Kept as a plain pointer because the holder is emptied once the scene owns the model, and
    // m_pSceneModel still has to be set after that.
    IModel* placed = model;
    // What the item drew into the old model is taken out before that model goes.
    DetachGeometry();
    if (!m_pOwner || !m_pOwner->ReplaceSceneModel(GetName(), placed, replaced))
    {
        // The old model is still in place here, so the new one is released and the item's geometry
        // goes back into the old one, undoing the detach above.
        ReleaseModel(model);
        AttachGeometry();
        return false;
    }
    model = nullptr;
    if (previous)
    {
        // The caller's holder may still have a model from an earlier exchange; it is released
        // before the replaced one is put in. The local holder is then emptied without a release,
        // as the model now belongs to the caller.
        ReleaseModel(*previous);
        *previous = static_cast<IModel*>(replaced);
        replaced = nullptr;
    }
    else
        ReleaseModel(replaced);
    m_pSceneModel = placed;
    UpdateRectFromModel();
    return true;
}

bool CMenuItem::LoadModel(const char* name, CSafePtr<IModel>* previous)
{
    if (!name || !name[0]) return false;
    CSafePtr<IModel> loaded;
    if (!GetMenuMgr().LoadModel(loaded, name, 14, 0))
    {
        // The holder is released after a failed load too, and the item keeps the model it had.
        ReleaseModel(loaded);
        return false;
    }
    return SetModel(loaded, previous);
}

// The rectangle is read from the owner's scene node by name, not from the pointer given here, so a
// null model does not by itself clear the old rectangle.
void CMenuItem::SetSceneNode(IModel* model)
{
    m_pSceneModel = model;
    UpdateRectFromModel();
}

bool CMenuItem::GetSceneNodeBounds(float (&matrix)[16], float (&a)[3], float (&b)[3]) const
{
    IModel* model = m_pOwner ? m_pOwner->FindSceneModel(GetName()) : nullptr;
    if (!model) return false;
    const Gap::Math::igMatrix44f placement = ModelMatrixOf(model);
    // Copied row by row, so the translation in row 3 ends up in elements 12 to 14, where
    // UpdateRectFromModel reads it.
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
            matrix[row * 4 + column] = placement.m[row][column];
    SVec3 low{}, high{};
    model->GetBounds(low, high);
    a[0] = low.x, a[1] = low.y, a[2] = low.z;
    b[0] = high.x, b[1] = high.y, b[2] = high.z;
    return true;
}

void CMenuItem::UpdateRectFromModel()
{
    float m[16], a[3], b[3];
    if (!GetSceneNodeBounds(m, a, b)) return;
    if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) return;
    // The node's position: the placement's translation (row vectors, translation last).
    const float px = m[12], py = m[13], pz = m[14];
    // Sizes are cut toward zero. A box from (-20, 0, -5) to (20, 2, 5) placed at (100, 0, 50)
    // gives width 40, height 10, local left -20, local top 5, x 80, y 55 and depth 2. HitTest then
    // takes x from 80 to 120 and y from 45 to 55.
    m_iWidth = int16_t(int32_t(b[0] - a[0]));
    m_iHeight = int16_t(int32_t(b[2] - a[2]));
    m_iLocalLeft = int16_t(int32_t(a[0]));
    m_iLocalTop = int16_t(int32_t(b[2]));
    m_iX = int16_t(int32_t(px + a[0]));
    m_iY = int16_t(int32_t(pz + b[2]));
    m_iDepth = int16_t(int32_t(b[1] + py));
}
