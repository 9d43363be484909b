// The menu base class as the menu manager works on it: the fields it reads and the
// virtual operations it calls, plus the live-menu storage and the factory that builds a
// menu object for the "type" of its menu file. Screens derive from CMenu.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

class XmlbNode;
struct SMenuSceneAnim;

// One record of the return stack: what a menu needs to reopen as it was.
struct SMenuHistoryRecord
{
    static constexpr int kNameSize = 64;
    char m_szMenu[kNameSize] = {};
    char m_szFocusItem[kNameSize] = {};
    uint32_t m_auItemState[2] = {};
    uint8_t m_uMode = 255;
    uint8_t m_uFlags = 0; // bit 0 restore this record when the menu opens

    void Clear()
    {
        m_szMenu[0] = 0;
        m_szFocusItem[0] = 0;
        m_auItemState[0] = m_auItemState[1] = 0;
        m_uMode = 255;
        m_uFlags = 0;
    }
};

class CMenu
{
  public:
    static constexpr int kNameSize = 64;
    static constexpr int kLineSize = 256;

    // flagsA
    static constexpr uint8_t kOpen = 1u << 0;
    static constexpr uint8_t kDiscard = 1u << 1;
    static constexpr uint8_t kFullscreen = 1u << 2;
    static constexpr uint8_t kGamePause = 1u << 3;
    static constexpr uint8_t kHideOnClose = 1u << 4;
    static constexpr uint8_t kNoStack = 1u << 5;
    static constexpr uint8_t kFadeIn = 1u << 6;
    static constexpr uint8_t kFadeOut = 1u << 7;
    // flagsB
    static constexpr uint8_t kPerspectiveCamera = 1u << 0;
    static constexpr uint8_t kLighting = 1u << 1;
    static constexpr uint8_t kLoading = 1u << 2;
    static constexpr uint8_t kUpDownOnly = 1u << 3;
    static constexpr uint8_t kClearOnClose = 1u << 4;
    static constexpr uint8_t kResetController = 1u << 5;
    static constexpr uint8_t kAllControllers = 1u << 7;
    // flagsC
    static constexpr uint8_t kOpenCommandRun = 1u << 1;

    // The screen class a menu object is, for the few places the manager tells them apart.
    enum EKind : uint8_t
    {
        kKindPlain = 0,
        kKindTeam = 1,
        kKindMovie = 2,
        kKindLoading = 3,
    };

    CMenu() = default;
    virtual ~CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Starts the named scene animation on a channel; false when the menu has none.
    virtual bool PlaySceneAnim(uint32_t name, int32_t channel);
    // Fills the record with what reopening needs; true.
    virtual bool SaveHistory(SMenuHistoryRecord& record);
    virtual bool RestoreHistory(const SMenuHistoryRecord& record);
    // The menu has become live; the record, when given, is the one it returns to.
    virtual void OnOpen(const SMenuHistoryRecord* record);
    // Queues the open command line once.
    virtual void RunOpenCommand();
    virtual void StartClose();
    // Queues the close command line.
    virtual void OnClose();
    virtual void OnSignal() {}
    virtual void UpdateItems() {}
    virtual void UpdateVisuals() {}
    virtual void HandleInput() {}
    virtual void UpdateHighlight() {}
    // Reads the menu file's MENU root; true.
    virtual bool Load(const XmlbNode* root);
    virtual bool Deactivate();
    virtual void AttachItemGeometry() {}
    virtual void DetachItemGeometry() {}
    virtual bool GetSessionFlag() const { return false; }

    // Whether a mode transition is running (the manager then leaves input alone).
    bool IsModeTransitionActive() const { return false; }
    // The segment playing on a scene-animation channel (0 or 1), null when none.
    SMenuSceneAnim* GetSceneAnimChannel(int32_t channel) const
    {
        return channel >= 0 && channel < 2 ? m_apSceneAnimChannels[channel] : nullptr;
    }

    const char* GetName() const { return m_szName; }
    void SetName(const char* name);
    char* GetOpenCommandLine() { return m_szOpenCmdLine; }
    char* GetCloseCommandLine() { return m_szCloseCmdLine; }
    const char* GetSceneName() const { return m_szSceneName; }
    int32_t GetSceneIndex() const { return m_iSceneIndex; }
    uint32_t GetOpenSound() const { return m_uOpenSound; }

    uint8_t m_uFlagsA = kFullscreen | kGamePause;
    uint8_t m_uFlagsB = 0;
    uint8_t m_uFlagsC = 0;
    EKind m_eKind = kKindPlain;

  protected:
    char m_szName[kNameSize] = {};
    char m_szOpenCmdLine[kLineSize] = {};
    char m_szCloseCmdLine[kLineSize] = {};
    char m_szSceneName[kNameSize] = {};
    int32_t m_iSceneIndex = 14;
    uint32_t m_uOpenSound = 0xFFFFFFFFu;
    SMenuSceneAnim* m_apSceneAnimChannels[2] = {};
};

// The constructed menus by name. One menu object exists at a time in practice (a menu
// load destroys the others first); a second slot covers the one being closed while the
// next is built.
class CMenuStore
{
  public:
    static constexpr int kSlots = 2;
    static constexpr size_t kSlotSize = 16384;

    CMenuStore() = default;
    ~CMenuStore() { DestroyAll(); }
    CMenuStore(const CMenuStore&) = delete;
    CMenuStore& operator=(const CMenuStore&) = delete;

    // Constructs a T in a free slot; null when every slot is taken.
    template <class T> T* Create()
    {
        static_assert(sizeof(T) <= kSlotSize && alignof(T) <= alignof(std::max_align_t),
                      "a menu class must fit a storage slot");
        for (int i = 0; i < kSlots; ++i)
        {
            if (m_apMenus[i]) continue;
            T* menu = new (m_aSlots[i].m_bytes) T();
            m_apMenus[i] = menu;
            return menu;
        }
        return nullptr;
    }
    // The constructed menu of that name (case-insensitive), null when none.
    CMenu* Find(const char* name) const;
    // Destroys every menu marked for destruction; the number destroyed.
    int32_t DestroyMarked();
    // Destroys every constructed menu.
    void DestroyAll();
    void Destroy(CMenu* menu);
    int32_t GetCount() const;

  private:
    struct alignas(std::max_align_t) SSlot
    {
        unsigned char m_bytes[kSlotSize];
    };
    SSlot m_aSlots[kSlots];
    CMenu* m_apMenus[kSlots] = {};
};

// Builds the screen class of a menu file's "type" into the store. Types without a screen
// class of their own get the plain CMenu; null only when the store is full.
using MenuCreateFn = CMenu* (*)(CMenuStore& store);
CMenu* CreateMenuByType(CMenuStore& store, const char* name, const char* type);
// Adds a screen class for a type (at most 16 types); false when the table is full.
bool RegisterMenuType(const char* type, MenuCreateFn create);
