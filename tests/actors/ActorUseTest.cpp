// The use search, the prompt texts and the use itself, on entities of the demo zone's
// definitions spawned in an empty part of the zone.
#include <string>

#include "actors/ActorTestSupport.h"
#include "actors/ActorUse.h"
#include "characters/CharacterRecord.h"
#include "characters/items/InventorySystem.h"
#include "core/data/Strings.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"
#include "entities/kinds/InventoryEnt.h"

namespace
{
// Spawns levers, doors, pickups and other objects around one point of the zone and checks which of
// them an actor takes as its use target, which text it shows for them and what using one does. The
// fixture stands a hero at that point, and the tests place objects at offsets from it. The actor's
// support selects the rules: the world's handle means on the ground, 0 means in the air. A search
// stores its target in the actor, where UseObject finds it, so support, box or health must be
// changed before the search that should see the change.
constexpr SVec3 kAt = {100.0f, 700.0f, 0.0f};

class ActorUseTest : public ActorTest
{
  protected:
    void SetUp() override
    {
        // The base fixture is set up before the world is asked for its handle.
        ActorTest::SetUp();
        GetWorld()->GetWorldEntityHandle(m_uWorld);
    }
    static CEntity* Place(const char* def, const char* name, float dx, float dy = 0.0f)
    {
        // Offsets count from the spot where Hero() stands, so a dx of 40 spawns at x 140, 40 units
        // from a hero at x 100. A failed spawn is reported but still returns null, so a caller
        // that dereferences the result checks it first.
        CEntity* e = SpawnEntity(def, name, {kAt.x + dx, kAt.y + dy, kAt.z}, {0.0f, 0.0f, 0.0f}, -1);
        EXPECT_NE(e, nullptr) << def;
        return e;
    }
    CActor* Hero(float dx = 0.0f)
    {
        CActor* actor = Spawn({{"character", "ash_grunt"}});
        EXPECT_NE(actor, nullptr);
        // EXPECT_NE lets the function run on, and ASSERT_NE can't be used in a function that
        // returns a value, so the null return is explicit.
        if (!actor) return nullptr;
        actor->CancelThink();
        actor->TeleportTo({kAt.x + dx, kAt.y, kAt.z}, {0.0f, 0.0f, 0.0f});
        actor->SetSupport(m_uWorld);
        return actor;
    }
    static void Remove(CEntity* e)
    {
        // Accepts null, so a test can pass on an entity that its case left out.
        if (e) GetWorld()->RemoveEntity(e->GetHandle());
    }
    uint32_t m_uWorld = 0;
};
} // namespace

// Each row spawns its own pickup and lever, searches once and turns the target handle into a word.
// Distance alone does not decide: a pickup at 20 is nearer than the lever at 40 and still loses,
// while one at 10 wins.
TEST_F(ActorUseTest, TheSearchPrefersANearPickupAndInTheAirOnlyQuickUse)
{
    CActor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    const struct
    {
        const char* m_sWhat;
        float m_fPickup, m_fLever; // x offsets; 0 leaves it out
        bool m_bAirborne;
        const char* m_sTaken;
    } kCases[] = {
        {"a pickup 10 away keeps its place", 10.0f, 40.0f, false, "pickup"},
        {"a pickup 20 away gives way to the lever", 20.0f, 40.0f, false, "lever"},
        {"in the air a quick-use lever is taken", 0.0f, 40.0f, true, "lever"},
        {"in the air a pickup is taken", 30.0f, 0.0f, true, "pickup"},
        {"beyond the reach of 72", 0.0f, 80.0f, false, ""},
    };
    for (const auto& c : kCases)
    {
        CEntity* pickup = c.m_fPickup != 0.0f ? Place("use_gear", "t_pickup", c.m_fPickup) : nullptr;
        CEntity* lever = c.m_fLever != 0.0f ? Place("use_lever", "t_lever", c.m_fLever) : nullptr;
        // Set for each row, because the search reads the support left by the row before otherwise.
        hero->SetSupport(c.m_bAirborne ? 0u : m_uWorld);
        hero->UseSearch(false);
        const uint32_t taken = hero->GetUseTarget();
        // The pointers are tested before their handles are read, since a row may leave either out.
        // A target that is neither of the two becomes "other", which matches no row and so fails.
        const std::string name = taken == 0                               ? ""
                                 : pickup && taken == pickup->GetHandle() ? "pickup"
                                 : lever && taken == lever->GetHandle()   ? "lever"
                                                                          : "other";
        EXPECT_EQ(name, c.m_sTaken) << c.m_sWhat;
        // Both go before the next row, so its search can't pick up leftovers.
        Remove(pickup);
        Remove(lever);
    }

    // An ordinary usable entity is not taken in mid-jump; on the ground it is.
    CEntity* door = Place("swing_door", "t_door", 30.0f);
    ASSERT_NE(door, nullptr);
    hero->SetSupport(0);
    hero->UseSearch(false);
    EXPECT_EQ(hero->GetUseTarget(), 0u);
    hero->SetSupport(m_uWorld);
    hero->UseSearch(true);
    EXPECT_EQ(hero->GetUseTarget(), door->GetHandle()) << "the doors-only search finds it too";
    // The search keeps what touches its sphere: a door taller than the reach is found.
    static_cast<CGameEntity*>(door)->SetLocalBox({-30.0f, -5.0f, 0.0f}, {30.0f, 5.0f, 120.0f});
    // The box spans 0 to 60 in x from the hero and rises to 120. Its top lies beyond the reach of
    // 72, so a search that wanted the whole box inside would miss it.
    hero->UseSearch(false);
    EXPECT_EQ(hero->GetUseTarget(), door->GetHandle()) << "a door of 120 units";
    Remove(door);
    // A dead actor finds nothing.
    CEntity* lever = Place("use_lever", "t_lever", 20.0f);
    // The lever is 20 away and the hero is on the ground, so only the lost health explains an
    // empty target. This comes last because the hero is not revived.
    hero->SetHealth(0.0f);
    hero->UseSearch(false);
    EXPECT_EQ(hero->GetUseTarget(), 0u);
    Remove(lever);
}

TEST_F(ActorUseTest, ATargetInItsReactivationDelayIsNotUsedAndIsCleared)
{
    CActor* first = Hero();
    CActor* second = Hero(5.0f);
    ASSERT_TRUE(first && second);
    CActionEntity* lever = AsActionEntity(Place("use_lever", "t_lever", 30.0f));
    ASSERT_NE(lever, nullptr);
    // Both heroes take the lever before either uses it. That leaves the first one holding a target
    // that enters its delay only after it was chosen.
    first->UseSearch(false);
    second->UseSearch(false);
    ASSERT_EQ(first->GetUseTarget(), lever->GetHandle());
    ASSERT_EQ(second->GetUseTarget(), lever->GetHandle());
    // Later counts are compared with this starting value, so the test does not depend on the lever
    // starting at 0.
    const uint8_t acts = lever->GetActCount();
    second->UseObject();
    EXPECT_EQ(lever->GetActCount(), acts + 1);
    EXPECT_EQ(second->GetUseTarget(), 0u) << "a use consumes the target";
    // The first hero's target is in its delay now: nothing acts and the target goes.
    first->UseObject();
    EXPECT_EQ(lever->GetActCount(), acts + 1);
    EXPECT_EQ(first->GetUseTarget(), 0u);
    // A target that is not an action entity is neither used nor cleared.
    first->SetUseTarget(first->GetHandle() + 0x10000u);
    // The target must outlive this call, unlike the lever's handle above, which the same call set
    // to 0.
    first->UseObject();
    EXPECT_NE(first->GetUseTarget(), 0u);
}

TEST_F(ActorUseTest, PromptTexts)
{
    CActor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    const std::string use = GetStrings().Get(kUseObjectText);
    // Without the placeholder the object's name would have nowhere to go, so the demo text is
    // checked before the prompts are compared.
    ASSERT_NE(use.find("%s"), std::string::npos) << "the demo text names the object";
    CActor* other = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other->GetStatRecord(), nullptr);
    char expected[256];
    // Built with the same helper as the prompt, so this row tests the choice of text and name. The
    // insertion itself is covered by the UsePromptName test.
    InsertPromptName(expected, 256, GetStrings().Get(kUseActorText), other->GetStatRecord()->m_displayName.c_str());

    CEntity* door = Place("swing_door", "t_door", 30.0f);
    CEntity* boulder = Place("push_boulder", "t_boulder", -30.0f);
    CEntity* lever = Place("use_lever", "t_lever", 0.0f, 30.0f);
    CEntity* bridge = Place("icebridge30", "t_bridge", 0.0f, -30.0f);
    CEntity* plain = Place("push_target", "t_plain", 0.0f, -60.0f);
    const struct
    {
        CEntity* m_pTarget;
        // The boulder and the plain target show the names they were spawned with. The lever and
        // the bridge show texts of their own instead of t_lever and t_bridge.
        std::string m_sText;
    } kCases[] = {
        {other, expected},
        {door, GetStrings().Get(kUseDoorText)},
        {boulder, " $GUARD t_boulder"},
        {lever, " $GUARD the east lever"},
        {bridge, "$GUARD Use A bridge of ice"},
        {plain, "$GUARD Use t_plain"},
    };
    for (const auto& c : kCases)
    {
        ASSERT_NE(c.m_pTarget, nullptr);
        char text[256];
        FormatUsePrompt(text, 256, hero, c.m_pTarget);
        EXPECT_EQ(std::string(text), c.m_sText) << c.m_pTarget->GetName().c_str();
    }

    // A pickup names its item, gold for a rare one and blue for a magic one.
    CInventorySystem& inventory = GetInventorySystem();
    CInventoryItem* vest = inventory.FindItemType("GEAR_VEST");
    ASSERT_NE(vest, nullptr);
    const struct
    {
        int32_t m_iPrefixes, m_iRareName;
        // The rare colour wins over the magic one: the last row has two prefixes and a rare name
        // and expects "~12".
        const char* m_sColour;
    } kPickups[] = {{0, 0, ""}, {1, 0, "~11"}, {2, 1, "~12"}};
    for (const auto& p : kPickups)
    {
        // The cast is unchecked and relies on use_gear spawning an inventory entity. A null passes
        // through it unchanged, so the assertion after it still works.
        CInventoryEntity* pickup = static_cast<CInventoryEntity*>(Place("use_gear", "t_pickup", 10.0f));
        ASSERT_NE(pickup, nullptr);
        SItemHandle item = inventory.CreateInstance(vest, 12, p.m_iPrefixes, 0, p.m_iRareName, 0);
        ASSERT_TRUE(item.IsValid());
        char name[64] = {};
        // The name is read from the instance, so the expected text follows whatever its prefixes
        // and rare name make of it.
        item.Get()->FormatName(name, 64);
        ASSERT_TRUE(pickup->SetItem(item, 1));
        char text[256], want[256];
        FormatUsePrompt(text, 256, hero, pickup);
        // The colour code is part of the inserted name, directly before it, and not of the
        // surrounding text.
        InsertPromptName(want, 256, GetStrings().Get(kPickUpText), (std::string(p.m_sColour) + name).c_str());
        EXPECT_EQ(std::string(text), want) << p.m_iPrefixes;
        Remove(pickup);
    }
}

// The name goes in only when %s is the sole placeholder. "%%" does not count as one and shrinks to
// "%", while a text with a second or different placeholder comes out unchanged.
TEST(UsePromptName, OnlyALoneNamePlaceholderIsReplaced)
{
    const struct
    {
        const char* m_sText;
        const char* m_sShown;
    } kCases[] = {
        {"Use %s", "Use lever"},
        {"%s, then pull", "lever, then pull"},
        {"100%% sure: %s", "100% sure: lever"},
        {"Use %s and %s", "Use %s and %s"},
        {"Use %d %s", "Use %d %s"},
        {"Use %n", "Use %n"},
        {"Use it", "Use it"},
        {"", ""},
    };
    for (const auto& c : kCases)
    {
        // Left unset on purpose of the empty row: the function must write the terminator itself
        // even when there is no text.
        char out[64];
        InsertPromptName(out, 64, c.m_sText, "lever");
        EXPECT_STREQ(out, c.m_sShown) << c.m_sText;
    }
    // Cut at the buffer.
    char small[8];
    // Eight bytes hold seven characters and the terminator: "Use " takes four and "the" three. The
    // result is the length written, not the 22 characters of the full text.
    EXPECT_EQ(InsertPromptName(small, 8, "Use %s now", "the east lever"), 7);
    EXPECT_STREQ(small, "Use the");
}

// Asks about one given entity without running a search, and expects the same limits of reach, air
// and health.
TEST_F(ActorUseTest, CanUseEntityFollowsTheSearchsRules)
{
    CActor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    const struct
    {
        const char* m_sWhat;
        const char* m_sDef;
        float m_fAt;
        bool m_bAirborne, m_bUses;
    } kCases[] = {
        {"a lever within reach", "use_lever", 40.0f, false, true},
        {"a lever beyond the reach of 72", "use_lever", 80.0f, false, false},
        {"a door on the ground", "swing_door", 30.0f, false, true},
        {"a door from the air", "swing_door", 30.0f, true, false},
        {"a quick-use lever from the air", "use_lever", 40.0f, true, true},
    };
    for (const auto& c : kCases)
    {
        CEntity* e = Place(c.m_sDef, "t_usable", c.m_fAt);
        ASSERT_NE(e, nullptr) << c.m_sWhat;
        hero->SetSupport(c.m_bAirborne ? 0u : m_uWorld);
        EXPECT_EQ(hero->CanUseEntity(e), c.m_bUses) << c.m_sWhat;
        Remove(e);
    }
    // The last row left the hero in the air. Back on the ground, the refusals below can't come
    // from the air rule.
    hero->SetSupport(m_uWorld);
    EXPECT_FALSE(hero->CanUseEntity(nullptr));
    EXPECT_FALSE(hero->CanUseEntity(hero)) << "not usable itself";
    CEntity* lever = Place("use_lever", "t_lever", 20.0f);
    hero->SetHealth(0.0f);
    EXPECT_FALSE(hero->CanUseEntity(lever)) << "a dead actor";
    Remove(lever);
}
