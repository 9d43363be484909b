// The "game.sav" image: header, ten slot names, the options and profile blocks and ten
// slots of one save stream each, byte for byte as stored. Header checks, the
// most-recently-used order and the slot bookkeeping work on it in memory.
#pragma once
#include <cstddef>
#include <cstdint>

struct SSaveSlot
{
    static constexpr int kRoom = 330000;
    uint32_t m_uMagic; // kSaveMagic when the slot holds a save, else 0
    uint8_t m_auData[kRoom];
};

struct SSaveImage
{
    static constexpr int kSlots = 10;
    static constexpr int kNameSize = 50;
    static constexpr int kOptionsSize = 2000;
    static constexpr int kProfileSize = 1000;

    uint32_t m_uMagic;
    uint32_t m_uVersion;
    uint64_t m_uOwnerId;
    int32_t m_iUsedSlots;
    int32_t m_aiOrder[kSlots];
    char m_aszNames[kSlots][kNameSize];
    uint32_t m_uBlocksValid;
    uint8_t m_auOptions[kOptionsSize];
    uint8_t m_auProfile[kProfileSize];
    SSaveSlot m_aSlots[kSlots];
    uint32_t m_uPadding;
};

constexpr uint32_t kSaveMagic = 0xD1C1;
constexpr uint32_t kSaveVersion = 7;
constexpr int32_t kSaveImageSize = 3303608;
static_assert(sizeof(SSaveImage) == size_t(kSaveImageSize));
static_assert(offsetof(SSaveImage, m_iUsedSlots) == 16 && offsetof(SSaveImage, m_aszNames) == 60);
static_assert(offsetof(SSaveImage, m_uBlocksValid) == 560 && offsetof(SSaveImage, m_auOptions) == 564);
static_assert(offsetof(SSaveImage, m_auProfile) == 2564 && offsetof(SSaveImage, m_aSlots) == 3564);
static_assert(offsetof(SSaveImage, m_uPadding) == 3303604);

// What the header check found.
enum ESaveHeader : uint8_t
{
    kSaveHeaderValid,   // this user's file of this version, consistent
    kSaveHeaderNew,     // magic, version, owner and blocks flag all 0
    kSaveHeaderForeign, // another user's or another version's file
    kSaveHeaderDamaged, // the right magic, owner and version but counts or order out of range
};

namespace saveimage
{
// Magic, version and owner 0, no used slot, order -1, names and slot magics cleared; the
// slot data stays.
void ClearHeader(SSaveImage& image);
// Magic, version 7 and the owner id.
void WriteHeader(SSaveImage& image, uint64_t ownerId);
// Checks the header against the user: the used count must be 0..10 and its order entries
// unique slot indices below 10.
ESaveHeader CheckHeader(const SSaveImage& image, uint64_t ownerId);
// Lowest free slot index, -1 when all are used.
int32_t FindFreeSlot(const SSaveImage& image);
// Marks the slot used and moves it to the front of the most-recently-used order (a new
// slot is appended first and counted). False for an index outside 0..9 or an order
// that is full and lacks the slot.
bool TouchSlot(SSaveImage& image, int32_t slot);
// The slot's name: the description cut to 49 characters.
void SetSlotName(SSaveImage& image, int32_t slot, const char* description);
// The first used slot in most-recently-used order whose stream marker still reads
// "SAVEGAMESTART" gets "SAVEGAMEPRMPT" in its place; true when one was changed.
bool MarkStartPrompted(SSaveImage& image);
} // namespace saveimage
