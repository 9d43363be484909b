// The menu manager's procedural models: a model holding one interface generator.
#include "render/Model.h"
#include "render/ProcGeometry.h"
#include "ui/menus/MenuMgr.h"

CSafePtr<IModel>& CMenuMgr::CreateProcModel(CSafePtr<IModel>& out, IProcGeometryGenerator* generator)
{
    CreateModel(out, GetProceduralModelPolicy());
    if (!out) return out;
    if (!SetModelProcGeometry(out, generator, 0))
    {
        ReleaseModel(out);
        return out;
    }
    out->SetBounds({-0.01f, -0.01f, -0.01f}, {0.01f, 0.01f, 0.01f});
    return out;
}
