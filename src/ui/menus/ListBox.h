// The list box: a list that shows a page of rows inside its rectangle, each row split at
// tabs into up to four columns, with icons from two icon sheets, row bars, a frame model
// behind each visible row and a highlight on the selected one; up and down move the
// selection and scroll the page, the mouse selects the row under the pointer.
#pragma once
#include <cstdint>

#include "ui/hud/ProcIcons.h"
#include "ui/hud/ProcRect.h"
#include "ui/menus/List.h"

class ITexture;

// The box's models and generators, kept beside the widget (one record per row table, so
// every list box that holds rows has one).
struct SListBoxParts
{
    static constexpr int32_t kMaxRowModels = 10;
    CSafePtr<IModel> m_aRowModels[kMaxRowModels];
    int32_t m_iRowModels = 0;
    CSafePtr<IModel> m_highlight;
    CSafePtr<IModel> m_aIconModels[2];
    ITexture* m_apIconTextures[2] = {};
    CProcIcons m_aIconGen[2];
    CSafePtr<IModel> m_frameModel;
    ITexture* m_pFrameTexture = nullptr;
    CProcRectList m_frameRects;
};

class CMenuItemSkills;
class CMenuItemOutfits;
class CMenuItemListBoxModels;

class CMenuItemListBox : public CMenuItemList
{
  public:
    struct SColumn
    {
        int16_t m_iWidth = 0;
        int16_t m_iAlign = 0;
        int16_t m_iWidest = 0;
    };
    static constexpr int32_t kMaxColumns = 4;
    // flags
    static constexpr uint8_t kHighlightAttached = 1u << 0;
    static constexpr uint8_t kWordWrap = 1u << 2;
    static constexpr uint8_t kSelectWrap = 1u << 3;
    static constexpr uint8_t kShowIcons = 1u << 4;
    static constexpr uint8_t kHighlightPending = 1u << 5;
    static constexpr uint8_t kIconsRight = 1u << 6;
    static constexpr uint8_t k3DBar = 1u << 7;
    // flags2
    static constexpr uint8_t kDimUnselected = 1u << 0;
    static constexpr uint8_t kLocked = 1u << 1;

    CMenuItemListBox();
    ~CMenuItemListBox() override;

    void SetHidden(bool hidden) override;
    void ReleaseResources() override;
    bool SaveState(SMenuHistoryRecord& record) override;
    bool RestoreState(const SMenuHistoryRecord& record) override;
    void Update() override;
    void HandleActions(uint32_t actions) override { CMenuItem::HandleActions(actions); }
    bool HandleMouse(uint32_t actions) override;
    void OnMenuClosed() override { ReleaseRowModels(); }
    void ReadAttributes(const XmlbNode* element) override;
    CMenuItem* Step(const SNavStep& direction) override;
    int32_t AddRow(const char* text, bool sorted) override;
    int32_t ClampSelection() override;
    void SetSelectedIndex(int32_t i) override;
    CMenuItemListBox* AsListBox() override { return this; }
    // The team screen's skill and outfit lists answer with themselves.
    virtual CMenuItemSkills* AsSkills() { return nullptr; }
    virtual CMenuItemOutfits* AsOutfits() { return nullptr; }
    // A list box whose rows show models answers with itself.
    virtual CMenuItemListBoxModels* AsListBoxModels() { return nullptr; }

    virtual void DrawRow(int32_t position, float x, float y, float width, float height);
    virtual int32_t GetPageSize() const { return m_uPageSize; }
    virtual int32_t GetElementHeight() const { return m_iElementHeight; }
    virtual bool ScrollUp();
    virtual bool ScrollDown();
    virtual void OnSelectionChanged(int32_t) {}
    virtual void RebuildRowModels();

    void SetElementHeight(int32_t h);
    void UpdateElementHeight();
    // Splits a copy of the text at tabs into at most `most` parts (only the box's columns
    // are kept); the pointers past them are null.
    bool SplitColumns(const char* text, char* buffer, int32_t size, const char** parts, int32_t most) const;
    bool LoadIconSheet(int32_t sheet, const char* texture, int32_t group, int32_t rows, int32_t cols,
                       uint32_t flags);
    bool CreateIconSheet(int32_t sheet, ITexture* texture, int32_t rows, int32_t cols, uint32_t flags);
    void SetFrameTexture(const char* name);
    void SetHighlightModel(const char* name);
    void ReleaseRowModels();
    // Widens the columns' widest texts by the row's parts.
    void MeasureRow(const char* text);

    int32_t GetTop() const { return m_iTop; }
    int32_t GetColumnCount() const { return m_uColumnCount; }
    const SColumn& GetColumn(int32_t c) const { return m_aColumns[c < 0 ? 0 : c >= kMaxColumns ? 3 : c]; }
    int32_t GetHoverRow() const { return m_iHoverRow; }
    int32_t GetRowModelCount() const { return m_pParts ? m_pParts->m_iRowModels : 0; }
    int32_t GetFrameRectCount() const { return m_pParts ? m_pParts->m_frameRects.GetCount() : 0; }
    const ITexture* GetFrameTexture() const { return m_pParts ? m_pParts->m_pFrameTexture : nullptr; }
    IModel* GetVisibleRowModel(int32_t i) const;
    bool HasIconSheet(int32_t sheet) const;
    const CProcIcons* GetIconGenerator(int32_t sheet) const;
    uint8_t m_uBoxFlags = kSelectWrap | kShowIcons | kHighlightPending;
    uint8_t m_uBoxFlags2 = 0;

  protected:
    SListBoxParts* m_pParts = nullptr;
    SColumn m_aColumns[kMaxColumns];
    int16_t m_iTop = 0;
    uint8_t m_uSpacing = 0;
    uint8_t m_uPageSize = 0;
    uint8_t m_uColumnCount = 1;
    int8_t m_iSkew = 0;
    int32_t m_iElementHeight = 0;
    int32_t m_iHoverRow = 0;
    handle_str<2> m_frameModelName;
    handle_str<2> m_frameModelDimmedName;
};

// The model list box and the codex list live in ListBoxModels.h.

// Where a column's text begins, relative to the box's left edge, as DrawRow places it.
int32_t ListBoxColumnStart(const CMenuItemListBox& box, int32_t column);
