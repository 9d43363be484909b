// The text layer's models and drawing.
#include "ui/hud/TextLayer.h"

#include <cstdarg>
#include <cstdio>

#include "render/Model.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "render/Playfield.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/ProcRect.h"
#include "ui/menus/PopupDialog.h"

// Pairs a text generator with a model for each font line, so that strings queued here are drawn
// when the playfield renders the models. Models are built on first use, and Attach places them in
// a playfield at a given depth. The draw calls only queue strings in the line's generator, and are
// dropped while a popup dialog is open unless the layer's flag permits them. Release undoes
// Attach, after which a line can be built again.
bool CTextLayer::EnsureLine(int32_t line)
{
    if (line < 0 || line >= kLines || m_apModels[line]) return true;
    m_aLines[line].SetFont(line);
    CSafePtr<IModel> model;
    CreateModel(model, GetProceduralModelPolicy());
    if (!model) return true;
    // The line draws where the playfield's cull reaches the model: font 0 alpha-blended,
    // font 1 added (source alpha, one).
    IModelAttributes* attributes = model->GetAttributes();
    if (!attributes || !SetProcModelGenerator(model, &m_aLines[line], GetFontMgr().GetTexture(line)))
    {
        ReleaseModel(model);
        return true;
    }
    attributes->SetBlendMode(line == 0 ? 0 : 3);
    // Stored only once fully set up; after a failure the slot stays null and the next call tries
    // again.
    m_apModels[line] = model;
    return true;
}

// May be repeated: models already placed are not attached twice, and only their depth changes.
void CTextLayer::Attach(IPlayfield* frame, float depth)
{
    if (!frame) return;
    for (int32_t line = 0; line < kLines; ++line)
        EnsureLine(line);
    SetDepth(depth);
    for (IModel* model : m_apModels)
        if (model && !model->IsPlaced()) frame->AttachModel(model);
}

void CTextLayer::SetDepth(float depth)
{
    for (IModel* model : m_apModels)
    {
        if (!model) continue;
        // The bounds are fixed and wide in x and z, whatever strings are queued; depth is applied
        // along y.
        model->SetBounds({-10000.0f, 0.0f, -10000.0f}, {10000.0f, 0.0f, 10000.0f});
        Gap::Math::igMatrix44f transform;
        transform.makeIdentity();
        transform.setTranslation({0.0f, depth, 0.0f});
        if (IModelTransform* place = model->GetTransform()) place->SetMatrix(transform);
    }
}

// A null frame releases nothing. Each model is detached before its release, and loses its
// generator because that points into this layer's m_aLines.
void CTextLayer::Release(IPlayfield* frame)
{
    if (!frame) return;
    for (CSafePtr<IModel>& model : m_apModels)
    {
        if (!model) continue;
        if (model->IsPlaced()) frame->DetachModel(model);
        ClearProcModelGenerators(model);
        ReleaseModel(model);
        model = nullptr;
    }
}

// Drops queued strings only; the models stay built and attached.
void CTextLayer::Clear()
{
    for (CProcText& line : m_aLines)
        line.Clear();
}

bool CTextLayer::MayDraw() const
{
    return (m_uFlags & kDrawOverDialog) || !GetPopupDialog().IsOpen();
}

void CTextLayer::DrawText(int32_t line, int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight,
                          float scale, uint32_t flags, const float (&rgba)[4], const char* text)
{
    if (line < 0 || line >= kLines) return;
    // Runs before the dialog check, so the model gets built even when this string is dropped.
    EnsureLine(line);
    if (!MayDraw()) return;
    m_aLines[line].AddText(x, y, boxWidth, boxHeight, scale, flags, PackColor(rgba), text, -1, 0, -1);
}

void CTextLayer::DrawTextBox(int32_t line, float x, float y, float boxWidth, float boxHeight, float scale,
                             uint32_t flags, const float (&rgba)[4], const char* text)
{
    // The casts truncate toward zero, so 10.9 becomes 10.
    DrawText(line, int32_t(x), int32_t(y), int32_t(boxWidth), int32_t(boxHeight), scale, flags, rgba, text);
}

void CTextLayer::DrawTextF(int32_t line, int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight,
                           float scale, uint32_t flags, const float (&rgba)[4], const char* format, ...)
{
    if (line < 0 || line >= kLines || !format) return;
    EnsureLine(line);
    if (!MayDraw()) return;
    char text[4096];
    va_list arguments;
    va_start(arguments, format);
    // Output is cut to 4095 characters plus the terminator.
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    m_aLines[line].AddText(x, y, boxWidth, boxHeight, scale, flags, PackColor(rgba), text, -1, 0, -1);
}

// Strings added directly to the returned generator bypass MayDraw.
CProcText* CTextLayer::GetLine(int32_t line)
{
    if (line < 0 || line >= kLines) return nullptr;
    EnsureLine(line);
    return &m_aLines[line];
}

// Null for a line out of range or when its model could not be built.
IModel* CTextLayer::GetLineModel(int32_t line)
{
    if (line < 0 || line >= kLines) return nullptr;
    EnsureLine(line);
    return m_apModels[line];
}
