// Fuzz target of the automap file reader: any bytes either load, and then the strips drawn
// around any centre stay inside the builder's room, or are refused whole; never a crash.
// The reader and the checks agree on every input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/ProcGeometry.h"
#include "ui/hud/AutoMap.h"
#include "ui/hud/AutomapGenerator.h"
#include "../support/StreamBuilder.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(CAutomapGenerator::kMaxFileBytes)) return 0;
    static CAutomapGenerator s_generator;
    static CStreamBuilder s_builder(512);
    SZamLayout layout;
    const bool sound = ParseZamLayout(data, int32_t(size), layout);
    const bool loaded = s_generator.LoadFromMemory(data, int32_t(size));
    if (sound != loaded || loaded != s_generator.HasData()) abort();
    if (!loaded) return 0;
    // The corner map and the large map over the map's middle and over a far corner.
    CAutoMap& grid = GetAutoMap();
    grid.SetEnabled(true);
    grid.RevealAll();
    SAutoMapShared& view = GetAutoMapShared();
    for (uint32_t mode : {1u, 2u})
        for (const float k : {20.5f, 0.0f, 45.0f})
        {
            view.mode = mode;
            view.zoom = mode == 1 ? 8 : 10;
            view.radius = float(view.zoom - 1) * 240.0f;
            view.scale = 0.05f;
            view.centre = {(float(layout.originX) + k) * 240.0f, (float(layout.originY) + k) * 240.0f, 0.0f};
            s_generator.Generate(s_builder, 0.0f, nullptr, false);
            if (s_builder.count < 0 || s_builder.count > int32_t(s_builder.store.size())) abort();
        }
    return 0;
}
