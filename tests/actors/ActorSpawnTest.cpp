// The actor factory's definition hooks, the actor's placement (placed or spawned) and the
// turn a carrier's release gives.
#include <cmath>

#include "actors/ActorTestSupport.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "collision/PathGrid.h"
#include "entities/EntityDefinitions.h"
#include "entities/GameEntity.h"
#include "entities/World.h"

namespace
{
// Covers how an actor comes to stand in the world: its definition checked by the factory, then the
// actor made directly, spawned from a definition, placed by hand or let go by a carrier. Expected
// positions come from SnapPointToPathGrid at run time, so the tests hold no cell coordinates of
// their own. Grunt makes an actor for the tests that call the placement themselves, while
// DefineGrunts registers the definitions that SpawnEntity looks up by name.
class ActorSpawnTest : public ActorTest
{
  protected:
    CActor* Grunt(std::map<std::string, std::string> keys, const SVec3& at)
    {
        // Written after the caller's keys are in the map, so it replaces any character they name.
        keys["character"] = "ash_grunt";
        CActor* actor = Spawn(std::move(keys));
        EXPECT_NE(actor, nullptr);
        if (!actor) return nullptr;
        actor->CancelThink();
        // A box 24 wide and 56 high with its bottom at z 0, so the origin is the middle of the
        // actor's base.
        actor->SetLocalBox({-12.0f, -12.0f, 0.0f}, {12.0f, 12.0f, 56.0f});
        actor->TeleportTo(at, {0.0f, 0.0f, 0.0f});
        return actor;
    }
    // Two zone definitions of the grunt: one placed on the grid when spawned, one spawned
    // where it stands.
    static void DefineGrunts(const char* placed, const char* exact)
    {
        // The two definitions differ only in "spawnexactlocation". A failed ASSERT returns from
        // this helper alone, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        IEntityDefinitions* defs = GetEntityDefinitions();
        ASSERT_NE(defs, nullptr);
        defs->AddCharacterDef(placed, "actor", "ash_grunt", 12, "enemy", false, nullptr);
        defs->AddCharacterDef(exact, "actor", "ash_grunt", 12, "enemy", false, nullptr);
        ASSERT_TRUE(defs->SetValue(exact, "spawnexactlocation", "true"));
    }
};
} // namespace

TEST_F(ActorSpawnTest, ADefinitionNamingACharacterTakesAUseAndUnloadingEndsIt)
{
    CCharacters& roster = GetCharacters();
    SCharacterRecord* record = roster.GetRecord(roster.FindCharacter("sela", -1));
    ASSERT_NE(record, nullptr);
    // The count on entry is the baseline, since the record may already be in use before the test
    // begins.
    const uint32_t uses = record->GetUseCount();
    CTestDef named("hero_def", {{"classname", "actor"}, {"character", "sela"}});
    CTestDef plain("plain_def", {{"classname", "actor"}});
    EXPECT_TRUE(CActor::s_factory.Validate(&plain));
    EXPECT_TRUE(CGameEntity::s_factory.Validate(&named)) << "only the actor's factory takes uses";
    EXPECT_EQ(record->GetUseCount(), uses);
    // Validating the same definition twice takes two uses; repeats are not merged.
    EXPECT_TRUE(CActor::s_factory.Validate(&named));
    EXPECT_TRUE(CActor::s_factory.Validate(&named));
    EXPECT_EQ(record->GetUseCount(), uses + 2);
    // This definition names no character, so preparing it must leave the count at the baseline
    // plus 2.
    EXPECT_TRUE(CActor::s_factory.PrepareDef(&plain));
    EXPECT_EQ(record->GetUseCount(), uses + 2);
    // The end of the character's use releases every use of its record.
    EXPECT_TRUE(CActor::s_factory.PrepareDef(&named));
    EXPECT_EQ(record->GetUseCount(), 0u);
}

TEST_F(ActorSpawnTest, APlacedActorStandsOnThePathGridUnlessItKeepsItsExactLocation)
{
    // A point off its cell's centre: the snap moves it there.
    const SVec3 at = {13.0f, -447.0f, 2.0f};
    SVec3 cell;
    ASSERT_TRUE(SnapPointToPathGrid(at, cell));
    // Without this offset both actors would end at the same point and the test would prove
    // nothing. A sum above 0.5 puts at least one axis more than 0.25 from the centre, far beyond
    // the 0.01 tolerance below.
    ASSERT_GT(std::fabs(cell.x - at.x) + std::fabs(cell.y - at.y), 0.5f) << "the point lies off the cell centre";
    CActor* snapped = Grunt({}, at);
    CActor* exact = Grunt({{"spawnexactlocation", "true"}}, at);
    ASSERT_TRUE(snapped && exact);
    // Grunt has teleported both actors to the same point, so any difference afterwards comes from
    // PlaceInWorld and the key.
    snapped->PlaceInWorld();
    exact->PlaceInWorld();
    EXPECT_NEAR(snapped->GetOrigin().x, cell.x, 0.01f);
    EXPECT_NEAR(snapped->GetOrigin().y, cell.y, 0.01f);
    EXPECT_FLOAT_EQ(exact->GetOrigin().x, at.x);
    EXPECT_FLOAT_EQ(exact->GetOrigin().y, at.y);
}

TEST_F(ActorSpawnTest, ASpawnedActorStandsOnItsCellsCentreUnlessItKeepsItsExactLocation)
{
    ASSERT_NO_FATAL_FAILURE(DefineGrunts("placed_grunt", "exact_grunt"));
    const SVec3 at = {13.0f, -447.0f, 0.0f};
    SVec3 cell;
    ASSERT_TRUE(SnapPointToPathGrid(at, cell));
    const struct
    {
        const char* m_pszDef;
        SVec3 m_vExpected;
    } kCases[] = {{"placed_grunt", cell}, {"exact_grunt", at}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.m_pszDef);
        CActor* actor = AsActor(SpawnEntity(c.m_pszDef, "", at, {0.0f, 0.0f, 0.0f}, -1));
        ASSERT_NE(actor, nullptr);
        EXPECT_NEAR(actor->GetOrigin().x, c.m_vExpected.x, 0.01f);
        EXPECT_NEAR(actor->GetOrigin().y, c.m_vExpected.y, 0.01f);
        // Both cases spawn at the same point, so the first actor must be gone before the second
        // arrives.
        GetWorld()->RemoveEntity(actor->GetHandle());
    }
}

TEST_F(ActorSpawnTest, ANewActorMarksItsPathGridCellWhetherPlacedOrNot)
{
    ASSERT_NO_FATAL_FAILURE(DefineGrunts("marking_grunt", "marking_exact_grunt"));
    const SVec3 at = {13.0f, -447.0f, 0.0f};
    // Handed straight to the factory's Create, so it needs no entry among the registered
    // definitions.
    CTestDef direct("direct_grunt", {{"character", "ash_grunt"}});
    // Spawned and placed, spawned where it stands, and made without a placement (twice, so
    // that one made right after a spawn is seen too).
    const char* const kCases[] = {"marking_grunt", "marking_exact_grunt", nullptr, "marking_grunt", nullptr};
    CPathGrid& grid = GetPathGrid();
    for (const char* defName : kCases)
    {
        SCOPED_TRACE(defName ? defName : "made directly");
        CActor* actor = defName ? AsActor(SpawnEntity(defName, "", at, {0.0f, 0.0f, 0.0f}, -1))
                                : AsActor(CActor::s_factory.Create("direct_grunt", &direct, at, {0.0f, 0.0f, 0.0f}));
        ASSERT_NE(actor, nullptr);
        // The cell is taken from where the actor ended up, because a snap may have moved it away
        // from the requested point.
        const CPathGrid::SCellPos c = grid.CellOf(actor->GetOrigin());
        // The test asks for no grid update before this check, so the mark has to be there as soon
        // as the actor is made.
        EXPECT_TRUE(grid.PeekCell(c.x, c.y).m_uFlagsA & kCellActor);
        // Gone, and the marks refreshed without it, its cell is clear for the next case.
        GetWorld()->RemoveEntity(actor->GetHandle());
        grid.Update(true);
        EXPECT_FALSE(grid.PeekCell(c.x, c.y).m_uFlagsA & kCellActor);
    }
}

TEST_F(ActorSpawnTest, AReleasedActorTurnsByItsYawOffsetAndIsPlacedOnTheGrid)
{
    // 0 degrees is the control: the release must place the actor on the grid even when there is no
    // turn to give.
    for (const float degrees : {0.0f, 90.0f})
    {
        SCOPED_TRACE(degrees);
        CActor* carrier = Grunt({}, {0.0f, -460.0f, 2.0f});
        CActor* carried = Grunt({}, {0.0f, -460.0f, 50.0f});
        ASSERT_TRUE(carrier && carried);
        carried->SetYawOffset(degrees);
        carried->ReleaseFromCarrier(carrier);
        // The offset is set in degrees but the angles are in radians, with yaw in z: 90 becomes
        // about 1.5708.
        EXPECT_NEAR(carried->GetAngles().z, degrees * 3.14159265f / 180.0f, 1e-4f);
        SVec3 cell;
        // Snapping the actor's own origin must give the same point back, which holds only if the
        // release left it on a cell centre.
        ASSERT_TRUE(SnapPointToPathGrid(carried->GetOrigin(), cell));
        EXPECT_NEAR(carried->GetOrigin().x, cell.x, 0.01f) << "placed again as it was let go";
        EXPECT_NEAR(carried->GetOrigin().y, cell.y, 0.01f);
        GetWorld()->RemoveEntity(carrier->GetHandle());
        GetWorld()->RemoveEntity(carried->GetHandle());
    }
}
