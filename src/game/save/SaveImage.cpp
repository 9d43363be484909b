// Header checks, the most-recently-used order and slot bookkeeping of the save image.
#include "game/save/SaveImage.h"

#include <cstring>

#include "core/Text.h"

namespace saveimage
{
// The blocks flag goes to 0 as well, so a cleared header passes CheckHeader as kSaveHeaderNew. The
// option and profile bytes stay where they are.
void ClearHeader(SSaveImage& image)
{
    image.m_uMagic = 0;
    image.m_uVersion = 0;
    image.m_uOwnerId = 0;
    image.m_iUsedSlots = 0;
    image.m_uBlocksValid = 0;
    for (int i = 0; i < SSaveImage::kSlots; ++i)
    {
        image.m_aiOrder[i] = -1;
        image.m_aszNames[i][0] = 0;
        image.m_aSlots[i].m_uMagic = 0;
    }
}

void WriteHeader(SSaveImage& image, uint64_t ownerId)
{
    image.m_uMagic = kSaveMagic;
    image.m_uVersion = kSaveVersion;
    image.m_uOwnerId = ownerId;
}

ESaveHeader CheckHeader(const SSaveImage& image, uint64_t ownerId)
{
    // A zeroed header counts as new only when no slot is used; a used count of 3 beside a zero
    // magic is damage.
    if (image.m_uMagic == 0 && image.m_uVersion == 0 && image.m_uOwnerId == 0 && image.m_uBlocksValid == 0)
        return image.m_iUsedSlots == 0 ? kSaveHeaderNew : kSaveHeaderDamaged;
    if (image.m_uMagic != kSaveMagic || image.m_uVersion != kSaveVersion || image.m_uOwnerId != ownerId)
        return kSaveHeaderForeign;
    if (image.m_iUsedSlots < 0 || image.m_iUsedSlots > SSaveImage::kSlots) return kSaveHeaderDamaged;
    // With a count of 3, the order 4, 1, 4 fails at its third entry because slot 4 was already
    // seen. Entries past the count are not looked at, and the slots' own magics are not compared
    // here, so code that walks the order tests them itself.
    bool seen[SSaveImage::kSlots] = {};
    for (int i = 0; i < image.m_iUsedSlots; ++i)
    {
        const int32_t slot = image.m_aiOrder[i];
        if (slot < 0 || slot >= SSaveImage::kSlots || seen[slot]) return kSaveHeaderDamaged;
        seen[slot] = true;
    }
    return kSaveHeaderValid;
}

int32_t FindFreeSlot(const SSaveImage& image)
{
    for (int i = 0; i < SSaveImage::kSlots; ++i)
        if (image.m_aSlots[i].m_uMagic != kSaveMagic) return i;
    return -1;
}

bool TouchSlot(SSaveImage& image, int32_t slot)
{
    if (slot < 0 || slot >= SSaveImage::kSlots) return false;
    int32_t used = image.m_iUsedSlots;
    if (used < 0 || used > SSaveImage::kSlots) return false;
    int32_t at = -1;
    for (int i = 0; i < used; ++i)
        if (image.m_aiOrder[i] == slot) at = i;
    if (at < 0)
    {
        if (used == SSaveImage::kSlots) return false;
        at = used;
        image.m_aiOrder[used] = slot;
        image.m_iUsedSlots = ++used;
    }
    // The entries in front of the slot move back by one. With order 5, 2, 7, touching 7 gives 7,
    // 5, 2, while touching the unlisted slot 3 gives 3, 5, 2, 7.
    for (int i = at; i > 0; --i)
        image.m_aiOrder[i] = image.m_aiOrder[i - 1];
    image.m_aiOrder[0] = slot;
    image.m_aSlots[slot].m_uMagic = kSaveMagic;
    return true;
}

void SetSlotName(SSaveImage& image, int32_t slot, const char* description)
{
    if (slot < 0 || slot >= SSaveImage::kSlots) return;
    char* name = image.m_aszNames[slot];
    // Zeroing the whole field removes the tail of a longer old name and leaves a terminator in the
    // last byte, which strncpy does not add when the text is cut.
    std::memset(name, 0, SSaveImage::kNameSize);
    if (description) std::strncpy(name, description, SSaveImage::kNameSize - 1);
}

bool MarkStartPrompted(SSaveImage& image)
{
    const int32_t used = image.m_iUsedSlots;
    for (int i = 0; i < used && i < SSaveImage::kSlots; ++i)
    {
        const int32_t slot = image.m_aiOrder[i];
        if (slot < 0 || slot >= SSaveImage::kSlots || image.m_aSlots[slot].m_uMagic != kSaveMagic) continue;
        uint8_t* data = image.m_aSlots[slot].m_auData;
        uint8_t* marker = data + (data[0] == 'D' ? 3 : 2);
        // The most recent slot with a valid magic decides alone: another marker there ends the
        // search. Both texts are 13 bytes long, so the stream keeps its layout. The change is made
        // in memory only.
        if (std::memcmp(marker, "SAVEGAMESTART", 13) != 0) return false;
        std::memcpy(marker, "SAVEGAMEPRMPT", 13);
        return true;
    }
    return false;
}
} // namespace saveimage
