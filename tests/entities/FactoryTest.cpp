// Entity type registry: linked class masks, lookup by name, refusals and creation.
#include "EntityTestSupport.h"

namespace
{
int IsABit(const char* type)
{
    // An unknown name gives the root's bit through the lookup fallback, so a misspelt type would
    // quietly be tested as "ent".
    return FindEntityFactory(type)->GetIsABit();
}

class CLargeEntity : public CEntity
{
  public:
    using CEntity::CEntity;
    char m_acPad[1700];
};
} // namespace

TEST(EntityFactory, ActorMasksHoldItsAncestorsAndOnlyItsOwnExactBit)
{
    EnsureTestTypes();
    const IEntityFactory* actor = FindEntityFactory("actor");
    // Guards against the fallback: if "actor" were missing, the root factory would be examined
    // instead.
    ASSERT_STREQ(actor->GetTypeName().c_str(), "actor");
    const SEntityFlags& isA = actor->GetIsAMask();
    for (const char* type : {"actor", "physent", "gameent", "actionent", "ent"})
        EXPECT_TRUE(isA.Test(IsABit(type))) << type;
    // The loop above proves the five expected bits are there; the count proves there are no
    // others.
    int count = 0;
    for (int bit = 0; bit < SEntityFlags::kBits; ++bit)
        count += isA.Test(bit);
    EXPECT_EQ(count, 5);

    const int n = GetEntityFactoryCount();
    const SEntityFlags& exact = actor->GetExactMask();
    // Is-a bits start at 36 and exact bits follow after all n of them. With 45 types, index 1 has
    // is-a bit 37 and exact bit 1 + 45 + 36 = 82, and the end is 126. Exact bits therefore move
    // when the number of types changes.
    for (int bit = 0; bit < SEntityFlags::kBits; ++bit)
        EXPECT_EQ(exact.Test(bit), bit == actor->GetClassIndex() + n + 36) << bit;
    EXPECT_EQ(GetFirstExactClassBit(), n + 36);
    EXPECT_EQ(GetClassBitsEnd(), 2 * n + 36);
}

TEST(EntityFactory, RootHasNoParentAndOnlyItsOwnBit)
{
    EnsureTestTypes();
    const IEntityFactory* ent = FindEntityFactory("ent");
    EXPECT_EQ(ent, &CEntity::s_factory);
    EXPECT_EQ(ent->GetParentClassIndex(), -1);
    for (int bit = 0; bit < SEntityFlags::kBits; ++bit)
        EXPECT_EQ(ent->GetIsAMask().Test(bit), bit == ent->GetClassIndex() + 36) << bit;
}

TEST(EntityFactory, LookupIsExactAndFallsBackToTheRoot)
{
    EnsureTestTypes();
    EXPECT_STREQ(FindEntityFactory("physent")->GetTypeName().c_str(), "physent");
    // The cast lets the list deduce one element type, and the conditional below keeps a null
    // pointer out of the message stream.
    for (const char* name : {"Actor", "ACTOR", "nosuchtype", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(FindEntityFactory(name), &CEntity::s_factory) << (name ? name : "(null)");
    // A lookup adds nothing to the name pool: names from data would otherwise fill it.
    EXPECT_EQ(FindEntityFactory("test_never_registered"), &CEntity::s_factory);
    // Find looks without interning. The check holds only while no other code in the same process
    // interns this text.
    EXPECT_TRUE(handle_str<0>::Find("test_never_registered").empty());
}

TEST(EntityFactory, ParentCycleEndsAndRelinkingChangesNothing)
{
    EnsureTestTypes();
    const IEntityFactory* a = FindEntityFactory("test_cycle_a");
    const IEntityFactory* b = FindEntityFactory("test_cycle_b");
    ASSERT_STREQ(a->GetTypeName().c_str(), "test_cycle_a");
    EXPECT_EQ(a->GetParentClassIndex(), b->GetClassIndex());
    // Each member of the cycle counts the other as an ancestor, so both masks hold both bits.
    EXPECT_TRUE(a->GetIsAMask().Test(b->GetIsABit()));
    EXPECT_TRUE(b->GetIsAMask().Test(a->GetIsABit()));

    // Kept as a copy: a reference would show the relinked mask itself and the comparison would
    // always pass.
    const SEntityFlags before = FindEntityFactory("actor")->GetIsAMask();
    LinkEntityFactories(); // terminates despite the cycle
    EXPECT_TRUE(FindEntityFactory("actor")->GetIsAMask() == before);
}

TEST(EntityFactory, OversizedTypeIsRefusedUnlessItIsTheActor)
{
    EnsureTestTypes();
    const int count = GetEntityFactoryCount();
    // The factory is a local object that ends with the test, so its refusal also means that the
    // registry keeps no pointer to it.
    CEntityFactory<CLargeEntity, CEntity> large("test_large", "ent");
    EXPECT_EQ(large.GetClassIndex(), -1);
    EXPECT_EQ(GetEntityFactoryCount(), count);
    EXPECT_EQ(FindEntityFactory("test_large"), &CEntity::s_factory);
}

class EntityCreation : public EntityFixture
{
};

TEST_F(EntityCreation, CreatedEntityCarriesItsClassBitsInTheWorldSets)
{
    CProbeEntity* probe = MakeProbe("p1");
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(IsEntityOfClass(probe, CProbeEntity::Factory()));
    EXPECT_TRUE(IsEntityOfClass(probe, CEntity::s_factory));
    EXPECT_FALSE(IsEntityOfClass(probe, *FindEntityFactory("actor")));
    // The low byte of a handle is the entity's slot, which is also its position in the world's
    // flag sets.
    const int index = static_cast<int>(probe->GetHandle() & 255);
    EXPECT_TRUE(GetWorld()->GetFlagSet(CEntity::s_factory.GetIsABit()).Test(index));
    EXPECT_TRUE(GetWorld()->GetFlagSet(CProbeEntity::Factory().GetIsABit()).Test(index));
    // The client is new for each test, so the count covers the fixture's setup and this one
    // creation.
    EXPECT_GE(m_client.m_iFrames, 2);
}

TEST_F(EntityCreation, CreationByClassNameFallsBackToPlainEntities)
{
    CEntity* entity = CreateEntityByClassName("nosuchtype", "x", nullptr, {1, 2, 3}, {0, 0, 0});
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetFactory(), &CEntity::s_factory);
    // The entity was named "x" and is found as "X": name lookup ignores case.
    EXPECT_EQ(GetWorld()->FindEntityByName("X"), entity);
}

TEST_F(EntityCreation, CreationIntoAFullWorldReturnsNullAndChangesNothing)
{
    // 224 ordinary entities and 32 large ones make up the world's 256 slots. Both kinds must be
    // used up before creation can be expected to fail.
    for (int i = 0; i < 224; ++i)
        ASSERT_NE(MakeProbe(""), nullptr) << i;
    // The other 32 slots hold actor-sized blocks with plain entities built in them.
    for (int i = 0; i < 32; ++i)
    {
        uint32_t handle = 0;
        // The call fills in the handle, which the constructor below must be given. The entity is
        // built in the world's own block, so nothing here deletes it.
        void* memory = GetWorld()->AllocateEntity(handle, 2176);
        ASSERT_NE(memory, nullptr) << i;
        new (memory) CEntity(handle, "", nullptr, {0, 0, 0}, {0, 0, 0});
    }
    const int count = GetEntityFactoryCount();
    EXPECT_EQ(MakeProbe("one too many"), nullptr);
    // The failed creation must leave no trace: the live count stays at 256, no type is added and
    // the name finds nothing.
    EXPECT_EQ(TestWorld()->GetLiveCount(), 256);
    EXPECT_EQ(GetEntityFactoryCount(), count);
    EXPECT_EQ(GetWorld()->FindEntityByName("one too many"), nullptr);
}
