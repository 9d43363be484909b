// An actor's powerup trigger dispatch through its stat cache's trigger nodes, on an actor
// carrying 20 attached powerups of which 2 take the trigger, against the entity's walk over
// all 20 with the same definitions: the node walk must take at most half the time.
#include <cstdint>

#include "GameBringUp.h"
#include "Ratio.h"
#include "actors/Actor.h"
#include "core/Command.h"
#include "entities/World.h"
#include "powerups/AttachedPowerup.h"
#include "powerups/EntityPowerups.h"
#include "powerups/Powerup.h"
#include "powerups/PowerupAllocation.h"
#include "powerups/PowerupObjects.h"
#include "powerups/PowerupTrigger.h"
#include "powerups/StatCache.h"
#include "ui/menus/MenuMgr.h"

namespace
{
constexpr int32_t kCarried = 20;
constexpr int32_t kListening = 2;
constexpr int32_t kDispatches = 64;

struct SScene
{
    SScene()
    {
        if (!bench::BringUpGame()) return;
        GetCommand().Execute("loadmap demo_zone");
        for (int i = 0; i < 3; ++i)
            GetClientObject().Update();
        GetMenuMgr().CloseAllMenus();
        for (int32_t i = 0; i < 4096 && !m_pCarrier; ++i)
            if (CActor* actor = AsActor(GetWorld()->GetEntityByIndex(i)); actor && actor->HasStatCacheSlot())
                m_pCarrier = actor;
        if (!m_pCarrier) return;
        // Lasting definitions; the first two take the touch trigger, the rest none.
        CPowerupAllocation& manager = GetPowerupAllocation();
        for (int32_t i = 0; i < kCarried; ++i)
        {
            TPowerupRef definition = manager.CreatePowerupDef(handle_str<0>("default"));
            if (!definition.IsValid()) return;
            definition.Get()->ParseKey("life", "-");
            // Removal on death would make every definition take the death trigger.
            definition.Get()->ParseKey("remove_on_death", "false");
            if (i < kListening) definition.Get()->EnableTrigger(kPowerupTouch);
            uint32_t source = m_pCarrier->GetHandle();
            if (!AddPowerup(m_pCarrier, definition, nullptr, source, 0, false, false, 0.0f)) return;
        }
        // The stat cache (and with it the node list) is brought up to date before timing;
        // it must list the two listeners only.
        const StatCache* cache = m_pCarrier->GetStatCache();
        int32_t nodes = 0;
        for (TNodeRef n = cache->triggerNodes; n.IsValid() && nodes < 400; n = n.Get()->GetNext())
            ++nodes;
        m_bReady = nodes == kListening && !(cache->mightFlags & StatCache::kMightNodesMissing);
    }
    int32_t CountAttached() const
    {
        int32_t n = 0;
        for (TAttachedRef at = GetAttachedHead(m_pCarrier); at.IsValid() && n < 400;
             at = at.Get()->GetNextLink())
            ++n;
        return n;
    }
    CActor* m_pCarrier = nullptr;
    bool m_bReady = false;
};

SScene& Scene()
{
    static SScene s_scene;
    return s_scene;
}

void NodeDispatch(benchmark::State& state)
{
    SScene& scene = Scene();
    if (!scene.m_bReady)
    {
        state.SkipWithError("no carrier with two listening powerups");
        return;
    }
    bench::SWork& work = bench::WorkOf("actor trigger nodes");
    CActor* actor = scene.m_pCarrier;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kDispatches; ++i)
            actor->DispatchPowerupTrigger(kPowerupTouch, SPowerupHandle{}, actor->GetHandle(), 0, 0);
        work.Record(uint64_t(scene.CountAttached()));
    }
}

void EntityWalk(benchmark::State& state)
{
    SScene& scene = Scene();
    if (!scene.m_bReady)
    {
        state.SkipWithError("no carrier with two listening powerups");
        return;
    }
    bench::SWork& work = bench::WorkOf("entity attached walk");
    CActor* actor = scene.m_pCarrier;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kDispatches; ++i)
            actor->CGameEntity::DispatchPowerupTrigger(kPowerupTouch, SPowerupHandle{}, actor->GetHandle(), 0,
                                                       0);
        work.Record(uint64_t(scene.CountAttached()));
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("actor trigger nodes", NodeDispatch)->Repetitions(9);
    benchmark::RegisterBenchmark("entity attached walk", EntityWalk)->Repetitions(9);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool ok = bench::PrintRatio("actor trigger nodes/repeats:9", "entity attached walk/repeats:9", 0.5);
    benchmark::Shutdown();
    bench::RemoveScratchUserData();
    return ok ? 0 : 1;
}
