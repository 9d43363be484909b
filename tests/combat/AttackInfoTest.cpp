// The attack record: its copy and reset operations, the name parsers, the damage
// modifier blocks of a definition and the attack origin keys.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "characters/CharacterRecord.h"
#include "characters/CharacterStyles.h"
#include "characters/TalentValues.h"
#include "combat/AttackInfo.h"
#include "core/data/XmlbDocument.h"
#include "xmlbc/XmlbCompiler.h"

// Each word goes through both parsers, so a word known to just one of them shows the other's
// fallback.
TEST(AttackInfo, NamesParse)
{
    struct SCase
    {
        const char* m_text;
        uint32_t m_uType, m_uScale;
    };
    // Both parsers ignore case and answer 1 for a word they do not know, as "bogus" shows.
    // "difficulty" is therefore type 1 but scale 2, and "direct" is type 0 but scale 1.
    const SCase cases[] = {{"Throw", 3, 1}, {"psionic", 8, 1},    {"bogus", 1, 1},
                           {"NONE", 1, 0},  {"difficulty", 1, 2}, {"direct", 0, 1}};
    for (const SCase& c : cases)
    {
        EXPECT_EQ(ParseAttackType(c.m_text), c.m_uType) << c.m_text;
        EXPECT_EQ(ParseDamageScale(c.m_text), c.m_uScale) << c.m_text;
    }
    // A null name gets the same fallback as an unknown one.
    EXPECT_EQ(ParseAttackType(nullptr), 1u);
    // The words of a list are combined into one mask; these two together give a single bit.
    EXPECT_EQ(ParseDamageModWords("dmgmod_no_atk_roll dmgmod_unblockable"), 0x20000000u);
    // Upper case and the double space are accepted, and the unknown word in the middle adds
    // nothing without stopping the parse: 0x40 and 0x10 make 0x50.
    EXPECT_EQ(ParseDamageModWords("DMGMOD_POPUP  nonsense dmgmod_stun"), 0x50u);
}

TEST(AttackInfo, ClearAndCopyKeepTheirParts)
{
    // Every field set here has a value other than its cleared one, so each check below can tell a
    // kept field from a reset one.
    SAttackInfo source;
    source.hAttacker = 300;
    source.fDamage = 12.0f;
    source.uDamageMods = kModPopup;
    source.iAttackId = 9;
    source.uEventTag = 4;
    source.hVictim = 301;
    source.vHitPoint = {1.0f, 2.0f, 3.0f};
    source.bNoDamage = 1;
    source.uFxLevel = 5;

    SAttackInfo cleared = source;
    // Clearing is partial: attacker, damage and modifiers stay, while the attack id, the victim
    // and the no-damage mark go back to 0.
    ClearAttackInfo(cleared);
    EXPECT_EQ(cleared.hAttacker, 300u);
    EXPECT_FLOAT_EQ(cleared.fDamage, 12.0f);
    EXPECT_EQ(cleared.uDamageMods, kModPopup);
    // A cleared record no longer counts as the same attack.
    EXPECT_EQ(cleared.iAttackId, 0u);
    EXPECT_EQ(cleared.hVictim, 0u);
    EXPECT_EQ(cleared.bNoDamage, 0);

    SAttackInfo init;
    // This copy keeps what identifies the attack, such as its id and effect level, but drops the
    // event tag 4 and the victim 301.
    InitAttackInfoUntagged(init, source);
    EXPECT_EQ(init.iAttackId, 9u);
    EXPECT_EQ(init.uEventTag, 0);
    EXPECT_EQ(init.uFxLevel, 5);
    EXPECT_EQ(init.hVictim, 0u);

    SAttackInfo full;
    // The full copy also carries the parts the two operations above leave out: victim, hit point,
    // no-damage mark and event tag.
    CopyAttackInfo(full, source);
    EXPECT_EQ(full.hVictim, 301u);
    EXPECT_FLOAT_EQ(full.vHitPoint.y, 2.0f);
    EXPECT_EQ(full.bNoDamage, 1);
    EXPECT_EQ(full.uEventTag, 4);
}

TEST(AttackInfo, DamageModBlocksInDocumentOrder)
{
    const std::string xml =
        "<attack>"
        "<damageMod name=\"dmgmod_stun\"/>"
        "<hitdamageMod name=\"dmgmod_kill\"/>"
        "<damageMod reset=\"1\" name=\"dmgmod_popup dmgmod_trip\" remove=\"dmgmod_trip\"/>"
        "<damageMod add=\"dmgmod_pierce\"/>"
        "</attack>";
    // The compiled bytes are declared before the document, so they outlive it.
    std::vector<char> bytes;
    std::string error;
    ASSERT_TRUE(xmlbc::CompileXml(xml.data(), xml.size(), bytes, error)) << error;
    XmlbDocument document;
    ASSERT_TRUE(document.LoadFromMemory("attack", bytes.data(), static_cast<int32_t>(bytes.size())));
    const XmlbNode* root = document.GetRootNode();
    ASSERT_NE(root, nullptr);
    // Starts with a bit that no block names, so that only the reset can remove it.
    uint32_t mask = kModCritical;
    // The empty prefix reads the damageMod blocks in order. The first adds stun to critical. The
    // next one read resets the mask to 0, adds popup and trip, then removes trip, which leaves
    // popup. The last adds pierce. The hitdamageMod block is passed over.
    ParseDamageMods(mask, root, "");
    EXPECT_EQ(mask, kModPopup | kModPierce);
    uint32_t other = 0;
    // The prefix is put before the element name, so only hitdamageMod is read; the reset in a
    // plain block has no effect here.
    ParseDamageMods(other, root, "hit");
    EXPECT_EQ(other, kModKill);
    // A null node or a null prefix leaves the mask as it is.
    ParseDamageMods(other, nullptr, "");
    ParseDamageMods(other, root, nullptr);
    EXPECT_EQ(other, kModKill);
}

TEST(AttackInfo, OriginKeys)
{
    SAttackOrigin origin;
    // Angles are stored in units of 2 degrees, wrapped to one turn and rounded: 359 / 2 = 179.5
    // becomes 180, and -90 becomes 270 and then 135. The key ignores case.
    EXPECT_TRUE(ParseAttackBoneKey(origin, "ATTACK_BONE_ANGLES", "359 0 -90"));
    EXPECT_EQ(origin.uAngles[0], 180);
    EXPECT_EQ(origin.uAngles[1], 0);
    EXPECT_EQ(origin.uAngles[2], 135);
    EXPECT_TRUE(origin.uFlags & SAttackOrigin::kExplicit);
    // Offsets are cut towards zero, not rounded: 1.9 becomes 1 and -2.7 becomes -2.
    EXPECT_TRUE(ParseAttackBoneKey(origin, "attack_bone_pos", "1.9 -2.7 30"));
    EXPECT_EQ(origin.sOffset[0], 1);
    EXPECT_EQ(origin.sOffset[1], -2);
    EXPECT_EQ(origin.sOffset[2], 30);
    SAttackOrigin untouched;
    // The return value says that the key was recognised, not that anything was stored. With only
    // two numbers the origin stays unchanged and unflagged, yet the result is true; a key of
    // another name gives false.
    EXPECT_TRUE(ParseAttackBoneKey(untouched, "attack_bone_pos", "1 2"));
    EXPECT_EQ(untouched.uFlags, 0);
    EXPECT_FALSE(ParseAttackBoneKey(untouched, "attack_bone", "1 2 3"));
    // 90 units of 2 degrees are half a turn.
    EXPECT_FLOAT_EQ(UnitsToRadians(90), kPi);

    // A flagged field reads the acting character's talent value, truncated.
    CTalentValues& values = GetTalentValues();
    ASSERT_TRUE(values.RegisterValue(65535, "attack_test_val"));
    const uint16_t id = values.FindValueId("attack_test_val");
    SCharacterRecord record;
    record.m_uTableIndex = 3;
    values.SetValue(&record, &id, 7.9f, 0);
    // The second member tells how to read the first: 1 makes it the id of a talent value, 0 a
    // plain number. So the same id gives 7 from 7.9, 0 without a character, and the id itself when
    // unflagged.
    EXPECT_EQ(EvalTalentValueIntFlagged({int16_t(id), 1}, &record), 7);
    EXPECT_EQ(EvalTalentValueIntFlagged({int16_t(id), 1}, nullptr), 0);
    EXPECT_EQ(EvalTalentValueIntFlagged({int16_t(id), 0}, &record), id);
    // The value table is shared and outlives the test, so both the character's values and the name
    // are taken out again.
    values.ClearCharacter(&record);
    values.UnregisterName("attack_test_val");
}

TEST(AttackInfo, BoneKeysAsATable)
{
    struct SCase
    {
        const char* m_key;
        const char* m_value;
        // Whether the numbers were accepted, seen by the kExplicit flag; the parser returns true
        // for each row either way.
        bool m_bStored;
        int32_t m_aiExpected[3];
    };
    // Finite offsets beyond 16 bits are held at 32767 or -32768. An infinite number or a missing
    // one rejects the whole line and leaves the zeros.
    const SCase cases[] = {
        {"attack_bone_angles", "359 0 -90", true, {180, 0, 135}},
        {"attack_bone_pos", "1.9 -2.7 30", true, {1, -2, 30}},
        {"attack_bone_pos", "1e30 0 0", true, {32767, 0, 0}},
        {"attack_bone_pos", "-1e30 0 0", true, {-32768, 0, 0}},
        {"attack_bone_angles", "inf 0 0", false, {0, 0, 0}},
        {"attack_bone_pos", "inf 0 0", false, {0, 0, 0}},
        {"attack_bone_pos", "12", false, {0, 0, 0}},
        {"attack_bone_angles", "12", false, {0, 0, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_key) + " " + c.m_value);
        SAttackOrigin origin;
        EXPECT_TRUE(ParseAttackBoneKey(origin, c.m_key, c.m_value));
        EXPECT_EQ((origin.uFlags & SAttackOrigin::kExplicit) != 0, c.m_bStored);
        // The key decides which of the two arrays the numbers went to.
        const bool angles = std::string(c.m_key) == "attack_bone_angles";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(angles ? origin.uAngles[i] : origin.sOffset[i], c.m_aiExpected[i]) << i;
    }
    // A huge angle wraps and ends within the unit range instead of looping.
    SAttackOrigin huge;
    // The exact unit depends on float precision at this size, so only the upper bound is checked.
    EXPECT_TRUE(ParseAttackBoneKey(huge, "attack_bone_angles", "1e30 0 0"));
    EXPECT_TRUE(huge.uFlags & SAttackOrigin::kExplicit);
    EXPECT_LE(huge.uAngles[0], 180);
}

// The talent-value number fields, one row per layout: a literal, a reference for a record
// at a charge level (halfway between the plain value 40 and the charged 80), and the same
// reference without a record.
TEST(AttackInfo, TalentValueFieldsAsATable)
{
    CTalentValues& values = GetTalentValues();
    ASSERT_TRUE(values.RegisterValue(65535, "field_test_val"));
    const uint16_t id = values.FindValueId("field_test_val");
    SCharacterRecord record;
    record.m_uTableIndex = 5;
    // The last argument is the slot: 0 and 1 hold the low and high plain values, 2 and 3 the
    // charged ones. At charge 0.5 the low end is (40 + 80) / 2 = 60 and the high end (44 + 88) / 2
    // = 66.
    values.SetValue(&record, &id, 40.0f, 0);
    values.SetValue(&record, &id, 44.0f, 1);
    values.SetValue(&record, &id, 80.0f, 2);
    values.SetValue(&record, &id, 88.0f, 3);
    // The leading percent sign marks a reference by name instead of a number.
    const char* ref = "%field_test_val";
    struct SRow
    {
        const char* m_layout;
        // Low and high result. Layouts that hold one number write it to both, so they expect equal
        // pairs.
        float m_aLiteral[2], m_aCharged[2], m_aNoRecord[2];
        // A plain function pointer, so the lambdas in the rows cannot capture anything.
        void (*m_pEval)(const char* text, const SCharacterRecord* record, float charge, float out[2]);
    };
    const SRow rows[] = {
        {"16-bit", {7, 7}, {60, 60}, {0, 0},
         [](const char* t, const SCharacterRecord* r, float c, float out[2]) {
             // Given "7 9", a single-number field takes the first number and ignores the rest.
             uint16_t f = 0;
             ParseTalentValueParam16(f, t);
             out[0] = out[1] = float(EvalTalentValueInt(f, r, c));
         }},
        {"float", {7.5f, 7.5f}, {60, 60}, {0, 0},
         [](const char* t, const SCharacterRecord* r, float c, float out[2]) {
             uint32_t f = 0;
             ParseTalentValueParamFloat(f, t);
             out[0] = out[1] = EvalTalentValueFloat(f, r, c);
         }},
        {"int pair", {7, 9}, {60, 66}, {0, 0},
         [](const char* t, const SCharacterRecord* r, float c, float out[2]) {
             // Starts at a value no row expects, so a high end that is never written shows up as a
             // failure.
             int32_t high = -1;
             out[0] = float(ResolveTalentValueInt(ParseTalentValueRange(t), r, c, &high));
             out[1] = float(high);
         }},
        {"levels", {7, 9}, {60, 66}, {0, 0},
         [](const char* t, const SCharacterRecord* r, float c, float out[2]) {
             STalentLevels f;
             ParseTalentValueLevels(f, t);
             int32_t high = -1;
             out[0] = float(EvalTalentValueLevels(f, r, &high, c, true));
             out[1] = float(high);
         }},
        {"float pair", {7.5f, 9.5f}, {60, 66}, {0, 0},
         [](const char* t, const SCharacterRecord* r, float c, float out[2]) {
             STalentFloatPair f;
             ParseTalentValueParam(f, t);
             out[0] = ResolveTalentValueFloat(f, r, c, &out[1]);
         }},
        {"flagged pair", {7.5f, 9.5f}, {60, 66}, {0, 0},
         [](const char* t, const SCharacterRecord* r, float c, float out[2]) {
             STalentValueParam f;
             ParseTalentValueParamFlagged(f, t);
             out[0] = EvaluateTalentValueParamFlagged(f, r, &out[1], c);
         }},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.m_layout);
        // Integer layouts are fed whole numbers. They are found by name, so a new integer row has
        // to be added here too.
        const bool whole = std::string(row.m_layout) == "16-bit" || std::string(row.m_layout) == "int pair" ||
                           std::string(row.m_layout) == "levels";
        float out[2] = {-1, -1};
        row.m_pEval(whole ? "7 9" : "7.5 9.5", &record, 0.0f, out);
        EXPECT_FLOAT_EQ(out[0], row.m_aLiteral[0]);
        EXPECT_FLOAT_EQ(out[1], row.m_aLiteral[1]);
        row.m_pEval(ref, &record, 0.5f, out);
        EXPECT_FLOAT_EQ(out[0], row.m_aCharged[0]);
        EXPECT_FLOAT_EQ(out[1], row.m_aCharged[1]);
        // Without a record a reference has no values to read and gives 0 at both ends.
        row.m_pEval(ref, nullptr, 0.5f, out);
        EXPECT_FLOAT_EQ(out[0], row.m_aNoRecord[0]);
        EXPECT_FLOAT_EQ(out[1], row.m_aNoRecord[1]);
        // An unknown name stores the literal 0.
        row.m_pEval("%no_such_value", &record, 0.5f, out);
        EXPECT_FLOAT_EQ(out[0], 0.0f);
    }
    // Undone for the same reason as in the test above: later tests use the same table.
    values.ClearCharacter(&record);
    values.UnregisterName("field_test_val");
}
