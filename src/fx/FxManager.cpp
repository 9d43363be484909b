// The effect manager accessor with its null manager.
#include "fx/FxManager.h"

namespace
{
class CNullFxManager final : public IFxManager
{
  public:
    uint32_t PlayEffect(const SFxRequest&) override { return 0; }
    uint32_t AllocPrimitive(const SFxRequest&) override { return 0; }
};

CNullFxManager g_nullFx;
IFxManager* g_pFx = nullptr;
} // namespace

IFxManager* GetFxManager()
{
    return g_pFx ? g_pFx : &g_nullFx;
}

void SetFxManager(IFxManager* manager)
{
    g_pFx = manager;
}

void ShutdownFxTemplates() {}
