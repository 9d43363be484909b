// The game entity fixture: the recording game and powerup system installed around each
// test, definitions loaded under fresh names.
#include "GameEntityTestSupport.h"

#include "entities/RenderEffects.h"
#include "render/RigidAnim.h"
#include "render/Scene.h"

void GameEntityFixture::SetUp()
{
    ActionFixture::SetUp();
    PublishGame(&m_hints);
    SetPowerupSystem(&m_powerups);
    ClearNullScenes();
    // The plain scenes the tests name: no size, no hull, no animation.
    for (const char* scene : {"models/lamp", "models/holder", "models/torch", "models/invisible_marker"})
        ASSERT_TRUE(DescribeNullScene(scene, SNullSceneDesc{}));
    ResetEntityHighlightData();
    // Entity models are placed in the zone playfield, which the scene makes.
    GetScene().Init();
}

void GameEntityFixture::TearDown()
{
    ActionFixture::TearDown();
    SetPowerupSystem(nullptr);
    ClearNullScenes();
}

void GameEntityFixture::Run(float time)
{
    m_hints.m_fTime = time;
    GetScheduler()->Update(time);
}

CGameEntity* GameEntityFixture::SpawnWith(const std::string& keys, SVec3 origin, const char* cls)
{
    const std::string name = "ge" + std::to_string(m_iDefs++);
    LoadDefinitionsXml("<entity name=\"" + name + "\" classname=\"" + cls + "\" " + keys + "/>");
    return ToGameEntity(SpawnEntity(name.c_str(), name.c_str(), origin, {0.0f, 0.0f, 0.0f}, 0));
}

void GameEntityFixture::Scene(const char* name, SVec3 lo, SVec3 hi, float anim, bool loops)
{
    SNullSceneDesc desc = {};
    desc.m_vMin = lo;
    desc.m_vMax = hi;
    desc.m_fAnimDuration = anim;
    desc.m_bAnimLoops = loops;
    ASSERT_TRUE(DescribeNullScene(name, desc));
}

SNullModelState GameEntityFixture::ModelState(const CGameEntity* entity)
{
    SNullModelState state = {};
    EXPECT_TRUE(entity && GetNullModelState(entity->GetModel(), state));
    return state;
}
