// The menu manager's procedural models: a model holding one interface generator.
#include "core/data/CacheHandles.h"
#include "render/Model.h"
#include "render/ModelProcGeometry.h"
#include "render/ProcGeometry.h"
#include "render/TextureCache.h"
#include "ui/menus/MenuMgr.h"

CSafePtr<IModel>& CMenuMgr::CreateProcModel(CSafePtr<IModel>& out, IProcGeometryGenerator* generator)
{
    CreateModel(out, GetProceduralModelPolicy());
    if (!out) return out;
    // The generator becomes the procedural component's only one; the playfield's cull
    // that reaches the model runs it.
    if (!SetProcModelGenerator(out, generator, 0))
    {
        ReleaseModel(out);
        return out;
    }
    out->SetBounds({-0.01f, -0.01f, -0.01f}, {0.01f, 0.01f, 0.01f});
    return out;
}

void CreateButtonHighlightModel(CSafePtr<IModel>& out, IProcGeometryGenerator* rect)
{
    GetMenuMgr().CreateProcModel(out, rect);
    if (!out) return;
    ITexture* texture = nullptr;
    GetTextureCache().GetTexture(texture, FormatPoolKeyStatic(3, "textures/ui/button_highlight.png"));
    SetProcModelTexture(out, GetTextureCache().GetHandle(texture));
}
