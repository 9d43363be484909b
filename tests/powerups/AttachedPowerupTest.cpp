// Attached powerups on the combat fixture's entities with the real powerup system:
// stacking, initialisation, the update, removals, the affect sums, the stat cache and the
// attack road's reads of them.
#include <cmath>
#include <string>
#include <vector>

#include "../combat/CombatTestSupport.h"
#include "PowerupTestSupport.h"
#include "collision/Query.h"
#include "combat/AttackInfo.h"
#include "core/Random.h"
#include "entities/World.h"
#include "powerups/EntityPowerups.h"
#include "powerups/StatCache.h"
#include "render/Scene.h"
#include "ui/menus/MenuMgr.h"

using namespace poweruptest;

namespace
{
// Every carrier reads as frozen.
class CScopeFrozen final : public IActorCombatQueries
{
  public:
    bool IsFrozen(const CPhysicalEntity*) override { return true; }
};

int32_t AttachedInUse()
{
    return GetAttachedPowerupPool()->GetPool().GetUsedCount();
}

// Holds the clock, the carriers and one stat cache for the tests below. Entities made with Carrier
// are remembered, and TearDown strips them and compares the attached pool with its count at the
// start, so a test that loses an attachment fails even when its own checks pass. Time moves only
// through Advance; nothing expires or ticks between two calls of it.
class AttachedPowerups : public CombatFixture
{
  protected:
    void SetUp() override
    {
        CombatFixture::SetUp();
        GetPowerupAllocation().RegisterPowerupClasses();
        // Taken before any carrier exists and after the base set-up, so the final comparison
        // counts what the test itself attached.
        m_iPoolAtStart = AttachedInUse();
        m_pCarrier = Carrier("hero", {0.0f, 0.0f, 0.0f});
        Run(m_fNow);
    }
    void TearDown() override
    {
        // Entities that are no longer in the world under their handle are skipped. The stripping
        // comes before the pool check, which would otherwise count powerups that a test left on
        // purpose, and before the base fixture takes the entities down.
        for (CGameEntity* entity : m_carriers)
            if (GetWorld()->GetEntity(entity->GetHandle()) == entity) RemovePowerupsBulk(entity, true, false);
        EXPECT_EQ(AttachedInUse(), m_iPoolAtStart);
        GetMenuMgr().CloseAllMenus();
        SetPowerupSystem(nullptr);
        CombatFixture::TearDown();
    }
    // A fighter without the fixture's placeholder powerup.
    CPhysicalEntity* Carrier(const char* team, SVec3 origin)
    {
        CPhysicalEntity* entity = Fighter(team, origin);
        entity->GetPowerupListRef() = {};
        m_carriers.push_back(entity);
        return entity;
    }
    // Steps the scheduler in 0.05 s steps; an event fires once the clock has passed it.
    void Advance(float seconds)
    {
        // The last step is cut to land on the end: 0.32 s runs as six steps of 0.05 and one of
        // 0.02. The small margin in the loop keeps a rounding remainder from adding another step.
        const float end = m_fNow + seconds;
        while (m_fNow < end - 1e-6f)
        {
            m_fNow = std::fmin(end, m_fNow + 0.05f);
            Run(m_fNow);
        }
    }
    void Destroy(CGameEntity* entity)
    {
        // Taken out of the list first, so that TearDown does not touch an entity that the world
        // has removed.
        std::erase(m_carriers, entity);
        GetWorld()->RemoveEntity(entity->GetHandle());
    }
    // A definition that non-actors may carry.
    static TPowerupRef Def(const std::string& attributes, const std::string& children = "",
                           const char* keyword = "default")
    {
        return MakeDefinition("allow_non_actors=\"true\" " + attributes, children, keyword);
    }
    // Returns the attachment that AddPowerup reports. When the stacking rules refresh an older
    // one, that is the older one and not a new one. A life of 0 means no override, so the
    // definition's life counts. The success check is an EXPECT because a fatal assertion cannot be
    // used in a function that returns a value.
    TAttachedRef Add(CGameEntity* entity, const TPowerupRef& definition, uint32_t source = 0,
                     float life = 0.0f)
    {
        TAttachedRef out;
        EXPECT_TRUE(AddPowerup(entity, definition, &out, source, 0, false, false, life));
        return out;
    }
    int32_t Count(CGameEntity* entity) const
    {
        int32_t n = 0;
        for (TAttachedRef at = GetAttachedHead(entity); at.IsValid(); at = at.Get()->GetNextLink())
            ++n;
        return n;
    }
    float Sum(CGameEntity* entity, int32_t attribute, int32_t type, const SAttackInfo* attack = nullptr)
    {
        // A value no sum here produces. If GetAffectValue left its output alone, the caller would
        // see -99 and not an identity such as 0 or 1.
        float value = -99.0f;
        GetAffectValue(entity, attribute, value, attack, type);
        return value;
    }
    // Resets and refills the fixture's single cache and returns a reference to it, so a result
    // held from an earlier call changes with the next one. Tests that study repeated rebuilds call
    // RecomputeStatCache directly, which keeps the cache's trigger nodes from the round before.
    const StatCache& Cache(CGameEntity* owner)
    {
        ResetStatCacheFor(&m_cache, owner);
        RecomputeStatCache(&m_cache);
        return m_cache;
    }
    static int32_t NodesInUse() { return GetVirtualFunctionNodePool()->GetPool().GetUsedCount(); }
    // The attachments the cache's trigger nodes name, from the list's head.
    std::vector<uint32_t> NodeTargets() const
    {
        std::vector<uint32_t> handles;
        // Follows the node list itself, so the order of the handles is the order in which the
        // nodes are linked.
        for (TNodeRef node = m_cache.triggerNodes; node.IsValid(); node = node.Get()->GetNext())
            handles.push_back(node.Get()->GetTarget().m_uHandle);
        return handles;
    }

    CPhysicalEntity* m_pCarrier = nullptr;
    std::vector<CGameEntity*> m_carriers;
    StatCache m_cache;
    int32_t m_iPoolAtStart = 0;
    float m_fNow = 1.0f;
};
} // namespace

// Attaches the same definition twice and counts. By default a timed powerup is refreshed and a
// permanent one is added beside the first; force_stack turns the first rule round, and no_stack or
// remove_on_node_end the second. Two special cases follow: pools that merge and replacement by the
// newer one.
TEST_F(AttachedPowerups, StackingRefreshesAddsOrReplaces)
{
    struct SCase
    {
        const char* m_pszName;
        const char* m_pszKeys;
        int32_t m_iCountAfterTwo;
    };
    const SCase cases[] = {
        {"timed refreshes", "life=\"5\"", 1},
        {"force_stack adds", "life=\"5\" force_stack=\"true\"", 2},
        {"permanent adds", "life=\"-1\"", 2},
        {"permanent no_stack refreshes", "life=\"-1\" no_stack=\"true\"", 1},
        {"permanent remove_on_node_end refreshes", "life=\"-1\" remove_on_node_end=\"true\"", 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        TPowerupRef definition = Def(c.m_pszKeys);
        const TAttachedRef first = Add(m_pCarrier, definition);
        // Two seconds lie between the attachments, less than the life of 5, so the first is still
        // there and a refreshed start time can be told from the original one.
        Advance(2.0f);
        const TAttachedRef second = Add(m_pCarrier, definition);
        EXPECT_EQ(Count(m_pCarrier), c.m_iCountAfterTwo);
        if (c.m_iCountAfterTwo == 1)
        {
            EXPECT_TRUE(SameRef(first, second));
            // Permanent powerups have a life of -1, so the start time is compared for the timed
            // row alone.
            if (first.Get()->GetLife() > 0.0f)
            {
                EXPECT_FLOAT_EQ(first.Get()->GetStartTime(), m_fNow);
            }
        }
        // The attachments go before their definition is released, and the next row starts from an
        // empty list.
        RemovePowerupsBulk(m_pCarrier, true, false);
        GetPowerupAllocation().ReleasePowerupDef(definition);
    }

    // A spend-damage pool merges and keeps its larger amount.
    TPowerupRef pool = Def("life=\"-1\"", "<affecter attribute=\"spend_damage\" level=\"40\"/>");
    // The definition is permanent and has no no_stack key, so by the table above a second one
    // would be added. The spend_damage affecter makes it merge instead, and its level of 40
    // becomes the amount.
    const TAttachedRef absorb = Add(m_pCarrier, pool);
    EXPECT_EQ(absorb.Get()->GetAmount(), 40);
    EXPECT_TRUE(SameRef(Add(m_pCarrier, pool), absorb));
    EXPECT_EQ(Count(m_pCarrier), 1);
    RemovePowerupsBulk(m_pCarrier, true, false);

    // With no_stack_use_new the older one goes 0.01 s later; both are listed till then.
    TPowerupRef renew = Def("life=\"5\" no_stack_use_new=\"true\"");
    const TAttachedRef older = Add(m_pCarrier, renew);
    const TAttachedRef newer = Add(m_pCarrier, renew);
    EXPECT_FALSE(SameRef(older, newer));
    EXPECT_EQ(Count(m_pCarrier), 2);
    // The removal is an event 0.01 s ahead, so a step of 0.02 s is enough to pass it and far too
    // short for the life of 5 s to matter.
    Advance(0.02f);
    EXPECT_EQ(Count(m_pCarrier), 1);
    EXPECT_FALSE(older.IsValid());
    EXPECT_TRUE(newer.IsValid());
}

TEST_F(AttachedPowerups, InitSetsLifeCountAndAmount)
{
    TPowerupRef permanent = Def("life=\"-1\" count=\"3\"");
    TAttachedRef p = Add(m_pCarrier, permanent);
    // A life of -1 marks a permanent powerup and its expiry time is 0. That 0 stands for no
    // expiry; compared with the clock as a time it would already be past.
    EXPECT_FLOAT_EQ(p.Get()->GetLife(), -1.0f);
    EXPECT_FLOAT_EQ(p.Get()->GetExpiryTime(), 0.0f);
    EXPECT_EQ(p.Get()->GetCount(), 3);
    Advance(500.0f);
    EXPECT_TRUE(p.IsValid()) << "a permanent powerup never expires";
    RemovePowerupsBulk(m_pCarrier, true, false);

    // An override above 0 wins and makes a permanent definition timed.
    TAttachedRef timed = Add(m_pCarrier, permanent, 0, 2.0f);
    EXPECT_FLOAT_EQ(timed.Get()->GetLife(), 2.0f);
    EXPECT_FLOAT_EQ(timed.Get()->GetExpiryTime(), m_fNow + 2.0f);
    // A timed powerup cannot become permanent: -1 stores 0 and it goes at the next update.
    timed.Get()->SetLife(-1.0f);
    EXPECT_FLOAT_EQ(timed.Get()->GetLife(), 0.0f);
    // Updates come a tenth of a second apart, so 0.15 s is sure to contain one. The same step is
    // used wherever a test waits for the next update.
    Advance(0.15f);
    EXPECT_FALSE(timed.IsValid());

    // The life range draws from the synchronised stream.
    TPowerupRef ranged = Def("life=\"2 4\"");
    const TAttachedRef drawn = Add(m_pCarrier, ranged);
    // The range is half open: 2 can be drawn, 4 cannot.
    EXPECT_GE(drawn.Get()->GetLife(), 2.0f);
    EXPECT_LT(drawn.Get()->GetLife(), 4.0f);
    RemovePowerupsBulk(m_pCarrier, true, false);

    // A spend-damage amount draws between its truncated bounds.
    TPowerupRef spend = Def("life=\"5\"", "<affecter attribute=\"spend_damage\" level=\"10.9 20.9\"/>");
    // Repeated because the amount is random; a single draw could fall inside the bounds by luck.
    // The levels 10.9 and 20.9 are cut to 10 and 20, and both ends are allowed.
    for (int i = 0; i < 8; ++i)
    {
        TAttachedRef s = Add(m_pCarrier, spend);
        EXPECT_GE(s.Get()->GetAmount(), 10);
        EXPECT_LE(s.Get()->GetAmount(), 20);
        RemovePowerupsBulk(m_pCarrier, true, false);
    }
    // Charges: a count of 1 is used up and removes the powerup; none left removes nothing.
    TAttachedRef charged = Add(m_pCarrier, Def("life=\"5\" count=\"1\""));
    EXPECT_TRUE(charged.Get()->ConsumeCount(charged));
    EXPECT_FALSE(charged.IsValid());
    TAttachedRef uncharged = Add(m_pCarrier, Def("life=\"5\""));
    EXPECT_FALSE(uncharged.Get()->ConsumeCount(uncharged));
    EXPECT_TRUE(uncharged.IsValid());
    // With neither source nor target alive the asset pool is 12.
    EXPECT_EQ(uncharged.Get()->GetAssetPoolId(), m_pCarrier->GetPoolId());
    handle_str<0> keyword("default");
    // Made straight from the allocation and never attached, so it has neither source nor carrier.
    // No entity's removal would reach it, which is why it is released by hand; otherwise the pool
    // check in TearDown would count it.
    TAttachedRef loose = GetPowerupAllocation().CreateAttachedPowerup(keyword);
    EXPECT_EQ(loose.Get()->GetAssetPoolId(), 12u);
    GetPowerupAllocation().ReleaseAttachedPowerup(loose);
    RemovePowerupsBulk(m_pCarrier, true, false);

    // Amounts saturate at the ends of 16 bits.
    EXPECT_EQ(SaturateAmount(80000.0f), 32767);
    EXPECT_EQ(SaturateAmount(-80000.0f), -32768);
    // The fraction is cut towards zero: -2.7 gives -2, where rounding down would give -3.
    EXPECT_EQ(SaturateAmount(-2.7f), -2);
    p = Add(m_pCarrier, permanent);
    p.Get()->SetAmount(40000.0f);
    EXPECT_EQ(p.Get()->GetAmount(), 32767);
}

TEST_F(AttachedPowerups, TheUpdateRemovesForAGoneSourceAndTicksEveryTenthSecond)
{
    CPhysicalEntity* caster = Carrier("hero", {500.0f, 0.0f, 0.0f});
    TPowerupRef definition = Def("life=\"-1\"");
    TAttachedRef p = Add(m_pCarrier, definition, caster->GetHandle());
    EXPECT_EQ(p.Get()->GetSource(), caster->GetHandle());
    Destroy(caster);
    // Losing the source does not remove the powerup at once. It stays attached until the carrier's
    // next update notices, so code that reads the list in between still meets it.
    EXPECT_TRUE(p.IsValid());
    Advance(0.15f);
    EXPECT_FALSE(p.IsValid()) << "a powerup whose source is gone is removed";

    // A timed powerup of 0.35 s is gone after four ticks, not before.
    TAttachedRef timed = Add(m_pCarrier, Def("life=\"0.35\""));
    // The first wait ends after 0.32 s, short of the life of 0.35. The second brings the total to
    // 0.42 s, past the fourth tick, so the powerup leaves at a tick and not at the exact moment
    // its life ends.
    Advance(0.32f);
    EXPECT_TRUE(timed.IsValid());
    Advance(0.1f);
    EXPECT_FALSE(timed.IsValid());
    EXPECT_FALSE(m_pCarrier->GetPowerupTickEvent()->IsPending()) << "an empty list stops the tick";
}

// The share radius is 300. The ally at 100 gets a copy, the ally at 900 is out of range, and the
// enemy at 50 is near enough but on the wrong team.
TEST_F(AttachedPowerups, AnAuraSharesWithAlliesInRangeOnceAndNotBeyondIt)
{
    CPhysicalEntity* near = Carrier("hero", {100.0f, 0.0f, 0.0f});
    CPhysicalEntity* far = Carrier("hero", {900.0f, 0.0f, 0.0f});
    CPhysicalEntity* enemy = Carrier("enemy", {50.0f, 0.0f, 0.0f});
    // share_life is 10 and the aura lives 3, so the copy's expiry can stay within the aura's only
    // if it is cut to it.
    TPowerupRef aura = Def("life=\"3\" share_radius=\"300\" share_life=\"10\"",
                           "<affecter attribute=\"atk_damage\" level=\"2\"/>");
    TAttachedRef own = Add(m_pCarrier, aura);
    Advance(0.15f);
    ASSERT_EQ(Count(near), 1);
    EXPECT_EQ(Count(far), 0);
    EXPECT_EQ(Count(enemy), 0);
    const TAttachedRef copy = GetAttachedHead(near);
    EXPECT_TRUE(copy.Get()->IsSharedCopy());
    EXPECT_TRUE(own.Get()->SharedLastUpdate());
    // The copy never outlives the powerup it came from and never shares again.
    EXPECT_LE(copy.Get()->GetExpiryTime(), own.Get()->GetExpiryTime() + 1e-4f);
    // The clock is near 1 in this test, so a next share time beyond 1000 is as good as never and
    // keeps copies from spreading the aura further.
    EXPECT_GT(copy.Get()->GetNextShareTime(), 1000.0f);
    const float firstNext = own.Get()->GetNextShareTime();
    // The aura's own next share lies ahead, by at most half a second.
    EXPECT_GT(firstNext, m_fNow);
    EXPECT_LE(firstNext, m_fNow + 0.5f);

    // An exhausted query pool skips the share and still moves the next share time.
    RemovePowerupsBulk(near, true, false);
    // Takes queries until the pool answers null, so the aura cannot get one for its search. The
    // near ally was stripped first, so a copy found on it later must be a new one.
    std::vector<CStaticQuery*> taken;
    while (CStaticQuery* q = CreateQueryAll(0))
        taken.push_back(q);
    // Longer than the half second between shares, so at least one share falls due while the pool
    // is empty. Both waits together with the first come to 1.55 s, within the aura's life of 3.
    Advance(0.7f);
    EXPECT_EQ(Count(near), 0);
    EXPECT_FALSE(own.Get()->SharedLastUpdate());
    EXPECT_GT(own.Get()->GetNextShareTime(), firstNext);
    // The queries have to be back in the pool before the next wait, or the share that should
    // succeed there would be skipped as well.
    for (CStaticQuery* q : taken)
        ReleaseQuery(q);
    Advance(0.7f);
    EXPECT_EQ(Count(near), 1);
}

TEST_F(AttachedPowerups, RemovalsByKind)
{
    CPhysicalEntity* enemySource = Carrier("enemy", {300.0f, 0.0f, 0.0f});
    CPhysicalEntity* goneSource = Carrier("enemy", {400.0f, 0.0f, 0.0f});
    TPowerupRef timed = Def("life=\"9\" tag_name=\"\"");
    TPowerupRef dead = Def("life=\"9\" attach_to_dead=\"true\" tag_name=\"dead\"");
    TPowerupRef permanent = Def("life=\"-1\" tag_name=\"perm\"");
    TPowerupRef freezing = Def("life=\"-1\" tag_name=\"ice\"", "", "freeze");
    // Starts each removal from the same four powerups. New ones are linked at the head, so the
    // list reads ice, perm, dead and then the unnamed timed one. The permanent one alone has a
    // source, an enemy.
    auto fill = [&]
    {
        RemovePowerupsBulk(m_pCarrier, true, false);
        Add(m_pCarrier, timed);
        Add(m_pCarrier, dead);
        Add(m_pCarrier, permanent, enemySource->GetHandle());
        Add(m_pCarrier, freezing);
    };
    // Lists the names from the head, each followed by a semicolon. The timed powerup has an empty
    // name, so "ice;perm;dead;;" means that all four are there and the last semicolon is its own.
    auto names = [&]
    {
        std::string out;
        for (TAttachedRef at = GetAttachedHead(m_pCarrier); at.IsValid(); at = at.Get()->GetNextLink())
            out += std::string(at.Get()->GetDefinition().Get()->GetName()->c_str()) + ";";
        return out;
    };
    fill();
    // With these arguments the permanent powerups and the one marked attach_to_dead are spared, so
    // just the timed one goes. The pair true, false used in fill and elsewhere takes everything.
    EXPECT_TRUE(RemovePowerupsBulk(m_pCarrier, false, true));
    EXPECT_EQ(names(), "ice;perm;dead;");
    fill();
    EXPECT_TRUE(RemovePowerupsByClass(m_pCarrier, handle_str<0>("freeze")));
    EXPECT_EQ(names(), "perm;dead;;");
    fill();
    // An empty name is matched like any other: it takes the unnamed powerup and is not read as
    // every name.
    EXPECT_TRUE(RemovePowerupsByName(m_pCarrier, ""));
    EXPECT_EQ(names(), "ice;perm;dead;");
    EXPECT_FALSE(RemovePowerupsByName(m_pCarrier, "nothing"));
    fill();
    // Deferred removal posts the detach; the powerup goes 0.01 s later.
    EXPECT_TRUE(RemovePowerupsByDef(m_pCarrier, dead, true));
    // The deferred call reports success although the list is still whole; a caller must not take
    // the powerup as gone when the call returns.
    EXPECT_EQ(names(), "ice;perm;dead;;");
    Advance(0.02f);
    EXPECT_EQ(names(), "ice;perm;;");
    fill();
    // The team is that of the source and not of the carrier. Powerups that were attached without a
    // source are left alone.
    EXPECT_TRUE(RemovePowerupsBySourceTeam(m_pCarrier, kFlagTeamEnemy));
    EXPECT_EQ(names(), "ice;dead;;");
    EXPECT_FALSE(RemovePowerupsBySourceTeam(m_pCarrier, 12));
    // Team 28 also takes those whose source left the world.
    fill();
    Add(m_pCarrier, Def("life=\"-1\" tag_name=\"orphan\""), goneSource->GetHandle());
    // No time passes between this and the removal below, so it is the removal call that takes the
    // orphan and not the carrier's update.
    Destroy(goneSource);
    EXPECT_TRUE(RemovePowerupsBySourceTeam(m_pCarrier, kFlagTeamNone));
    // The three powerups with a source of 0 stay: never having had a source is not the same as
    // having lost it.
    EXPECT_EQ(names(), "ice;perm;dead;;");
    TAttachedRef found;
    EXPECT_TRUE(FindPowerupByName(m_pCarrier, "perm", &found));
    EXPECT_TRUE(SameRef(found.Get()->GetDefinition(), permanent));
}

// Both entities carry a powerup, so a removal that trusted the reference without checking its
// carrier would show up as a wrong count on one of the lists. The same reference is then removed
// through its real carrier.
TEST_F(AttachedPowerups, RemovingAPowerupOfAnotherEntityChangesNothing)
{
    CPhysicalEntity* other = Carrier("hero", {200.0f, 0.0f, 0.0f});
    TAttachedRef theirs = Add(other, Def("life=\"-1\" tag_name=\"theirs\""));
    Add(m_pCarrier, Def("life=\"-1\""));
    EXPECT_FALSE(RemovePowerup(m_pCarrier, theirs));
    EXPECT_TRUE(theirs.IsValid());
    EXPECT_EQ(Count(other), 1);
    EXPECT_EQ(Count(m_pCarrier), 1);
    EXPECT_TRUE(RemovePowerup(other, theirs));
    EXPECT_FALSE(theirs.IsValid());
}

TEST_F(AttachedPowerups, DestroyedEntitiesAndStaleDefinitionsGiveTheirSlotsBack)
{
    CPhysicalEntity* doomed = Carrier("hero", {200.0f, 0.0f, 0.0f});
    for (int i = 0; i < 3; ++i)
        Add(doomed, Def("life=\"-1\""));
    EXPECT_EQ(AttachedInUse(), m_iPoolAtStart + 3);
    // No Advance follows: removing the entity from the world gives back its three slots at once
    // and does not wait for a tick.
    Destroy(doomed);
    EXPECT_EQ(AttachedInUse(), m_iPoolAtStart);

    // A definition released under its powerups (a zone teardown): gone by the next tick.
    TPowerupRef stale = Def("life=\"-1\"");
    Add(m_pCarrier, stale);
    Add(m_pCarrier, stale);
    // The attachments still name the released definition, and the list keeps both until the
    // update, so code that walks it in between has to expect a definition that is no longer valid.
    GetPowerupAllocation().ReleasePowerupDef(stale);
    EXPECT_EQ(Count(m_pCarrier), 2);
    Advance(0.15f);
    EXPECT_EQ(Count(m_pCarrier), 0);
    EXPECT_EQ(AttachedInUse(), m_iPoolAtStart);
}

TEST_F(AttachedPowerups, APowerupAttachedWhileAMenuIsOpenExpiresAfterItCloses)
{
    // The menu manager with its frames, and a plain pause menu live (no menu files here).
    if (!GetScene().IsInitialised()) GetScene().Init();
    if (!GetMenuMgr().IsInitialised()) GetMenuMgr().Init();
    MakeLive(CreateMenuByType(GetMenuMgr().GetMenuStore(), "pause", ""), nullptr);
    // Without an active menu the powerup would expire in the wait below, and the test would say
    // nothing about the pause.
    ASSERT_TRUE(GetMenuMgr().IsAnyMenuActive());
    TAttachedRef p = Add(m_pCarrier, Def("life=\"0.5\""));
    // Four times the life of 0.5 s passes here. The clock runs on and only the updates are held
    // back, so the life is used up behind the menu and the first update after it closes removes
    // the powerup.
    Advance(2.0f);
    EXPECT_TRUE(p.IsValid()) << "a tick while a menu is open updates nothing";
    GetMenuMgr().CloseAllMenus();
    Advance(0.15f);
    EXPECT_FALSE(p.IsValid());
}

// Sums affecters over a carrier's attachments by attribute id and type. As the results below tie
// them to the names, 43 is atk_damage, 44 atk_range, 50 atk_critical, 51 atk_vampire, 41 def_dodge
// and 74 reflect_chance.
TEST_F(AttachedPowerups, AffectSums)
{
    CPhysicalEntity* source = Carrier("hero", {300.0f, 0.0f, 0.0f});
    // Nothing attached: the identities.
    EXPECT_FLOAT_EQ(Sum(m_pCarrier, 43, AFFECT_SCALE), 1.0f);
    EXPECT_FLOAT_EQ(Sum(m_pCarrier, 43, AFFECT_ADD), 0.0f);
    Add(m_pCarrier,
        Def("life=\"-1\"", "<affecter attribute=\"atk_range\" level=\"2 6\"/>"
                           "<affecter attribute=\"atk_damage\" level=\"4\"/>"
                           "<affecter attribute=\"atk_critical\" level=\"0.5\"/>"
                           "<affecter attribute=\"atk_vampire\" affect_type=\"scale\" level=\"0.5\"/>"
                           "<affecter attribute=\"def_dodge\" affect_type=\"min\" level=\"0.5\"/>"));
    Add(m_pCarrier,
        Def("life=\"-1\"", "<affecter attribute=\"atk_critical\" level=\"0.25\"/>"
                           "<affecter attribute=\"atk_vampire\" affect_type=\"scale\" level=\"0.5\"/>"
                           "<affecter attribute=\"def_dodge\" affect_type=\"min\" level=\"0.25\"/>"));
    // No attached affecter has this attribute, so the mask answers no and the scale sum is the
    // identity 1. The mask can answer no with certainty only for the ids it covers.
    EXPECT_FALSE(AffectMaskHas(m_pCarrier, 53));
    EXPECT_FLOAT_EQ(Sum(m_pCarrier, 53, AFFECT_SCALE), 1.0f);
    EXPECT_TRUE(AffectMaskHas(m_pCarrier, 200)) << "ids beyond the set always may be present";
    SeedRandom(7, true);
    const float ranged = Sum(m_pCarrier, 44, AFFECT_ADD);
    EXPECT_GE(ranged, 2.0f);
    EXPECT_LT(ranged, 6.0f);
    // 4 to 4 draws nothing from the stream.
    SeedRandom(7, true);
    // The first draw after the seed is kept. The same seed is set again, the fixed value is
    // summed, and the next draw must still be that first one. Drawing for a fixed level would
    // shift every later result of the synchronised stream.
    const float before = RandomFloat(true);
    SeedRandom(7, true);
    EXPECT_FLOAT_EQ(Sum(m_pCarrier, 43, AFFECT_ADD), 4.0f);
    EXPECT_FLOAT_EQ(RandomFloat(true), before);
    // Adds give 0.5 + 0.25 = 0.75 and scales give 0.5 * 0.5 = 0.25. The mins of 0.5 and 0.25 are
    // both above the start value 0, so the result stays 0.
    EXPECT_FLOAT_EQ(Sum(m_pCarrier, 50, AFFECT_ADD), 0.75f);
    EXPECT_FLOAT_EQ(Sum(m_pCarrier, 51, AFFECT_SCALE), 0.25f);
    EXPECT_FLOAT_EQ(Sum(m_pCarrier, 41, AFFECT_MIN), 0.0f) << "a min starts from 0";
    int32_t rounded = 0;
    EXPECT_TRUE(GetAffectValueRounded(m_pCarrier, 43, rounded, nullptr, AFFECT_ADD));
    EXPECT_EQ(rounded, 4);

    // Rounding: 2.5 gives 3 and -2.5 gives -2.
    CPhysicalEntity* rounding = Carrier("hero", {0.0f, 300.0f, 0.0f});
    Add(rounding, Def("life=\"-1\"", "<affecter attribute=\"atk_damage\" level=\"2.5\"/>"
                                     "<affecter attribute=\"atk_range\" level=\"-2.5\"/>"));
    // Halves go upwards on both sides of zero, which differs from std::round, where -2.5 would
    // give -3.
    GetAffectValueRounded(rounding, 43, rounded, nullptr, AFFECT_ADD);
    EXPECT_EQ(rounded, 3);
    GetAffectValueRounded(rounding, 44, rounded, nullptr, AFFECT_ADD);
    EXPECT_EQ(rounded, -2);

    // A powerup whose source left the world contributes nothing.
    CPhysicalEntity* holder = Carrier("hero", {0.0f, -300.0f, 0.0f});
    Add(holder, Def("life=\"-1\"", "<affecter attribute=\"atk_damage\" level=\"7\"/>"), source->GetHandle());
    EXPECT_FLOAT_EQ(Sum(holder, 43, AFFECT_ADD), 7.0f);
    Destroy(source);
    // Read straight after the source is destroyed, before any update could remove the powerup: the
    // sum itself checks that the source still exists.
    EXPECT_FLOAT_EQ(Sum(holder, 43, AFFECT_ADD), 0.0f);
    EXPECT_FALSE(HasPowerupMatching(holder, 43, nullptr));

    // An aura is not found without a record.
    CPhysicalEntity* auraHolder = Carrier("enemy", {0.0f, 900.0f, 0.0f});
    Add(auraHolder,
        Def("life=\"-1\" share_radius=\"100\"", "<affecter attribute=\"def_dodge\" level=\"1\"/>"));
    EXPECT_FALSE(HasPowerupMatching(auraHolder, 41, nullptr));
    SAttackInfo attack;
    // The same aura is found once an attack record is passed, here one that names the aura's
    // carrier as its victim.
    attack.hVictim = auraHolder->GetHandle();
    EXPECT_TRUE(HasPowerupMatching(auraHolder, 41, &attack));

    // An add-only chance of 0.25 succeeds for about one draw in four.
    CPhysicalEntity* lucky = Carrier("hero", {900.0f, 900.0f, 0.0f});
    Add(lucky, Def("life=\"-1\"", "<affecter attribute=\"reflect_chance\" level=\"0.25\"/>"));
    // A fixed seed makes the count repeatable. 400 draws at 0.25 give about 100 hits, and the
    // bounds lie 30 to either side, some three and a half standard deviations.
    SeedRandom(99, true);
    int hits = 0;
    for (int i = 0; i < 400; ++i)
        hits += RollAffectChance(lucky, 74, nullptr);
    EXPECT_GT(hits, 70);
    EXPECT_LT(hits, 130);
    // This carrier has no reflect_chance affecter, so there is no chance to roll.
    EXPECT_FALSE(RollAffectChance(m_pCarrier, 74, nullptr));
}

TEST_F(AttachedPowerups, KnockbackAndRangeAffecters)
{
    Add(m_pCarrier, Def("life=\"-1\"", "<affecter attribute=\"atk_knockback_scale\" level=\"0.5\"/>"
                                       "<affecter attribute=\"atk_range\" level=\"10\"/>"
                                       "<affecter attribute=\"atk_range_scale\" level=\"2\"/>"));
    SAttackInfo plain;
    plain.sKnockback = 40;
    // The call reports true although the knockback keeps its value, so the result does not tell
    // whether that field changed. The scale of 0.5 takes effect once the attack has the automatic
    // knockback bit: 40 * 0.5 = 20 below.
    EXPECT_TRUE(ApplyAttackAffecters(m_pCarrier, &plain, nullptr, false));
    EXPECT_EQ(plain.sKnockback, 40) << "0.5 + 0 is not above 1.0";
    SAttackInfo automatic;
    automatic.sKnockback = 40;
    automatic.uDamageMods = kModAutoKnockback;
    ApplyAttackAffecters(m_pCarrier, &automatic, nullptr, false);
    EXPECT_EQ(automatic.sKnockback, 20);
    float range = 50.0f;
    EXPECT_TRUE(ApplyAttackAffecters(m_pCarrier, nullptr, &range, true));
    // The bonus is added before the scale is applied: (50 + 10) * 2 = 120. The other order would
    // give 110. No attack record is needed when a range alone is adjusted.
    EXPECT_FLOAT_EQ(range, 120.0f);
    EXPECT_FALSE(ApplyAttackAffecters(Carrier("hero", {0.0f, 500.0f, 0.0f}), &plain, nullptr, false));
}

TEST_F(AttachedPowerups, StatCacheFields)
{
    // Refers to the fixture's cache, so its defaults have to be read here, before the rows below
    // refill it. They are the values without any affecter: scales of 1, bonuses of 0, a move limit
    // of 2.5.
    const StatCache& fresh = Cache(m_pCarrier);
    EXPECT_FLOAT_EQ(fresh.maxHealthScale, 1.0f);
    EXPECT_FLOAT_EQ(fresh.gameSpeed, 1.0f);
    EXPECT_FLOAT_EQ(fresh.maxHealthBonus, 0.0f);
    EXPECT_FLOAT_EQ(fresh.moveLimit, 2.5f);
    EXPECT_FLOAT_EQ(fresh.healthRegenCap, 1.0f);
    EXPECT_FALSE(fresh.IsDirty());

    struct SCase
    {
        const char* m_pszName;
        std::string m_affecters;
        // A plain function pointer, so the lambdas in the table cannot capture anything and judge
        // the cache by its fields alone.
        bool (*m_check)(const StatCache&);
    };
    auto affecter = [](const char* attribute, const char* type, const char* level)
    {
        return std::string("<affecter attribute=\"") + attribute + "\" affect_type=\"" + type +
               "\" level=\"" + level + "\"/>";
    };
    // Resistances are whole hundredths with a part rounded up, so 0.251 counts as 26, and they
    // stop at 127 and -127. Affecters apply in chain order: for game_speed (1 + 0.5) * 2 = 3, but
    // 1 * 2 + 0.5 = 2.5. The max type is no common rule, since for move the last value wins and
    // for health_regen the smallest. Scales of 0 are ignored for physics and move, yet def_damage
    // reads 0 as invulnerable.
    const SCase cases[] = {
        {"maxhealth scales multiply",
         affecter("maxhealth", "scale", "1.5") + affecter("maxhealth", "scale", "2"),
         [](const StatCache& c) { return c.maxHealthScale == 3.0f; }},
        {"maxhealth adds add", affecter("maxhealth", "add", "50") + affecter("maxhealth", "add", "-20"),
         [](const StatCache& c) { return c.maxHealthBonus == 30.0f; }},
        {"maxhealth min changes nothing", affecter("maxhealth", "min", "5"),
         [](const StatCache& c) { return c.maxHealthBonus == 0.0f && c.maxHealthScale == 1.0f; }},
        {"resist_fire add", affecter("resist_fire", "add", "0.5"),
         [](const StatCache& c) { return c.resistances[7] == 50; }},
        {"resist_fire scale changes nothing", affecter("resist_fire", "scale", "0.5"),
         [](const StatCache& c) { return c.resistances[7] == 0; }},
        {"resist_all 0.251 adds 26 to the first five", affecter("resist_all", "add", "0.251"),
         [](const StatCache& c)
         {
             return c.resistances[0] == 26 && c.resistances[4] == 26 && c.resistances[5] == 0 &&
                    c.resistances[7] == 0;
         }},
        {"resist_all 2.0 stops at the limit", affecter("resist_all", "add", "2"),
         [](const StatCache& c) { return c.resistances[0] == 127 && c.resistances[4] == 127; }},
        {"resist_all -2.0 stops at the limit", affecter("resist_all", "add", "-2"),
         [](const StatCache& c) { return c.resistances[1] == -127; }},
        {"physics scale 0 is ignored", affecter("physics", "scale", "0"),
         [](const StatCache& c) { return c.physicsScale == 1.0f; }},
        {"game_speed add then scale",
         affecter("game_speed", "add", "0.5") + affecter("game_speed", "scale", "2"),
         [](const StatCache& c) { return c.GetSpeedFactor() == 3.0f; }},
        {"game_speed scale then add",
         affecter("game_speed", "scale", "2") + affecter("game_speed", "add", "0.5"),
         [](const StatCache& c) { return c.GetSpeedFactor() == 2.5f; }},
        {"def_damage scale 0 is invulnerable", affecter("def_damage", "scale", "0"),
         [](const StatCache& c) { return c.IsInvulnerable(); }},
        {"structure 2 is invulnerable", affecter("structure", "add", "2"),
         [](const StatCache& c) { return c.IsInvulnerable() && c.structure == 2.0f; }},
        {"negative structure", affecter("structure", "add", "-3"),
         [](const StatCache& c) { return !c.IsInvulnerable() && c.structure == -3.0f; }},
        {"might_heaviness 15 plus 3 stays 15",
         affecter("might_heaviness", "add", "15") + affecter("might_heaviness", "add", "3"),
         [](const StatCache& c) { return c.GetMightLevel() == 15; }},
        {"might_heaviness below 0 is 0", affecter("might_heaviness", "add", "-4"),
         [](const StatCache& c) { return c.GetMightLevel() == 0; }},
        {"might_structure 15 plus 3 stays 15",
         affecter("might_structure", "add", "15") + affecter("might_structure", "add", "3"),
         [](const StatCache& c) { return c.mightStructure == 15; }},
        {"move max: the last wins", affecter("move", "max", "3") + affecter("move_attack", "max", "1.5"),
         [](const StatCache& c) { return c.moveLimit == 1.5f; }},
        {"health_regen max keeps the smallest",
         affecter("health_regen", "max", "0.5") + affecter("health_regen", "max", "0.8"),
         [](const StatCache& c) { return c.healthRegenCap == 0.5f; }},
        {"invisible sets its state bit", affecter("invisible", "add", "1"),
         [](const StatCache& c) { return (c.stateFlags & StatCache::kStateInvisible) != 0; }},
        {"def_pain multiplies whatever the type",
         affecter("def_pain", "min", "0.5") + affecter("def_pain", "add", "0.5"),
         [](const StatCache& c) { return c.painDefScale == 0.25f; }},
        {"move scale 0 is ignored, move add adds",
         affecter("move", "scale", "0") + affecter("move", "add", "0.5"),
         [](const StatCache& c) { return c.moveScale == 1.0f && c.moveBonus == 0.5f; }},
        {"energy_regen below 0 lowers the floor, not the scale",
         affecter("energy_regen", "scale", "-0.5") + affecter("energy_regen", "scale", "2"),
         [](const StatCache& c) { return c.energyRegenFloor == -0.5f && c.energyRegenScale == 2.0f; }},
        {"health_regen add, scale and max",
         affecter("health_regen", "add", "3") + affecter("health_regen", "scale", "2") +
             affecter("health_regen", "max", "0.5"),
         [](const StatCache& c)
         { return c.healthRegen == 3.0f && c.healthRegenScale == 2.0f && c.healthRegenCap == 0.5f; }},
        {"scale_factor add then scale",
         affecter("scale_factor", "add", "0.5") + affecter("scale_factor", "scale", "2"),
         [](const StatCache& c) { return c.scaleFactor == 3.0f; }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        TPowerupRef definition = Def("life=\"-1\"", c.m_affecters);
        Add(m_pCarrier, definition);
        // The row's affecters share one definition and one attachment, so the order in the string
        // is the order of the chain. The cache is reset before each sum, and no row can colour the
        // next.
        EXPECT_TRUE(c.m_check(Cache(m_pCarrier)));
        RemovePowerupsBulk(m_pCarrier, true, false);
        GetPowerupAllocation().ReleasePowerupDef(definition);
    }
}

// "def_pickup" marks its carrier "nopickup" and touches no other flag (the in-view flag
// beside it in the mask's numbering stays as it was); the rebuild after it goes clears it.
TEST_F(AttachedPowerups, DefPickupMarksTheCarrierNoPickupUntilItGoes)
{
    // The in-view flag is set beforehand on a copy of the words that is then written back.
    // Checking it after both rebuilds shows that neither setting nor clearing the no-pickup flag
    // touches it.
    SEntityFlags flags = m_pCarrier->GetFlags();
    flags.Set(kFlagInView);
    m_pCarrier->SetFlagWords(flags);
    TPowerupRef definition = Def("life=\"-1\"", "<affecter attribute=\"def_pickup\" level=\"1\"/>");
    Add(m_pCarrier, definition);
    EXPECT_TRUE(Cache(m_pCarrier).stateFlags & StatCache::kStateNoPickup);
    EXPECT_TRUE(m_pCarrier->TestFlag(kFlagNoPickup));
    EXPECT_TRUE(m_pCarrier->TestFlag(kFlagInView));
    RemovePowerupsBulk(m_pCarrier, true, false);
    // The carrier's flag is read after another rebuild, since it is the rebuild that clears it,
    // not the removal of the powerup.
    EXPECT_FALSE(Cache(m_pCarrier).stateFlags & StatCache::kStateNoPickup);
    EXPECT_FALSE(m_pCarrier->TestFlag(kFlagNoPickup));
    EXPECT_TRUE(m_pCarrier->TestFlag(kFlagInView));
    GetPowerupAllocation().ReleasePowerupDef(definition);
}

// Copies of one definition (a stack) sum one copy at a time, in the list's order: the
// same float results as adding or multiplying once per copy, also where two affecters of
// the stack share a field and where another definition's copies lie between them.
TEST_F(AttachedPowerups, StackedCopiesSumOneCopyAtATime)
{
    auto affecter = [](const char* attribute, const char* type, const char* level)
    {
        return std::string("<affecter attribute=\"") + attribute + "\" affect_type=\"" + type +
               "\" level=\"" + level + "\"/>";
    };
    TPowerupRef stack = Def("life=\"-1\"", affecter("maxhealth", "scale", "1.1") + affecter("move", "add", "0.1") +
                                               affecter("resist_fire", "add", "0.1"));
    for (int i = 0; i < 8; ++i)
        Add(m_pCarrier, stack);
    // The expected values are built with the same float steps, one per copy. EXPECT_EQ compares
    // exactly, so a shortcut such as raising 1.1 to the eighth power or multiplying 0.1 by 8 may
    // miss by the last bit and fail.
    float scale = 1.0f, move = 0.0f;
    for (int i = 0; i < 8; ++i)
    {
        scale *= 1.1f;
        move += 0.1f;
    }
    const StatCache& summed = Cache(m_pCarrier);
    EXPECT_EQ(summed.maxHealthScale, scale);
    EXPECT_EQ(summed.moveBonus, move);
    EXPECT_EQ(summed.resistances[7], 80);
    RemovePowerupsBulk(m_pCarrier, true, false);
    GetPowerupAllocation().ReleasePowerupDef(stack);

    // A stacked resistance stops at 127 going up (a carrier that is no actor has no cap)
    // and at -127 going down, as one copy at a time does.
    for (const auto& [level, expected] : {std::pair{"0.3", 127}, std::pair{"-0.3", -127}, std::pair{"-0.05", -40}})
    {
        // At 0.3 a copy adds 30: four make 120 and the fifth reaches the limit of 127, where the
        // rest leave it. At -0.05 eight copies make -40 and no limit is met.
        TPowerupRef resist = Def("life=\"-1\"", affecter("resist_fire", "add", level));
        for (int i = 0; i < 8; ++i)
            Add(m_pCarrier, resist);
        EXPECT_EQ(Cache(m_pCarrier).resistances[7], expected) << level;
        RemovePowerupsBulk(m_pCarrier, true, false);
        GetPowerupAllocation().ReleasePowerupDef(resist);
    }

    TPowerupRef shared = Def("life=\"-1\"", affecter("maxhealth", "scale", "1.1") + affecter("maxhealth", "scale", "0.7"));
    for (int i = 0; i < 8; ++i)
        Add(m_pCarrier, shared);
    // Both affecters feed the same field, so the factors must alternate copy by copy. Multiplying
    // all the 1.1s first and the 0.7s afterwards is equal on paper but can round differently.
    scale = 1.0f;
    for (int i = 0; i < 8; ++i)
    {
        scale *= 1.1f;
        scale *= 0.7f;
    }
    EXPECT_EQ(Cache(m_pCarrier).maxHealthScale, scale);
    RemovePowerupsBulk(m_pCarrier, true, false);
    GetPowerupAllocation().ReleasePowerupDef(shared);

    // Two copies, one of another definition, two more: 1 + 0.5 + 0.5, times 2, + 0.5 + 0.5.
    TPowerupRef adds = Def("life=\"-1\"", affecter("game_speed", "add", "0.5"));
    TPowerupRef doubles = Def("life=\"-1\"", affecter("game_speed", "scale", "2"));
    for (const TPowerupRef& definition : {adds, adds, doubles, adds, adds})
        Add(m_pCarrier, definition);
    // Joining the copies on both sides of the other definition into one stack would give (1 + 2) *
    // 2 = 6, so equal definitions may be summed together only while they are neighbours in the
    // list.
    EXPECT_EQ(Cache(m_pCarrier).gameSpeed, 5.0f);
    RemovePowerupsBulk(m_pCarrier, true, false);
    GetPowerupAllocation().ReleasePowerupDef(adds);
    GetPowerupAllocation().ReleasePowerupDef(doubles);
}

// A stack whose affecters each feed a field of their own is summed per field for all its
// copies at once; rebuild after rebuild that gives what one copy at a time gives, whatever
// value the field holds when the stack comes (another definition before it) and however
// many copies there are, also for a second cache summing the same stack.
TEST_F(AttachedPowerups, ACountedStackSumsFromEachStartAndCopyCount)
{
    auto affecter = [](const char* attribute, const char* type, const char* level)
    {
        return std::string("<affecter attribute=\"") + attribute + "\" affect_type=\"" + type +
               "\" level=\"" + level + "\"/>";
    };
    TPowerupRef stack = Def("life=\"-1\"", affecter("maxhealth", "scale", "1.1") + affecter("move", "add", "0.1"));
    TPowerupRef before = Def("life=\"-1\"", affecter("maxhealth", "scale", "3.3") + affecter("move", "add", "0.7"));
    CPhysicalEntity* other = Carrier("hero", {10.0f, 0.0f, 0.0f});
    struct SCase
    {
        bool before;
        int copies;
        bool otherCarrier;
    };
    // The order matters: the first setting is repeated at once and comes back after others with a
    // different start, copy count or carrier. A sum remembered from an earlier row would give
    // wrong values here unless it was tied to all three.
    const SCase cases[] = {{false, 8, false}, {false, 8, false}, {true, 8, false}, {false, 5, false},
                           {true, 3, true},   {false, 8, true},  {false, 8, false}, {true, 1, false}};
    for (const SCase& c : cases)
    {
        CGameEntity* carrier = c.otherCarrier ? static_cast<CGameEntity*>(other) : m_pCarrier;
        // The newest attachment heads the list: the other definition applies first.
        for (int i = 0; i < c.copies; ++i)
            Add(carrier, stack);
        if (c.before) Add(carrier, before);
        // What the fields hold when the stack begins: 3.3 and 0.7 if the other definition went
        // first, otherwise the identities 1 and 0.
        float scale = c.before ? 3.3f : 1.0f, move = c.before ? 0.7f : 0.0f;
        for (int i = 0; i < c.copies; ++i)
        {
            scale *= 1.1f;
            move += 0.1f;
        }
        // The second round sums an unchanged list, so a result that was kept from the first has to
        // be equal to the last bit.
        for (int rebuild = 0; rebuild < 2; ++rebuild)
        {
            const StatCache& summed = Cache(carrier);
            EXPECT_EQ(summed.maxHealthScale, scale) << c.before << " " << c.copies << " " << rebuild;
            EXPECT_EQ(summed.moveBonus, move) << c.before << " " << c.copies << " " << rebuild;
        }
        RemovePowerupsBulk(carrier, true, false);
    }
    GetPowerupAllocation().ReleasePowerupDef(stack);
    GetPowerupAllocation().ReleasePowerupDef(before);
}

// Rebuild after rebuild the cache follows its affecters as they stand: a changed level,
// attribute or share filter, an affecter added or taken out of the chain, the
// attachments' own level, and a second cache summing the same definition.
TEST_F(AttachedPowerups, ARebuildFollowsChangesToTheAffectersAndLevels)
{
    TPowerupRef definition = Def("life=\"-1\"", "<affecter attribute=\"maxhealth\" affect_type=\"scale\" "
                                                  "level=\"1.5\"/><affecter attribute=\"move\" level=\"0.5\"/>");
    const TAttachedRef first = Add(m_pCarrier, definition);
    const TAttachedRef second = Add(m_pCarrier, definition);
    ASSERT_TRUE(first.IsValid() && second.IsValid());
    // ParseKey is called on CAffecter here while the chain hands out the interface type, hence the
    // casts. The chain follows the markup, so the head is the maxhealth scale and the next link
    // the move add.
    CAffecter* scale = static_cast<CAffecter*>(definition.Get()->GetAffecters().Get());
    ASSERT_TRUE(scale && scale->GetNext()->IsValid());
    // Copied out of the link. Once the affecter is taken out of the chain the link names something
    // else, and this copy is still needed to free it.
    TAffecterRef moveRef = *scale->GetNext();
    CAffecter* move = static_cast<CAffecter*>(moveRef.Get());
    // Recomputes without a reset, unlike Cache, so anything the cache keeps between rebuilds is
    // still there and has to notice the edits made in between.
    auto rebuild = [&]() -> const StatCache&
    {
        RecomputeStatCache(&m_cache);
        return m_cache;
    };
    // Two copies: 1.5 * 1.5 = 2.25 for the scale and 0.5 + 0.5 = 1 for the move bonus.
    EXPECT_EQ(Cache(m_pCarrier).maxHealthScale, 2.25f);
    EXPECT_EQ(rebuild().maxHealthScale, 2.25f);
    EXPECT_EQ(m_cache.moveBonus, 1.0f);

    scale->ParseKey("level", "2");
    EXPECT_EQ(rebuild().maxHealthScale, 4.0f);
    // The affecter keeps its level and changes its field: both halves move from the move bonus to
    // the jump bonus, and the old field has to fall back to 0.
    move->ParseKey("attribute", "jump");
    EXPECT_EQ(rebuild().moveBonus, 0.0f);
    EXPECT_EQ(m_cache.jumpBonus, 1.0f);

    TAffecterRef extra = GetPowerupAllocation().NewAffecter();
    ASSERT_TRUE(extra.IsValid());
    static_cast<CAffecter*>(extra.Get())->ParseKey("attribute", "maxhealth");
    static_cast<CAffecter*>(extra.Get())->ParseKey("level", "10");
    // The attachments hold no copy of the affecters: both take up the new one through their
    // definition, which gives 2 * 10 = 20.
    definition.Get()->AddAffecter(extra);
    EXPECT_EQ(rebuild().maxHealthBonus, 20.0f);
    TAffecterRef head = definition.Get()->GetAffecters();
    // The removed affecter is not the head, so the local head variable stays as it is and the
    // definition's chain needs no new head. Remove just unlinks; the affecter is freed separately
    // below.
    scale->Remove(head, moveRef);
    GetPowerupAllocation().FreeAffecter(moveRef);
    EXPECT_EQ(rebuild().jumpBonus, 0.0f);
    EXPECT_EQ(m_cache.maxHealthBonus, 20.0f);
    EXPECT_EQ(m_cache.maxHealthScale, 4.0f);

    // An aura's owner copy applies only affecters that are not filtered to shared copies.
    definition.Get()->ParseKey("share_radius", "5");
    static_cast<CAffecter*>(extra.Get())->ParseKey("share_filter", "shared");
    EXPECT_EQ(rebuild().maxHealthBonus, 0.0f);
    definition.Get()->ParseKey("share_radius", "0");

    // A level on the attachment stands for every affecter's own.
    first.Get()->SetLevel(3.0f);
    second.Get()->SetLevel(3.0f);
    EXPECT_EQ(rebuild().maxHealthScale, 9.0f);
    EXPECT_EQ(m_cache.maxHealthBonus, 6.0f);
    first.Get()->SetLevel(0.0f);
    second.Get()->SetLevel(0.0f);
    EXPECT_EQ(rebuild().maxHealthScale, 4.0f);

    // Another carrier's cache, at another address, sums the same definition into its own
    // fields.
    CPhysicalEntity* other = Carrier("hero", {10.0f, 0.0f, 0.0f});
    Add(other, definition);
    StatCache otherCache;
    ResetStatCacheFor(&otherCache, other);
    RecomputeStatCache(&otherCache);
    // This carrier has one copy, so it gets 2 and 10 where the first has 4 and 20. The first cache
    // is then rebuilt to show that summing for another owner did not disturb it.
    EXPECT_EQ(otherCache.maxHealthScale, 2.0f);
    EXPECT_EQ(otherCache.maxHealthBonus, 10.0f);
    EXPECT_EQ(rebuild().maxHealthScale, 4.0f);
    EXPECT_EQ(m_cache.maxHealthBonus, 20.0f);
    RemovePowerupsBulk(other, true, false);
    RemovePowerupsBulk(m_pCarrier, true, false);
    GetPowerupAllocation().ReleasePowerupDef(definition);
}

// A scope's affecter test weighs each affecter as its attachment applies it: a level on
// the attachment stands in for the affecter's own.
TEST_F(AttachedPowerups, AScopesAffecterTestReadsTheAttachmentsLevel)
{
    TPowerupRef rage = Def("life=\"-1\"", "<affecter attribute=\"rage\" level=\"12\"/>");
    TAttachedRef attached = Add(m_pCarrier, rage);
    ASSERT_TRUE(attached.IsValid());
    // Built by hand and owned by no affecter, so the test has to free it itself.
    TScopeRef scope = GetPowerupAllocation().NewScope();
    ASSERT_TRUE(scope.IsValid());
    scope.Get()->ParseKey("scope_affecter", "rage");
    scope.Get()->ParseKey("scope_affecter_val", "10");
    // The affecter's own 12 fails against the limit of 10 and the attachment's 4 passes, so this
    // test wants the value below the limit. Reading the affecter alone would give false both
    // times.
    EXPECT_FALSE(scope.Get()->TestAffecter(m_pCarrier->GetHandle()));
    attached.Get()->SetLevel(4.0f);
    EXPECT_TRUE(scope.Get()->TestAffecter(m_pCarrier->GetHandle()));
    GetPowerupAllocation().FreeScope(scope);
    RemovePowerupsBulk(m_pCarrier, true, false);
    GetPowerupAllocation().ReleasePowerupDef(rage);
}

// Rebuilds take the nodes of the previous list again: one node per attachment, the last
// attached first, and a node no attachment takes goes back to its pool. While a dispatch
// walks the list the rebuild leaves its nodes stale instead.
TEST_F(AttachedPowerups, RebuildsKeepOneTriggerNodePerAttachmentLastFirst)
{
    // The attachment list starts with the newest. Putting every handle at the front turns it
    // round, so the result begins with the attachment that stands last in the list, which is the
    // oldest one.
    auto attachedLastFirst = [this]
    {
        std::vector<uint32_t> handles;
        for (TAttachedRef at = GetAttachedHead(m_pCarrier); at.IsValid(); at = at.Get()->GetNextLink())
            handles.insert(handles.begin(), at.m_uHandle);
        return handles;
    };
    const int32_t nodesBefore = NodesInUse();
    TPowerupRef definition =
        Def("life=\"-1\"", "<affecter attribute=\"maxhealth\" affect_type=\"add\" level=\"10\"/>");
    const TAttachedRef first = Add(m_pCarrier, definition);
    Add(m_pCarrier, definition);
    Add(m_pCarrier, definition);
    // Nodes are made for attachments whose definition has trigger bits; with a mask of 0 the
    // counts below would mean nothing.
    ASSERT_NE(definition.Get()->GetTriggerMask(), 0u);
    Cache(m_pCarrier);
    // Four rebuilds in all, and still three nodes: a rebuild that drew new nodes without using or
    // giving back the old ones would reach twelve.
    for (int i = 0; i < 3; ++i)
        RecomputeStatCache(&m_cache);
    EXPECT_EQ(NodesInUse(), nodesBefore + 3);
    EXPECT_EQ(NodeTargets(), attachedLastFirst());
    EXPECT_FLOAT_EQ(m_cache.maxHealthBonus, 30.0f);

    EXPECT_TRUE(RemovePowerup(m_pCarrier, first));
    RecomputeStatCache(&m_cache);
    EXPECT_EQ(NodesInUse(), nodesBefore + 2);
    EXPECT_EQ(NodeTargets(), attachedLastFirst());
    EXPECT_FLOAT_EQ(m_cache.maxHealthBonus, 20.0f);
    // One more than the old list holds: a new node is drawn.
    Add(m_pCarrier, definition);
    Add(m_pCarrier, definition);
    RecomputeStatCache(&m_cache);
    // Two attachments were left and two were added, so four nodes are in use, the old ones among
    // them.
    EXPECT_EQ(NodesInUse(), nodesBefore + 4);
    EXPECT_EQ(NodeTargets(), attachedLastFirst());
    // Takes the head twice, which are the two newest. The list shrinks below the nodes in hand,
    // and the two left over have to return to the pool.
    EXPECT_TRUE(RemovePowerup(m_pCarrier, GetAttachedHead(m_pCarrier)));
    EXPECT_TRUE(RemovePowerup(m_pCarrier, GetAttachedHead(m_pCarrier)));
    RecomputeStatCache(&m_cache);
    EXPECT_EQ(NodesInUse(), nodesBefore + 2);
    EXPECT_EQ(NodeTargets(), attachedLastFirst());

    // Keeps a reference to the first node as a dispatch in progress would. With the lock bit set
    // the old nodes may not be filled again, because the walker would then follow links of the new
    // list; its reference turns invalid instead and the new list gets nodes of its own.
    const TNodeRef walked = m_cache.triggerNodes;
    m_cache.mightFlags |= StatCache::kMightLock;
    RecomputeStatCache(&m_cache);
    EXPECT_FALSE(walked.IsValid());
    EXPECT_EQ(NodeTargets(), attachedLastFirst());
    EXPECT_EQ(NodesInUse(), nodesBefore + 2);

    // The nodes belong to the cache and not to the attachments, so removing the powerups would not
    // be enough to bring the pool back to its count at the start.
    ReleaseTriggerNodes(&m_cache);
    EXPECT_EQ(NodesInUse(), nodesBefore);
    RemovePowerupsBulk(m_pCarrier, true, false);
    GetPowerupAllocation().ReleasePowerupDef(definition);
}

// Stacks of a definition without trigger bits between stacks of one with them: only the
// latter take nodes, still the last attached first, and each stack counts all its copies.
TEST_F(AttachedPowerups, RunsWithoutTriggerBitsTakeNoNodesBetweenRunsThatDo)
{
    const int32_t nodesBefore = NodesInUse();
    TPowerupRef triggered =
        Def("life=\"-1\"", "<affecter attribute=\"maxhealth\" affect_type=\"add\" level=\"10\"/>");
    // The remove_on_death key is what leaves the mask at 0: the definition in the exclusive test
    // below has the same affecter without that key, and its mask is not 0.
    TPowerupRef plain = Def("life=\"-1\" remove_on_death=\"false\"",
                            "<affecter attribute=\"maxenergy\" affect_type=\"add\" level=\"1\"/>");
    ASSERT_NE(triggered.Get()->GetTriggerMask(), 0u);
    ASSERT_EQ(plain.Get()->GetTriggerMask(), 0u);
    // Oldest first: 2 triggered, 3 plain, 1 triggered, 2 plain, 2 triggered; the nodes
    // name the triggered ones oldest first.
    std::vector<uint32_t> expected;
    for (const auto& [definition, copies] : {std::pair{triggered, 2}, std::pair{plain, 3},
                                             std::pair{triggered, 1}, std::pair{plain, 2},
                                             std::pair{triggered, 2}})
        for (int32_t i = 0; i < copies; ++i)
        {
            const TAttachedRef at = Add(m_pCarrier, definition);
            // The handles are noted as they are attached, so the list is oldest first, which is
            // the order the nodes must have across the gaps left by the plain stacks.
            if (SameRef(definition, triggered)) expected.push_back(at.m_uHandle);
        }
    Cache(m_pCarrier);
    for (int i = 0; i < 2; ++i)
    {
        RecomputeStatCache(&m_cache);
        // 2 + 1 + 2 triggered copies take five nodes and give 5 * 10 = 50 health. The 3 + 2 plain
        // copies take none, but their 5 energy has to be summed all the same.
        EXPECT_EQ(NodesInUse(), nodesBefore + 5);
        EXPECT_EQ(NodeTargets(), expected);
        EXPECT_FLOAT_EQ(m_cache.maxHealthBonus, 50.0f);
        EXPECT_FLOAT_EQ(m_cache.maxEnergyBonus, 5.0f);
    }
    ReleaseTriggerNodes(&m_cache);
    RemovePowerupsBulk(m_pCarrier, true, false);
    GetPowerupAllocation().ReleasePowerupDef(plain);
    GetPowerupAllocation().ReleasePowerupDef(triggered);
}

// A stack is exclusive when any of its copies is, not only the first one walked; a stack
// filling the whole attached pool is walked to its end, one trigger node per copy.
TEST_F(AttachedPowerups, AStacksExclusiveMarkComesFromAnyCopyAndAFullPoolIsWalkedWhole)
{
    const int32_t nodesBefore = NodesInUse();
    TPowerupRef definition =
        Def("life=\"-1\"", "<affecter attribute=\"maxenergy\" affect_type=\"add\" level=\"1\"/>");
    ASSERT_NE(definition.Get()->GetTriggerMask(), 0u);
    std::vector<TAttachedRef> copies;
    for (int i = 0; i < 3; ++i)
        copies.push_back(Add(m_pCarrier, definition));
    EXPECT_FALSE(Cache(m_pCarrier).statusFlags & StatCache::kStatusExclusive);
    // One copy at a time carries the mark, so it sits at the end, in the middle and at the head of
    // the list in turn. It is cleared before the next, or the later rounds would pass because of
    // the earlier copy. The energy of 3 shows that the mark does not stop the summing.
    for (const TAttachedRef& copy : copies)
    {
        copy.Get()->SetExclusive(true);
        const StatCache& cache = Cache(m_pCarrier);
        EXPECT_TRUE(cache.statusFlags & StatCache::kStatusExclusive);
        EXPECT_FLOAT_EQ(cache.maxEnergyBonus, 3.0f);
        copy.Get()->SetExclusive(false);
    }
    EXPECT_FALSE(Cache(m_pCarrier).statusFlags & StatCache::kStatusExclusive);

    const int32_t capacity = int32_t(TAttachedPowerupPool::kCapacity);
    // Fills every free slot of the pool. Attachments of other entities may hold some of them,
    // which is why the expected values use the carrier's own count and not the capacity.
    while (AttachedInUse() < capacity)
        Add(m_pCarrier, definition);
    const int32_t count = Count(m_pCarrier);
    ASSERT_GT(count, 100);
    // Adding ones is exact in a float at such counts, so the comparison can be exact too.
    EXPECT_EQ(Cache(m_pCarrier).maxEnergyBonus, float(count));
    EXPECT_EQ(NodesInUse(), nodesBefore + count);
    ReleaseTriggerNodes(&m_cache);
    RemovePowerupsBulk(m_pCarrier, true, false);
    GetPowerupAllocation().ReleasePowerupDef(definition);
}

TEST_F(AttachedPowerups, AScopedFearFollowsTheCarriersState)
{
    Add(m_pCarrier, Def("life=\"-1\"", "<affecter attribute=\"fear\" scope_victimfrozen=\"true\"/>"));
    EXPECT_FALSE(Cache(m_pCarrier).stateFlags & StatCache::kStateFear);
    CScopeFrozen frozen;
    // The object is local and the setting outlives this scope, so the fixture's own queries have
    // to be put back before the test ends. The attachment never changes; the scope is tested anew
    // at each rebuild, so the fear bit follows the carrier's state then.
    SetActorCombatQueries(&frozen);
    EXPECT_TRUE(Cache(m_pCarrier).stateFlags & StatCache::kStateFear);
    SetActorCombatQueries(&m_actors);
}

TEST_F(AttachedPowerups, TheAttackRoadReadsTheSums)
{
    CPhysicalEntity* attacker = m_pCarrier;
    CPhysicalEntity* victim = Carrier("enemy", {60.0f, 0.0f, 0.0f});
    // A dodge of 1 succeeds every time, so the outcome does not hang on a draw. The two attacks
    // that land do so because of their type or their modifier and not by luck.
    Add(victim, Def("life=\"-1\"", "<affecter attribute=\"def_dodge\" level=\"1\"/>"));
    struct SCase
    {
        const char* m_pszName;
        int32_t m_iAttackType;
        uint32_t m_uMods;
        int32_t m_iOutcome;
    };
    const SCase cases[] = {
        {"a punch is dodged", 1, 0, kHitDodged},
        {"an unblockable one lands", 1, kModUnblockable, kHitLands},
        {"a direct one lands", 0, 0, kHitLands},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        SAttackInfo attack = Punch(attacker, 10.0f, 30);
        attack.hVictim = victim->GetHandle();
        attack.iAttackType = c.m_iAttackType;
        attack.uDamageMods = c.m_uMods;
        EXPECT_EQ(m_combat.ResolveHit(attacker, victim, attack), c.m_iOutcome);
    }

    SAttackInfo plain = Punch(attacker, 10.0f, 60);
    // The attacker has no affecters yet, so 10 comes out as 10. With the scale of 2 attached
    // below, the same call gives 20.
    EXPECT_FLOAT_EQ(ComputeAttackDamage(plain, attacker, 10.0f, 10.0f, true, false), 10.0f);
    Add(attacker,
        Def("life=\"-1\"", "<affecter attribute=\"atk_damage\" affect_type=\"scale\" level=\"2\"/>"));
    SAttackInfo doubled = Punch(attacker, 10.0f, 90);
    EXPECT_FLOAT_EQ(ComputeAttackDamage(doubled, attacker, 10.0f, 10.0f, true, false), 20.0f);
}

TEST_F(AttachedPowerups, TheAttackersKnockbackAffectersReachTheVictimsDamage)
{
    // An automatic knockback of 100 pushes a prop away from the attacker; the attacker's
    // knockback scale of 0.5 halves the push.
    auto push = [&](CPhysicalEntity* attacker, float y)
    {
        CPhysicalEntity* prop = Prop({60.0f, y, 0.0f});
        prop->GetPowerupListRef() = {};
        SAttackInfo attack = Punch(attacker, 1.0f, 0);
        attack.sKnockback = 100;
        attack.uDamageMods = kModAutoKnockback;
        prop->ReceiveDamage(attack, false, false, true);
        return prop->GetVelocity().x;
    };
    CPhysicalEntity* plain = Carrier("hero", {0.0f, 0.0f, 0.0f});
    // Stands 400 units to the side, so each attacker has a prop of its own at the same distance
    // and the two pushes can be compared.
    CPhysicalEntity* gentle = Carrier("hero", {0.0f, 400.0f, 0.0f});
    Add(gentle, Def("life=\"-1\"", "<affecter attribute=\"atk_knockback_scale\" level=\"0.5\"/>"));
    const float full = push(plain, 0.0f);
    const float half = push(gentle, 400.0f);
    // If nothing moved, both speeds would be 0 and the comparison below would pass without proving
    // anything.
    ASSERT_GT(full, 0.0f);
    // The margin is one per cent of the full push, since the speed comes out of the damage code's
    // float arithmetic and not straight from the knockback value.
    EXPECT_NEAR(half, full * 0.5f, full * 0.01f);
}
