// The characters' save block: a byte-for-byte round trip, and damaged or foreign blocks
// refused whole with the roster left as it was.
#include <cstring>
#include <vector>

#include "RosterFixture.h"
#include "game/session/SaveStream.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// Serialises the live roster into a buffer of the stream's full capacity. A stream failure is
// recorded but does not stop the caller, which still gets the bytes written so far.
Bytes WriteBlock()
{
    Bytes buffer(CSaveGameStream::kCapacity);
    CSaveGameStream stream;
    stream.BeginWrite(buffer.data(), int32_t(buffer.size()));
    GetCharacters().WriteSaveBlock(stream);
    EXPECT_FALSE(stream.HasFailed());
    // Cutting to the used length lets two blocks be compared with ==, which checks length as well
    // as content, and makes size() the block's true size.
    buffer.resize(size_t(stream.GetUsed()));
    return buffer;
}

// Reads over the live roster and hands back its own verdict. The stream is told the exact length
// of the bytes, which is how a shortened copy reaches the reader as a short block.
bool ReadBlock(const Bytes& bytes)
{
    CSaveGameStream stream;
    stream.BeginRead(bytes.data(), int32_t(bytes.size()));
    return GetCharacters().ReadSaveBlock(stream);
}

// Answers the offset of the first match, or bytes.size() when the text is absent.
size_t Find(const Bytes& bytes, const char* text)
{
    const size_t n = std::strlen(text);
    // Written as i + n <= size, since size - n would wrap around in unsigned arithmetic for a text
    // longer than the buffer.
    for (size_t i = 0; i + n <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, text, n) == 0) return i;
    return bytes.size();
}
} // namespace

TEST_F(RosterTest, TheCharactersBlockRoundTripsByteForByte)
{
    SCharacterRecord* tavi = Record("tavi");
    SCharacterRecord* odo = Record("odo");
    ASSERT_TRUE(tavi && odo);
    // Adding experience leaves the level alone; the level moves in the separate UpdateLevelFromXp
    // call, so both are needed before the block is written.
    tavi->AddExperience(Roster().GetExperienceForLevel(4));
    tavi->UpdateLevelFromXp();
    tavi->m_attributes.SetStatPoints(3);
    tavi->m_aPowers[1].m_name.assign("power_lunge");
    tavi->m_uSkinIndex = 2;
    odo->m_pStats->SetRageFraction(0.5f);
    Roster().UnlockCharacter(Roster().FindCharacter("sela", -1));
    Roster().UnlockCharacter(Roster().FindCharacter("tavi", -1));
    Roster().TakeSnapshot(1);
    const Bytes first = WriteBlock();
    EXPECT_EQ(int32_t(first.size()), Roster().GetSaveBlockSize());

    // Another session's state, then the block read over it.
    tavi->AddExperience(-100000);
    // From here the roster differs from the saved one in level, power name, skin and unlocks, so
    // the expectations after the read cannot pass on leftover state.
    tavi->UpdateLevelFromXp();
    tavi->m_aPowers[1].m_name.assign("power_smash");
    tavi->m_uSkinIndex = 0;
    Roster().LockCharacter(Roster().FindCharacter("sela", -1));
    ASSERT_TRUE(ReadBlock(first));
    EXPECT_EQ(tavi->m_attributes.GetLevel(), 4);
    EXPECT_STREQ(tavi->m_aPowers[1].m_name.c_str(), "power_lunge");
    EXPECT_EQ(tavi->m_uSkinIndex, 2);
    EXPECT_TRUE(Roster().IsUnlocked(Roster().FindCharacter("sela", -1)));
    EXPECT_EQ(Roster().GetUnlockedCount(), 2);
    EXPECT_TRUE(Roster().HasSnapshot(1));
    // Writing again covers what has no expectation of its own, such as odo's rage fraction and
    // tavi's stat points: a field lost in the read would change these bytes.
    const Bytes second = WriteBlock();
    ASSERT_EQ(second.size(), first.size());
    EXPECT_TRUE(second == first);
}

TEST_F(RosterTest, ADamagedOrForeignBlockIsRefusedAndTheRosterStaysAsItWas)
{
    Record("tavi")->m_attributes.SetStatPoints(5);
    Roster().UnlockCharacter(Roster().FindCharacter("odo", -1));
    const Bytes good = WriteBlock();
    // The unlocked index list starts 51 bytes after the start of its marker. If the marker were
    // missing, Find would answer the block's size and the sum would fail the check below. The
    // "wrong marker" case goes back 40 bytes from here, to offset 11 of the marker, its 'U'.
    const size_t unlocked = Find(good, "[CHARACTERSUNLOCKED]") + 51;
    ASSERT_LT(unlocked, good.size());
    const struct
    {
        const char* what;
        void (*damage)(Bytes& b, size_t unlocked);
    } cases[] = {
        {"truncated", [](Bytes& b, size_t) { b.resize(b.size() - 1); }},
        {"truncated in a record", [](Bytes& b, size_t) { b.resize(100); }},
        {"wrong marker", [](Bytes& b, size_t u) { b[u - 40] = 'X'; }},
        {"unlocked count 351",
         [](Bytes& b, size_t u)
         {
             // The count stands 700 bytes after the list's start, which leaves room for 700 / 2 =
             // 350 two-byte indices; 351 is the first count that cannot fit.
             const uint32_t n = 351;
             std::memcpy(b.data() + u + 700, &n, 4);
         }},
        {"unlocked index past the table",
         [](Bytes& b, size_t u)
         {
             const uint16_t index = 300;
             std::memcpy(b.data() + u, &index, 2);
         }},
        {"an index unlocked twice",
         [](Bytes& b, size_t u)
         {
             const uint32_t two = 2;
             // The second entry becomes a copy of the first, and the count has to become 2 as
             // well, or the copy would lie beyond the counted entries and go unread.
             std::memcpy(b.data() + u + 2, b.data() + u, 2);
             std::memcpy(b.data() + u + 700, &two, 4);
         }},
        {"unlocked index 0",
         [](Bytes& b, size_t u)
         {
             const uint16_t index = 0;
             std::memcpy(b.data() + u, &index, 2);
         }},
        {"talent count 33", [](Bytes& b, size_t) { b[20 + 4 + 8 * 32] = 33; }},
        {"stored health not a number",
         [](Bytes& b, size_t)
         {
             // 284 is four bytes past the talent count of the case above, which sits at 20 + 4 + 8
             // * 32 = 280. A NaN compares false with both ends of a range, so a check written as
             // "below the minimum or above the maximum" would let it pass.
             const float nan = __builtin_nanf("");
             std::memcpy(b.data() + 284 + 76, &nan, 4);
         }},
        {"stored player 7",
         [](Bytes& b, size_t)
         {
             const int32_t seven = 7;
             std::memcpy(b.data() + 284 + 76 + 12, &seven, 4);
         }},
        {"restore flag 2", [](Bytes& b, size_t u) { b[u + 704 + 52] = 2; }},
        {"power slot without its guard", [](Bytes& b, size_t) { b[284 + 124 + 20] = 0; }},
    };
    for (const auto& c : cases)
    {
        // Damage goes into a fresh copy, so a case is refused for its own fault and not for that
        // of an earlier one.
        Bytes bad = good;
        c.damage(bad, unlocked);
        EXPECT_FALSE(ReadBlock(bad)) << c.what;
        // Writing the roster out again shows that the refused read applied nothing, not even the
        // parts that come before the damaged byte.
        EXPECT_TRUE(WriteBlock() == good) << c.what;
    }

    // A roster with another set of live hero records: every later byte would shift.
    Roster().AddCharacter("newcomer", nullptr, nullptr, -1, 0);
    SCharacterEntry* entry = nullptr;
    SCharacterRecord* record = nullptr;
    // The name was added just above, so this second call answers 2 and fills in the entry and
    // record of the existing character.
    ASSERT_EQ(Roster().AddCharacter("newcomer", &entry, &record, -1, 0), 2);
    entry->m_uFlags |= kEntryHeroFile;
    // The roster has changed since good was written, so the state to preserve has to be captured
    // anew.
    const Bytes before = WriteBlock();
    EXPECT_FALSE(ReadBlock(good));
    EXPECT_TRUE(WriteBlock() == before);
}
