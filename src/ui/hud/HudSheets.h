// The four HUD texture sheets: each a rectangle list in a procedural model hanging in an
// interface frame, drawn into every frame by naming a rectangle of the layout table.
// The HUD and the menu manager each own one sheets object.
#pragma once
#include <cstdint>

#include "render/Model.h"
#include "ui/hud/ProcRect.h"

class IPlayfield;

struct SHudSheets
{
    static constexpr int32_t kSheets = 4;
    enum : uint8_t
    {
        kLoaded = 1u << 0,
        kPcSheets = 1u << 1,
    };
    uint32_t textures[kSheets] = {};
    CProcHUD lists[kSheets];
    CSafePtr<IModel> models[kSheets];
    uint8_t flags = 0;

    SHudSheets() = default;
    SHudSheets(const SHudSheets&) = delete;
    SHudSheets& operator=(const SHudSheets&) = delete;

    void ClearLists();
    bool AllModelsPresent() const;
    // All four models to or from the frame's second draw list.
    void AttachModels(IPlayfield* frame);
    void DetachModels(IPlayfield* frame);
    // Nothing unless the sheets are loaded and the sheet's model exists.
    void AddRect(const float (&position)[3], const float (&size)[2], const float (&colour)[4], float rotation,
                 const float (&scale)[2], const float (&offset)[2], uint16_t coordIndex, int32_t sheet,
                 int8_t skew);
    void AddRectColored(const float (&position)[3], const float (&size)[2], const float (&colour)[4],
                        float rotation, float uScale, uint16_t coordIndex, int32_t sheet, int8_t skew);
    void AddArc(const float (&position)[3], const float (&radii)[2], const float (&angles)[2],
                uint8_t segments, const float (&colour)[4], const float (&scale)[2], const float (&offset)[2],
                float rotation, uint16_t coordIndex, int32_t sheet);
    // A bar of style 0, 1 or 2 on sheet 1.
    void DrawBar(const float (&position)[3], const float (&size)[2], float alpha, int32_t style);
    void DrawGlyphStrip(const float (&position)[3], const float (&size)[2], float alpha,
                        const float (&ends)[2]);
    CProcHUD* GetList(int32_t sheet);
};

// Loads the sheet textures once and makes the four models in the frame; pcSheets uses
// the three extra PC sheets.
void LoadHudTextures(SHudSheets& sheets, IPlayfield* frame, bool pcSheets);
void ReleaseHudTextures(SHudSheets& sheets, IPlayfield* frame);
