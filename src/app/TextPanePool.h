// The pool of ten text panes: rectangles of wrapped, coloured text that the popup
// dialogs and the conversation panel take when they set themselves up and give back
// when they are released. A request while all ten are taken is refused with null.
#pragma once
#include <cstdint>

#include "core/HandlePool.h"
#include "quib/string.h"
#include "render/Model.h"
#include "ui/hud/ProcText.h"

class CTextPane
{
  public:
    static constexpr int32_t kTextChars = 1024;
    // A line appended at once holds at most this many characters.
    static constexpr int32_t kLineChars = 512;

    // Creates the text model: a procedural-geometry model carrying this pane's generator,
    // with the default font when one is loaded. Without a free model the pane has none.
    CTextPane(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    // Releases the background and text models.
    ~CTextPane();
    // The text model; made again when a clear of the models (a zone load) took it away.
    IModel* GetTextModel();
    CTextPane(const CTextPane&) = delete;
    CTextPane& operator=(const CTextPane&) = delete;

    quib::string_vs<kTextChars + 1> m_sText;
    // Lines laid out so far and their total height; users reset both before filling.
    uint32_t m_uLineCount = 0;
    float m_fTextHeight = 0.0f;
    uint32_t m_uX;
    uint32_t m_uY;
    uint32_t m_uWidth;
    uint32_t m_uHeight;
    float m_afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t m_uWord = 1;
    CSafePtr<IModel> m_pBackgroundModel;
    CSafePtr<IModel> m_pTextModel;
    // The pane's text generator, one of the pool's ten kept beside the slots (a generator
    // does not fit a slot next to the pane's text).
    CProcText& m_text;
    void MakeTextModel();
    // Lines are only added while the pane is enabled.
    bool m_bEnabled = true;
};

using CTextPaneMgr = CSafeResMgrI<CTextPane, 10, 1664>;
static_assert(sizeof(CTextPane) <= 1664, "a text pane fits its pool slot");

// The pool, built on first use and destroyed at exit.
CTextPaneMgr& GetTextPaneMgr();

// Constructs a pane in the next free slot and stores it in `outPane`; when all ten are
// taken nothing is constructed and `outPane` is null. Returns `outPane`.
CTextPane* AllocTextPane(CTextPane*& outPane, uint32_t x, uint32_t y, uint32_t width, uint32_t height);

// Measures the text (at most kLineChars characters) with the pane's font, wrapped to the
// pane's width, queues it below the lines so far and advances the running text height
// by its height. Nothing for a null pane or text, or a disabled pane.
void AppendTextPaneLine(CTextPane* pane, const char* text, uint32_t flags);
// The pane's generator draws with the font and its model takes the font's texture.
void SetTextPaneFont(CTextPane* pane, int32_t font);

// Destroys the holder's pane and frees its slot; the holder is null afterwards, so a
// second call through the same holder does nothing.
void FreeTextPane(CTextPane*& holder);
