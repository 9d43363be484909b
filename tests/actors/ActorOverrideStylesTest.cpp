// Style layer 5 of an actor's style set: pushes save the style they replace (two at
// most), removal restores the most recent one, unreloadable or nameless entries are
// skipped, temporary styles go with ClearNodeSets, and a pending weapon style leaves at
// the next node start.
#include <string>

#include "actors/ActorControl.h"
#include "actors/ActorTestSupport.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "game/map/Map.h"

namespace
{
const char* const kGrub = "data/fightstyles/grubling";
const char* const kInteract = "data/fightstyles/fs_interact";
const char* const kBlade = "data/fightstyles/ashblade";
const char* const kPowers = "data/powerstyles/ashblade_powers";

class ActorOverrideStylesTest : public ActorTest
{
  protected:
    static std::string Layer5(CActor* actor)
    {
        const CFightStyle* style = GetStyleLayer(*actor->GetStyleSet(), 5);
        return style ? style->GetPathName()->c_str() : "";
    }
    static std::string Saved(CActor* actor)
    {
        std::string out;
        for (int32_t i = 0; i < actor->GetSavedStyleCount(); ++i)
            out += std::string(i ? "," : "") + actor->GetSavedStyle(i)->m_name.c_str();
        return out;
    }
    static void Push(CActor* actor, const char* name, bool temporary = false)
    {
        actor->SetNodeSetName(12, handle_str<3>(name), temporary);
    }
};
} // namespace

TEST_F(ActorOverrideStylesTest, PushesSaveTwoAndRemovalRestoresTheMostRecent)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->GetStyleSet(), nullptr);
    Push(actor, kGrub);
    EXPECT_EQ(Layer5(actor), kGrub);
    // The style already in layer 5 changes nothing, not even the temporary mark.
    Push(actor, kGrub, true);
    EXPECT_FALSE(actor->IsOverrideTemporary());
    EXPECT_EQ(Saved(actor), "");
    Push(actor, kInteract);
    Push(actor, kBlade);
    EXPECT_EQ(Saved(actor), std::string(kGrub) + "," + kInteract);
    // A third push replaces layer 5 without saving what it replaced.
    Push(actor, kPowers);
    EXPECT_EQ(Layer5(actor), kPowers);
    EXPECT_EQ(Saved(actor), std::string(kGrub) + "," + kInteract);
    // Removing it restores the most recent saved one; removing a saved one only drops it.
    actor->RemoveOverrideStyle(handle_str<3>(kPowers));
    EXPECT_EQ(Layer5(actor), kInteract);
    EXPECT_EQ(Saved(actor), kGrub);
    actor->RemoveOverrideStyle(handle_str<3>(kGrub));
    EXPECT_EQ(Layer5(actor), kInteract);
    EXPECT_EQ(Saved(actor), "");
    // Pushing a saved style again takes it out of the list.
    Push(actor, kGrub);
    Push(actor, kInteract);
    EXPECT_EQ(Saved(actor), kGrub);
    // With nothing saved, restoring empties layer 5 and reports false.
    EXPECT_TRUE(actor->RestoreOverrideStyle());
    EXPECT_EQ(Layer5(actor), kGrub);
    EXPECT_FALSE(actor->RestoreOverrideStyle());
    EXPECT_EQ(Layer5(actor), "");
    // A style that does not load leaves layer 5 as it was.
    Push(actor, kBlade);
    Push(actor, "data/fightstyles/no_such_style");
    EXPECT_EQ(Layer5(actor), kBlade);
}

TEST_F(ActorOverrideStylesTest, RestoringSkipsUnreloadableEntriesAndClearingDropsTemporaryOnes)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    // The style in layer 5 reports kind 24 when it is replaced: it is saved as one that
    // cannot be loaded again, and restoring skips it for the one before.
    Push(actor, kGrub);
    Push(actor, kInteract);
    CFightStyle* interact = GetCombatStyles().FindStyle(kInteract);
    ASSERT_NE(interact, nullptr);
    const uint32_t kind = interact->GetPoolId();
    interact->SetPoolId(24);
    Push(actor, kBlade);
    interact->SetPoolId(kind);
    ASSERT_EQ(Saved(actor), std::string(kGrub) + "," + kInteract);
    EXPECT_TRUE(actor->RestoreOverrideStyle());
    EXPECT_EQ(Layer5(actor), kGrub);
    EXPECT_EQ(Saved(actor), "");

    // Temporary styles: ClearNodeSets drops the temporary saved ones and restores when the
    // current one is temporary.
    Push(actor, kBlade, true);
    Push(actor, kPowers, true);
    ASSERT_EQ(Saved(actor), std::string(kGrub) + "," + kBlade);
    EXPECT_TRUE(actor->IsOverrideTemporary());
    actor->ClearNodeSets();
    EXPECT_EQ(Layer5(actor), kGrub);
    EXPECT_EQ(Saved(actor), "");
    EXPECT_FALSE(actor->IsOverrideTemporary());
}

TEST_F(ActorOverrideStylesTest, APendingWeaponStyleLeavesAtTheNextNodeStart)
{
    CActor* actor = Spawn({{"character", "ash_grunt"}});
    ASSERT_NE(actor, nullptr);
    // Its first node starts; a forced restart (a change pending) would keep the style.
    SActorControl control;
    actor->StartNextNode(control);
    ASSERT_FALSE(actor->IsChangePending());
    ASSERT_NE(actor->GetCurrentNode(), nullptr);
    Push(actor, kGrub);
    Push(actor, kBlade);
    actor->SetWeaponName(handle_str<3>(kBlade));
    EXPECT_TRUE(actor->IsWeaponStylePending());
    EXPECT_EQ(Layer5(actor), kBlade) << "not before the next node start";
    CCombatNode* idle = actor->FindNode("idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_TRUE(actor->TryEnterNode(idle, -1, -1.0f, 0, false, true, 0));
    EXPECT_FALSE(actor->IsWeaponStylePending());
    EXPECT_EQ(Layer5(actor), kGrub);
    // Pushing the pending style itself takes it over instead of removing it.
    Push(actor, kInteract);
    actor->SetWeaponName(handle_str<3>(kInteract));
    Push(actor, kInteract);
    EXPECT_FALSE(actor->IsWeaponStylePending());
    actor->TryEnterNode(idle, -1, -1.0f, 0, false, true, 0);
    EXPECT_EQ(Layer5(actor), kInteract);
}

TEST_F(ActorOverrideStylesTest, UnderWaterTheFightersSwim)
{
    const char* const swimming = "data/fightstyles/interact_swimming";
    GetMap().SetUnderwater(true);
    // A fighter of some danger swims from its spawn; a character of none does not.
    CActor* scout = Spawn({{"character", "grub_scout"}});
    CActor* grunt = Spawn({{"character", "ash_grunt"}});
    GetMap().SetUnderwater(false);
    ASSERT_TRUE(scout && grunt);
    EXPECT_EQ(Layer5(scout), swimming);
    EXPECT_EQ(Layer5(grunt), "");
    // The swimming moves stand in for the fighter's own.
    CCombatNode* idle = scout->FindNode("idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->GetStyle(), GetStyleLayer(*scout->GetStyleSet(), 5));

    // Asked again, the style stays as it is and nothing is saved twice.
    Push(grunt, kGrub);
    grunt->ApplySwimmingStyle();
    EXPECT_EQ(Layer5(grunt), swimming);
    EXPECT_EQ(Saved(grunt), kGrub);
    grunt->ApplySwimmingStyle();
    EXPECT_EQ(Saved(grunt), kGrub);
    // Leaving the water brings the style it replaced back.
    grunt->RemoveOverrideStyle(handle_str<3>(swimming));
    EXPECT_EQ(Layer5(grunt), kGrub);
}
