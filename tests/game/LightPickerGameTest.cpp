// The demo zone's lights through the zone playfield's light set: the scene's light sets
// become descriptions and leave the zone's graph, the sky sets the ambient colour, the
// demo lamps and the party light are descriptions of the picker's pools, at most four cast
// lights are picked each frame, and a light the view leaves fades out over its second.
#include <cmath>

#include "GameFixture.h"
#include "entities/World.h"
#include "entities/kinds/LightEnt.h"
#include "game/session/GameObject.h"
#include "gap/SceneInfo.h"
#include "render/IGBInfoCache.h"
#include "render/ZonePlayfield.h"

namespace
{
int32_t CountLightSets(const Gap::Sg::igNode* node)
{
    if (!node) return 0;
    int32_t count = node->getMeta()->isOfType(&Gap::Sg::igLightSet::s_meta) ? 1 : 0;
    if (node->getMeta()->isOfType(&Gap::Sg::igGroup::s_meta))
        for (const Gap::Sg::igNode* child : static_cast<const Gap::Sg::igGroup*>(node)->getChildren())
            count += CountLightSets(child);
    return count;
}
} // namespace

TEST_F(GameTest, TheZonesLightsArePickedNearTheView)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    CZonePlayfield& zone = GetZonePlayfieldObject();
    const CLightPicker& picker = zone.GetLightSet();
    // The torch and the overlook cast, the lamp and the lantern do not, the sun lights no
    // world and the moon does; the light sets are gone from the zone's scene.
    EXPECT_EQ(picker.GetBuiltCastCount(), 2);
    EXPECT_EQ(picker.GetBuiltNoCastCount(), 2);
    EXPECT_EQ(picker.GetBuiltWorldDirCount(), 1);
    EXPECT_EQ(picker.GetDirPool().GetUsed(), 2);
    const SIGBInfo* record = GetIGBInfoCache().FindFiled("maps/demo_zone.igb", 12);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(CountLightSets(record->pRoot.get()), 0);
    float ambient[4] = {};
    zone.GetAmbient(ambient);
    EXPECT_FLOAT_EQ(ambient[2], 0.25f) << "the sky's ambient colour";

    // The demo lamps are descriptions of the pools.
    for (const char* name : {"lamp_constant", "lamp_flicker", "lamp_pulse"})
    {
        CEntity* entity = GetWorld()->FindEntityByName(name);
        ASSERT_NE(entity, nullptr) << name;
        const int32_t id = static_cast<CLightEntity*>(entity)->GetLightId();
        const bool cast = zone.GetLightSet().GetCastPool().Get(uint32_t(id)) != nullptr;
        const bool noCast = zone.GetLightSet().GetNoCastPool().Get(uint32_t(id)) != nullptr;
        EXPECT_TRUE(cast || noCast) << name;
    }
    // Each frame picks at most four cast lights.
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    EXPECT_LE(picker.GetCastOutputCount(), 4);
    EXPECT_LE(picker.GetDirOutputCount() + picker.GetNoCastOutputCount(), 4);
}

namespace
{
const SActiveLight* Active(const CLightPicker& picker, int32_t handle)
{
    for (int32_t i = 0; i < picker.GetActiveCast().iCount; ++i)
        if (picker.GetActiveCast().aEntries[i].uHandle == uint32_t(handle))
            return &picker.GetActiveCast().aEntries[i];
    return nullptr;
}
} // namespace

// With the heroes in the zone the party light and the lamps near them are picked; a lamp
// switched off leaves the pick fading out over its second.
TEST_F(GameTest, APickedLampSwitchedOffFadesOutOverASecond)
{
    ASSERT_TRUE(ExecUntilZonePlays("newgame 1"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 1.0f));
    const CLightPicker& picker = GetZonePlayfieldObject().GetLightSet();
    EXPECT_GE(picker.GetCastOutputCount(), 1);
    EXPECT_LE(picker.GetCastOutputCount(), 4);
    const int32_t party = GetGameObject().GetPartyLightIndex();
    ASSERT_GT(party, 0);
    EXPECT_NE(picker.GetCastPool().Get(uint32_t(party)), nullptr) << "the party light is a picker light";
    EXPECT_NE(Active(picker, party), nullptr);

    // The lamp by the south-east wall, the one nearest the start's view.
    CEntity* lamp = GetWorld()->FindEntityByName("lamp_wall_se");
    ASSERT_NE(lamp, nullptr);
    const int32_t id = static_cast<CLightEntity*>(lamp)->GetLightId();
    ASSERT_NE(Active(picker, id), nullptr) << "the lamp is picked";
    SZoneLight light;
    ASSERT_TRUE(GetZoneExtension().GetOmniLight(id, light));
    light.bEnabled = 0;
    ASSERT_TRUE(GetZoneExtension().SetOmniLight(id, light));
    ASSERT_TRUE(Step());
    ASSERT_TRUE(Step());
    const SActiveLight* leaving = Active(picker, id);
    ASSERT_NE(leaving, nullptr) << "it fades rather than going at once";
    EXPECT_EQ(leaving->iState, 2);
    EXPECT_GT(leaving->fTimer, 0.9f);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.5f));
    ASSERT_NE(Active(picker, id), nullptr);
    ASSERT_TRUE(RunUntil(GameSeconds() + 0.7f));
    EXPECT_EQ(Active(picker, id), nullptr) << "gone after its second";
}
