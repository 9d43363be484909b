// The powerup manager: the file reader, the definitions by name and their release, the
// class registries, the pools' handles, the shared powerups and the resistance lines.
#include <string>

#include "PowerupTestSupport.h"
#include "combat/AttackInfo.h"
#include "fx/FxManager.h"
#include "game/map/Map.h"

using namespace poweruptest;

namespace
{
// Numbers the names from first onwards, so separate calls can give names that do not collide:
// Elements(55, 1) yields p55 alone.
std::string Elements(int first, int count, const char* extra = "")
{
    std::string xml;
    for (int i = first; i < first + count; ++i)
        xml += "<powerup tag_name=\"p" + std::to_string(i) + "\" " + extra + "/>";
    return xml;
}
std::string File(const std::string& body)
{
    return "<powerups>" + body + "</powerups>";
}
} // namespace

TEST(PowerupFileReader, ReadsAtMost55ElementsAndCountsThoseThatMakeNothing)
{
    // The manager is shared by the tests, so whatever an earlier one left is cleared before
    // counting starts.
    CPowerupAllocation& manager = GetPowerupAllocation();
    manager.RegisterPowerupClasses();
    manager.ClearPowerupDefs();
    // Before any file is read, no name is found, even one that a file will hold.
    EXPECT_FALSE(manager.FindPowerupDef("p3").IsValid());

    struct SCase
    {
        const char* m_pszName;
        std::string m_xml;
        int32_t m_iDefinitions;
        bool m_bLoaded;
    };
    // The limit is on elements visited, not on definitions made. In the second row the two bad
    // classes use up two of the 55 visits, so p0 to p52 are made: 53.
    const SCase cases[] = {
        {"60 elements", File(Elements(0, 60)), 55, true},
        // An empty and an unknown class make nothing and still count as visited.
        {"empty and unknown classes",
         File("<powerup class=\"\" tag_name=\"a\"/><powerup class=\"nope\"/>" + Elements(0, 55)), 53, true},
        {"another root", "<powerupz>" + Elements(0, 3) + "</powerupz>", 0, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        ReadPowerups(c.m_xml);
        EXPECT_EQ(Used(GetPowerupDefPool()), c.m_iDefinitions);
        // Each definition made in these rows has a name of its own, so the pool and the name table
        // must agree.
        EXPECT_EQ(manager.GetNamedDefinitionCount(), c.m_iDefinitions);
        EXPECT_EQ(manager.ArePowerupsLoaded(), c.m_bLoaded);
        // Clearing has to empty the pool and drop the loaded mark; otherwise the row with the
        // wrong root would inherit a true from the row before it.
        manager.ClearPowerupDefs();
        EXPECT_EQ(Used(GetPowerupDefPool()), 0);
        EXPECT_FALSE(manager.ArePowerupsLoaded());
    }

    // A definition without "class" is a plain CPowerup.
    ReadPowerups(File("<powerup tag_name=\"plain\"/>"));
    const TPowerupRef plain = manager.FindPowerupDef("plain");
    ASSERT_TRUE(plain.IsValid());
    EXPECT_STREQ(plain.Get()->GetClassName()->c_str(), "default");
    // The cast would also succeed for a class derived from CPowerup, so the class name above is
    // what tells the plain one apart.
    EXPECT_NE(dynamic_cast<CPowerup*>(plain.Get()), nullptr);
}

TEST(PowerupFileReader, RefusesA56thNameAndASecondDefinitionOfOneName)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    manager.ClearPowerupDefs();
    // This fills the table of names to its limit of 55. The second reading adds to what is there
    // and does not replace it, so both of its elements run into a refusal.
    ReadPowerups(File(Elements(0, 55)));
    const TPowerupRef first = manager.FindPowerupDef("p3");
    ASSERT_TRUE(first.IsValid());
    const int32_t before = Used(GetPowerupDefPool());

    ReadPowerups(File(Elements(55, 1) + "<powerup tag_name=\"p3\" life=\"7\"/>"));
    // A refused definition must go back to the pool. If it stayed, it would hold a slot that no
    // name leads to.
    EXPECT_EQ(Used(GetPowerupDefPool()), before);
    EXPECT_FALSE(manager.FindPowerupDef("p55").IsValid());
    const TPowerupRef kept = manager.FindPowerupDef("p3");
    // The same handle shows that the first definition was kept, not rebuilt, and a life of 1 shows
    // that the later life="7" was not written into it.
    EXPECT_TRUE(SameRef(kept, first));
    EXPECT_FLOAT_EQ(kept.Get()->GetLife(nullptr), 1.0f);
}

TEST(PowerupFileReader, ReleasesUnnamedDefinitionsAndTheirChains)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    // The body holds one of each thing a definition can chain here: an effect, an affecter with a
    // scope, and a bolt-on. A forgotten chain therefore shows up in its own pool count.
    const std::string body = "<powerup effect=\"sparks\"><affecter attribute=\"move\" scope_powers=\"true\"/>"
                             "<bolton model=\"halo\"/></powerup>";
    manager.ClearPowerupDefs();
    // Repeating the load shows that each reset leaves the pools ready for the next reading.
    for (int load = 0; load < 3; ++load)
    {
        ReadPowerups(File(body + body));
        EXPECT_EQ(Used(GetPowerupDefPool()), 2);
        // With no names given, the definitions cannot be found by name, so the reset has to reach
        // them in some other way than through the name table.
        EXPECT_EQ(manager.GetNamedDefinitionCount(), 0);
        manager.ResetPowerupDefs();
        EXPECT_EQ(Used(GetPowerupDefPool()), 0);
        EXPECT_EQ(Used(GetAffecterPool()), 0);
        EXPECT_EQ(Used(GetScopePool()), 0);
        EXPECT_EQ(Used(GetFxCoreDataPool()), 0);
        EXPECT_EQ(Used(GetPowerupBoltOnPool()), 0);
    }
}

TEST(PowerupFileReader, ReadsAFileOfTheDataTreeAndRefusesAMissingOne)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    manager.RegisterPowerupClasses();
    manager.ClearPowerupDefs();
    WriteCompiled("data/powerups/test.xmlb", File("<powerup tag_name=\"from_disk\" life=\"2\"/>"));
    // The missing file is tried first, while nothing is loaded; after a good file the loaded mark
    // would prove nothing.
    manager.LoadPowerupFile("data/powerups/missing.xmlb");
    EXPECT_FALSE(manager.ArePowerupsLoaded());
    manager.LoadPowerupFile("data/powerups/test.xmlb");
    ASSERT_TRUE(manager.FindPowerupDef("from_disk").IsValid());
    EXPECT_FLOAT_EQ(manager.FindPowerupDef("from_disk").Get()->GetLife(nullptr), 2.0f);
}

TEST(PowerupRegistries, HoldTheClassesAndChooseTheAttachedClass)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    manager.RegisterPowerupClasses();
    // Both totals are fixed here, so adding or removing a registered class means changing the
    // number as well.
    EXPECT_EQ(manager.GetPowerupClassCount(), 46);
    EXPECT_EQ(manager.GetAttachedClassCount(), 16);
    for (const char* keyword : {"default", "freeze", "time_bomb", "chance_of_new_powerup"})
        EXPECT_NE(manager.FindPowerupFactory(handle_str<0>(keyword)), nullptr) << keyword;
    // Comparing factories shows that two keywords make the same attached class without creating an
    // object.
    EXPECT_EQ(manager.FindAttachedFactory(handle_str<0>("time_bomb")),
              manager.FindAttachedFactory(handle_str<0>("callevents")));
    // The charged bomb's exploded mark and the invulnerability's earlier state are the
    // same class flag.
    for (const char* keyword : {"charged", "invulnerable"})
        EXPECT_EQ(manager.FindAttachedFactory(handle_str<0>(keyword)),
                  manager.FindAttachedFactory(handle_str<0>("time_bomb")))
            << keyword;
    // Registration made one attached powerup and one node and gave them back.
    EXPECT_EQ(Used(GetAttachedPowerupPool()), 0);
    EXPECT_EQ(Used(GetVirtualFunctionNodePool()), 0);

    // There is no attached class for "freeze", so the default one is made and the keyword is
    // rewritten to match. A caller that still needs the original word must keep a copy.
    handle_str<0> freeze("freeze");
    TAttachedRef frozen = manager.CreateAttachedPowerup(freeze);
    ASSERT_TRUE(frozen.IsValid());
    EXPECT_STREQ(freeze.c_str(), "default");
    EXPECT_EQ(dynamic_cast<CAPTriggerEvents*>(frozen.Get()), nullptr);
    handle_str<0> bomb("time_bomb");
    TAttachedRef ticking = manager.CreateAttachedPowerup(bomb);
    ASSERT_TRUE(ticking.IsValid());
    EXPECT_STREQ(bomb.c_str(), "time_bomb");
    EXPECT_NE(dynamic_cast<CAPTriggerEvents*>(ticking.Get()), nullptr);
    manager.ReleaseAttachedPowerup(frozen);
    manager.ReleaseAttachedPowerup(ticking);
    EXPECT_EQ(Used(GetAttachedPowerupPool()), 0);

    // An unknown definition class has no fallback.
    EXPECT_FALSE(manager.CreatePowerupDef(handle_str<0>("nope")).IsValid());
    EXPECT_FALSE(manager.GetSharedPowerup(10).IsValid());
    EXPECT_STREQ(manager.GetSharedPowerupName(10), "");
    EXPECT_STREQ(manager.GetSharedPowerupName(9), "shared_burn");
}

TEST(PowerupPools, HandlesCarryGenerationAndIndexAndRefuseWhenFull)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    std::vector<TScopeRef> scopes;
    // The loop ends when the pool refuses, so the count below measures its real capacity.
    for (TScopeRef scope = manager.NewScope(); scope.IsValid(); scope = manager.NewScope())
        scopes.push_back(scope);
    EXPECT_EQ(Used(GetScopePool()), 128);
    std::vector<bool> seen(128, false);
    for (const TScopeRef& scope : scopes)
    {
        // (generation << 7) | index, the generation 1 or more.
        const uint32_t index = scope.m_uHandle & 127u;
        // As the generation starts at 1, a valid handle is never 0, which is kept for "none". The
        // lowest possible one is 1 << 7 = 128.
        EXPECT_GE(scope.m_uHandle >> 7, 1u);
        // With 128 handles and 128 possible indexes, no repeats means that each slot was handed
        // out once.
        EXPECT_FALSE(seen[index]);
        seen[index] = true;
        EXPECT_EQ(GetScopePool()->GetIndex(scope.m_uHandle), int32_t(index));
    }
    // A full pool gives the none reference.
    const TScopeRef none = manager.NewScope();
    EXPECT_EQ(none.m_uHandle, 0u);
    EXPECT_EQ(none.m_pPool, nullptr);

    // Free every slot but one, so that the next take reuses the freed one.
    TScopeRef stale = scopes[5];
    manager.FreeScope(scopes[5]);
    EXPECT_EQ(scopes[5].m_uHandle, 0u);
    EXPECT_FALSE(stale.IsValid());
    // A stale or repeated free changes nothing.
    manager.FreeScope(stale);
    manager.FreeScope(scopes[5]);
    EXPECT_EQ(Used(GetScopePool()), 127);
    TScopeRef again = manager.NewScope();
    // The index is the same and the generation is one higher, which adds 128: a handle of 133
    // (generation 1, index 5) would become 261. This is how an old reference is told from the new
    // owner of its slot.
    EXPECT_EQ(again.m_uHandle, stale.m_uHandle + (1u << 7));
    EXPECT_FALSE(stale.IsValid());
    // The new scope is not in the vector, whose entry 5 was cleared, so it is freed by itself. The
    // loop then passes over that cleared entry without effect.
    manager.FreeScope(again);
    for (TScopeRef& scope : scopes)
        manager.FreeScope(scope);
    EXPECT_EQ(Used(GetScopePool()), 0);
}

TEST(PowerupResistance, ChoosesTheLevelTextAndUsesOnlyAFittingFormat)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    // Starting from zeros shows that the 1 in the last component is written by the call.
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Without an entity the value is 0.1: text 202 with the name of 195 + 15.
    EXPECT_STREQ(manager.DescribeResistance(nullptr, 15, nullptr, colour), "Resists blows");
    EXPECT_FLOAT_EQ(colour[3], 1.0f);
    // Attributes 14 and 25 have no resistance line, and the answer is an empty string, not a null
    // pointer.
    EXPECT_STREQ(manager.DescribeResistance(nullptr, 14, nullptr, colour), "");
    EXPECT_STREQ(manager.DescribeResistance(nullptr, 25, nullptr, colour), "");
}

TEST(PowerupFileReader, ReadsScopedAffectersAndLeavesClassChildrenToTheirClasses)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    manager.ClearPowerupDefs();
    // The scope is a child element here, while other tests write its keys on the affecter itself.
    // Both forms have to limit the affecter.
    ReadPowerups(File(R"(
        <powerup tag_name="ward">
          <affecter attribute="resist_fire" level="0.5"><scope scope_damage="dmg_fire"/></affecter>
        </powerup>
        <powerup tag_name="scald" class="harming" life="3">
          <damageMod name="dmgmod_no_pain"/><damageMod name="dmgmod_trip"/>
        </powerup>
        <powerup tag_name="outer"><powerup tag_name="inner"/></powerup>)"));
    // Four powerup elements stand in the text, but the nested one is not counted.
    EXPECT_EQ(Used(GetPowerupDefPool()), 3);

    const TPowerupRef ward = manager.FindPowerupDef("ward");
    ASSERT_TRUE(ward.IsValid());
    const TAffecterRef fire = ward.Get()->FindAffecter(22);
    ASSERT_TRUE(fire.IsValid());
    EXPECT_FLOAT_EQ(fire.Get()->GetValue(nullptr, 0.0f), 0.5f);
    // An attack left at its defaults stands for the one outside the scope; the other differs from
    // it by the damage type alone.
    SAttackInfo punch;
    SAttackInfo flame;
    flame.uDamageType = 0x10000;
    EXPECT_FALSE(fire.Get()->AppliesTo(&punch, false, true));
    EXPECT_TRUE(fire.Get()->AppliesTo(&flame, false, true));

    const TPowerupRef scald = manager.FindPowerupDef("scald");
    ASSERT_TRUE(scald.IsValid());
    EXPECT_STREQ(scald.Get()->GetClassName()->c_str(), "harming");
    EXPECT_FLOAT_EQ(scald.Get()->GetLife(nullptr), 3.0f);
    // A nested definition belongs to the class that keeps it: the reader makes none.
    EXPECT_TRUE(manager.FindPowerupDef("outer").IsValid());
    EXPECT_FALSE(manager.FindPowerupDef("inner").IsValid());
    manager.ClearPowerupDefs();
    EXPECT_EQ(Used(GetAffecterPool()), 0);
    EXPECT_EQ(Used(GetScopePool()), 0);
}

// Effect records are loaded only while the zone is open to combat: a file read before any
// zone (the map starts locked) or in a locked zone keeps its effect ids at 0.
TEST(PowerupFileReader, PrecachesEffectsOnlyOutsideACombatLock)
{
    class CFxIds final : public IFxManager
    {
      public:
        void PlayEffect(const SFxPlayParams&) override {}
        uint32_t AllocPrimitive(const SFxPlayParams&) override { return 0; }
        // Answering 500 plus the group lets the test read the requested group from the stored id:
        // 503 means group 3. The counter shows whether the manager was asked at all.
        uint32_t GetEffectId(const char*, uint32_t group) override
        {
            ++m_iAsked;
            return 500 + group;
        }
        int32_t m_iAsked = 0;
    } fx;
    // The fake is a local object, so the earlier manager has to be put back before the function
    // ends and leaves a dangling pointer.
    IFxManager* previous = GetFxManager();
    SetFxManager(&fx);
    CPowerupAllocation& manager = GetPowerupAllocation();
    manager.ClearPowerupDefs();
    const std::string file = File("<powerup tag_name=\"glowing\" effect=\"demo_glow\"/>");
    // The fallback of 1 equals neither expected value, so a definition or effect that is not there
    // cannot pass for an id of 0.
    auto effectId = [&]
    {
        const TPowerupRef definition = manager.FindPowerupDef("glowing");
        return definition.IsValid() && definition.Get()->GetEffects().IsValid()
                   ? definition.Get()->GetEffects().Get()->GetEffectId()
                   : 1u;
    };
    ASSERT_TRUE(GetMap().IsZoneCombatLocked());
    ReadPowerups(file);
    EXPECT_EQ(effectId(), 0u);
    EXPECT_EQ(fx.m_iAsked, 0);
    // The definition has to go before the second reading, because a second one of the same name is
    // refused and the old id of 0 would stay.
    manager.ClearPowerupDefs();
    GetMap().SetZoneCombatLocked(false);
    ReadPowerups(file);
    EXPECT_EQ(effectId(), 503u); // the permanent category
    manager.ClearPowerupDefs();
    // The lock is shared state that this test expects to find closed, so it is closed again for
    // whatever runs next.
    GetMap().SetZoneCombatLocked(true);
    SetFxManager(previous);
}
