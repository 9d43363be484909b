// The bar, the on/off text, the light and the text box.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/MathUtils.h"
#include "core/Text.h"
#include "core/UIHandler.h"
#include "core/data/Strings.h"
#include "core/data/XmlbDocument.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/Playfield.h"
#include "render/UIExtension.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/ProcRect.h"
#include "ui/hud/ProcText.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuAnims.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// Group number handed to LoadModel for the placeholders of the bar and the light and for the text
// box's arrows.
constexpr int32_t kMenuGroup = 14;

// One static value serves each getter call here. Just the flags are cleared, so the other fields
// may still hold what an earlier getter wrote: test the matching flag before reading the
// percentage, and finish with the result before asking again, since the next call returns the same
// object.
SUIVarValue& SharedValue()
{
    static SUIVarValue s_value;
    s_value.m_uFlags = 0;
    return s_value;
}

// Channel 0 lands in the lowest byte and channel 3 in the highest: channel bytes 0x11, 0x22, 0x33,
// 0x44 pack to 0x44332211.
uint32_t PackChannels(const float (&rgba)[4])
{
    uint32_t packed = 0;
    for (int32_t i = 0; i < 4; ++i)
        packed |= uint32_t(ColorByte(rgba[i])) << (8 * i);
    return packed;
}

// Without the attribute the array stays as it was, so defaults set beforehand survive. Numbers may
// be parted by spaces, commas or both: "1, 0.5 0.25" gives 1, 0.5 and 0.25.
void ReadFloats(const XmlbNode* element, const char* name, float* out, int32_t count)
{
    const char* text = element->FindAttribute(name);
    if (!text) return;
    char* end = nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = std::strtof(text, &end);
        // strtof leaves end at text when it finds no number; stopping here ends the read at the
        // end of the list or at the first thing that is not a number.
        if (end == text) break;
        text = end;
        while (*text == ' ' || *text == ',') ++text;
    }
}

// The light slot counters: point and directional lights each take slots 0 to 3 in turn.
int32_t g_aiSlotCounters[2] = {-1, -1};
} // namespace

// ---------------------------------------------------------------------------------------
// The bar

void CMenuItemBar::ReadAttributes(const XmlbNode* element)
{
    CMenuItemText::ReadAttributes(element);
    if (!element) return;
    // A negative skew survives the unsigned field: "-8" is stored as 248, and Update casts it back
    // to int8_t, which gives -8 again.
    if (const char* skew = element->FindAttribute("parallelogram")) m_uSkew = uint8_t(std::strtol(skew, nullptr, 10));
    if (const char* colour = element->FindAttribute("color"))
        m_uColorIndex = uint8_t(std::strtol(colour, nullptr, 10));
    const char* bar3d = element->FindAttribute("use3dbar");
    m_b3DBar = bar3d && strcasecmp(bar3d, "true") == 0;
    // Whatever model the scene gives, the bar stands on the placeholder.
    if (GetMenuMgr().LoadModel(m_placeholder, kMenuInvisibleModel, kMenuGroup, 0) && m_pOwner)
        m_pOwner->OnItemAttached(GetName(), 1);
}

// The getter's result counts as a fill only when it is flagged as a percentage; any other kind
// empties the bar. Without a getter the fill stays as it was.
void CMenuItemBar::UpdateFromGameVar()
{
    CMenuItemText::UpdateFromGameVar();
    if (!m_pGameVarGetter) return;
    SUIVarValue& value = SharedValue();
    m_pGameVarGetter(value);
    m_fFill = (value.m_uFlags & SUIVarValue::kPercentage) ? value.m_fPercentage : 0.0f;
}

void CMenuItemBar::Update()
{
    CMenuItem::Update();
    // Both drawn values go back to -1 before the hidden test, so -1 after an update means that
    // this form of the bar was not drawn in that frame.
    m_iDrawnPercent = -1;
    m_fDrawnWidth = -1.0f;
    if (IsHidden()) return;
    CMenuMgr& menus = GetMenuMgr();
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (const float* table = menus.GetColor(m_uColorIndex, 1.0f, 1.0f))
        for (int32_t i = 0; i < 4; ++i)
            colour[i] = table[i];
    const float fill = m_fFill < 0.0f ? 0.0f : m_fFill;
    // The menu's y goes into the third component; the second is depth and stays 0.
    const float at[3] = {float(m_iX), 0.0f, float(m_iY)};
    if (m_b3DBar)
    {
        float style[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const float alpha = GetSceneAlpha();
        if (m_pStyle) ComputeStyleColor(m_pStyle, 1.0f, style, true, &alpha, nullptr);
        // The meter gets whole percents, cut and not rounded: a fill of 0.756 is drawn as 75.
        m_iDrawnPercent = int32_t(fill * 100.0f);
        menus.DrawMeterBar(at, float(m_iWidth), style, colour, float(m_iDrawnPercent), 0.0f);
        return;
    }
    // The flat bar takes its alpha from the scene and drops the colour table's own, so it fades
    // with the menu. The 3D branch above hands the scene alpha to the style colour instead.
    colour[3] = GetSceneAlpha();
    // The fill scales the item's width: 200 wide at 0.25 draws 50. An empty bar still draws a
    // sliver one unit wide.
    float width = float(m_iWidth) * fill;
    if (width < 1.0f) width = 1.0f;
    const float size[2] = {width, float(m_iHeight)};
    if (CProcRectList* rects = menus.GetRectList())
    {
        rects->AddRect(at, size, colour, 0.0f, 1.0f, 0, int8_t(m_uSkew));
        // Set only once a rectangle list took the bar, so the width stays -1 when there was none
        // to draw into.
        m_fDrawnWidth = width;
    }
}

// ---------------------------------------------------------------------------------------
// The on/off text

CMenuItemBinary::CMenuItemBinary()
{
    // Defaults from the string table: 1004 shows for a non-zero value, 1005 for zero.
    // ReadAttributes can replace either one and leave the other.
    m_trueText = handle_str<2>(GetStrings().Get(1004));
    m_falseText = handle_str<2>(GetStrings().Get(1005));
}

void CMenuItemBinary::ReadAttributes(const XmlbNode* element)
{
    CMenuItemText::ReadAttributes(element);
    if (!element) return;
    if (const char* text = element->FindAttribute("truetext")) m_trueText = handle_str<2>(text);
    if (const char* text = element->FindAttribute("falsetext")) m_falseText = handle_str<2>(text);
}

// Unlike the bar, this does not run the text item's own version: the value picks one of two fixed
// texts and is not itself shown. Any non-zero value, negative ones too, picks the true text.
void CMenuItemBinary::UpdateFromGameVar()
{
    if (!m_pGameVarGetter) return;
    SUIVarValue& value = SharedValue();
    m_pGameVarGetter(value);
    SetText(value.m_iValue != 0 ? m_trueText.c_str() : m_falseText.c_str());
}

// ---------------------------------------------------------------------------------------
// The light

CMenuItemLight::~CMenuItemLight()
{
    ReleaseModel(m_placeholder);
}

// A positive radius overrides the three numbers of the scene. It leaves just the last term, 1 /
// (radius * radius / 2): a radius of 10 gives 0, 0 and 0.02. With a radius of 0 or less the
// attenuation attribute's numbers are used.
void CMenuItemLight::GetAttenuation(float (&out)[3]) const
{
    if (m_fRadius > 0.0f)
    {
        out[0] = 0.0f;
        out[1] = 0.0f;
        out[2] = 1.0f / (m_fRadius * 0.5f * m_fRadius);
        return;
    }
    for (int32_t i = 0; i < 3; ++i)
        out[i] = m_afAttenuation[i];
}

void CMenuItemLight::ReadAttributes(const XmlbNode* element)
{
    CMenuItem::ReadAttributes(element);
    if (!element) return;
    ReadFloats(element, "ambient", m_afAmbient, 4);
    ReadFloats(element, "diffuse", m_afDiffuse, 4);
    ReadFloats(element, "attenuation", m_afAttenuation, 3);
    if (const char* radius = element->FindAttribute("radius")) m_fRadius = std::strtof(radius, nullptr);
    // The first two letters decide, in either case, so "true" and "TRUE" both switch it on.
    // Without the attribute the flag keeps its value.
    if (const char* actor = element->FindAttribute("actor_light")) m_bActorLight = strncasecmp(actor, "tr", 2) == 0;
    // Current and target both start at the diffuse colour, so a visible light begins at full
    // strength and does not fade in from black.
    for (int32_t i = 0; i < 4; ++i)
        m_afTarget[i] = m_afCurrent[i] = m_afDiffuse[i];
    // Any type other than "directional", or none at all, makes a point light.
    m_iLightType = 0;
    const char* type = element->FindAttribute("light_type");
    if (type && strcasecmp(type, "directional") == 0) m_iLightType = 1;
    UpdateLight();
    GetMenuMgr().LoadModel(m_placeholder, kMenuInvisibleModel, kMenuGroup, 0);
    m_bReady = true;
}

void CMenuItemLight::UpdateState()
{
    UpdateLight();
}

// Places the light at the scene node that bears the item's name and writes it into the next slot
// of its kind. Without the UI frame, its extension or the node it returns before blending, so the
// colour stands still too. It must run each frame for the fade to progress, as the blend step
// depends on the menu's frame time.
void CMenuItemLight::UpdateLight()
{
    CMenuMgr& menus = GetMenuMgr();
    IPlayfield** frame = menus.GetUIFrame(1);
    IUIExtension* lights = frame && *frame ? (*frame)->GetUIExtension() : nullptr;
    if (!lights) return;
    IModel* scene = menus.GetMenuSceneModel();
    IModelTransform* transform = scene ? scene->GetTransform() : nullptr;
    Gap::Math::igMatrix44f m;
    if (!transform || !transform->GetNodeWorldMatrix(GetName(), m)) return;
    const bool hidden = IsHidden();
    for (int32_t i = 0; i < 4; ++i)
        m_afTarget[i] = hidden ? 0.0f : m_afDiffuse[i];
    // Only the three colour channels are blended; the fourth stays at the diffuse value from
    // ReadAttributes. The blend comes before the hidden test, so a hidden light goes on fading
    // toward black and brightens from there when it is shown again.
    BlendFloatsToward(m_afCurrent, m_afTarget, 3, 0.3f, menus.GetMenuFrameTime());
    // While hidden the slot keeps what it was last given.
    if (hidden) return;
    if (m_iLightType == 0)
    {
        int32_t& slot = g_aiSlotCounters[0];
        // The mask wraps the counter: -1 becomes 0 on first use, and 3 goes back to 0. The counter
        // is shared by all lights of the kind, so a light does not own a slot, and a fifth visible
        // one takes over the slot of the first.
        slot = (slot + 1) & 3;
        float values[IUIExtension::kOmniValues];
        // Read before writing, so that whatever the slot holds past the values set below goes back
        // unchanged.
        lights->GetUIOmni(slot, values);
        for (int32_t i = 0; i < 4; ++i)
            values[i] = m_afCurrent[i];
        // Row 3 of the node's matrix is its position; it fills values 4 to 6, between the colour
        // and the attenuation.
        values[4] = m.m[3][0];
        values[5] = m.m[3][1];
        values[6] = m.m[3][2];
        float attenuation[3];
        GetAttenuation(attenuation);
        for (int32_t i = 0; i < 3; ++i)
            values[7 + i] = attenuation[i];
        lights->SetUIOmni(slot, values);
        lights->EnableUIOmni(slot);
        m_iLastSlot = slot;
    }
    else if (m_iLightType == 1)
    {
        int32_t& slot = g_aiSlotCounters[1];
        slot = (slot + 1) & 3;
        float values[IUIExtension::kDirectionalValues];
        lights->GetUIDirectional(slot, values);
        for (int32_t i = 0; i < 4; ++i)
        {
            // Ambient goes in as read from the scene, without a fade; the diffuse part in values 4
            // to 7 is the blended one.
            values[i] = m_afAmbient[i];
            values[4 + i] = m_afCurrent[i];
        }
        // The direction is row 2 of the node's matrix, its z axis, so turning the node in the
        // scene aims the light.
        values[8] = m.m[2][0];
        values[9] = m.m[2][1];
        values[10] = m.m[2][2];
        values[11] = m_bActorLight ? 3.0f : 2.0f;
        lights->SetUIDirectional(slot, values);
        lights->EnableUIDirectional(slot);
        m_iLastSlot = slot;
    }
}

// ---------------------------------------------------------------------------------------
// The text box

namespace
{
// Four 2000-character buffers shared by every text box.
struct STextBoxPool
{
    CMenuItemTextBox::SBuffer m_aBuffers[CMenuItemTextBox::kBuffers];
    // Runs parallel to m_aBuffers: entry i tells whether buffer i is lent out.
    bool m_abInUse[CMenuItemTextBox::kBuffers] = {};
    // Lends the first free buffer, emptied of its last user's text. Null when all are taken, which
    // callers have to expect.
    CMenuItemTextBox::SBuffer* Take()
    {
        for (int32_t i = 0; i < CMenuItemTextBox::kBuffers; ++i)
            if (!m_abInUse[i])
            {
                m_abInUse[i] = true;
                m_aBuffers[i].assign("");
                return &m_aBuffers[i];
            }
        return nullptr;
    }
    // Finds the buffer by its address; a pointer that is not from this pool changes nothing. The
    // text itself stays until the next Take.
    void Give(CMenuItemTextBox::SBuffer* buffer)
    {
        for (int32_t i = 0; i < CMenuItemTextBox::kBuffers; ++i)
            if (buffer == &m_aBuffers[i]) m_abInUse[i] = false;
    }
};
STextBoxPool g_textBoxes;
} // namespace

int32_t CMenuItemTextBox::GetBuffersInUse()
{
    int32_t n = 0;
    for (bool used : g_textBoxes.m_abInUse)
        n += used ? 1 : 0;
    return n;
}

CMenuItemTextBox::~CMenuItemTextBox()
{
    // Has to come before the arrows are released: it detaches them from the menu frame through the
    // same pointers.
    ClearArrows();
    ReleaseMenuModel(m_upArrow);
    ReleaseMenuModel(m_downArrow);
    ReleaseMenuModel(m_textModel);
    // A buffer not given back here would stay marked as used, and the pool would be one short for
    // every later text box.
    if (m_pText) g_textBoxes.Give(m_pText);
    m_pText = nullptr;
}

// The buffer is taken at the first text set while the box is visible and kept until the
// destructor; hiding does not return it. A hidden box that already holds one therefore still gets
// true.
bool CMenuItemTextBox::TakeBuffer()
{
    if (!m_pText && !IsHidden()) m_pText = g_textBoxes.Take();
    return m_pText != nullptr;
}

void CMenuItemTextBox::AdoptPendingText()
{
    // A text given while the box had no buffer waits as the item's own text.
    if (m_pText || IsHidden() || m_text.empty()) return;
    // The copy keeps the characters alive while m_text is cleared. Clearing first means the same
    // text is not adopted a second time.
    const handle_str<2> pending = m_text;
    m_text = handle_str<2>();
    SetText(pending.c_str());
}

void CMenuItemTextBox::SetHidden(bool hidden)
{
    // The flag must change first: AdoptPendingText does nothing while IsHidden still says true.
    // Arrows are not restored here when there is no pending text; the next Update brings them
    // back.
    CMenuItem::SetHidden(hidden);
    if (hidden)
        ClearArrows();
    else
        AdoptPendingText();
}

void CMenuItemTextBox::ReadAttributes(const XmlbNode* element)
{
    CMenuItemText::ReadAttributes(element);
    if (!element) return;
    if (const char* arrow = element->FindAttribute("arrowmodel")) LoadArrows(arrow);
    if (const char* slant = element->FindAttribute("parallelogram"))
        m_iParallelogram = int8_t(std::strtol(slant, nullptr, 10));
    if (const char* height = element->FindAttribute("line_height")) m_fLineHeight = std::strtof(height, nullptr);
    // Runs after line_height is read, because the visible line count and the generator's line
    // scale are worked out from it.
    UpdateRectFromModel();
    // The box's generator hangs in menu frame 0 in a model of its own.
    if (m_pGenerator && !m_textModel)
    {
        CreateModel(m_textModel, GetProceduralModelPolicy());
        const int32_t font = m_pStyle ? m_pStyle->font : 0;
        // Without its generator the model is of no use, so it is released. Update then finds no
        // text model and adds no text.
        if (m_textModel && !SetProcModelGenerator(m_textModel, m_pGenerator, GetFontMgr().GetTexture(font)))
            ReleaseModel(m_textModel);
        if (m_textModel)
        {
            if (IModelAttributes* attributes = m_textModel->GetAttributes()) attributes->SetBlendMode(font == 1 ? 3 : 0);
            GetMenuMgr().AttachModel(m_textModel, 0);
        }
    }
    // The text of the file was read before the line metrics: lay it out again.
    if (m_pText && !m_pText->empty())
    {
        char copy[kBufferSize];
        strcpy_Safe(copy, m_pText->c_str(), int32_t(sizeof(copy)));
        SetText(copy);
    }
    else
        AdoptPendingText();
}

void CMenuItemTextBox::LoadArrows(const char* name)
{
    ClearArrows();
    ReleaseMenuModel(m_upArrow);
    ReleaseMenuModel(m_downArrow);
    CMenuMgr& menus = GetMenuMgr();
    if (!menus.LoadModel(m_upArrow, name, kMenuGroup, 0)) ReleaseModel(m_upArrow);
    if (!menus.LoadModel(m_downArrow, name, kMenuGroup, 0)) ReleaseModel(m_downArrow);
    // Both arrows use one model, the upper one turned by half a circle. They stand 5 right of the
    // box, 10 inside its top and bottom: with y at 300 and a height of 100 they sit at 290 and
    // 210, since y grows upward and m_iY is the top edge.
    const float x = float(m_iX + m_iWidth + 5);
    if (IModelTransform* up = m_upArrow ? m_upArrow->GetTransform() : nullptr)
        up->SetPositionAnglesScale({x, 0.0f, float(m_iY - 10)}, {0.0f, 3.14f, 0.0f}, 1.0f);
    if (IModelTransform* down = m_downArrow ? m_downArrow->GetTransform() : nullptr)
        down->SetPositionAnglesScale({x, 0.0f, float(m_iY - m_iHeight + 10)}, {0.0f, 0.0f, 0.0f}, 1.0f);
}

void CMenuItemTextBox::UpdateRectFromModel()
{
    CMenuItemText::UpdateRectFromModel();
    const int32_t font = m_pStyle ? m_pStyle->font : 0;
    // Font metrics are virtual-screen units (the display's font scale of 1).
    constexpr float kFontScale = 1.0f;
    float line = float(GetFontMgr().GetPointSize(font)) * kFontScale;
    if (m_fLineHeight > 0.0f)
    {
        // The generator's lines stand lineHeight apart: its line scale is the given height
        // over the font's (a scale of the height itself would space them by its square).
        if (m_pGenerator && line > 0.0f) m_pGenerator->SetLineScale(m_fLineHeight / line);
        line = m_fLineHeight;
    }
    // Without a loaded font there is no line height, and so no line shows.
    m_iVisibleLines = line > 0.0f ? int32_t(float(m_iHeight) / line) : 0;
    // A new width wraps the text again.
    if (m_iWrapWidth != m_iWidth && m_pText && !m_pText->empty())
    {
        char copy[kBufferSize];
        strcpy_Safe(copy, m_pText->c_str(), int32_t(sizeof(copy)));
        SetText(copy);
    }
}

// Null keeps the present text, while an empty string clears it. Names are expanded before wrapping
// because that changes the line lengths, and wrapping comes before storing because FindWindow
// counts lines by the newlines in the buffer.
void CMenuItemTextBox::SetText(const char* text)
{
    if (!text) return;
    char work[kBufferSize];
    strcpy_Safe(work, text, int32_t(sizeof(work)));
    ExpandMenuText(work, int32_t(sizeof(work)));
    const int32_t font = m_pStyle ? m_pStyle->font : 0;
    if (m_iWidth > 0) GetFontMgr().LayoutText(float(m_iWidth), work, font, true, 1.0f);
    m_iWrapWidth = m_iWidth;
    // Trailing blanks and newlines are cut so that they do not count as further lines to scroll
    // to: "Hi \n\n" is kept as "Hi".
    for (int32_t n = int32_t(std::strlen(work)); n > 0 && (work[n - 1] == ' ' || work[n - 1] == '\t' ||
                                                         work[n - 1] == '\n' || work[n - 1] == '\r');
         --n)
        work[n - 1] = 0;
    if (!TakeBuffer())
    {
        // Hidden without a buffer: the text waits as the item's own until the box shows.
        // With every buffer taken the box holds no text.
        if (IsHidden()) m_text = work[0] ? handle_str<2>(work) : handle_str<2>();
        return;
    }
    m_pText->assign(work);
    m_iScrollLine = 0;
    UpdateArrows();
}

const char* CMenuItemTextBox::GetText() const
{
    return m_pText ? m_pText->c_str() : "";
}

// Gives the part of the text that shows, as an offset and a length in characters. It passes
// m_iScrollLine newlines, then spends a budget of visible lines. With two visible lines, "A\nB\nC"
// from the top gives 0 and 4, so C is left for scrolling; without a buffer both are 0.
void CMenuItemTextBox::FindWindow(int32_t& start, int32_t& count) const
{
    start = 0;
    count = 0;
    if (!m_pText) return;
    const char* text = m_pText->c_str();
    const int32_t length = int32_t(m_pText->length());
    int32_t at = 0;
    for (int32_t skip = 0; skip < m_iScrollLine && at < length; ++skip)
    {
        const char* next = std::strchr(text + at, '\n');
        at = next ? int32_t(next - text) + 1 : length;
    }
    start = at;
    float budget = float(m_iVisibleLines);
    while (budget > 0.0f)
    {
        // Past the end of the text the rest of the budget is simply spent; the end is clamped to
        // the length below.
        if (at >= length)
        {
            ++at;
            budget -= 1.0f;
            continue;
        }
        const char* next = std::strchr(text + at, '\n');
        at = next ? int32_t(next - text) + 1 : length + 1;
        // An empty line costs half a line of the window.
        budget -= at < length && text[at] == '\n' ? 0.5f : 1.0f;
    }
    const int32_t end = at < length ? at : length;
    count = end > start ? end - start : 0;
}

bool CMenuItemTextBox::Scroll(int32_t lines)
{
    if (lines == 0 || !m_pText) return false;
    int32_t start = 0, count = 0;
    FindWindow(start, count);
    if (lines > 0 && start + count >= int32_t(m_pText->length())) return false;
    const int32_t before = m_iScrollLine;
    m_iScrollLine += lines;
    if (m_iScrollLine < 0) m_iScrollLine = 0;
    if (m_iScrollLine != before) UpdateArrows();
    return m_iScrollLine != before;
}

bool CMenuItemTextBox::IsScrollable() const
{
    // The arrow flags can be 0 although there is more text, as UpdateArrows leaves them so while
    // the menu is fading, so the window is measured as well.
    if (m_uArrowFlags || m_iScrollLine > 0) return true;
    int32_t start = 0, count = 0;
    FindWindow(start, count);
    return m_pText && start + count < int32_t(m_pText->length());
}

// Bit 1 of the flags stands for the upper arrow and bit 2 for the lower. Only arrows marked as
// shown are detached, but animations 5 and 6, which go with them, are switched off each time.
void CMenuItemTextBox::ClearArrows()
{
    CMenuMgr& menus = GetMenuMgr();
    if ((m_uArrowFlags & 2) && m_downArrow) menus.DetachModel(m_downArrow, 0);
    if ((m_uArrowFlags & 1) && m_upArrow) menus.DetachModel(m_upArrow, 0);
    m_uArrowFlags = 0;
    TriggerMenuAnims(m_pOwner, this, 5, false, 0);
    TriggerMenuAnims(m_pOwner, this, 6, false, 0);
}

// Starts from no arrows and adds those that apply, so it can be called after any change of text,
// scroll or visibility. Nothing is added until the scene alpha reaches 0.85.
void CMenuItemTextBox::UpdateArrows()
{
    ClearArrows();
    if (GetSceneAlpha() < 0.85f || IsHidden() || !m_textModel || !m_pText) return;
    CMenuMgr& menus = GetMenuMgr();
    if (m_iScrollLine > 0)
    {
        if (m_upArrow) menus.AttachModel(m_upArrow, 0);
        // Set even without an arrow model, so the menu animation and IsScrollable work for boxes
        // that have none.
        m_uArrowFlags |= 1;
        TriggerMenuAnims(m_pOwner, this, 5, true, 0);
    }
    int32_t start = 0, count = 0;
    FindWindow(start, count);
    if (start + count < int32_t(m_pText->length()))
    {
        if (m_downArrow) menus.AttachModel(m_downArrow, 0);
        m_uArrowFlags |= 2;
        TriggerMenuAnims(m_pOwner, this, 6, true, 0);
    }
}

void CMenuItemTextBox::Update()
{
    // Comes before the hidden test, so the game's value is asked for while the box is hidden too.
    CMenuItemText::UpdateFromGameVar();
    if (IsHidden()) return;
    CMenuMgr& menus = GetMenuMgr();
    if (menus.GetListScrollFlag())
    {
        // The outline: four one-pixel white edges.
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const float w = float(m_iWidth), h = float(m_iHeight), x = float(m_iX), top = float(m_iY);
        const float p = float(m_iParallelogram);
        if (CProcRectList* rects = menus.GetRectList())
        {
            // The bottom edge is shifted sideways by the slant and the upright edges lean to meet
            // it. With x 100, width 200, top 300, height 80 and a slant of 10, the top edge starts
            // at 100, the bottom one at 110 and at height 221, and the right one at 309.
            rects->AddRect({x + p, -800.0f, top}, {1.0f, h}, white, 0.0f, 1.0f, 0, int8_t(-m_iParallelogram));
            rects->AddRect({x + p, -800.0f, top - h + 1.0f}, {w, 1.0f}, white, 0.0f, 1.0f, 0, 0);
            rects->AddRect({x + w + p - 1.0f, -800.0f, top}, {1.0f, h}, white, 0.0f, 1.0f, 0, int8_t(-m_iParallelogram));
            rects->AddRect({x, -800.0f, top}, {w, 1.0f}, white, 0.0f, 1.0f, 0, 0);
        }
    }
    if (!m_textModel || !m_pGenerator) return;
    // Repeated each frame, as the scene alpha that holds the arrows back changes without any call
    // to this box.
    UpdateArrows();
    float rgba[4];
    GetDrawColor(rgba);
    int32_t start = 0, count = 0;
    FindWindow(start, count);
    if (count <= 0) return;
    // A popup dialog over the menu hides a long window this frame.
    if (GetPopupDialog().IsOpen() && count >= 256) return;
    const int32_t font = m_pStyle ? m_pStyle->font : 0;
    if (m_pGenerator->GetFont() != font) m_pGenerator->SetFont(font);
    // The generator gets the bottom edge as its y. The text is passed as a pointer into the pool
    // buffer with a count, since the window does not end in a zero.
    m_pGenerator->AddText(m_iX, m_iY - m_iHeight, m_iWidth, m_iHeight, 1.0f, GetAlignFlags(), PackChannels(rgba),
                          GetText() + start, count, 0, -1);
}
