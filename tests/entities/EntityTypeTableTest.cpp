// The game's entity types: every type registered at its fixed class index with its parent,
// whatever order the files' static initializers ran in, and every kind built with its own
// class.
#include "EntityTestSupport.h"
#include "entities/PhysicalEntity.h"

namespace
{
struct SExpectedType
{
    const char* m_pszType;
    const char* m_pszParent;
};
// Class index order.
const SExpectedType kExpected[] = {
    {"actionent", "ent"},
    {"actor", "physent"},
    {"affectableharment", "powertriggerent"},
    {"attachent", "physent"},
    {"cameramagnetent", "gameent"},
    {"challengeent", "interactent"},
    {"doorent", "physent"},
    {"enabletargetent", "gameent"},
    {"ent", "ent"},
    {"gameent", "actionent"},
    {"guidedprojectileent", "projectileent"},
    {"holdent", "scripttriggerent"},
    {"interactent", "physent"},
    {"inventoryent", "physent"},
    {"laserent", "gameent"},
    {"lightent", "gameent"},
    {"monsterspawnerent", "gameent"},
    {"moverent", "physent"},
    {"orbent", "physent"},
    {"physent", "gameent"},
    {"pickupweaponent", "interactent"},
    {"playerstartent", "actionent"},
    {"powertriggerent", "physent"},
    {"pressureplateent", "physent"},
    {"projectileent", "physent"},
    {"projectilethrownweaponent", "projectileent"},
    {"projectiletornadoent", "projectileent"},
    {"pushent", "scripttriggerent"},
    {"rememberent", "physent"},
    {"returningprojectileent", "projectileent"},
    {"ropeent", "interactent"},
    {"scripttriggerent", "gameent"},
    {"sentryent", "physent"},
    {"tileent", "physent"},
    {"treasureent", "gameent"},
    {"waterent", "gameent"},
    {"waypointent", "actionent"},
    {"worldent", "ent"},
    {"zonelinkent", "gameent"},
};
constexpr int kTypes = static_cast<int>(sizeof(kExpected) / sizeof(kExpected[0]));

// The registered factory of exactly this type name, or null.
const IEntityFactory* Registered(const char* type)
{
    const IEntityFactory* factory = FindEntityFactory(type);
    return factory && std::strcmp(factory->GetTypeName().c_str(), type) == 0 ? factory : nullptr;
}
} // namespace

TEST(EntityTypeTable, EveryTypeHasItsFixedIndexAndParent)
{
    ASSERT_EQ(kTypes, 39);
    EXPECT_EQ(Registered("actionent")->GetClassIndex(), 0);
    EXPECT_EQ(Registered("ent")->GetClassIndex(), 8);
    EXPECT_EQ(Registered("zonelinkent")->GetClassIndex(), 38);
    for (int i = 0; i < kTypes; ++i)
    {
        const IEntityFactory* factory = Registered(kExpected[i].m_pszType);
        ASSERT_NE(factory, nullptr) << kExpected[i].m_pszType;
        EXPECT_EQ(factory->GetClassIndex(), i) << kExpected[i].m_pszType;
        EXPECT_EQ(GetEntityFactoryByIndex(i), factory) << i;
        EXPECT_STREQ(factory->GetParentTypeName().c_str(), kExpected[i].m_pszParent)
            << kExpected[i].m_pszType;
    }
    // Types of the tests come after the table.
    for (const char* type : {"test_stateprobe", "test_inventory"})
        EXPECT_GE(Registered(type)->GetClassIndex(), kTypes) << type;
}

TEST(EntityTypeTable, FactoriesHoldOnlyTheirOwnBitUntilLinked)
{
    // Each test runs in a process of its own under ctest, so the tree is not linked yet
    // here; run together with the rest of the program, the exact-class bits are checked.
    const bool linked = GetClassBitsEnd() > IEntityFactory::kFirstClassBit;
    const int n = GetEntityFactoryCount();
    for (int i = 0; i < kTypes; ++i)
    {
        const IEntityFactory* factory = GetEntityFactoryByIndex(i);
        ASSERT_NE(factory, nullptr) << i;
        const SEntityFlags& mask = linked ? factory->GetExactMask() : factory->GetIsAMask();
        const int own = linked ? i + n + 36 : i + 36;
        for (int bit = 0; bit < SEntityFlags::kBits; ++bit)
            EXPECT_EQ(mask.Test(bit), bit == own) << kExpected[i].m_pszType << " bit " << bit;
        if (!linked)
        {
            EXPECT_TRUE(factory->GetExactMask() == SEntityFlags{}) << kExpected[i].m_pszType;
            EXPECT_EQ(factory->GetParentClassIndex(), -1) << kExpected[i].m_pszType;
        }
    }
}

TEST(EntityTypeTable, LinkingFollowsTheTableParents)
{
    EnsureTestTypes();
    for (int i = 0; i < kTypes; ++i)
    {
        const IEntityFactory* factory = GetEntityFactoryByIndex(i);
        const int parent = std::strcmp(kExpected[i].m_pszType, "ent") == 0
                               ? -1
                               : Registered(kExpected[i].m_pszParent)->GetClassIndex();
        EXPECT_EQ(factory->GetParentClassIndex(), parent) << kExpected[i].m_pszType;
    }
    // A kind three levels under "physent" holds every ancestor's bit.
    const SEntityFlags& isA = Registered("affectableharment")->GetIsAMask();
    for (const char* type :
         {"affectableharment", "powertriggerent", "physent", "gameent", "actionent", "ent"})
        EXPECT_TRUE(isA.Test(Registered(type)->GetIsABit())) << type;
    EXPECT_FALSE(isA.Test(Registered("actor")->GetIsABit()));
}

TEST(EntityTypeTable, ASecondRegistrationOfANameIsRefused)
{
    const IEntityFactory* door = Registered("doorent");
    const int count = GetEntityFactoryCount();
    for (const char* type : {"doorent", "test_stateprobe"})
    {
        CEntityFactory<CEntity, CEntity> again(type, "ent");
        EXPECT_EQ(again.GetClassIndex(), -1) << type;
    }
    EXPECT_EQ(Registered("doorent"), door);
    EXPECT_EQ(GetEntityFactoryCount(), count);
}

class BuiltKinds : public EntityFixture
{
};

// Every kind of the table is built: an entity made by its type name reports that name and
// is of its parent's class.
TEST_F(BuiltKinds, EveryTypeMakesEntitiesOfItsOwnClass)
{
    for (const SExpectedType& type : kExpected)
    {
        if (std::strcmp(type.m_pszType, "worldent") == 0) continue; // the zone's one world entity
        CEntity* entity = CreateEntityByClassName(type.m_pszType, "kind", nullptr, {0, 0, 0}, {0, 0, 0});
        ASSERT_NE(entity, nullptr) << type.m_pszType;
        EXPECT_STREQ(entity->GetTypeName(), type.m_pszType);
        EXPECT_TRUE(IsEntityOfClass(entity, *Registered(type.m_pszParent))) << type.m_pszType;
        EXPECT_TRUE(IsEntityOfClass(entity, *Registered(type.m_pszType))) << type.m_pszType;
    }
}
