// The weapon table on weapon files compiled into a scratch folder: the digit rule of the
// mode keys, names, handles, the table's limit, refused names and precaching; and the
// firing of a mode by an entity that is not an actor.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "characters/TalentValues.h"
#include "characters/weapons/Weapons.h"
#include "fx/FxManager.h"
#include "support/SessionTestSupport.h"

namespace
{
// The attributes go in as plain XML text, the name included, so a test can give a file a name that
// differs from the weapon's.
void WriteWeapon(const std::string& file, const std::string& attributes)
{
    sessiontest::WriteCompiled("data/weapons/" + file + ".xmlb",
                               "<weapon_def><weapon " + attributes + "/></weapon_def>");
}

// Hands out ids 1, 2, 3 and so on in the order asked, so an id tells which request it answered,
// and keeps the names and categories for the tests to count.
class CEffectIds final : public IFxManager
{
  public:
    void PlayEffect(const SFxPlayParams&) override {}
    uint32_t AllocPrimitive(const SFxPlayParams&) override { return 0; }
    uint32_t GetEffectId(const char* name, uint32_t category) override
    {
        m_names.push_back(name);
        m_categories.push_back(category);
        return uint32_t(m_names.size());
    }
    std::vector<std::string> m_names;
    std::vector<uint32_t> m_categories;
};

class WeaponsTest : public ::testing::Test
{
  protected:
    // The weapon table is shared by the whole process; emptying it on both sides keeps one test's
    // weapons and handles out of the next.
    void SetUp() override { GetWeapons().Reload(); }
    void TearDown() override { GetWeapons().Reload(); }
    static CWeaponInfo* Load(const char* name)
    {
        return GetWeapons().GetWeapon(GetWeapons().LoadWeapon(handle_str<3>(name), handle_str<3>()));
    }
};
} // namespace

TEST_F(WeaponsTest, ModeKeysFollowTheDigitRule)
{
    // Registered by name so that "%tv_gun" has an id to refer to; the value table outlives the
    // test, so the name is taken out again at the end.
    ASSERT_TRUE(GetTalentValues().RegisterValue(65535, "tv_gun"));
    // Each key tries one case: a bare key or the digit 1 sets mode 0 and is passed on to mode 1,
    // the digit 2 sets mode 1 alone, and another digit such as 3 sets both. The last attribute is
    // an unknown key of 32 characters that must not upset the rest.
    WriteWeapon("rule", R"(name="rule" damage="10 20" damage2="%tv_gun" recoiltime3="0.4" tracetime="0.2"
        accuracy="90" knockback1="5" range2="300" type="bullet" type2="beam" type3="nonsense" model="m1"
        actorbolt="Bip01 L Hand" accessorybolt="nobone" category="melee" hero_usable="TRUE"
        an_attribute_name_of_thirty_two2="1")");
    CWeaponInfo* weapon = Load("rule");
    ASSERT_NE(weapon, nullptr);
    ASSERT_EQ(weapon->GetModeCount(), 2);
    CWeaponMode* m0 = weapon->GetWeaponMode(0);
    CWeaponMode* m1 = weapon->GetWeaponMode(1);
    EXPECT_EQ(weapon->GetMode(2), nullptr);
    EXPECT_EQ(weapon->GetMode(-1), nullptr);
    // Mode 0 has the range, mode 1 the reference.
    EXPECT_EQ(m0->GetDamageRange(), 10u | 20u << 16);
    int32_t maximum = 0;
    EXPECT_EQ(m0->GetDamage(nullptr, &maximum), 10);
    EXPECT_EQ(maximum, 20);
    // For a reference the same field holds a flag bit and, in its low 15 bits, the value's id in
    // place of the two numbers.
    EXPECT_TRUE(m1->GetDamageRange() & CTalentValues::kReferenceBit);
    EXPECT_EQ(m1->GetDamageRange() & 0x7FFFu, GetTalentValues().FindValueId("tv_gun"));
    EXPECT_EQ(m1->GetDamage(nullptr, &maximum), 0) << "a reference without an actor gives 0";
    // A digit other than 1 and 2 sets both modes; a bare key reaches mode 1 by inheritance.
    EXPECT_FLOAT_EQ(m0->GetRecoilTime(), 0.4f);
    EXPECT_FLOAT_EQ(m1->GetRecoilTime(), 0.4f);
    EXPECT_FLOAT_EQ(m0->GetTraceTime(), 0.2f);
    EXPECT_FLOAT_EQ(m1->GetTraceTime(), 0.2f);
    // The file's 90 is in degrees and the mode keeps radians, so pi / 2.
    EXPECT_NEAR(m0->GetAccuracy(), 3.14159265f / 2.0f, 1e-6f);
    EXPECT_EQ(m0->GetKnockbackRange() & 0xFFFFu, 5u);
    EXPECT_EQ(m1->GetKnockbackRange() & 0xFFFFu, 5u) << "mode 1 starts from what mode 0 reads";
    EXPECT_FLOAT_EQ(m0->GetRange(), 0.0f);
    EXPECT_FLOAT_EQ(m1->GetRange(), 300.0f);
    EXPECT_EQ(m0->GetType(), kWeaponBullet);
    EXPECT_EQ(m1->GetType(), kWeaponBeam) << "an unknown type word leaves the type";
    // The file gives no damagetype, hero_dmgscale or bursttime, so these three are the mode's
    // defaults.
    EXPECT_EQ(m0->GetDamageType(), 0x80u);
    EXPECT_FLOAT_EQ(m0->GetHeroDamageScale(), 5.0f);
    EXPECT_FLOAT_EQ(m0->GetBurstTime(), 1.0f);
    // Weapon keys and their defaults.
    EXPECT_STREQ(weapon->GetModelName(), "m1");
    EXPECT_EQ(weapon->GetActorBolt(), 7);
    EXPECT_EQ(weapon->GetAccessoryBolt(), 2) << "an unknown accessory bone is 2";
    EXPECT_EQ(weapon->GetIntFieldA(), 2);
    EXPECT_TRUE(weapon->IsHeroUsable());
    // Not named in the file: an accessory is stealable unless the file says otherwise.
    EXPECT_TRUE(weapon->IsAccessoryStealable());
    EXPECT_FALSE(weapon->GetFlag4());
    EXPECT_EQ(weapon->GetTextField6Raw(), nullptr);
    // The number given to the last precache, 12 until Precache is called with another.
    EXPECT_EQ(weapon->GetIntFieldB(), 12);
    GetTalentValues().UnregisterName("tv_gun");
}

TEST_F(WeaponsTest, ModeKeysAreFoundInAnySpellingOfCaseAndNearMissesAreNot)
{
    const char* const keys[] = {
        "type",          "firesound",  "chargesound",     "muzzlefx",  "muzzleaccfx",   "impactfx",
        "hero_dmgscale", "count",      "projectilespeed", "spread",    "projectileent", "accuracy",
        "recoiltime",    "warmuptime", "tracetime",       "arc",       "angle",         "bursttime",
        "height",        "knockback",  "range",           "damage",    "radius",        "damagemod",
        "damagetype",    "chargeable", "continuousbeam",  "rapidfire", "hero_knockback"};
    for (const char* key : keys)
    {
        std::string upper = key, mixed = key;
        for (size_t i = 0; i < upper.size(); ++i)
        {
            upper[i] = char(std::toupper(static_cast<unsigned char>(upper[i])));
            if (i % 2) mixed[i] = upper[i];
        }
        for (const std::string& spelling : {std::string(key), upper, mixed})
        {
            // ReadKey's answer tells whether the key is known, not whether the value makes sense:
            // "type" with the value "1" still gives true.
            CWeaponMode mode;
            EXPECT_TRUE(mode.ReadKey(spelling.c_str(), "1")) << spelling;
        }
    }
    const std::string overlong(40, 'r');
    // Empty, cut short, run on, a digit still attached, a space inside and far too long. ReadKey
    // wants the key without its digit, so "damage1" is unknown to it.
    for (const char* key : {"", "typ", "types", "damage1", "hero", "rapid fire", overlong.c_str()})
    {
        CWeaponMode mode;
        EXPECT_FALSE(mode.ReadKey(key, "1")) << key;
    }
    // The flag keys set and clear their own bit only.
    CWeaponMode mode;
    ASSERT_TRUE(mode.ReadKey("RapidFire", "TRUE"));
    ASSERT_TRUE(mode.ReadKey("CONTINUOUSBEAM", "true"));
    EXPECT_TRUE(mode.IsRapidFire());
    EXPECT_TRUE(mode.IsContinuousBeam());
    EXPECT_FALSE(mode.IsChargeable());
    // "yes" counts as false, and it clears the bit that "TRUE" has set.
    ASSERT_TRUE(mode.ReadKey("rapidfire", "yes"));
    EXPECT_FALSE(mode.IsRapidFire());
    EXPECT_TRUE(mode.IsContinuousBeam());
    ASSERT_TRUE(mode.ReadKey("Type", "Projectile"));
    EXPECT_EQ(mode.GetType(), 2);

    // Weapon keys in any spelling of case; an unknown key changes nothing.
    WriteWeapon("cased", R"(NAME="cased" Model="m2" CATEGORY="Melee" Hero_Usable="TRUE"
        ACCESSORY_STEALABLE="true" ActorBolt="bip01 head" model_x="m3" grenadex="g")");
    CWeaponInfo* weapon = Load("cased");
    ASSERT_NE(weapon, nullptr);
    // model_x stands after Model in the file, so a match on the first letters alone would leave
    // "m3" here.
    EXPECT_STREQ(weapon->GetModelName(), "m2");
    EXPECT_EQ(weapon->GetIntFieldA(), 2);
    EXPECT_TRUE(weapon->IsHeroUsable());
    EXPECT_TRUE(weapon->IsAccessoryStealable());
    EXPECT_EQ(weapon->GetActorBolt(), 6);
}

TEST_F(WeaponsTest, NamesHandlesAndLimits)
{
    // The table keeps the name the file gives; a request differing in case finds nothing.
    WriteWeapon("Pistol", R"(name="pistol" model="gun")");
    EXPECT_EQ(GetWeapons().LoadWeapon(handle_str<3>("Pistol"), handle_str<3>()), -1);
    // The load gives -1 because the name asked for is not in the table afterwards, but the weapon
    // has been entered as "pistol" and can be found by that name.
    const int32_t pistol = GetWeapons().FindWeapon("pistol");
    // The low bits of a handle, under kMask, are the slot; the part above them is not 0, so a bare
    // slot number is not a handle.
    ASSERT_GE(pistol, 32);
    EXPECT_LT(pistol & CWeapons::kMask, CWeapons::kCapacity);
    EXPECT_NE(GetWeapons().GetWeapon(pistol), nullptr);

    // A second load of one name gives its handle without reading the file again.
    WriteWeapon("rifle", R"(name="rifle" model="first")");
    const int32_t rifle = GetWeapons().LoadWeapon(handle_str<3>("rifle"), handle_str<3>("held_model"));
    ASSERT_NE(rifle, -1);
    // The second argument of LoadWeapon takes the place of the model in the file.
    EXPECT_STREQ(GetWeapons().GetWeapon(rifle)->GetModelName(), "held_model");
    WriteWeapon("rifle", R"(name="rifle" model="second")");
    EXPECT_EQ(GetWeapons().LoadWeapon(handle_str<3>("rifle"), handle_str<3>()), rifle);
    // The file now says "second", so the unchanged model shows that it was not read again.
    EXPECT_STREQ(GetWeapons().GetWeapon(rifle)->GetModelName(), "held_model");

    // Files that name no weapon, and names that would leave the weapon folder or not fit.
    sessiontest::WriteCompiled("data/weapons/wrong.xmlb", R"(<weapons><weapon name="wrong"/></weapons>)");
    EXPECT_EQ(GetWeapons().LoadWeapon(handle_str<3>("wrong"), handle_str<3>()), -1);
    WriteWeapon("nameless", R"(model="x")");
    EXPECT_EQ(GetWeapons().LoadWeapon(handle_str<3>("nameless"), handle_str<3>()), -1);
    // This file does exist where "../escape" leads from the weapon folder, so the refusal below
    // comes from the name and not from a missing file.
    sessiontest::WriteCompiled("data/escape.xmlb", R"(<weapon_def><weapon name="../escape"/></weapon_def>)");
    for (const char* bad : {"../escape", "a/b", "a\\b", "", "a_weapon_name_that_is_far_too_long_for_a_path"})
        EXPECT_EQ(GetWeapons().LoadWeapon(handle_str<3>(bad), handle_str<3>()), -1) << bad;
    EXPECT_EQ(GetWeapons().GetCount(), 2);

    // Twenty weapons fill the table; the twenty-first is refused.
    for (int i = GetWeapons().GetCount(); i < CWeapons::kCapacity; ++i)
    {
        // Two slots are taken by now, so the names run from w2 to w19.
        const std::string name = "w" + std::to_string(i);
        WriteWeapon(name, "name=\"" + name + "\"");
        ASSERT_NE(GetWeapons().LoadWeapon(handle_str<3>(name.c_str()), handle_str<3>()), -1) << name;
    }
    WriteWeapon("extra", R"(name="extra")");
    EXPECT_EQ(GetWeapons().LoadWeapon(handle_str<3>("extra"), handle_str<3>()), -1);

    // After a reload every handle given out is stale.
    GetWeapons().Reload();
    EXPECT_EQ(GetWeapons().GetWeapon(rifle), nullptr);
    EXPECT_EQ(GetWeapons().GetWeapon(pistol), nullptr);
    EXPECT_EQ(GetWeapons().GetWeapon(0), nullptr);
    EXPECT_EQ(GetWeapons().FindWeapon("rifle"), -1);
    const int32_t again = GetWeapons().LoadWeapon(handle_str<3>("rifle"), handle_str<3>());
    ASSERT_NE(again, -1);
    EXPECT_NE(again, rifle);
}

TEST_F(WeaponsTest, PrecacheRunsOncePerZoneAndRefusesEscapingEntityFiles)
{
    // A local object, so the manager is set back to null before the test ends.
    CEffectIds effects;
    SetFxManager(&effects);
    WriteWeapon("flamer", R"(name="flamer" impactfx="burn" muzzlefx="flash" entfile="../../escape")");
    CWeaponInfo* weapon = Load("flamer");
    ASSERT_NE(weapon, nullptr);
    EXPECT_TRUE(weapon->Precache(9));
    EXPECT_TRUE(weapon->IsPrecached());
    EXPECT_EQ(weapon->GetIntFieldB(), 9);
    // The ids follow the order asked: mode 0's muzzle effect is 1 and its impact effect 2.
    EXPECT_EQ(weapon->GetWeaponMode(0)->GetImpactEffect(), 2u);
    const size_t asked = effects.m_names.size();
    // Two effects for each of two modes; mode 1 has inherited both bare keys.
    EXPECT_EQ(asked, 4u) << "the muzzle and impact effects of both modes";
    EXPECT_EQ(effects.m_categories[0], 9u);
    EXPECT_TRUE(weapon->Precache(12));
    EXPECT_EQ(effects.m_names.size(), asked) << "precached until the zone is torn down";
    EXPECT_TRUE(GetWeapons().ReleaseAllPrecache());
    EXPECT_FALSE(weapon->IsPrecached());
    EXPECT_TRUE(weapon->Precache(12));
    EXPECT_EQ(effects.m_names.size(), 2 * asked);
    SetFxManager(nullptr);

    char path[64];
    EXPECT_TRUE(MakeWeaponFilePath("data/entities", "gun_ents", path, int32_t(sizeof(path))));
    EXPECT_STREQ(path, "data/entities/gun_ents.xmlb");
    EXPECT_FALSE(MakeWeaponFilePath("data/entities", "../../escape", path, int32_t(sizeof(path))));
    // data/entities/gun.xmlb is 22 characters, 23 with its terminating zero, against room for 20.
    // A failed call leaves an empty string and not a cut path.
    EXPECT_FALSE(MakeWeaponFilePath("data/entities", "gun", path, 20)) << "a path that does not fit";
    EXPECT_STREQ(path, "");
}

TEST_F(WeaponsTest, ABulletWeaponIsOneWhoseFirstModeShootsBullets)
{
    const struct
    {
        const char* m_name;
        const char* m_attributes;
        bool m_bullet;
    } cases[] = {
        {"pistol", R"(name="pistol" type="bullet")", true},
        {"plain", R"(name="plain")", true}, // a mode's type is "bullet" unless named
        {"torch", R"(name="torch" type="flame" type2="bullet")", false},
        {"launcher", R"(name="launcher" type="projectile")", false},
    };
    for (const auto& c : cases)
    {
        WriteWeapon(c.m_name, c.m_attributes);
        const int32_t weapon = GetWeapons().LoadWeapon(handle_str<3>(c.m_name), handle_str<3>());
        ASSERT_NE(weapon, -1) << c.m_name;
        EXPECT_EQ(IsBulletWeapon(weapon), c.m_bullet) << c.m_name;
    }
    EXPECT_FALSE(IsBulletWeapon(-1));
    EXPECT_FALSE(IsBulletWeapon(CWeapons::kCapacity + 5));
}

// A weapon's fight style is kept by the path the style table keys it by, so that its
// precache, its holder's style layer and its pickup's interaction all name one style.
TEST_F(WeaponsTest, TheFightStyleIsKeptByItsStylePath)
{
    // A bare name is put under data/fightstyles/, a value that already has a folder is kept as it
    // is, and an empty one stays empty.
    const struct
    {
        const char* m_value;
        const char* m_key;
    } cases[] = {{"ashblade", "data/fightstyles/ashblade"},
                 {"data/fightstyles/ashblade", "data/fightstyles/ashblade"},
                 {"mods/styles/club", "mods/styles/club"},
                 {"", ""}};
    int32_t n = 0;
    for (const auto& c : cases)
    {
        // A name of its own per case, because a second load of one name would give the weapon
        // already in the table.
        const std::string name = "styled" + std::to_string(n++);
        WriteWeapon(name, "name=\"" + name + "\" fightstyle=\"" + c.m_value + "\"");
        CWeaponInfo* weapon = Load(name.c_str());
        ASSERT_NE(weapon, nullptr) << c.m_value;
        EXPECT_STREQ(weapon->GetFightStyle().c_str(), c.m_key) << c.m_value;
    }
}
