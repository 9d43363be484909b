// The options record: its size and layout, volume rounding, bounds and the merge of a
// saved game's progress.
#include <gtest/gtest.h>

#include <cstring>

#include "game/options/GraphicsOptions.h"
#include "game/options/Options.h"

// Checks the options record through its accessors and through its raw bytes, since the byte layout
// is what gets saved. Setters round and clamp into packed fields, unlock setters ignore indices
// out of range, and loading a save merges its progress into the record without touching the
// settings. Pushing and popping by mask restores settings and progress separately, and the
// settings part also covers the display options, an object shared by the whole process.
TEST(Options, VolumesRoundToTenthsAndClamp)
{
    COptions options;
    struct SCase
    {
        float m_fIn;
        // Volumes are kept as tenths in the low five bits of their byte: 0.75 is 7.5 tenths and
        // rounds up to 8, while 2.0 is held at 10.
        uint8_t m_uStored;
    } cases[] = {{0.75f, 8}, {0.7f, 7}, {-1.0f, 0}, {2.0f, 10}, {0.0f, 0}, {1.0f, 10}};
    for (const SCase& c : cases)
    {
        options.SetEffectsVolume(c.m_fIn);
        EXPECT_EQ(options.GetRecord().m_au[1] & 0x1F, c.m_uStored) << c.m_fIn;
        options.SetMusicVolume(c.m_fIn);
        EXPECT_EQ(options.GetRecord().m_au[2] & 0x1F, c.m_uStored) << c.m_fIn;
    }
    // Bit 7 of byte 2 (camera shake) is not touched by the music volume.
    EXPECT_TRUE(options.GetViewShake());
    // Gamma outside 0-1 is clamped instead of wrapping in its 5-bit field.
    options.SetGamma(4.0f);
    // Unclamped, 4.0 would be 40 tenths, and five bits would keep only 8 of it.
    EXPECT_EQ(options.GetRecord().m_au[37] & 0x1F, 10);
    options.SetGamma(-3.0f);
    EXPECT_EQ(options.GetRecord().m_au[37] & 0x1F, 0);
}

TEST(Options, DefaultsAndBounds)
{
    COptions options;
    // A reference, not a copy, so the byte checks further down see what the setters changed.
    const SOptionsRecord& r = options.GetRecord();
    EXPECT_EQ(r.m_au[0], 7);
    EXPECT_EQ(r.m_au[3], 0xCF);
    EXPECT_FALSE(options.IsRecordInvalid());
    EXPECT_TRUE(options.IsOutfitUnlocked(0, 0));
    EXPECT_FALSE(options.IsOutfitUnlocked(0, 1));
    SOptionsRecord french = {};
    // The language code decides a default: "fre" starts with subtitles on.
    COptions::MakeDefaults(french, "fre");
    EXPECT_TRUE(french.GetBit(3, COptions::kSubtitles));

    EXPECT_TRUE(options.IsCharacterUnlocked(27, false));
    EXPECT_FALSE(options.IsCharacterUnlocked(3, false));
    options.UnlockCharacter(349);
    options.UnlockCharacter(350); // refused: past the 44-byte bit set
    options.UnlockCharacter(-1);
    // 349 = 43 * 8 + 5, so it sets bit 5 of byte 43. The exact value 0x20 also shows that 350, the
    // next bit of that byte, was not set.
    EXPECT_EQ(r.m_au[SOptionsRecord::kCharacterBits + 43], 0x20);
    EXPECT_EQ(r.m_au[SOptionsRecord::kCharacterBits + 44], 0);

    options.SetReviewUnlocked(5, 0);  // refused: 5 gallery types
    options.SetReviewUnlocked(0, 64); // refused: 64 items a type
    options.SetReviewUnlocked(4, 63);
    EXPECT_TRUE(options.IsReviewUnlocked(4, 63));
    EXPECT_FALSE(options.IsReviewUnlocked(5, 0));
    // Item 63 of type 4 is byte 4 * 8 + 7 = 39, bit 7.
    EXPECT_EQ(r.m_au[SOptionsRecord::kReviewBits + 39], 0x80);
    EXPECT_EQ(r.m_au[SOptionsRecord::kRing], 0);

    // Counters are held to 0-255; cut to a byte instead, -5 would read 251 and 300 would read 44.
    options.SetCharacterCounter(2, -5);
    EXPECT_EQ(options.GetCharacterCounter(2), 0);
    options.SetCharacterCounter(2, 300);
    EXPECT_EQ(options.GetCharacterCounter(2), 255);
    // A course past the table gives null, so callers must test the pointer.
    EXPECT_EQ(options.GetCourseRecord(35), nullptr);
    EXPECT_EQ(options.GetKeyBinding(0, 30, 0), 0);
}

TEST(Options, RecentRingKeepsItsCountAtFour)
{
    COptions options;
    for (uint32_t v = 1; v <= 5; ++v)
        EXPECT_EQ(options.AddRecent(v * 10), int32_t(v - 1));
    // 20 is already in the list, so its index comes back and no duplicate is added.
    EXPECT_EQ(options.AddRecent(20), 1);
    uint32_t value = 0;
    EXPECT_TRUE(options.GetRecent(value, 3));
    EXPECT_EQ(value, 40u);
    EXPECT_FALSE(options.GetRecent(value, 4));
    // The fifth value is written to its place, 4 entries of 4 bytes in, but the count stays at
    // four, so GetRecent refuses index 4.
    EXPECT_EQ(options.GetRecord().GetU32(SOptionsRecord::kRing + 16), 50u);
}

TEST(Options, LoadingASaveOnlyAddsUnlocks)
{
    COptions options;
    options.SetEffectsVolume(0.3f);
    options.UnlockCharacter(1);
    options.SetOutfitUnlocked(2, 3, true);
    options.SetLevelMark(9);

    COptions saved;
    saved.SetEffectsVolume(0.9f);
    saved.UnlockCharacter(5);
    saved.SetReviewUnlocked(1, 7);
    saved.SetLevelMark(4);
    // The name is written straight into the record so that the merge has a foreign name to leave
    // out.
    std::strcpy(reinterpret_cast<char*>(saved.GetRecord().m_au + SOptionsRecord::kNameOffset), "Someone");
    uint8_t block[SOptionsRecord::kSize];
    ASSERT_TRUE(saved.WriteSaveBlock(block, sizeof(block)));
    EXPECT_FALSE(options.ReadSaveBlock(block, sizeof(block) - 1, 0));

    ASSERT_TRUE(options.ReadSaveBlock(block, sizeof(block), 0));
    EXPECT_EQ(options.GetRecord().m_au[1] & 0x1F, 3);   // settings stay
    EXPECT_TRUE(options.IsCharacterUnlocked(1, false)); // kept
    EXPECT_TRUE(options.IsCharacterUnlocked(5, false)); // added
    EXPECT_TRUE(options.IsOutfitUnlocked(2, 3));
    EXPECT_TRUE(options.IsReviewUnlocked(1, 7));
    // The save's mark of 4 does not lower the 9 already reached.
    EXPECT_EQ(options.GetLevelMark(), 9);
    EXPECT_STREQ(options.GetOnlineName(), "");

    COptions other;
    // With 2 as the last argument the call still succeeds but takes nothing from the block.
    ASSERT_TRUE(other.ReadSaveBlock(block, sizeof(block), 2)); // dropped
    EXPECT_FALSE(other.IsCharacterUnlocked(5, false));
}

TEST(Options, PushAndPopByMask)
{
    COptions options;
    options.PushOptions(COptions::kMaskProgress | COptions::kMaskSettings);
    options.SetMusicVolume(0.2f);
    options.UnlockCharacter(3);
    // One push covered both parts; popping the settings brings the default music volume of 7 back
    // and leaves the new unlock until the progress is popped too.
    options.PopOptions(COptions::kMaskSettings);
    EXPECT_EQ(options.GetRecord().m_au[2] & 0x1F, 7);
    EXPECT_TRUE(options.IsCharacterUnlocked(3, false));
    options.PopOptions(COptions::kMaskProgress);
    EXPECT_FALSE(options.IsCharacterUnlocked(3, false));
}

// Leaving the options screen without saving (a pop of the settings) puts the display's
// switches, quality and mode back as the screen found them, with their changed flag; a
// pop of the progress alone leaves them as they are.
TEST(Options, PoppingTheSettingsPutsTheGraphicsBack)
{
    COptions options;
    CGraphicsOptions& graphics = GetGraphicsOptions();
    // The display options outlive the test, so the flag is cleared first to give a known state to
    // return to.
    graphics.m_bChanged = false;
    const CGraphicsOptions before = graphics;
    options.PushOptions(COptions::kMaskSettings);
    graphics.ToggleFullscreen();
    graphics.ToggleVSync();
    graphics.RaiseQuality();
    graphics.m_iWidth = 800;
    graphics.m_iHeight = 600;
    // One past the old index, so it differs whatever mode was set.
    graphics.m_iModeIndex = before.m_iModeIndex + 1;
    options.PopOptions(COptions::kMaskProgress);
    EXPECT_NE(graphics.m_iFullscreen, before.m_iFullscreen);
    EXPECT_TRUE(graphics.m_bChanged);
    options.PopOptions(COptions::kMaskSettings);
    EXPECT_EQ(graphics.m_iFullscreen, before.m_iFullscreen);
    EXPECT_EQ(graphics.m_iVSync, before.m_iVSync);
    EXPECT_EQ(graphics.m_iQuality, before.m_iQuality);
    EXPECT_EQ(graphics.m_iWidth, before.m_iWidth);
    EXPECT_EQ(graphics.m_iHeight, before.m_iHeight);
    EXPECT_EQ(graphics.m_iModeIndex, before.m_iModeIndex);
    EXPECT_FALSE(graphics.m_bChanged);
    // Putting everything back must not leave the options looking as if they needed saving.
    EXPECT_FALSE(options.IsChanged());
}
