// Menu items: the widget base every element of a menu file becomes, the text widget, the
// widget kinds of later screens (the base behaviour until they fill it), and the factory
// that builds the class a "type" names into the menu manager's widget pool.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/HandleStr.h"
#include "core/UIHandler.h"

class CMenu;
class IModel;
template <class T> class CSafePtr;
class CMenuItemList;
class CMenuItemListBox;
class CMenuItemModel;
class CMenuItemActorModel;
class CMenuItemTextBox;
class CProcText;
struct SMenuHistoryRecord;
struct SNavStep;
class XmlbNode;
struct CMenuTextStyle;

// What an animation record gives the model of the item it fires on: the loop share of
// the cycle (0 to 255), the loop-wait range and tween speed as 16-bit percentages, the
// tween target (0 to 254, 255 for none), the model to load and the start (0 to 1).
struct SMenuModelAnim
{
    uint8_t m_uLoop = 0;
    uint16_t m_uDelayMin = 0, m_uDelayMax = 0;
    uint8_t m_uTarget = 255;
    uint16_t m_uBlendSpeed = 65;
    const char* m_pszModel = nullptr;
    float m_fStart = 0.0f;
};

class CMenuItem
{
  public:
    // flags
    static constexpr uint8_t kFocused = 1u << 0;
    static constexpr uint8_t kStartActive = 1u << 1;
    static constexpr uint8_t kHidden = 1u << 2;
    static constexpr uint8_t kEnabled = 1u << 3;
    static constexpr uint8_t kSkip = 1u << 4;
    static constexpr uint8_t kNeverFocus = 1u << 5;
    static constexpr uint8_t kMenuOk = 1u << 6;
    static constexpr uint8_t kMenuCancel = 1u << 7;
    // flags2
    static constexpr uint8_t kExcluded = 1u << 0;
    static constexpr uint8_t kAnimate = 1u << 1;
    static constexpr uint8_t kDebug = 1u << 2;
    static constexpr uint8_t kHideOnDialog = 1u << 3;

    static constexpr int32_t kDescTexts = 6;

    CMenuItem() = default;
    virtual ~CMenuItem() = default;
    CMenuItem(const CMenuItem&) = delete;
    CMenuItem& operator=(const CMenuItem&) = delete;

    // Whether the item is a text widget or one of its descendants.
    virtual bool IsTextItem() const { return false; }
    virtual bool IsHidden() const;
    virtual void SetHidden(bool hidden);
    // The opacity of the owner menu's animated-text track the item follows, 1 without one.
    virtual float GetSceneAlpha() const;
    virtual void UpdateState() {}
    virtual void Update() { UpdateFromGameVar(); }
    virtual void UpdateFromGameVar() {}
    // Strictly inside the rectangle (its left and top edge, width and height).
    virtual bool HitTest(float x, float y) const;
    virtual void OnMenuOpened() {}
    virtual void OnMenuClosed() {}
    // Back to the state after loading; the base item keeps nothing to reset.
    virtual void Reset() {}
    // A value given by the screen (0 to 1): a bar without a game variable fills to it; other
    // items take none.
    virtual void SetValue(float value) { (void)value; }
    // Queues the item's click or use command; 3 when one was queued, else 0.
    virtual int32_t Activate();
    virtual void ReadAttributes(const XmlbNode* element);
    // The focus links and link settings, once every item of the menu exists.
    virtual bool ReadLinks(const XmlbNode* element);
    virtual void SetFocused(bool focused);
    bool IsFocused() const { return (m_uFlags & kFocused) != 0; }
    // Whether the owner menu's focus is this item (the look of SetFocused aside).
    bool HasMenuFocus() const;
    // Where the menu's focus highlight goes: the rectangle's centre, in front of the scene.
    void GetFocusPoint(float (&out)[3]) const;
    // The translation of the item's scene model (zero without one); setting it keeps the
    // rest of the placement.
    void GetModelPosition(float (&out)[3]) const;
    void SetModelPosition(const float (&position)[3]);
    // The length of the scene model's animation, 0 without one.
    float GetModelAnimLength() const;
    // The next item along the links in a direction that takes focus; see the walk rules.
    virtual CMenuItem* FindNext(int32_t dx, int32_t dy);
    // Input and state operations: a focus step (the item's left or right command queued,
    // then the next item along the links), the focused item's answer to the menu actions
    // with its sound, its answer to the mouse (true when it took the press), and the state
    // a return-stack record keeps (ListInput.cpp).
    virtual CMenuItem* Step(const SNavStep& step);
    virtual void HandleActions(uint32_t actions);
    virtual bool HandleMouse(uint32_t mouseActions)
    {
        (void)mouseActions;
        return false;
    }
    virtual bool SaveState(SMenuHistoryRecord& record);
    virtual bool RestoreState(const SMenuHistoryRecord& record);
    virtual void ReleaseResources() {}
    // What the item puts into its scene model when its menu attaches the scene, and takes
    // out when the menu lets the scene go (the text widget's generator).
    virtual void AttachGeometry() {}
    virtual void DetachGeometry() {}
    // Puts the model in the menu's scene at the node named like the item (the scene then
    // owns it); the model that stood there goes to the holder, else is released. False,
    // the model released, when no scene of the menu has that node.
    virtual bool SetModel(CSafePtr<IModel>& model, CSafePtr<IModel>* previous);
    // The model (group 14) through SetModel; false when it does not load.
    virtual bool LoadModel(const char* name, CSafePtr<IModel>* previous);
    // The item's model in the menu's scenes (the node named like the item, possibly null);
    // the rectangle is then taken from the scene.
    void SetSceneNode(IModel* model);
    IModel* GetSceneModel() const { return m_pSceneModel; }
    // The rectangle, the box's local left and top and the depth from the scene node named
    // like the item in the owner menu's scenes; nothing changes without one, or for a box
    // of no size.
    virtual void UpdateRectFromModel();
    // That node's placement and the two corners of its box; false when there is none.
    bool GetSceneNodeBounds(float (&matrix)[16], float (&a)[3], float (&b)[3]) const;
    // The item's model animation: started again at the start (0 to 1), false without a
    // model that has an animation; and the settings of an animation record that fired on
    // the item (items without a model keep none).
    virtual bool RestartModelAnim(float start)
    {
        (void)start;
        return false;
    }
    virtual void ApplyModelAnim(const SMenuModelAnim& anim) { (void)anim; }
    // The item as a list, a list box, a model widget or a text box, null for other kinds.
    virtual CMenuItemList* AsList() { return nullptr; }
    virtual CMenuItemListBox* AsListBox() { return nullptr; }
    // (The effect widget is a model widget; the character stage answers AsActorModel.)
    virtual CMenuItemModel* AsModel() { return nullptr; }
    virtual CMenuItemActorModel* AsActorModel() { return nullptr; }
    virtual CMenuItemTextBox* AsTextBox() { return nullptr; }
    // What a list of child items gives the child that shows one of its rows.
    void SetUseCommand(const char* line)
    {
        m_useCmd = line && line[0] ? handle_str<2>(line) : handle_str<2>();
    }
    uint8_t GetAnimFilter() const { return m_uAnimFilter; }
    void SetAnimFilter(uint8_t filter) { m_uAnimFilter = filter; }

    const char* GetName() const { return m_name.c_str(); }
    handle_str<2> GetNameHandle() const { return m_name; }
    void SetOwner(CMenu* owner) { m_pOwner = owner; }
    CMenu* GetOwner() const { return m_pOwner; }
    void SetDescText(int32_t index, const char* text);
    // Every description text becomes a single blank.
    void ClearDescTexts();
    const handle_str<2>* GetDescTexts() const { return m_aDescTexts; }
    // Whether the item shows in the mode (0 to 15).
    void SetModeBit(int32_t mode, bool on)
    {
        if (mode < 0 || mode > 15) return;
        m_uModeMask = on ? uint16_t(m_uModeMask | (1u << mode)) : uint16_t(m_uModeMask & ~(1u << mode));
    }
    const char* GetDescText(int32_t index) const
    {
        return index >= 0 && index < kDescTexts ? m_aDescTexts[index].c_str() : "";
    }
    bool IsEnabled() const { return (m_uFlags & kEnabled) != 0; }
    void SetEnabled(bool on) { m_uFlags = on ? uint8_t(m_uFlags | kEnabled) : uint8_t(m_uFlags & ~kEnabled); }
    bool IsExcluded() const { return (m_uFlags2 & kExcluded) != 0; }
    bool IsDebug() const { return (m_uFlags2 & kDebug) != 0; }
    // Hidden, skipped or not enabled.
    bool IsUnselectable() const { return IsHidden() || (m_uFlags & kSkip) || !IsEnabled(); }
    // Whether the item may take the menu's focus.
    bool IsFocusable() const { return !IsUnselectable() && !(m_uFlags & kNeverFocus); }
    // Hides, disables and unfocuses a debug or excluded item; true for such an item.
    bool CheckExcluded();
    void SetSkip(bool on) { m_uFlags = on ? uint8_t(m_uFlags | kSkip) : uint8_t(m_uFlags & ~kSkip); }
    // How many times the focus animations were switched (a focus change that changed nothing
    // switches none).
    int32_t GetFocusTriggerCount() const { return m_iFocusTriggers; }
    uint16_t GetAnimTimeOffset() const { return m_uAnimTimeOffset; }
    uint16_t GetModeMask() const { return m_uModeMask; }
    const char* GetUseCommand() const { return m_useCmd.c_str(); }

    CMenuItem* m_apLinks[4] = {}; // left, right, up, down
    CMenuItem* m_pFieldItem = nullptr;
    int16_t m_iX = 0, m_iY = 0, m_iWidth = 0, m_iHeight = 0;
    int16_t m_iLocalLeft = 0, m_iLocalTop = 0, m_iDepth = 0;
    uint8_t m_uFlags = kEnabled;
    uint8_t m_uFlags2 = 0;

  protected:
    CMenu* m_pOwner = nullptr;
    IModel* m_pSceneModel = nullptr;
    handle_str<2> m_name;
    handle_str<2> m_aDescTexts[kDescTexts];
    handle_str<2> m_useCmd, m_leftCmd, m_rightCmd, m_mouseClickCmd, m_animTextScene;
    UIVarGetterFn m_pGameVarGetter = nullptr;
    UIVarSetterFn m_pGameVarSetter = nullptr;
    uint8_t m_uAnimFilter = 0;
    uint16_t m_uAnimTimeOffset = 0;
    uint16_t m_uModeMask = 0;
    int32_t m_iFocusTriggers = 0;
};

// One line of text in the item's rectangle, drawn in a named text style.
class CMenuItemText : public CMenuItem
{
  public:
    static constexpr int32_t kGenerators = 250;
    static constexpr int32_t kDynamicSlots = 20;
    static constexpr int32_t kDynamicSize = 32;

    CMenuItemText();
    ~CMenuItemText() override;
    bool IsTextItem() const override { return true; }

    void UpdateState() override;
    void Update() override;
    // The text of the item's game variable, when it gives one and no field item shows it.
    void UpdateFromGameVar() override;
    void ReadAttributes(const XmlbNode* element) override;
    virtual void SetText(const char* text);
    // Never null.
    virtual const char* GetText() const;
    void SetStyle(const char* name);
    void AttachGeometry() override;
    void DetachGeometry() override;
    // Segments 1 and 2 of the model shown at a value of 1 or more; below 1 they are hidden
    // and the model is dimmed to the value (colour and opacity). False without a model.
    virtual bool FadeModel(IModel* model, float value);
    bool IsClamped() const { return m_bClamp; }
    const CMenuTextStyle* GetStyle() const { return m_pStyle; }
    CProcText* GetGenerator() const { return m_pGenerator; }
    bool HasDynamicSlot() const { return m_iDynamicSlot >= 0; }
    uint32_t GetAlignFlags() const { return uint32_t(m_uAlignX | m_uAlignY); }
    float GetFocusBlend() const { return m_fFocusBlend; }
    // The colour the text shows this frame.
    void GetDrawColor(float (&rgba)[4]) const;

    // The generators in use, for tests and the pool's teardown.
    static int32_t GetGeneratorsInUse();

  protected:
    const CMenuTextStyle* m_pStyle = nullptr;
    float m_fFocusBlend = 0.0f;
    handle_str<2> m_text;
    int32_t m_iDynamicSlot = -1;
    CProcText* m_pGenerator = nullptr;
    uint8_t m_uAlignX = 1;
    uint8_t m_uAlignY = 8;
    bool m_bClamp = false;
};

// Cuts the text from its end until it fits the width in the font, never below one
// character, dropping an escape character ('|') that the cut would leave last.
void ClampMenuText(char* text, int32_t font, float width);

// The model, effect, character, bar, on/off, light and text box widgets live in
// MenuWidgets.h.
// The list kinds live in List.h, ListBox.h, ListItems.h and ListSkills.h.

// The widget pool: 250 slots, each large enough for any widget class.
class CMenuItemPool
{
  public:
    static constexpr int32_t kSlots = 250;
    static constexpr size_t kSlotSize = 448;

    CMenuItemPool();
    ~CMenuItemPool();
    CMenuItemPool(const CMenuItemPool&) = delete;
    CMenuItemPool& operator=(const CMenuItemPool&) = delete;

    // The class the type names (case-insensitive) in the next free slot; null for an
    // unknown type or a full pool.
    CMenuItem* Create(const char* type);
    void Free(CMenuItem* item);
    int32_t GetUsed() const { return m_iUsed; }
    // The slot an item lives in, -1 when it is not one of the pool's.
    int32_t SlotOf(const CMenuItem* item) const;

  private:
    template <class T> CMenuItem* Construct(int32_t slot);
    struct alignas(std::max_align_t) SSlot
    {
        unsigned char m_bytes[kSlotSize];
    };
    SSlot m_aSlots[kSlots];
    bool m_abInUse[kSlots] = {};
    uint8_t m_auRing[kSlots];
    int32_t m_iRead = 0, m_iWrite = 0, m_iFree = kSlots, m_iUsed = 0;
};

// The process's widget pool (the menu manager's AllocMenuItem and FreeMenuItem use it).
CMenuItemPool& GetMenuItemPool();
