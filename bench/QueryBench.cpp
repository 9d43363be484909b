// A box query through an entity query over a full world of 256 entities spread on the
// grid, against testing every entity's box in a plain loop; the query must not be slower.
#include "Ratio.h"

#include <vector>

#include "collision/Query.h"
#include "entities/Entity.h"
#include "entities/EntityGrid.h"
#include "entities/World.h"

namespace
{
// An entity with a 10-unit box round its origin.
class CBoxEntity : public CEntity
{
  public:
    static CEntityFactory<CBoxEntity, CEntity> s_boxFactory;
    using CEntity::CEntity;
    IEntityFactory* GetFactory() const override { return &s_boxFactory; }
    const char* GetTypeName() const override { return "bench_box"; }
    // The box follows m_vOrigin, and both bounds are set to the same extent.
    void UpdateBounds() override
    {
        m_worldBox = {{m_vOrigin.x - 5, m_vOrigin.y - 5, m_vOrigin.z - 5},
                      {m_vOrigin.x + 5, m_vOrigin.y + 5, m_vOrigin.z + 5}};
        m_secondBox = m_worldBox;
    }
};
CEntityFactory<CBoxEntity, CEntity> CBoxEntity::s_boxFactory("bench_box", "ent");

// The same in an actor-sized block, so that the world's 256 slots can all be filled.
class CLargeBoxEntity final : public CBoxEntity
{
  public:
    static CEntityFactory<CLargeBoxEntity, CBoxEntity> s_largeFactory;
    using CBoxEntity::CBoxEntity;
    IEntityFactory* GetFactory() const override { return &s_largeFactory; }
    // Fills the object up to 2,176 bytes. CBoxEntity has to stay smaller than that, or the array
    // length is no longer valid.
    char m_acPad[2176 - sizeof(CBoxEntity)];
};
// The second name repeats the first name of the base class's factory above, so the two strings
// must change together.
CEntityFactory<CLargeBoxEntity, CBoxEntity> CLargeBoxEntity::s_largeFactory("bench_box_large", "bench_box");

constexpr SVec3 kBoxMin = {-150, -150, -50};
constexpr SVec3 kBoxMax = {150, 150, 50};

// Boxes that merely touch count as overlapping. Of the grid's columns only those centred on -75
// and 50 reach into -150 to 150 (the next ones, -200 and 175, end at -195 and 170), and the same
// holds for the rows, so four entities match.
bool Overlaps(const SBox& b)
{
    return b.m_vMin.x <= kBoxMax.x && b.m_vMax.x >= kBoxMin.x && b.m_vMin.y <= kBoxMax.y &&
           b.m_vMax.y >= kBoxMin.y && b.m_vMin.z <= kBoxMax.z && b.m_vMax.z >= kBoxMin.z;
}

int FillWorld()
{
    GetWorld()->Clear();
    GetEntityGrid()->Setup({-1000, -1000, -100}, {1000, 1000, 100}, {120, 120, 120});
    int made = 0;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
        {
            // Centres run from -950 to 925, which keeps every 10-unit box inside the grid's bounds
            // of -1000 to 1000.
            const SVec3 at = {-950.0f + i * 125.0f, -950.0f + j * 125.0f, 0.0f};
            // The first 224 entities are small and the last 32 large. The choice goes by the
            // number made, so a failed creation does not use up a place of either kind.
            IEntityFactory& factory = made < 224 ? static_cast<IEntityFactory&>(CBoxEntity::s_boxFactory)
                                                 : CLargeBoxEntity::s_largeFactory;
            made += factory.Create("box", nullptr, at, {0, 0, 0}) != nullptr;
        }
    return made;
}

void QueryBox(benchmark::State& state)
{
    int found = 0;
    bench::SWork& work = bench::WorkOf("CStaticQuery::FilterBox");
    for (auto _ : state)
    {
        // Creating and releasing the query is part of the measured time, and each pass releases
        // the query it made.
        CStaticQuery* query = CreateQueryAll(0);
        const int count = query->FilterBox(kBoxMin, kBoxMax, false, false);
        ReleaseQuery(query);
        found += count;
        work.Record(uint64_t(count));
    }
    benchmark::DoNotOptimize(found);
}

void PlainLoop(benchmark::State& state)
{
    IWorld* world = GetWorld();
    int found = 0;
    bench::SWork& work = bench::WorkOf("plain loop over every entity");
    for (auto _ : state)
    {
        int count = 0;
        for (int slot = 0; slot < CWorld::kSlots; ++slot)
            if (CEntity* entity = world->GetEntityByIndex(slot))
                if (const SBox* box = entity->GetCollisionBounds()) count += Overlaps(*box);
        found += count;
        work.Record(uint64_t(count));
    }
    benchmark::DoNotOptimize(found);
}
} // namespace

int main(int argc, char** argv)
{
    // Runs before FillWorld, which creates its entities through the factories.
    LinkEntityFactories();
    const int filled = FillWorld();
    // A partly filled world would make the plain loop cheaper and the ratio meaningless, so the
    // run stops here.
    if (filled < CWorld::kSlots)
    {
        std::fprintf(stderr, "the world could not be filled (%d entities)\n", filled);
        return 1;
    }
    benchmark::RegisterBenchmark("CStaticQuery::FilterBox", QueryBox)->Repetitions(9)->MinTime(0.1);
    benchmark::RegisterBenchmark("plain loop over every entity", PlainLoop)->Repetitions(9)->MinTime(0.1);
    bench::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::RunAll();
    const bool ok = bench::PrintRatio("CStaticQuery::FilterBox/min_time:0.100/repeats:9", "plain loop over every entity/min_time:0.100/repeats:9", 1.0);
    benchmark::Shutdown();
    // Empties the world while the factories, which are static objects, still exist.
    GetWorld()->Clear();
    return ok ? 0 : 1;
}
