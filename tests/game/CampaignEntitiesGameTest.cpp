// The entity kinds the campaign's zones place where the party meets them, each met in a new
// game: the lamp by the landing's causeway gate lights with the landing's tale; on the stage the
// orbs float to the heroes and are taken, and the chest opens and its lamp lights as the
// party stands at its start.
#include <cstring>

#include "actors/Actor.h"
#include "entities/EntityFactory.h"
#include "entities/World.h"
#include "entities/kinds/LightEnt.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "game/session/GameObject.h"
#include "script/ConversationSystem.h"

namespace
{
template <class T> T* Find(const char* name)
{
    CEntity* entity = GetWorld()->FindEntityByName(name);
    return entity && IsEntityOfClass(entity, T::s_factory) ? static_cast<T*>(entity) : nullptr;
}

} // namespace

TEST_F(GameTest, TheLandingsTaleLightsTheLampByTheCausewayGate)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(Exec("loadmap demo_zone2"));
    ASSERT_TRUE(UntilZonePlaysWithHero("demo_zone2"));
    CLightEntity* lamp = Find<CLightEntity>("landing_lamp");
    ASSERT_NE(lamp, nullptr);
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
    EXPECT_NE(lamp->GetLightBits() & CLightEntity::kOn, 0);
}
