// Powerup definitions: the common keys, the trigger mask and dispatch, descriptions, and
// copying one definition into another.
#include <cctype>
#include <cstring>
#include <functional>
#include <string>

#include "PowerupTestSupport.h"
#include "core/data/Strings.h"

using namespace poweruptest;

// Each row parses one attribute text into a definition of its own and runs its own check on it, so
// no key's result carries over into the next row. Rows with several keys show how keys act on each
// other: two render keys together give 0x204.
TEST(PowerupKeys, CommonKeysSetTheirFields)
{
    struct SCase
    {
        const char* m_pszAttributes;
        std::function<void(IPowerup&)> m_check;
    };
    // Values are cut to fit their fields. A count of 300.7 reads back as 44, because 300 - 256 =
    // 44, and an eight-letter skin name keeps its first five letters. An unknown render name such
    // as "glowing" gives 0.
    const SCase cases[] = {
        {"life=\"0\"",
         [](IPowerup& p)
         {
             // The number decides, not its spelling, so "00" and negative lives are permanent too.
             // A permanent definition reports a life of -1, so a caller must ask IsPermanent
             // before using the life as a duration.
             EXPECT_TRUE(p.IsPermanent());
             EXPECT_FLOAT_EQ(p.GetLife(nullptr), -1.0f);
         }},
        {"life=\"00\"", [](IPowerup& p) { EXPECT_TRUE(p.IsPermanent()); }},
        {"life=\"0.5\"",
         [](IPowerup& p)
         {
             // One number serves as both the life and its maximum. With two, as in "2 4", the
             // maximum is the second.
             EXPECT_FALSE(p.IsPermanent());
             EXPECT_FLOAT_EQ(p.GetLife(nullptr), 0.5f);
             EXPECT_FLOAT_EQ(p.GetLifeMax(nullptr), 0.5f);
         }},
        {"life=\"-3\"", [](IPowerup& p) { EXPECT_TRUE(p.IsPermanent()); }},
        {"life=\"-0.5\"", [](IPowerup& p) { EXPECT_TRUE(p.IsPermanent()); }},
        {"life=\"soon\"",
         [](IPowerup& p)
         {
             // A text without a number is not taken for the permanent 0. It gives a life of 0.01,
             // so a misspelt value ends almost at once instead of lasting for good.
             EXPECT_FALSE(p.IsPermanent());
             EXPECT_FLOAT_EQ(p.GetLife(nullptr), 0.01f);
         }},
        {"life=\"2 4\"", [](IPowerup& p) { EXPECT_FLOAT_EQ(p.GetLifeMax(nullptr), 4.0f); }},
        {"share_physents=\"true\"",
         [](IPowerup& p)
         {
             // Turning sharing on admits non-actors as well, although allow_non_actors is not
             // given.
             EXPECT_TRUE(p.SharesPhysents());
             EXPECT_TRUE(p.AllowsNonActors());
         }},
        {"allow_non_actors=\"true\" share_physents=\"false\"",
         [](IPowerup& p)
         {
             // The link works one way: a false share_physents does not take back what
             // allow_non_actors granted.
             EXPECT_FALSE(p.SharesPhysents());
             EXPECT_TRUE(p.AllowsNonActors());
         }},
        {"share_physents=\"false\"", [](IPowerup& p) { EXPECT_FALSE(p.AllowsNonActors()); }},
        {"renderfx=\"burning\" renderfx_2=\"chilled\"",
         [](IPowerup& p) { EXPECT_EQ(p.GetRenderFx(), 0x204); }},
        {"renderfx=\"glowing\"", [](IPowerup& p) { EXPECT_EQ(p.GetRenderFx(), 0); }},
        {"apply_ally=\"team\" apply_enemy=\"team\"",
         [](IPowerup& p)
         {
             // The same word can mean different things to different keys: "team" is 4 for allies
             // but 0 for enemies, so the two keys cannot share one table of words.
             EXPECT_EQ(p.GetApplyAlly(), 4);
             EXPECT_EQ(p.GetApplyEnemy(), 0);
         }},
        {"apply_enemy=\"MEDIUM\" apply_filter=\"dead\"",
         [](IPowerup& p)
         {
             EXPECT_EQ(p.GetApplyEnemy(), 2);
             EXPECT_EQ(p.GetApplyFilter(), 3);
         }},
        {"skin=\"abcdefgh\"", [](IPowerup& p) { EXPECT_STREQ(p.GetSkin(), "abcde"); }},
        {"apply_chance=\"0.3\"", [](IPowerup& p) { EXPECT_FLOAT_EQ(p.GetApplyChance(nullptr), 1.0f); }},
        {"count=\"300.7\"", [](IPowerup& p) { EXPECT_EQ(p.GetCount(), 44); }},
        {"no_stack=\"TRUE\" force_stack=\"yes\"",
         [](IPowerup& p)
         {
             // A flag is set by "true" in any case; another word such as "yes" leaves it false.
             EXPECT_TRUE(p.IsNoStack());
             EXPECT_FALSE(p.IsForceStack());
         }},
        {"remove_on_death=\"false\"",
         [](IPowerup& p)
         {
             // The key reaches the trigger mask as well as the flag, and the two have to stay in
             // step.
             EXPECT_FALSE(p.IsRemoveOnDeath());
             EXPECT_FALSE(p.IsTriggerEnabled(2));
         }},
        {"tag_name=\"ember\" special_description=\"65538\"",
         [](IPowerup& p)
         {
             EXPECT_STREQ(p.GetName()->c_str(), "ember");
             // The number is kept in 16 bits: 65538 - 65536 = 2.
             EXPECT_EQ(p.GetSpecialDescription(), 2);
         }},
        {"effect=\"sparks\" fx_bolt_cust2=\"Bip01 R Hand\" effect_cust2=\"glow\"",
         [](IPowerup& p)
         {
             // A failed ASSERT in a lambda leaves the lambda alone, so the loop below still
             // releases the definition.
             ASSERT_TRUE(p.FindEffect(kEffectPrimary).IsValid());
             const TFxCoreRef custom = p.FindCustomEffect(2);
             // The bolt key stands before the effect key in this row, yet both must end up in the
             // one custom record of slot 2, apart from the primary effect.
             ASSERT_TRUE(custom.IsValid());
             EXPECT_EQ(custom.Get()->GetUse(), kEffectCustom);
             EXPECT_EQ(custom.Get()->GetBolt(), 8);
             EXPECT_STREQ(static_cast<CFxCoreData*>(custom.Get())->GetEffectName(), "glow");
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszAttributes);
        TPowerupRef definition = MakeDefinition(c.m_pszAttributes);
        ASSERT_TRUE(definition.IsValid());
        c.m_check(*definition.Get());
        GetPowerupAllocation().ReleasePowerupDef(definition);
    }
    // Counted after all rows, this shows that releasing a definition also gives back the effect
    // records its keys made.
    EXPECT_EQ(Used(GetFxCoreDataPool()), 0);
}

TEST(PowerupKeys, DefaultsAndTheRemoveOnDeathTrigger)
{
    // This one lives on the stack and not in the definition pool, so nothing has to be released.
    CPowerup plain;
    // The mask holds one bit for each trigger id, and a new definition listens for death alone.
    EXPECT_EQ(plain.GetTriggerMask(), 1u << kPowerupDeath);
    EXPECT_TRUE(plain.IsApplySelf());
    EXPECT_TRUE(plain.AllowsActors());
    EXPECT_TRUE(plain.RemoveSkinOnExit());
    // Without a life key the definition lasts 1, so it is not permanent by default.
    EXPECT_FLOAT_EQ(plain.GetLife(nullptr), 1.0f);
    EXPECT_FLOAT_EQ(plain.GetFxSizeScale(nullptr, 0.5f), 1.0f);
    // Unknown keys are left to the classes.
    EXPECT_FALSE(plain.ParseKey("class", "freeze"));
    EXPECT_FALSE(plain.ParseKey("inherit", "x"));

    // Enabling a trigger that is already on must not flip it off. Taking death away then clears
    // that one bit and leaves the think bit standing.
    plain.EnableTrigger(kPowerupDeath);
    plain.EnableTrigger(kPowerupThink);
    plain.SetRemoveOnDeath(false);
    EXPECT_EQ(plain.GetTriggerMask(), 1u << kPowerupThink);
    EXPECT_EQ(FindPowerupTriggerByName("HURT_ATTEMPT"), kPowerupHurtAttempt);
    EXPECT_EQ(FindPowerupTriggerByName("control"), -1);
}

// Every common key is known whole in any case, and so is any key that starts with
// "renderfx"; prefixes and longer spellings of the other keys are left to the classes.
TEST(PowerupKeys, KnownKeysInAnyCase)
{
    // The render keys are left out on purpose: they match by their beginning, so the test with an
    // added "x" would wrongly expect a refusal. A key added here must not turn into another known
    // key when it gains an "x" or loses its last letter.
    static const char* const kKnown[] = {
        "apply_self", "allow_non_actors", "apply_held", "allow_actors", "no_stack", "no_stack_use_new",
        "force_stack", "fx_chargeable", "kill_fx_on_death", "ondamage_4_physents", "skin_swap",
        "skin_swap_in_default", "skin_has_diff_skel", "remove_skin_on_exit", "no_shadow",
        "shared_not_apply_to_owner", "share_enemies", "remove_on_node_end", "attach_to_dead",
        "std_enhancement", "from_equipment", "center_bolt", "effect", "fx_bolt", "bolt", "effect_deact",
        "fx_bolt_deact", "effect_cust1", "fx_bolt_cust1", "effect_cust2", "fx_bolt_cust2", "effect_cust3",
        "fx_bolt_cust3", "tag_name", "special_description", "life", "count", "apply_enemy", "apply_ally",
        "apply_filter", "apply_count", "apply_enemy_chance", "apply_chance", "fx_size_scale", "share_radius",
        "share_life", "skin", "remove_on_death", "share_physents"};
    TPowerupRef definition = MakeDefinition("");
    ASSERT_TRUE(definition.IsValid());
    IPowerup& powerup = *definition.Get();
    for (const char* key : kKnown)
    {
        std::string upper = key;
        // The cast matters because toupper is undefined for negative values, which a plain char
        // can hold.
        for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(powerup.ParseKey(key, "1")) << key;
        EXPECT_TRUE(powerup.ParseKey(upper.c_str(), "1")) << upper;
        EXPECT_FALSE(powerup.ParseKey((std::string(key) + "x").c_str(), "1")) << key;
        EXPECT_FALSE(powerup.ParseKey(std::string(key).substr(0, std::string(key).size() - 1).c_str(), "1"))
            << key;
    }
    EXPECT_TRUE(powerup.ParseKey("renderfx", "x"));
    EXPECT_TRUE(powerup.ParseKey("RenderFX_2", "x"));
    EXPECT_FALSE(powerup.ParseKey("renderf", "x"));
    EXPECT_FALSE(powerup.ParseKey("", "x"));
    EXPECT_FALSE(powerup.ParseKey(nullptr, "x"));
    // A key in capitals sets what its own spelling does.
    EXPECT_TRUE(powerup.ParseKey("NO_SHADOW", "TRUE"));
    EXPECT_TRUE(powerup.ParseKey("APPLY_SELF", "false"));
    EXPECT_FALSE(powerup.IsApplySelf());
    GetPowerupAllocation().ReleasePowerupDef(definition);
    EXPECT_EQ(Used(GetFxCoreDataPool()), 0);
}

// A document's names are remembered by their pointers while it is read: names shared by
// several definitions read the same rows, and a later document of the same size and
// layout, whose names come to lie where the first one's lay, reads its own keys.
TEST(PowerupKeys, EachDocumentReadsItsOwnKeyNames)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    // The two documents match letter for letter in length: apply_held and apply_self have ten
    // letters, "true" and "nope" four, life and skin four. That is what lets the second one's
    // names fall on the first one's addresses.
    ReadPowerups(R"(<powerups>
        <powerup tag_name="memo_a1" apply_held="true" life="0"/>
        <powerup tag_name="memo_a2" apply_held="true" life="0"/>
      </powerups>)");
    ReadPowerups(R"(<powerups>
        <powerup tag_name="memo_b1" apply_self="nope" skin="0"/>
        <powerup tag_name="memo_b2" apply_self="nope" skin="0"/>
      </powerups>)");
    for (const char* name : {"memo_a1", "memo_a2"})
    {
        TPowerupRef definition = manager.FindPowerupDef(name);
        ASSERT_TRUE(definition.IsValid()) << name;
        EXPECT_TRUE(definition.Get()->IsApplyHeld()) << name;
        EXPECT_TRUE(definition.Get()->IsApplySelf()) << name;
        EXPECT_TRUE(definition.Get()->IsPermanent()) << name;
        EXPECT_STREQ(definition.Get()->GetSkin(), "") << name;
    }
    for (const char* name : {"memo_b1", "memo_b2"})
    {
        TPowerupRef definition = manager.FindPowerupDef(name);
        // A remembered row from the first document would show here: apply_self would be read as
        // apply_held, and skin="0" as life="0", which makes the definition permanent.
        ASSERT_TRUE(definition.IsValid()) << name;
        EXPECT_FALSE(definition.Get()->IsApplyHeld()) << name;
        EXPECT_FALSE(definition.Get()->IsApplySelf()) << name;
        EXPECT_FALSE(definition.Get()->IsPermanent()) << name;
        EXPECT_STREQ(definition.Get()->GetSkin(), "0") << name;
    }
    // Each reading starts with no names held, and outside one the keys are searched as
    // ever: a text put where an earlier one lay reads its own row.
    TPowerupRef loose = MakeDefinition("");
    ASSERT_TRUE(loose.IsValid());
    // One buffer keeps the address the same while the text changes, which repeats the reuse of
    // memory without relying on the allocator.
    char key[16] = "apply_held";
    {
        const CPowerupKeyMemoScope first;
        EXPECT_TRUE(loose.Get()->ParseKey(key, "true"));
    }
    std::strcpy(key, "apply_self");
    {
        // Were the first scope's names still held, this "false" would land on apply_held, and the
        // IsApplyHeld check below would fail.
        const CPowerupKeyMemoScope second;
        EXPECT_TRUE(loose.Get()->ParseKey(key, "false"));
    }
    std::strcpy(key, "no_shadow");
    EXPECT_TRUE(loose.Get()->ParseKey(key, "true"));
    EXPECT_TRUE(loose.Get()->IsApplyHeld());
    EXPECT_FALSE(loose.Get()->IsApplySelf());
    EXPECT_TRUE(loose.Get()->IsNoShadow());
    manager.ReleasePowerupDef(loose);
    manager.ClearPowerupDefs();
}

namespace
{
// Counts the handlers the dispatch reaches.
class CCountingPowerup final : public CPowerup
{
  public:
    // OnTrigger is not overridden, so the base class's dispatch is what runs, and the counters
    // show which handler it chose.
    void OnDeactivate(const TAttachedRef&) override { ++m_iDeactivated; }
    void Update(const TAttachedRef&) override { ++m_iUpdated; }
    void OnCinematicStart(const TAttachedRef&) override { ++m_iCinematic; }
    int m_iDeactivated = 0;
    int m_iUpdated = 0;
    int m_iCinematic = 0;
};
} // namespace

TEST(PowerupTriggers, DispatchNeedsALiveSourceExceptToDeactivate)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    manager.RegisterPowerupClasses();
    // The keyword has to be a variable, because CreateAttachedPowerup can write back the name of
    // the class it really used.
    handle_str<0> keyword("default");
    TAttachedRef attached = manager.CreateAttachedPowerup(keyword);
    ASSERT_TRUE(attached.IsValid());
    // A source handle that names no entity.
    attached.Get()->SetSource(0x12345);

    CCountingPowerup powerup;
    // The ids 14 and -1 reach no handler. The next two are real triggers and are refused because
    // the source cannot be found.
    EXPECT_FALSE(powerup.OnTrigger(attached, 14, 0, nullptr, nullptr, nullptr));
    EXPECT_FALSE(powerup.OnTrigger(attached, -1, 0, nullptr, nullptr, nullptr));
    EXPECT_FALSE(powerup.OnTrigger(attached, kPowerupThink, 0, nullptr, nullptr, nullptr));
    EXPECT_FALSE(powerup.OnTrigger(attached, kPowerupCinematicStart, 0, nullptr, nullptr, nullptr));
    // Deactivation still goes through, so a powerup can be shut down after its source is gone.
    EXPECT_TRUE(powerup.OnTrigger(attached, kPowerupDeactivate, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(powerup.m_iDeactivated, 1);
    EXPECT_EQ(powerup.m_iUpdated, 0);
    EXPECT_EQ(powerup.m_iCinematic, 0);
    manager.ReleaseAttachedPowerup(attached);
}

TEST(PowerupDescriptions, TheSpecialTextIsCopiedAsItStands)
{
    TPowerupRef definition = MakeDefinition("special_description=\"200\"");
    ASSERT_TRUE(definition.IsValid());
    char buffer[64];
    // The flag starts as true so that the false seen below must come from the call.
    bool flag = true;
    EXPECT_EQ(definition.Get()->GetDescription({}, buffer, sizeof(buffer), &flag), 9);
    EXPECT_STREQ(buffer, "Strong %d");
    EXPECT_FALSE(flag);
    // Four bytes hold three letters and the terminator. The result counts what was written, 3, and
    // not the full length of 9.
    char small[4];
    EXPECT_EQ(definition.Get()->GetDescription({}, small, sizeof(small), &flag), 3);
    EXPECT_STREQ(small, "Str");

    TPowerupRef silent = MakeDefinition("life=\"2\"");
    // The buffer still holds the earlier text, so a definition without a description must write an
    // empty string and not merely return 0.
    EXPECT_EQ(silent.Get()->GetDescription({}, buffer, sizeof(buffer), &flag), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(PowerupCopy, CopiesTheCommonPartAndReplacesTheChainsWithoutLeaking)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    TPowerupRef source = MakeDefinition(
        "tag_name=\"src\" share_physents=\"true\" share_enemies=\"false\" life=\"3\" skin=\"ember\" "
        "effect=\"sparks\"",
        "<affecter attribute=\"resist_fire\" level=\"0.5\" scope_damage=\"dmg_fire\"/>"
        "<affecter attribute=\"move\" affect_type=\"scale\" level=\"1.2\"/><bolton model=\"halo\"/>");
    // The target's own values differ from the source's, so the copy has to clear and overwrite as
    // well as set.
    TPowerupRef target =
        MakeDefinition("life=\"9\" share_enemies=\"true\"", "<affecter attribute=\"jump\"/>");
    ASSERT_TRUE(source.IsValid());
    ASSERT_TRUE(target.IsValid());

    IPowerup& copy = *target.Get();
    copy.CopyFrom(*source.Get());
    EXPECT_TRUE(copy.SharesPhysents());
    EXPECT_FALSE(copy.SharesEnemies());
    EXPECT_FLOAT_EQ(copy.GetLife(nullptr), 3.0f);
    EXPECT_STREQ(copy.GetSkin(), "ember");
    EXPECT_STREQ(copy.GetName()->c_str(), "src");
    EXPECT_FALSE(copy.FindAffecter(82).IsValid());
    EXPECT_TRUE(copy.Equals(*source.Get()));
    // Equal content under different handles means the chains were duplicated. Each definition
    // releases its own, and a shared chain would be given back twice.
    EXPECT_FALSE(SameRef(copy.GetAffecters(), source.Get()->GetAffecters()));

    const int32_t affecters = Used(GetAffecterPool());
    const int32_t scopes = Used(GetScopePool());
    const int32_t effects = Used(GetFxCoreDataPool());
    const int32_t boltOns = Used(GetPowerupBoltOnPool());
    // Two affecters in the source and two in the copy make 4. Had the target kept its old one,
    // there would be 5.
    EXPECT_EQ(affecters, 4);
    for (int i = 0; i < 3; ++i)
        copy.CopyFrom(*source.Get());
    // A copy from itself changes nothing.
    copy.CopyFrom(copy);
    // A copy that left its old chain behind would add two affecters each time, going from 4 to 10
    // after three rounds. Copying from itself must not free the chains it is about to read, which
    // the Equals below confirms.
    EXPECT_EQ(Used(GetAffecterPool()), affecters);
    EXPECT_EQ(Used(GetScopePool()), scopes);
    EXPECT_EQ(Used(GetFxCoreDataPool()), effects);
    EXPECT_EQ(Used(GetPowerupBoltOnPool()), boltOns);
    EXPECT_TRUE(copy.Equals(*source.Get()));

    // A definition differing in a compared field is not equal.
    TPowerupRef other = MakeDefinition("share_radius=\"5\"");
    EXPECT_FALSE(other.Get()->Equals(*source.Get()));
    manager.ReleasePowerupDef(source);
    manager.ReleasePowerupDef(target);
    manager.ReleasePowerupDef(other);
    EXPECT_EQ(Used(GetAffecterPool()), 0);
    EXPECT_EQ(Used(GetScopePool()), 0);
}
