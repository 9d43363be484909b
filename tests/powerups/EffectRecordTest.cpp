// Effect records as a definition reads them ("special_fx" keys, equality, copy), the
// per-application slot record, and the refusal of asset names that leave the data folder.
#include <algorithm>
#include <string>
#include <vector>

#include "PowerupTestSupport.h"
#include "core/Report.h"
#include "powerups/PowerupEffects.h"
#include "render/AttachmentBones.h"
#include "render/Model.h"

using namespace poweruptest;

namespace
{
// The error sink is a plain function that gets the message and nothing else, so the messages are
// gathered at file scope. A test that counts them has to clear the list first.
std::vector<std::string> g_errors;
// Stores the text as a string of its own, so the message pointer need not stay valid after the
// call.
void Collect(const char* message)
{
    g_errors.push_back(message);
}

// The first effect record of a definition made of one "special_fx" element.
struct SRecord
{
    // The keys go inside the element, while definitionKeys go on the definition around it, as
    // "center_bolt" needs. If the definition is not made, m_ref stays empty, and a test should
    // check it before reading through the arrow.
    explicit SRecord(const std::string& keys, const char* definitionKeys = "")
    {
        m_definition = MakeDefinition(definitionKeys, "<special_fx " + keys + "/>");
        if (m_definition.IsValid()) m_ref = m_definition.Get()->GetEffects();
    }
    // The record belongs to the definition, so m_ref is not freed here. A clone of the record is
    // outside this and has to be freed by the test.
    ~SRecord() { GetPowerupAllocation().ReleasePowerupDef(m_definition); }
    // Makes no check of its own; it hands on whatever m_ref gives.
    CFxCoreData* operator->() const { return static_cast<CFxCoreData*>(m_ref.Get()); }
    TPowerupRef m_definition;
    TFxCoreRef m_ref;
};
} // namespace

TEST(EffectRecords, KeysReadAsTheirFields)
{
    struct SCase
    {
        // The columns after the keys are the values expected from the getters in the loop, in the
        // same order, so a new column needs a check there too.
        const char* m_pszKeys;
        int32_t m_iUse, m_iBolt, m_iBolt2, m_iLevel, m_iTag;
        bool m_bNeverCycle;
    };
    // The rows pair a good value with a missing or bad one. Without "how_used" a record is
    // primary, but an unknown word such as "sometimes" makes it custom. Missing bolts read as -1,
    // while "Bip01 R Hand" is bone 8 and "fx03" is bone 18. A level naming a value that does not
    // exist falls back to 0.
    const SCase cases[] = {
        {"how_used=\"Deactivation\"", kEffectDeactivation, -1, -1, 0, 0, false},
        {"how_used=\"sometimes\"", kEffectCustom, -1, -1, 0, 0, false},
        {"effect=\"glow\"", kEffectPrimary, -1, -1, 0, 0, false},
        {"bolt=\"Bip01 R Hand\" bolt2=\"fx03\" tag=\"2\"", kEffectPrimary, 8, 18, 0, 2, false},
        {"fxlevel=\"3\" never_cycle=\"TRUE\"", kEffectPrimary, -1, -1, 3, 0, true},
        {"fxlevel=\"%no_such_value\"", kEffectPrimary, -1, -1, 0, 0, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszKeys);
        SRecord r(c.m_pszKeys);
        ASSERT_TRUE(r.m_ref.IsValid());
        EXPECT_EQ(r->GetUse(), c.m_iUse);
        EXPECT_EQ(r->GetBolt(), c.m_iBolt);
        EXPECT_EQ(r->GetBolt2(), c.m_iBolt2);
        EXPECT_EQ(r->GetFxLevel(nullptr, 0.0f), c.m_iLevel);
        EXPECT_EQ(r->GetCustomIndex(), c.m_iTag);
        EXPECT_EQ(r->IsNeverCycle(), c.m_bNeverCycle);
    }

    // A record without a bolt shows on slot -1, or on 29 for a "center_bolt" definition.
    SRecord plain("effect=\"glow\"");
    SRecord centred("effect=\"glow\"", "center_bolt=\"true\"");
    // Has a bolt of its own as well as a centred definition: the bolt wins, so the record belongs
    // to slot 8 and not to 29.
    SRecord hand("effect=\"glow\" bolt=\"Bip01 R Hand\"", "center_bolt=\"true\"");
    EXPECT_EQ(FxSlotOf(plain.m_definition, plain.m_ref), kFxSlotNone);
    EXPECT_EQ(FxSlotOf(centred.m_definition, centred.m_ref), kFxSlotCenter);
    EXPECT_TRUE(FxBelongsToSlot(kFxSlotCenter, centred.m_definition, centred.m_ref));
    EXPECT_FALSE(FxBelongsToSlot(kFxSlotNone, centred.m_definition, centred.m_ref));
    EXPECT_TRUE(FxBelongsToSlot(8, hand.m_definition, hand.m_ref));
    EXPECT_FALSE(FxBelongsToSlot(kFxSlotCenter, hand.m_definition, hand.m_ref));
}

// The second bolt, second entity and both bolt points are set as the keys set them; a
// second bolt of none reads back as -1, and a name too long for its field keeps its start.
TEST(EffectRecords, TheBoltSettersStoreWhatTheKeysStore)
{
    SRecord keyed(
        "effect=\"glow\" bolt2=\"fx03\" bolt2ent=\"victim\" bolt_point=\"tip\" bolt2_point=\"hilt\"");
    SRecord set("effect=\"glow\"");
    // The setter takes a bone number where the key takes a name, so the name is looked up first;
    // "fx03" gives 18 on both ways.
    set->SetBolt2(int32_t(GetBoneIndex("fx03", nullptr)));
    set->SetBolt2Entity("victim");
    set->SetBoltPoint("tip");
    set->SetBolt2Point("hilt");
    // Walks over pointers because a copied SRecord would release the same definition from two
    // destructors.
    for (const SRecord* r : {&keyed, &set})
    {
        EXPECT_EQ((*r)->GetBolt2(), 18);
        EXPECT_STREQ((*r)->GetBolt2Entity(), "victim");
        EXPECT_STREQ((*r)->GetBoltPoint(), "tip");
        EXPECT_STREQ((*r)->GetBolt2Point(), "hilt");
    }
    set->SetBolt2(-1);
    EXPECT_EQ(set->GetBolt2(), -1);
    // Null is accepted and clears the field to an empty string.
    set->SetBolt2Entity(nullptr);
    EXPECT_STREQ(set->GetBolt2Entity(), "");
    const std::string longName(40, 'e');
    set->SetBoltPoint(longName.c_str());
    EXPECT_EQ(std::string(set->GetBoltPoint()), longName.substr(0, 31));
}

TEST(EffectRecords, EqualityIgnoresNamesAndSoundAndACloneLosesTheSound)
{
    // The first two records differ in effect, sound and second entity but share a bolt, and they
    // compare equal. The third shares the effect name "glow" with the first but sits on bone 8
    // instead of 7, and that is enough to differ.
    SRecord a("effect=\"glow\" sound=\"hum\" bolt=\"Bip01 L Hand\" bolt2ent=\"victim\"");
    SRecord b("effect=\"other\" sound=\"buzz\" bolt=\"Bip01 L Hand\"");
    SRecord c("effect=\"glow\" bolt=\"Bip01 R Hand\"");
    EXPECT_TRUE(a->Equals(*b.m_ref.Get()));
    EXPECT_FALSE(a->Equals(*c.m_ref.Get()));

    // The clone keeps the effect name and the bolt and drops the sound and the second entity. It
    // still equals its source, since neither dropped field takes part in the comparison.
    TFxCoreRef clone = a->Clone();
    ASSERT_TRUE(clone.IsValid());
    const CFxCoreData* copy = static_cast<const CFxCoreData*>(clone.Get());
    EXPECT_STREQ(copy->GetEffectName(), "glow");
    EXPECT_EQ(copy->GetBolt(), 7);
    EXPECT_STREQ(copy->GetSound(), "");
    EXPECT_STREQ(copy->GetBolt2Entity(), "");
    EXPECT_TRUE(a->Equals(*clone.Get()));
    // The clone is in no definition's list, so the SRecord destructors would not give it back.
    GetPowerupAllocation().FreeFxCoreData(clone);

    // A reset keeps the sound and the second entity only.
    a->Reset();
    EXPECT_STREQ(a->GetEffectName(), "");
    EXPECT_EQ(a->GetBolt(), -1);
    EXPECT_STREQ(a->GetSound(), "hum");
    EXPECT_STREQ(a->GetBolt2Entity(), "victim");
}

TEST(EffectRecords, AssetNamesThatLeaveTheDataFolderAreRefused)
{
    // Must be set before the records are made, as the names are refused and reported while the
    // definition is being read.
    core::SetErrorSink(Collect);
    g_errors.clear();
    // Three ways out of the folder: parent steps at the start, an absolute path, and parent steps
    // behind a harmless first folder.
    for (const char* name : {"../../etc/passwd", "/abs/glow", "fx/../../x"})
    {
        SCOPED_TRACE(name);
        SRecord r(std::string("effect=\"") + name + "\" sound=\"" + name + "\"");
        // A refused name does not spoil the record: it loads, with that field empty.
        ASSERT_TRUE(r.m_ref.IsValid());
        EXPECT_STREQ(r->GetEffectName(), "");
        EXPECT_STREQ(r->GetSound(), "");
    }
    // Three names, each given once as effect and once as sound, make six reports.
    EXPECT_EQ(g_errors.size(), 6u);
    // A subfolder is allowed, and the count staying at six shows that nothing was reported for it.
    SRecord fine("effect=\"fx/glow_blue\" sound=\"hum\"");
    EXPECT_STREQ(fine->GetEffectName(), "fx/glow_blue");
    EXPECT_EQ(g_errors.size(), 6u);
    // Takes Collect out again so that later tests do not report into this list.
    core::SetErrorSink(nullptr);
}

TEST(PrimaryData, KeepsSlotsMinusOneTo29AndRefusesOthers)
{
    CAttachedPrimaryData data;
    // Each of the 31 slots gets a different value, from 1 for slot -1 to 31 for slot 29. None is
    // 0, so a stored value cannot be mistaken for the 0 that a refused slot reads as.
    for (int32_t slot = -1; slot <= 29; ++slot) EXPECT_TRUE(data.SetValue(slot, float(slot) + 2.0f));
    EXPECT_FLOAT_EQ(data.GetValue(-1), 1.0f);
    EXPECT_FLOAT_EQ(data.GetValue(29), 31.0f);
    EXPECT_FALSE(data.SetValue(30, 5.0f));
    EXPECT_FALSE(data.SetValue(-2, 5.0f));
    EXPECT_FLOAT_EQ(data.GetValue(30), 0.0f);
    EXPECT_FLOAT_EQ(data.GetValue(-2), 0.0f);
    EXPECT_FLOAT_EQ(data.GetValue(0), 2.0f) << "neighbours untouched";
    data.Reset();
    EXPECT_FLOAT_EQ(data.GetValue(-1), 0.0f);
}

TEST(BoltOns, KeysCopiesAndEquality)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    // The third element writes "BOLT" in capitals, which is read like "bolt". Its model name is
    // refused, but the bolt-on stays in the list with its bolt.
    TPowerupRef definition = MakeDefinition("", "<bolton model=\"shield\"/><bolton model=\"m2\" bolt=\"fx01\"/>"
                                                "<bolton model=\"../up\" BOLT=\"Bip01 Head\"/>");
    ASSERT_TRUE(definition.IsValid());
    std::vector<std::pair<std::string, std::string>> names;
    for (TBoltOnRef at = definition.Get()->GetBoltOns(); at.IsValid(); at = *at.Get()->GetNext())
        names.emplace_back(at.Get()->GetModel(), at.Get()->GetBolt());
    // Only "model" gives an empty bolt; a model name leaving the data folder is refused.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], std::make_pair(std::string("shield"), std::string("")));
    // Searches the whole list, so the place of the refused model's entry is left open; the entry
    // with "shield" is the one required to come first.
    EXPECT_NE(std::find(names.begin(), names.end(), std::make_pair(std::string(""), std::string("Bip01 Head"))),
              names.end());
    const std::vector<std::pair<std::string, std::string>>& expected = names;
    EXPECT_EQ(definition.Get()->GetBoltOns().Get()->GetBoltIndex(), GetBoneIndex("", nullptr));

    // A clone of the three keeps their names in their order.
    const int32_t before = Used(GetPowerupBoltOnPool());
    // Called on the head of the list, Clone copies the whole chain behind it too, hence three more
    // pool entries.
    TBoltOnRef clone = definition.Get()->GetBoltOns().Get()->Clone();
    EXPECT_EQ(Used(GetPowerupBoltOnPool()), before + 3);
    std::vector<std::pair<std::string, std::string>> cloned;
    for (TBoltOnRef at = clone; at.IsValid(); at = *at.Get()->GetNext())
        cloned.emplace_back(at.Get()->GetModel(), at.Get()->GetBolt());
    EXPECT_EQ(cloned, expected);
    EXPECT_TRUE(clone.Get()->Equals(*definition.Get()->GetBoltOns().Get())) << "always equal";

    // Attached bolt-ons are equal by the definition bolt-on they come from only.
    const TBoltOnRef first = definition.Get()->GetBoltOns();
    TAttachedBoltOnRef a = manager.NewAttachedBoltOn(first);
    TAttachedBoltOnRef b = manager.NewAttachedBoltOn(first);
    // The source here is the head of the cloned chain. It has the same names as "first", and the
    // inequality below shows that names do not decide.
    TAttachedBoltOnRef c = manager.NewAttachedBoltOn(clone); // same names, another bolt-on
    ASSERT_TRUE(a.IsValid() && b.IsValid() && c.IsValid());
    EXPECT_TRUE(a.Get()->Equals(*b.Get()));
    EXPECT_FALSE(a.Get()->Equals(*c.Get()));
    // A clone comes from the same definition bolt-on but never shares the model.
    CSafePtr<IModel> model;
    a.Get()->GetRecord().SetModel(CreateModel(model, GetRigidModelPolicy()));
    // Without a model on the source, the later check that the clone has none would prove nothing.
    ASSERT_TRUE(a.Get()->GetRecord().IsAttached());
    TAttachedBoltOnRef d = a.Get()->Clone();
    ASSERT_TRUE(d.IsValid());
    EXPECT_TRUE(d.Get()->Equals(*a.Get()));
    EXPECT_FALSE(d.Get()->GetRecord().IsAttached());
    // The attached bolt-ons go back before the cloned chain, because one of them was made from it.
    for (TAttachedBoltOnRef* ref : {&a, &b, &c, &d})
        manager.FreeAttachedBoltOn(*ref);
    for (TBoltOnRef at = clone; at.IsValid();)
    {
        // The next link is read before the bolt-on is freed, since it is stored inside that
        // bolt-on.
        TBoltOnRef next = *at.Get()->GetNext();
        manager.FreePowerupBoltOn(at);
        at = next;
    }
    EXPECT_EQ(Used(GetPowerupBoltOnPool()), before);
    manager.ReleasePowerupDef(definition);
}
