// The demo zone's models come from the model manager's pools: every actor has its model
// within 32 actor models, loading the zone again leaves the same counts, a handle kept
// from before the reload resolves to null, and a text pane and the fight-style icons show
// their models again after it. Entities of one scene file each show that scene.
#include <cstdio>

#include "support/ProcModelDraw.h"
#include "GameFixture.h"
#include "actors/Actor.h"
#include "app/TextPanePool.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "entities/GameEntity.h"
#include "entities/World.h"
#include "render/IGBInfoCache.h"
#include "render/Model.h"
#include "render/ModelIGB.h"
#include "render/ProcGeometry.h"

namespace
{
// A snapshot of one walk over the world's slots, so the counts before and after a reload can be
// compared field by field.
struct SZoneModels
{
    int32_t m_iEntityModels = 0;
    int32_t m_iActors = 0;
    int32_t m_iActorsWithModels = 0;
    // Covers entity models and bolt-ons together, so it can exceed m_iActorsWithModels: an actor
    // with a model and two bolt-ons, all under the actor policy, adds 3 here and 1 there.
    int32_t m_iActorPolicyModels = 0;
    int32_t m_iBoltOnModels = 0;
    // A plain pointer that does not keep the model alive. It stays null when no entity has a
    // model.
    IModel* m_pFirstModel = nullptr;
};

SZoneModels CountZoneModels()
{
    SZoneModels counts;
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
    {
        CGameEntity* entity = ToGameEntity(GetWorld()->GetEntityByIndex(i));
        if (!entity) continue;
        IModel* model = entity->GetModel();
        if (model)
        {
            ++counts.m_iEntityModels;
            if (!counts.m_pFirstModel) counts.m_pFirstModel = model;
            // Policies are compared by address, so a model counts only if it refers to the very
            // object GetActorModelPolicy returns.
            if (&model->GetPolicy() == &GetActorModelPolicy()) ++counts.m_iActorPolicyModels;
        }
        if (CActor* actor = AsActor(entity))
        {
            ++counts.m_iActors;
            if (model) ++counts.m_iActorsWithModels;
            // Bolt-ons are counted even for an actor whose own model is null, since the two are
            // looked up separately.
            for (int32_t slot = 0; slot < CActor::kBoltOnSlots; ++slot)
                if (IModel* bolt = actor->GetBoltOnModel(slot))
                {
                    ++counts.m_iBoltOnModels;
                    if (&bolt->GetPolicy() == &GetActorModelPolicy()) ++counts.m_iActorPolicyModels;
                }
        }
    }
    return counts;
}

// True when the node is the target or has it somewhere below.
bool Reaches(const Gap::Sg::igNode* node, const Gap::Sg::igNode* target, int depth = 0)
{
    // The depth limit bounds the recursion: the start node is depth 0, and a target more than 64
    // levels below it is reported as not found.
    if (!node || depth > 64) return false;
    if (node == target) return true;
    // Only a group has children, so this test must come before the static_cast below. Any other
    // node ends its branch.
    if (!node->isOfType(&Gap::Sg::igGroup::s_meta)) return false;
    for (const Gap::Sg::igNode* child : static_cast<const Gap::Sg::igGroup*>(node)->getChildren())
        if (Reaches(child, target, depth + 1)) return true;
    return false;
}

// Returns the first style visited whose icon model handle is set, or null when there is none.
CFightStyle* StyleWithIcon()
{
    CFightStyle* found = nullptr;
    GetCombatStyles().ForEachStyle(
        [&found](CFightStyle& style)
        {
            // The callback has no way to stop the walk, so the test on found keeps the first match
            // from being replaced by later ones.
            if (!found && *style.GetIconModel()) found = &style;
        });
    return found;
}
} // namespace

TEST_F(GameTest, TheDemoZonesModelsComeFromThePoolsAndAReloadLeavesTheSameCounts)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    const SZoneModels first = CountZoneModels();
    // With no actors the next check would pass as 0 == 0, so an empty zone has to fail here.
    ASSERT_GT(first.m_iActors, 0);
    EXPECT_EQ(first.m_iActorsWithModels, first.m_iActors) << "every actor has its model";
    // Equality means that each actor component in use is accounted for by an entity's model or a
    // bolt-on.
    EXPECT_EQ(GetModelMgr().GetComponentUsed(kCompActor), first.m_iActorPolicyModels);
    EXPECT_LE(GetModelMgr().GetComponentUsed(kCompActor), 32) << "the zone fits 32 actor models";
    // Every model the entities hold is one of the manager's; the rest are the zone's own
    // (the sky, the walk marker) and the interface's (icons, panes).
    const uint32_t used = GetModelMgr().GetCount();
    EXPECT_GE(used, uint32_t(first.m_iEntityModels + first.m_iBoltOnModels));
    int32_t componentsUsed[kCompKinds];
    for (int32_t kind = 0; kind < kCompKinds; ++kind)
        componentsUsed[kind] = GetModelMgr().GetComponentUsed(kind);
    std::printf("models=%u entity=%d bolt-on=%d actors=%d actor-models=%d\n", unsigned(used),
                first.m_iEntityModels, first.m_iBoltOnModels, first.m_iActors, first.m_iActorPolicyModels);

    // The handle is taken while the model is still alive. After the reload only this handle may be
    // asked about it, because the raw pointer in first would dangle.
    CSafePtr<IModel> kept = first.m_pFirstModel;
    ASSERT_NE(kept.Get(), nullptr);
    // The pane is made after the manager's count was stored in used, so its model is not part of
    // that number.
    CTextPane* pane = nullptr;
    ASSERT_NE(AllocTextPane(pane, 0, 0, 100, 50), nullptr);
    ASSERT_NE(pane->GetTextModel(), nullptr);
    CFightStyle* style = StyleWithIcon();

    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(kept.Get(), nullptr) << "a handle from before the reload";
    const SZoneModels second = CountZoneModels();
    EXPECT_EQ(second.m_iActorsWithModels, second.m_iActors);
    EXPECT_EQ(second.m_iEntityModels, first.m_iEntityModels);
    // The pane's model went with the clear and is made again on its next use.
    EXPECT_EQ(pane->m_pTextModel.Get(), nullptr);
    // The field was read directly above because this call makes the model on demand and would hide
    // whether the reload had cleared it.
    IModel* paneModel = pane->GetTextModel();
    ASSERT_NE(paneModel, nullptr);
    ASSERT_NE(proctest::Component(paneModel), nullptr);
    EXPECT_EQ(proctest::Component(paneModel)->GetGenerator(0), &pane->m_text);
    // The pane goes back before the final count, which is compared with a number taken before it
    // existed.
    FreeTextPane(pane);
    if (style)
    {
        ASSERT_NE(style->GetIconModel()->Get(), nullptr) << "the zone load's precache made it again";
        EXPECT_EQ(proctest::Component(*style->GetIconModel())->GetGenerator(0), style->GetIcons());
    }
    EXPECT_EQ(GetModelMgr().GetCount(), used) << "nothing leaks across the reload";
    for (int32_t kind = 0; kind < kCompKinds; ++kind)
        EXPECT_EQ(GetModelMgr().GetComponentUsed(kind), componentsUsed[kind]) << kind;
}

TEST_F(GameTest, EveryRigidModelOfOneSceneFileShowsThatScene)
{
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Exec("loadmap demo_zone"));
    ASSERT_TRUE(Frame());
    struct SShared
    {
        const SIGBInfo* m_pRecord;
        int32_t m_iModels;
    };
    // One entry per distinct scene record, filled from the front. Records A, B, A give A a count
    // of 2 and B a count of 1, so scenes ends at 3 and records at 2.
    SShared shared[64] = {};
    int32_t records = 0, scenes = 0;
    for (int32_t i = 0; i < CWorld::kSlots; ++i)
    {
        CGameEntity* entity = ToGameEntity(GetWorld()->GetEntityByIndex(i));
        IModel* model = entity ? entity->GetModel() : nullptr;
        auto* igb = model ? static_cast<CModelIGB*>(model->GetIGB()) : nullptr;
        if (!igb || !igb->GetRecord() || !igb->GetRecord()->pRoot) continue;
        ++scenes;
        // Adds the scene file's name to a failure in this pass of the loop.
        SCOPED_TRACE(igb->GetName());
        EXPECT_TRUE(Reaches(GetModelNode(model), igb->GetRecord()->pRoot.get())) << "the scene under the model";
        int32_t at = 0;
        while (at < records && shared[at].m_pRecord != igb->GetRecord())
            ++at;
        // A search that ends at records found no entry, so one is added with a count of 0 and the
        // next line raises it to 1. Once all 64 entries are taken, a new record is left out of the
        // tally, though its model has still been checked and counted in scenes.
        if (at == records && records < 64) shared[records++] = {igb->GetRecord(), 0};
        if (at < records) ++shared[at].m_iModels;
    }
    // Without a single scene model the loop would have checked nothing and still passed.
    ASSERT_GT(scenes, 0);
    int32_t most = 0;
    for (int32_t i = 0; i < records; ++i)
        if (shared[i].m_iModels > most) most = shared[i].m_iModels;
    EXPECT_GE(most, 2) << "the demo zone places one scene file more than once";
    std::printf("scene models=%d records=%d most on one record=%d\n", scenes, records, most);
}
