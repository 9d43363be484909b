// Bolt-on slots and multi-part sets: a character's entries spawned by group and menu flag,
// the animated bolt-on's map (idle for a miss, no restart), the map's pair limit and the
// read-only empty slot; the multi-part pool's handles and refusals, the parts' menu and
// weapon flags and the segment names' outline and length limits.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "ActorTestSupport.h"
#include "actors/BoltOn.h"
#include "actors/MultipartManager.h"
#include "characters/CharacterRecord.h"
#include "characters/Requirements.h"
#include "core/data/XmlbDocument.h"
#include "game/session/Game.h"
#include "gap/Sg.h"
#include "render/ActorMotion.h"
#include "render/Model.h"
#include "xmlbc/XmlbCompiler.h"

namespace
{
class BoltOnTest : public ActorTest
{
  protected:
    // The order runs from what hangs to what carries it. The bolt-on models hang on the owner's
    // bones, so the slots let go before the owner is released. The record then returns its
    // entries, including any requirements they took from the shared pool, and the base fixture
    // goes last.
    void TearDown() override
    {
        CBoltOn::DetachAll(m_aSlots);
        if (m_pOwner) ReleaseModel(m_pOwner);
        m_record.ReleaseBoltOns();
        ActorTest::TearDown();
    }
    // The model is made on the first call and kept, so repeated calls within a test give the same
    // object and tests that never ask for it do not pay for it.
    IModel* Owner()
    {
        // A hero's skin gives the owner its skeleton and bones.
        if (!m_pOwner && CreateModel(m_pOwner, GetActorModelPolicy())) m_pOwner->ApplySkinKey("12:0101");
        return m_pOwner;
    }
    // The slot functions take the whole array, and an entry's slot number is its index here.
    CBoltOn m_aSlots[CBoltOn::kSlots];
    SCharacterRecord m_record;
    CSafePtr<IModel> m_pOwner;
};

// A parsed element for the multi-part parser; the document lives in the caller.
const XmlbNode* Element(XmlbDocument& document, const std::string& attributes)
{
    // Empty attributes still give a valid element. The last two parts of the flags test use this,
    // and they count towards the set's limit although they switch no segment.
    const std::string xml = "<Multipart " + attributes + "/>";
    std::vector<char> bytes;
    std::string error;
    EXPECT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    EXPECT_TRUE(document.LoadFromMemory("part", bytes.data(), int32_t(bytes.size())));
    return document.GetRootNode();
}
} // namespace

TEST_F(BoltOnTest, SpawnTakesTheFirstOfEachGroupUntilOneIsMissingThenTheUngroupedEntries)
{
    // Position, slot, group, menu only: groups 1, 2 and 4 (no 3), two ungrouped entries.
    struct SEntry
    {
        uint32_t m_uSlot;
        uint8_t m_uGroup;
        bool m_bMenuOnly;
    };
    // Entries 0 and 1 share group 1, so slot 0 is filled and slot 1 stays empty. Entry 2 serves
    // group 2. Group 3 has no entry, which ends the walk, so group 4 in slot 3 is never reached.
    // Of the ungrouped entries, slot 4 is filled and the menu-only slot 5 is skipped.
    const SEntry entries[] = {{0, 1, false}, {1, 1, false}, {2, 2, false},
                              {3, 4, false}, {4, 0, false}, {5, 0, true}};
    for (int32_t i = 0; i < 6; ++i)
        ASSERT_TRUE(m_record.AddBoltOn(i, entries[i].m_uSlot, 8, "models/props/claw_r", "", "",
                                       entries[i].m_uGroup, entries[i].m_bMenuOnly));
    EXPECT_TRUE(CBoltOn::Spawn(m_aSlots, &m_record, Owner(), 12, false));
    const bool inWorld[CBoltOn::kSlots] = {true, false, true, false, true, false, false};
    for (int32_t i = 0; i < CBoltOn::kSlots; ++i)
        EXPECT_EQ(m_aSlots[i].IsAttached(), inWorld[i]) << "slot " << i;
    SNullModelState state;
    ASSERT_TRUE(GetNullModelState(m_aSlots[0].GetModel(), state));
    // 8 is the bone stored in the entry by AddBoltOn, as opposed to the 12 passed to Spawn.
    EXPECT_EQ(state.m_iBone, 8) << "hung on the entry's bone";

    // The slots are emptied first so that what is attached afterwards comes from the menu spawn
    // alone.
    CBoltOn::DetachAll(m_aSlots);
    EXPECT_TRUE(CBoltOn::Spawn(m_aSlots, &m_record, Owner(), 12, true));
    EXPECT_TRUE(m_aSlots[5].IsAttached()) << "a menu model takes the menu-only entry";
}

TEST_F(BoltOnTest, AnEntryWhoseRequirementsFailIsNotSpawned)
{
    XmlbDocument document;
    const std::string xml = R"(<BoltOn><require cat="level" level="50"/></BoltOn>)";
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    ASSERT_TRUE(document.LoadFromMemory("bolton", bytes.data(), int32_t(bytes.size())));
    // The pool is shared and may already be in use, so the test compares against this starting
    // count instead of against zero.
    const int32_t requirements = GetRequirePoolUsed();
    ASSERT_TRUE(m_record.AddBoltOn(0, 0, 8, "models/props/claw_r", "", "", 0, false, document.GetRootNode()));
    ASSERT_TRUE(m_record.AddBoltOn(1, 2, 9, "models/props/claw_l", "", "", 0, false));
    EXPECT_EQ(GetRequirePoolUsed(), requirements + 1);
    EXPECT_TRUE(CBoltOn::Spawn(m_aSlots, &m_record, Owner(), 12, false));
    EXPECT_FALSE(m_aSlots[0].IsAttached()) << "a level-50 entry on a new record";
    EXPECT_TRUE(m_aSlots[2].IsAttached()) << "an entry without requirements";
    // A re-read entry replaces its requirements, and releasing the record returns them.
    ASSERT_TRUE(m_record.AddBoltOn(0, 0, 8, "models/props/claw_r", "", "", 0, false, document.GetRootNode()));
    // Still one more than at the start: if the entry's earlier requirements were not given back
    // when it was read again, the count would be two higher.
    EXPECT_EQ(GetRequirePoolUsed(), requirements + 1);
    // TearDown calls this again, so releasing a record that has nothing left has to be harmless.
    m_record.ReleaseBoltOns();
    EXPECT_EQ(GetRequirePoolUsed(), requirements);
}

TEST_F(BoltOnTest, AnAnimatedBoltOnFollowsItsMapAndPlaysIdleForAMiss)
{
    CBoltOn& cape = m_aSlots[4];
    ASSERT_TRUE(cape.AttachModel("models/props/cape", "cape_anims", 12));
    ASSERT_NE(cape.GetAnimMap(), nullptr) << "the set is in the demo's table";
    CModelActor* component = cape.HasAnim();
    ASSERT_NE(component, nullptr);
    const float now = GetGameTime();
    // The name goes through the bolt-on's map first: "walk" is paired with the cape's own motion
    // "cape_walk", which is the id compared below.
    EXPECT_TRUE(cape.PlayAnimByName("walk", now, false, 1.0f));
    const int16_t walk = component->GetAnimId("cape_walk");
    EXPECT_EQ(component->GetCurrentAnimId(), walk);
    // Asked again later the running motion is left alone: its time goes on.
    EXPECT_TRUE(cape.PlayAnimByName("walk", now + 0.5f, false, 1.0f));
    // The motion began at now, so half a second later its time is 0.5. A restart by the second
    // call would have put it back to 0.
    EXPECT_NEAR(component->GetAnimTime(now + 0.5f), 0.5f, 1e-4f);
    // "sprint" has no pair in the map. The call reports this with false, yet it still switches to
    // idle, so a false result does not mean the old motion goes on.
    EXPECT_FALSE(cape.PlayAnimByName("sprint", now, false, 1.0f));
    EXPECT_EQ(component->GetCurrentAnimId(), component->GetAnimId("idle"));
    // Direct plays the name itself.
    EXPECT_TRUE(cape.PlayAnimByName("cape_run", now, true, 1.0f));
    EXPECT_EQ(component->GetCurrentAnimId(), component->GetAnimId("cape_run"));
}

TEST_F(BoltOnTest, AMapKeepsFiftyEightPairsAndAnUnusedBoneFindsTheReadOnlyEmptySlot)
{
    CAnimMap map;
    // The pairs a0 to a57 fill the map. The next one, a58, is refused without replacing an earlier
    // pair: the count stays at 58 and a search for it finds nothing.
    for (int32_t i = 0; i < CAnimMap::kMaxPairs; ++i)
        EXPECT_TRUE(map.Insert(handle_str<0>(("a" + std::to_string(i)).c_str()), handle_str<0>("b")));
    EXPECT_FALSE(map.Insert(handle_str<0>("a58"), handle_str<0>("b")));
    EXPECT_EQ(map.GetCount(), 58);
    EXPECT_EQ(FindBoltOnAnim(map, "a58"), nullptr);

    ASSERT_TRUE(m_aSlots[2].Attach("models/props/claw_l", 12));
    ASSERT_TRUE(m_aSlots[2].AttachToBone(Owner(), 7, nullptr));
    // The search goes by bone, not by slot number: bone 7 leads to slot 2 because that is the slot
    // hung on it.
    EXPECT_EQ(&CBoltOn::FindSlot(m_aSlots, 7), &m_aSlots[2]);
    const CBoltOn& empty = CBoltOn::FindSlot(m_aSlots, 0);
    // All failed searches share one empty slot, so a caller able to write to it would change the
    // answer for everyone. This check stops the build if the return type loses its const.
    static_assert(std::is_const_v<std::remove_reference_t<decltype(CBoltOn::FindSlot(m_aSlots, 0))>>);
    EXPECT_EQ(empty.GetModel(), nullptr);
    // An empty slot that reported bone 0 would look as if it were attached there, so it carries a
    // separate value for no bone.
    EXPECT_EQ(empty.GetBone(), CBoltOn::kNoBone) << "bone 0 is a real bone";
    // A null array gives that same shared object, so callers need no null check of their own
    // before searching.
    EXPECT_EQ(&CBoltOn::FindSlot(nullptr, 3), &empty);
}

// A handle is the generation times 32 plus the index. The first generation is 1, so the 20 sets
// get 32 to 51 and no valid handle is 0, which leaves 0 free to mean failure.
TEST(MultipartTest, HandlesCarryTheirGenerationAndAStaleHandleIsIgnored)
{
    CMultipartManager manager;
    uint32_t handles[CMultipartManager::kSets];
    for (int32_t i = 0; i < CMultipartManager::kSets; ++i)
        handles[i] = manager.CreateEmpty(handle_str<0>("set"));
    EXPECT_EQ(handles[0], 32u);
    EXPECT_EQ(handles[1], 33u);
    EXPECT_EQ(manager.CreateEmpty(handle_str<0>("more")), 0u) << "the 21st is refused";
    manager.FreePart(handles[5]);
    const uint32_t again = manager.CreateEmpty(handle_str<0>("again"));
    // Index 5 had handle 37 (1 x 32 + 5) and now has 69 (2 x 32 + 5). The generation is what tells
    // the new set from the old one at the same index.
    EXPECT_EQ(again, handles[5] + 32u) << "the released index, a generation later";
    // The old handle names nothing, also now that its index is taken again.
    EXPECT_FALSE(manager.IsValid(handles[5]));
    EXPECT_EQ(manager.GetPartCount(handles[5]), 0);
    // Freeing with the stale handle must not touch the set that now holds the index, so the new
    // handle is checked straight after.
    manager.FreePart(handles[5]);
    EXPECT_TRUE(manager.IsValid(again));
    EXPECT_EQ(manager.CreatePart(handles[5], nullptr), 0u);
}

TEST_F(BoltOnTest, PartsSwitchSegmentsByTheirMenuAndWeaponFlags)
{
    CMultipartManager manager;
    // Each part gets a document of its own, because the node handed to the parser belongs to its
    // document.
    XmlbDocument documents[7];
    const char* parts[] = {R"(hideSkin="plain" showSkin="fancy")",
                           R"(MenuOnly="TRUE" NonMenuOnly="true" hideSkin="both")",
                           R"(weaponevent="true" hideSkin="full" showSkin="empty")",
                           R"(MenuOnly="yes" hideSkin="menu")",
                           "",
                           ""};
    const handle_str<0> name("hero");
    uint32_t handle = 0;
    for (int32_t i = 0; i < 6; ++i)
    {
        // The first call creates the set for this name, and each later call with the same name
        // adds a part to it and gives the same handle back.
        const uint32_t got = manager.ParseDefinition(Element(documents[i], parts[i]), name, true);
        if (i == 0) handle = got;
        EXPECT_EQ(got, handle) << "one set per name";
    }
    EXPECT_EQ(manager.GetPartCount(handle), 6);
    // A set holds six parts. The seventh is refused with 0 rather than the set's handle, and the
    // set keeps its six.
    EXPECT_EQ(manager.ParseDefinition(Element(documents[6], R"(hideSkin="seventh")"), name, true), 0u);
    EXPECT_EQ(manager.GetPartCount(handle), 6);

    IModel* model = Owner();
    CModelActor* segments = model->GetActor();
    manager.ApplyToModel(handle, model, false);
    EXPECT_TRUE(segments->IsSegmentHidden("plain"));
    // Switching a segment also switches its partner named with "_outline", so an outline does not
    // stay behind when its segment is hidden.
    EXPECT_TRUE(segments->IsSegmentHidden("plain_outline"));
    EXPECT_FALSE(segments->IsSegmentHidden("both")) << "both menu flags: never applied";
    EXPECT_FALSE(segments->IsSegmentHidden("full")) << "a weapon part waits for the weapon switch";
    EXPECT_TRUE(segments->IsSegmentHidden("menu")) << "\"yes\" is not true: an in-game part";
    // The last argument is the weapon switch. With false the weapon part works in reverse and
    // hides its showSkin "empty"; with true it hides its hideSkin "full" and shows "empty" again.
    manager.RefreshModel(handle, model, false);
    EXPECT_TRUE(segments->IsSegmentHidden("empty"));
    EXPECT_TRUE(segments->IsSegmentHidden("empty_outline"));
    manager.RefreshModel(handle, model, true);
    EXPECT_TRUE(segments->IsSegmentHidden("full"));
    EXPECT_FALSE(segments->IsSegmentHidden("empty"));

    // A stale handle changes nothing.
    manager.FreePart(handle);
    // Counting the calls is stricter than comparing the segments' state: it would also catch a
    // stale handle that switches a segment to the state it already has.
    const int32_t calls = segments->GetSegmentCalls();
    manager.ApplyToModel(handle, model, false);
    manager.RefreshModel(handle, model, true);
    EXPECT_EQ(segments->GetSegmentCalls(), calls);
}

// Names are limited to 99 characters. 91 plus the 8 of "_outline" is 99 and just fits. 92 would
// need 100, so the segment is switched without its outline. A name of 100 is itself cut to its
// first 99.
TEST_F(BoltOnTest, ASegmentNameOfNinetyTwoHasNoOutlineAndOneOfAHundredIsCut)
{
    IModel* model = Owner();
    CModelActor* segments = model->GetActor();
    const std::string n91(91, 'a'), n92(92, 'b'), n100(100, 'c');
    CMultipartManager::SwitchPair(segments, handle_str<0>(n91.c_str()), handle_str<0>());
    EXPECT_TRUE(segments->IsSegmentHidden((n91 + "_outline").c_str()));
    CMultipartManager::SwitchPair(segments, handle_str<0>(n92.c_str()), handle_str<0>());
    EXPECT_TRUE(segments->IsSegmentHidden(n92.c_str()));
    // This looks for an outline under a shortened name, to show that the outline is left out
    // altogether and not cut to fit.
    EXPECT_FALSE(segments->IsSegmentHidden((n92.substr(0, 91) + "_outline").c_str()));
    CMultipartManager::SwitchPair(segments, handle_str<0>(n100.c_str()), handle_str<0>());
    EXPECT_TRUE(segments->IsSegmentHidden(n100.substr(0, 99).c_str()));
    EXPECT_FALSE(segments->IsSegmentHidden(n100.c_str()));
}

TEST_F(BoltOnTest, AnActorTakesItsOwnCopyOfItsCharactersSet)
{
    CActor* hero = Spawn({{"character", "tavi"}});
    ASSERT_NE(hero, nullptr);
    const SCharacterRecord* record = hero->GetStatRecord();
    ASSERT_TRUE(record && record->m_uMultipartHandle);
    const uint32_t copy = hero->GetMultipartSet();
    ASSERT_NE(copy, 0u);
    // A different handle with the same number of parts shows a real copy: freeing the actor's set
    // cannot take the record's set away from other users.
    EXPECT_NE(copy, record->m_uMultipartHandle);
    EXPECT_EQ(GetMultipartManager().GetPartCount(copy),
              GetMultipartManager().GetPartCount(record->m_uMultipartHandle));
    CModelActor* segments = hero->GetModelActor();
    ASSERT_NE(segments, nullptr);
    EXPECT_TRUE(segments->IsSegmentHidden("coat_torn"));
    EXPECT_FALSE(segments->IsSegmentHidden("hood")) << "a menu part";
    // The claws, the grouped blade and the cape; not the menu-only banner.
    for (int32_t slot : {0, 1, 2, 4})
        EXPECT_NE(hero->GetBoltOnModel(slot), nullptr) << "slot " << slot;
    EXPECT_EQ(hero->GetBoltOnModel(5), nullptr);
    // The removal ends the hero's life, so only the handle saved earlier is used after this line.
    GetWorld()->RemoveEntity(hero->GetHandle());
    EXPECT_FALSE(GetMultipartManager().IsValid(copy)) << "the actor's copy goes with it";
}

TEST_F(BoltOnTest, AMenuModelOfTheHeroWearsTheMenuOnlyBoltOnAndParts)
{
    CActor* hero = Spawn({{"character", "tavi"}});
    ASSERT_NE(hero, nullptr);
    const SCharacterRecord* record = hero->GetStatRecord();
    ASSERT_TRUE(record && record->m_uMultipartHandle);
    // The character stage's model: dressed from the record with the menu flag.
    IModel* menu = Owner();
    EXPECT_TRUE(CBoltOn::Spawn(m_aSlots, record, menu, 8, true));
    ASSERT_TRUE(m_aSlots[5].IsAttached()) << "the banner is for the menu model";
    const Gap::Sg::igTransform* banner = GetModelNode(m_aSlots[5].GetModel());
    ASSERT_NE(banner, nullptr);
    // The parent is compared in the scene graph itself, which proves that the banner hangs under
    // the menu model and not merely that its slot is filled.
    EXPECT_EQ(banner->getParent(), menu->GetActor()->GetNodes().FindAttachmentNode(4))
        << "on the upper spine";
    for (int32_t slot : {0, 1, 2, 4})
        EXPECT_TRUE(m_aSlots[slot].IsAttached()) << "slot " << slot;
    EXPECT_EQ(hero->GetBoltOnModel(5), nullptr) << "the world's hero goes without";

    // The menu model is not an actor and has no copy of its own, so the record's set is applied to
    // it directly.
    GetMultipartManager().ApplyToModel(record->m_uMultipartHandle, menu, true);
    const Gap::Sg::igAppearance* appearance = menu->GetActor()->GetNodes().GetAppearance();
    ASSERT_NE(appearance, nullptr);
    EXPECT_NE(appearance->findSegmentOverride("hood"), nullptr) << "a menu part";
    EXPECT_NE(appearance->findSegmentOverride("coat_torn"), nullptr) << "a part of both models";
    // ApplyToModel leaves weapon parts alone in the menu as well; they are switched by
    // RefreshModel.
    EXPECT_EQ(appearance->findSegmentOverride("sheath_full"), nullptr)
        << "the weapon part waits for the weapon";
    // Segments are switched per model: hiding the hood on the menu model must not reach the hero
    // in the world, although both are dressed from the same record.
    EXPECT_FALSE(hero->GetModelActor()->IsSegmentHidden("hood"));
}
