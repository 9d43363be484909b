// Test entity classes, the "actor" class chain for tests and the shared fixture.
#include "EntityTestSupport.h"

#include <cstring>

namespace
{
// Stand-ins for the class chain above "actor" when the real classes are not linked in.
class CTestActionEntity : public CEntity
{
  public:
    static IEntityFactory& Factory();
    using CEntity::CEntity;
    IEntityFactory* GetFactory() const override { return &Factory(); }
};
class CTestGameEntity : public CTestActionEntity
{
  public:
    static IEntityFactory& Factory();
    using CTestActionEntity::CTestActionEntity;
    IEntityFactory* GetFactory() const override { return &Factory(); }
};
class CTestPhysEntity : public CTestGameEntity
{
  public:
    static IEntityFactory& Factory();
    using CTestGameEntity::CTestGameEntity;
    IEntityFactory* GetFactory() const override { return &Factory(); }
};
class CTestActor : public CTestPhysEntity
{
  public:
    static IEntityFactory& Factory();
    using CTestPhysEntity::CTestPhysEntity;
    IEntityFactory* GetFactory() const override { return &Factory(); }
    // Fills the class up to exactly 2176 bytes whatever the base takes, and the assert below
    // catches padding that would change the total. FactoryTest asks the world for blocks of this
    // same size.
    char m_acPad[2176 - sizeof(CTestPhysEntity)];
};
static_assert(sizeof(CTestActor) == 2176);

// Two types naming each other as parents: linking must still end.
class CCycleA : public CEntity
{
  public:
    static IEntityFactory& Factory();
    using CEntity::CEntity;
};
class CCycleB : public CEntity
{
  public:
    static IEntityFactory& Factory();
    using CEntity::CEntity;
};

bool IsRegistered(const char* type)
{
    // Lookup answers with the root factory for an unknown name, so a non-null result proves
    // nothing; the name itself has to be compared.
    return std::strcmp(FindEntityFactory(type)->GetTypeName().c_str(), type) == 0;
}
} // namespace

IEntityFactory& CTestActionEntity::Factory()
{
    // Constructing the factory is what registers the type, so that happens on the first call and
    // once only. The parent is given by name and is looked up when the types are linked.
    static CEntityFactory<CTestActionEntity, CEntity> s_factory("actionent", "ent");
    return s_factory;
}
IEntityFactory& CTestGameEntity::Factory()
{
    static CEntityFactory<CTestGameEntity, CTestActionEntity> s_factory("gameent", "actionent");
    return s_factory;
}
IEntityFactory& CTestPhysEntity::Factory()
{
    static CEntityFactory<CTestPhysEntity, CTestGameEntity> s_factory("physent", "gameent");
    return s_factory;
}
IEntityFactory& CTestActor::Factory()
{
    static CEntityFactory<CTestActor, CTestPhysEntity> s_factory("actor", "physent");
    return s_factory;
}
IEntityFactory& CCycleA::Factory()
{
    // The template parent is the real C++ base, CEntity, while the parent name makes the cycle.
    // "test_cycle_b" is not registered yet at this point, which is fine before linking.
    static CEntityFactory<CCycleA, CEntity> s_factory("test_cycle_a", "test_cycle_b");
    return s_factory;
}
IEntityFactory& CCycleB::Factory()
{
    static CEntityFactory<CCycleB, CEntity> s_factory("test_cycle_b", "test_cycle_a");
    return s_factory;
}
IEntityFactory& CProbeEntity::Factory()
{
    static CEntityFactory<CProbeEntity, CEntity> s_factory("test_probe", "ent");
    return s_factory;
}

std::vector<std::string>& CProbeEntity::Fired()
{
    // One log serves all probes and outlives each test, so it has to be cleared between tests.
    static std::vector<std::string> s_fired;
    return s_fired;
}

void EnsureTestTypes()
{
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;
    // Each name is checked by itself, because registering a name twice is refused and would leave
    // the test factory with class index -1.
    if (!IsRegistered("actionent")) CTestActionEntity::Factory();
    if (!IsRegistered("gameent")) CTestGameEntity::Factory();
    if (!IsRegistered("physent")) CTestPhysEntity::Factory();
    if (!IsRegistered("actor")) CTestActor::Factory();
    CCycleA::Factory();
    CCycleB::Factory();
    CProbeEntity::Factory();
    // Linking comes last: it gives each type its ancestors' bits, so a type registered afterwards
    // would hold only its own.
    LinkEntityFactories();
}

CWorld* TestWorld()
{
    // An unchecked downcast, valid as long as the published world is a CWorld.
    return static_cast<CWorld*>(GetWorld());
}

void EntityFixture::SetUp()
{
    EnsureTestTypes();
    // These services are members of the fixture and die with it, so TearDown must withdraw every
    // pointer set here.
    PublishGame(&m_game);
    SetSoundSystem(&m_sound);
    SetFxManager(&m_fx);
    SetClient(&m_client);
    GetWorld()->Clear();
    GetScheduler()->Reset();
    // Tests rely on these limits: a probe at x = 5000 lies outside the grid and stays unfiled.
    GetEntityGrid()->Setup({-1000.0f, -1000.0f, -100.0f}, {1000.0f, 1000.0f, 100.0f},
                           {120.0f, 120.0f, 120.0f});
    if (IEntityDefinitions* defs = GetEntityDefinitions()) defs->Clear();
    CProbeEntity::Fired().clear();
}

void EntityFixture::TearDown()
{
    // The world is emptied while the recording services are still in place, so entities being
    // removed can still reach them.
    GetWorld()->Clear();
    GetScheduler()->Reset();
    PublishGame(nullptr);
    SetSoundSystem(nullptr);
    SetFxManager(nullptr);
    SetClient(nullptr);
}

CProbeEntity* EntityFixture::MakeProbe(const char* name, SVec3 origin)
{
    // A null from Create stays null through the cast, which the full-world test depends on.
    return static_cast<CProbeEntity*>(
        CProbeEntity::Factory().Create(name, nullptr, origin, {0.0f, 0.0f, 0.0f}));
}

Gap::Math::igMatrix44f CameraAt(float x, float y, Gap::Math::igVec3f thirdAxis)
{
    Gap::Math::igMatrix44f m;
    m.makeIdentity();
    // Row 2 holds the third axis. The other two rows stay as identity, so they need not be at
    // right angles to it.
    m.m[2][0] = thirdAxis.x;
    m.m[2][1] = thirdAxis.y;
    m.m[2][2] = thirdAxis.z;
    m.setTranslation({x, y, 0.0f});
    return m;
}
