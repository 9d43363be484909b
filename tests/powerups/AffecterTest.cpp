// Affecters: attribute names, keys, share filters, scopes, values and the chain
// operations with their copy and equality.
#include <strings.h>

#include <cctype>
#include <string>

#include "PowerupTestSupport.h"
#include "combat/AttackInfo.h"
#include "powerups/Affecter.h"

using namespace poweruptest;

// Builds an affecter per row, compares four getters with the row and frees the affecter before the
// next row. Unknown words fall back instead of failing: "fireproofing" gives attribute id 0 and
// the affect type "double" gives AFFECT_ADD. Upper and lower case mix freely, as "RESIST_Fire" and
// "SCALE" show.
TEST(Affecters, KeysSetAttributeTypeFilterAndScope)
{
    struct SCase
    {
        const char* m_pszAttributes;
        const char* m_pszChildren;
        int32_t m_iAttribute;
        int32_t m_iType;
        // 0 when no filter was given, 1 for "owner", 2 for "shared".
        int32_t m_iFilter;
        // A "scope" child whose sole key is share_filter leaves this false, because that key goes
        // to the affecter and creates no scope.
        bool m_bScope;
    };
    const SCase cases[] = {
        {"attribute=\"RESIST_Fire\"", "", 22, AFFECT_ADD, 0, false},
        {"attribute=\"defense_rating\"", "", 25, AFFECT_ADD, 0, false},
        {"attribute=\"atk_damage\"", "", 43, AFFECT_ADD, 0, false},
        {"attribute=\"deflect_projectiles\"", "", 105, AFFECT_ADD, 0, false},
        {"attribute=\"fireproofing\"", "", 0, AFFECT_ADD, 0, false},
        {"attribute=\"move\" affect_type=\"SCALE\"", "", 9, AFFECT_SCALE, 0, false},
        {"affect_type=\"min\"", "", 0, AFFECT_MIN, 0, false},
        {"affect_type=\"double\"", "", 0, AFFECT_ADD, 0, false},
        // Keys of "scope" children also reach the affecter; the later filter wins.
        {"share_filter=\"shared\"", "<scope share_filter=\"owner\"/>", 0, AFFECT_ADD, 1, false},
        {"share_filter=\"shared\"", "", 0, AFFECT_ADD, 2, false},
        {"", "<scope scope_damage=\"dmg_fire\"/>", 0, AFFECT_ADD, 0, true},
        {"damageType=\"dmg_cold\"", "", 0, AFFECT_ADD, 0, true},
        // A key that only looks like a scope key still makes the scope.
        {"scopeless=\"1\"", "", 0, AFFECT_ADD, 0, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_pszAttributes) + c.m_pszChildren);
        TAffecterRef affecter = MakeAffecter(c.m_pszAttributes, c.m_pszChildren);
        // The lines below dereference the affecter, so an invalid one has to end the test here.
        ASSERT_TRUE(affecter.IsValid());
        EXPECT_EQ(affecter.Get()->GetAttribute(), c.m_iAttribute);
        EXPECT_EQ(affecter.Get()->GetAffectType(), c.m_iType);
        EXPECT_EQ(affecter.Get()->GetShareFilter(), c.m_iFilter);
        EXPECT_EQ(affecter.Get()->GetScope().IsValid(), c.m_bScope);
        GetPowerupAllocation().FreeAffecter(affecter);
    }
    // Freeing an affecter must also give back the scope it owns; three of the rows create one. The
    // count is absolute, so it presumes that no scope was in use when the test began.
    EXPECT_EQ(Used(GetScopePool()), 0);
}

TEST(Affecters, ShareFilterScopeAndValue)
{
    TAffecterRef owner = MakeAffecter("share_filter=\"owner\"");
    IAffecter& a = *owner.Get();
    // The filter matters once the first argument is true: filter 1 then wants the second argument
    // true, filter 2 wants it false. With the first argument false the owner filter lets the
    // affecter pass.
    EXPECT_TRUE(a.PassesShareFilter(false, false));
    EXPECT_TRUE(a.PassesShareFilter(true, true));
    EXPECT_FALSE(a.PassesShareFilter(true, false));
    a.SetShareFilter(2);
    EXPECT_FALSE(a.PassesShareFilter(true, true));
    EXPECT_TRUE(a.PassesShareFilter(true, false));
    // A value outside the known filters is stored as 0, no filter, and not kept as 7.
    a.SetShareFilter(7);
    EXPECT_EQ(a.GetShareFilter(), 0);

    SAttackInfo punch;
    punch.iAttackType = 1;
    SAttackInfo blast;
    blast.iAttackType = 4;
    // Both affecters carry the same scope, which attack type 4 matches and type 1 does not, so the
    // opposite answers below come from the attribute alone.
    TAffecterRef talents = MakeAffecter("attribute=\"all_talents\" scope_attack=\"blast\"");
    TAffecterRef move = MakeAffecter("attribute=\"move\" scope_attack=\"blast\"");
    // "all_talents" applies where its scope does not match.
    EXPECT_FALSE(talents.Get()->AppliesTo(&blast, false, true));
    EXPECT_TRUE(talents.Get()->AppliesTo(&punch, false, true));
    EXPECT_TRUE(move.Get()->AppliesTo(&blast, false, true));
    EXPECT_FALSE(move.Get()->AppliesTo(&punch, false, true));

    TAffecterRef five = MakeAffecter("level=\"5\"");
    // Starts at 0 so that the 5 read below must have been written by the call.
    float second = 0.0f;
    EXPECT_FLOAT_EQ(five.Get()->GetValueRange(nullptr, 0.0f, &second), 5.0f);
    EXPECT_FLOAT_EQ(second, 5.0f);
    // The last argument is a level that replaces the affecter's own when it is not 0: 2 wins over
    // 5 here, while the 0 passed above left the 5 in force.
    EXPECT_FLOAT_EQ(five.Get()->GetValue(nullptr, 2.0f), 2.0f);
    TAffecterRef range = MakeAffecter("level=\"1 3\"");
    EXPECT_FLOAT_EQ(range.Get()->GetValueRange(nullptr, 0.0f, &second), 1.0f);
    EXPECT_FLOAT_EQ(second, 3.0f);
    // A talent-value level without a character gives 0.
    TAffecterRef talent = MakeAffecter("level=\"%fire_ward\"");
    EXPECT_FLOAT_EQ(talent.Get()->GetValue(nullptr, 0.0f), 0.0f);
}

TEST(Affecters, ChainInsertRemoveCloneAndEquals)
{
    CPowerupAllocation& manager = GetPowerupAllocation();
    const int32_t affectersBefore = Used(GetAffecterPool());
    const int32_t scopesBefore = Used(GetScopePool());
    TAffecterRef head = MakeAffecter("attribute=\"move\" scope_powers=\"true\"");
    TAffecterRef second = MakeAffecter("attribute=\"jump\" scope_attack=\"kick\"");
    TAffecterRef third = MakeAffecter("attribute=\"rage\" scope_damage=\"dmg_fire\"");
    // InsertAfter links directly behind the affecter it is called on. Inserting third and then
    // second therefore gives head, second, third; the other way round would swap the last two.
    ASSERT_TRUE(head.Get()->InsertAfter(third));
    ASSERT_TRUE(head.Get()->InsertAfter(second));
    // The order is head, second, third.
    EXPECT_TRUE(SameRef(*head.Get()->GetNext(), second));
    EXPECT_TRUE(SameRef(*second.Get()->GetNext(), third));

    // Refused: an affecter that has a next link, one already in the chain, the head.
    EXPECT_FALSE(head.Get()->InsertAfter(second));
    EXPECT_FALSE(second.Get()->InsertAfter(third));
    EXPECT_FALSE(third.Get()->InsertAfter(head));
    EXPECT_FALSE(head.Get()->InsertAfter(head));
    EXPECT_FALSE(head.Get()->InsertAfter({}));
    // Refused insertions must leave the links as they were; a partly done one could drop the tail
    // or close a loop.
    EXPECT_TRUE(SameRef(*second.Get()->GetNext(), third));
    EXPECT_FALSE(third.Get()->GetNext()->IsValid());

    const int32_t affecters = Used(GetAffecterPool());
    const int32_t scopes = Used(GetScopePool());
    // Clone copies the whole chain and gives every copy its own scope: three affecters and three
    // scopes more. Equals compares contents, so the clone is equal although its scope references
    // differ.
    TAffecterRef clone = head.Get()->Clone();
    EXPECT_EQ(Used(GetAffecterPool()), affecters + 3);
    EXPECT_EQ(Used(GetScopePool()), scopes + 3);
    EXPECT_TRUE(clone.Get()->Equals(*head.Get()));
    EXPECT_FALSE(SameRef(clone.Get()->GetScope(), head.Get()->GetScope()));
    // A chain one shorter is not equal.
    EXPECT_FALSE(second.Get()->Equals(*head.Get()));

    // Removing the head makes its next the head.
    TAffecterRef chain = head;
    // Remove rewrites its first argument when the affecter taken out is the head. A separate
    // variable is passed for it, so that head still names the removed affecter afterwards.
    chain.Get()->Remove(chain, head);
    EXPECT_TRUE(SameRef(chain, second));
    EXPECT_FALSE(head.Get()->GetNext()->IsValid());
    // Removing from the middle of a chain joins its neighbours.
    TAffecterRef copyHead = clone;
    TAffecterRef copyMiddle = *clone.Get()->GetNext();
    clone.Get()->Remove(copyHead, copyMiddle);
    EXPECT_TRUE(SameRef(copyHead, clone));
    // 95 is the id of "rage", the attribute of the last link, so the neighbour moved up into the
    // removed one's place.
    EXPECT_EQ(clone.Get()->GetNext()->Get()->GetAttribute(), 95);
    EXPECT_FALSE(copyMiddle.Get()->GetNext()->IsValid());

    // Freeing does not follow the next links. The two chains held six affecters and five are named
    // here, so the last one of the clone stays in use, as the counts below expect.
    for (TAffecterRef* ref : {&head, &second, &third, &clone, &copyMiddle})
        manager.FreeAffecter(*ref);
    // copyHead names the same affecter as clone, so freeing through one reference makes the other
    // invalid too.
    TAffecterRef rest = copyHead;
    EXPECT_FALSE(rest.IsValid());
    // The clone's last affecter, with its scope, is all that is left.
    EXPECT_EQ(Used(GetAffecterPool()), affectersBefore + 1);
    EXPECT_EQ(Used(GetScopePool()), scopesBefore + 1);
}

TEST(Affecters, AttributeNamesAnswerAsASearchOfTheTableInOrder)
{
    // The first row of a name in any spelling of case, as a search of the rows in order.
    const auto linear = [](const char* name)
    {
        // strcasecmp must not be given a null pointer, so null and empty names are answered first.
        if (!name || !name[0]) return 0;
        for (const SAffectAttributeRow* row = AffectAttributeTable; row->m_pszName; ++row)
            if (strcasecmp(row->m_pszName, name) == 0) return row->m_iId;
        return 0;
    };
    for (const SAffectAttributeRow* row = AffectAttributeTable; row->m_pszName; ++row)
    {
        // mixed gets capitals at the odd positions: "move" becomes "mOvE". Where a name stands in
        // the table twice, every spelling has to give the id of the first row.
        std::string upper = row->m_pszName, mixed = row->m_pszName;
        for (size_t i = 0; i < upper.size(); ++i)
        {
            // toupper is undefined for negative values, which a plain char can hold, hence the
            // cast.
            upper[i] = char(std::toupper(static_cast<unsigned char>(upper[i])));
            if (i % 2) mixed[i] = upper[i];
        }
        for (const std::string& name : {std::string(row->m_pszName), upper, mixed})
            EXPECT_EQ(FindAffectAttribute(name.c_str()), linear(name.c_str())) << name;
    }
    const std::string overlong(300, 'm');
    // Near misses: no name, one letter short or long, a space at either end, bytes beyond ASCII,
    // and 300 characters. The cast on nullptr lets the list deduce const char* as its element
    // type.
    for (const char* name : {(const char*)nullptr, "", "strengt", "strengthh", " strength", "strength ",
                             "str\xc3\xa9ngth", "fireproofing", overlong.c_str()})
    {
        EXPECT_EQ(FindAffectAttribute(name), linear(name)) << (name ? name : "(null)");
        // Checked against a plain 0 as well, so that the test does not rest on the linear search
        // alone.
        EXPECT_EQ(FindAffectAttribute(name), 0) << (name ? name : "(null)");
    }
    EXPECT_EQ(FindAffectAttribute("Scale_Factor"), 104);
}
