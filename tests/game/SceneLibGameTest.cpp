// The scene library in the running game: the classes registered at start-up in the
// engine's order with their traversals installed and the actor-cache switch off; the
// demo zone's scene, which holds one object of each registered class, loads and the
// engine makes each by its name; the builders' shared stores start every frame at 0.
#include <cstring>

#include "core/files/FileMgr.h"
#include "game/GameFixture.h"
#include "game/map/Map.h"
#include "gap/SceneFile.h"
#include "gap/SgTraversal.h"
#include "gap/Window.h"
#include "render/ProcGeometryBuilder.h"
#include "render/SceneLibTypes.h"
#include "render/scenelib/ShaderFx.h"
#include "render/scenelib/ZipFile.h"

namespace
{
const char* const kRegistered[] = {"igFakePointLightPool", "igColorAttrPool",       "igMaterialAttrPool",
                                   "igProcGeometry",       "tolanFakePointLighter", "tolanMovieNode",
                                   "tolanSorterSwitcher",  "tolanShaderFx",         "tolanZipFile"};

int RegisteredAt(const char* name)
{
    for (int i = 0; i < Gap::Core::igMetaObject::getRegisteredCount(); ++i)
        if (std::strcmp(Gap::Core::igMetaObject::getRegistered(i)->getName(), name) == 0) return i;
    return -1;
}
} // namespace

TEST_F(GameTest, SceneLibraryClassesAreRegisteredAtStartUpAndTheDemoZoneMakesThemByName)
{
    ASSERT_TRUE(Frame());
    int last = -1;
    for (const char* name : kRegistered)
    {
        const int at = RegisteredAt(name);
        EXPECT_GT(at, last) << name;
        last = at;
    }
    Gap::Sg::igTraversalFunctionList* list = Gap::Sg::igCommonTraversal::getDefaultFunctionList();
    EXPECT_EQ(list->getInstalled(&Tolan::SceneLib::tolanShaderFx::s_meta),
              &Tolan::SceneLib::TraverseShaderFx);
    EXPECT_EQ(list->getInstalled(Gap::Core::igMetaObject::find("igProcGeometry")),
              &Tolan::SceneLib::TraverseProcGeometry);
    EXPECT_EQ(list->getInstalled(Gap::Core::igMetaObject::find("tolanMovieNode")),
              &Tolan::SceneLib::TraverseMovieNode);
    Gap::Core::igRegistry& settings = Gap::Display::igGetEngineSettings();
    bool allowed = true;
    EXPECT_TRUE(settings.getBool(settings.findSection("Engine"), "allowActorCacheUsage", allowed));
    EXPECT_FALSE(allowed) << "the actor cache switch is off after start-up";

    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(RunUntil(GameSeconds() + 2.0f));
    EXPECT_STREQ(GetMap().GetZoneName(), "demo_zone");
    // The zone's scene through the file manager, as the zone load reads it: the engine
    // makes one object of each registered class by its name.
    Gap::Core::igSceneFile scene;
    ASSERT_TRUE(Tolan::SceneLib::LoadEngineScene(scene, "maps/demo_zone.igb")) << scene.getError();
    for (const char* name : kRegistered)
        EXPECT_TRUE(scene.findFirst(Gap::Core::igMetaObject::find(name))) << name;

    // Every drawn frame starts the shared geometry stores at 0 handed out: what the zone's
    // procedural geometry takes in one frame does not add up over the next.
    ASSERT_TRUE(Frame());
    const int32_t unlit = GetProcGeometryStore(false).GetHandedOutCount();
    const int32_t lit = GetProcGeometryStore(true).GetHandedOutCount();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(GetProcGeometryStore(false).GetHandedOutCount(), unlit);
    EXPECT_EQ(GetProcGeometryStore(true).GetHandedOutCount(), lit);
}
