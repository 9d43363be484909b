// The characters' block of the save stream: the live hero records, the unlocked list and
// the second snapshot set. A block is read whole into scratch and checked (markers,
// counts, indices, talent tables, stored values) before any of it reaches the roster.
#include <cstring>

#include "characters/Characters.h"
#include "core/Report.h"
#include "game/session/SaveStream.h"

namespace
{
constexpr const char* kUnlockedMarker = "[CHARACTERSUNLOCKED]";
constexpr const char* kRestoreMarker = "[CHARACTERSRESTORE]";

// Holds one block between CheckSaveBlock and CommitSaveBlock, so that a failed read costs the
// roster nothing.
struct SCharactersScratch
{
    // Set only at the end of a successful check and cleared when a check or a commit starts, so
    // one check allows one commit at most.
    bool m_bChecked = false;
    SRecordSaveBlock m_aRecords[CCharacters::kRecords];
    // Runs parallel to m_aRecords: slot r holds the roster index that record r belongs to, since
    // the stream itself carries no indices for the records.
    int16_t m_aiRecordEntries[CCharacters::kRecords];
    int32_t m_iRecords = 0;
    uint16_t m_auUnlocked[CCharacters::kEntries];
    uint32_t m_uUnlocked = 0;
    uint8_t m_uRestore = 0;
    SRecordSaveBlock m_aSnapshots[CCharacters::kSnapshots];
};

// One scratch serves the whole program: a new check overwrites a result that has not been
// committed yet.
SCharactersScratch& Scratch()
{
    static SCharactersScratch s_scratch;
    return s_scratch;
}

// Writes a fixed 704 bytes whatever the count: 350 two-byte indices, then the count at offset 700.
// The list must therefore point to a full kEntries array, not just count items.
void WriteUnlocked(CSaveGameStream& stream, const uint16_t* list, int32_t count)
{
    uint8_t bytes[CCharacters::kUnlockedBytes] = {};
    std::memcpy(bytes, list, sizeof(uint16_t) * CCharacters::kEntries);
    const uint32_t n = uint32_t(count);
    std::memcpy(bytes + 2 * CCharacters::kEntries, &n, 4);
    stream.WriteBytes(bytes, int32_t(sizeof(bytes)));
}
} // namespace

void CCharacters::WriteSaveBlock(CSaveGameStream& stream) const
{
    // Records go out in ascending entry order with no count or index before them. CheckSaveBlock
    // walks with the same filter, so a change to one loop must be made in the other.
    for (int16_t i = 1; i < m_iCount; ++i)
        if (m_aEntries[i].m_uFlags & kEntryHeroFile)
            if (const SCharacterRecord* record = RecordOfHandle(m_aEntries[i].m_uRecord))
                record->WriteSaveBlock(stream);
    stream.WriteMarker("%s", kUnlockedMarker);
    WriteUnlocked(stream, m_auUnlocked, m_iUnlocked);
    stream.WriteMarker("%s", kRestoreMarker);
    const uint8_t restore = m_abSnapshot[1] ? 1 : 0;
    stream.WriteBytes(&restore, 1);
    // All 36 slots are written even when the restore byte is 0; a slot never built goes out as a
    // fresh snapshot, which keeps this part's size constant.
    for (int32_t s = 0; s < kSnapshots; ++s)
        m_snapshots[1].Read(s).WriteSaveBlock(stream);
}

int32_t CCharacters::GetSaveBlockSize() const
{
    // This local hides the class constant of the same name: here it is the bytes a record adds
    // when its stats are a hero's, not the pool size of 36.
    constexpr int32_t kHeroStats = SItemSaveRecord::kBytes + int32_t(sizeof(SHeroSavedBlock));
    constexpr int32_t kPlain = CAttributes::kSaveBytes + SCharacterRecord::kPowerBytes + 1;
    int32_t size = 0;
    for (int16_t i = 1; i < m_iCount; ++i)
        if (m_aEntries[i].m_uFlags & kEntryHeroFile)
            if (const SCharacterRecord* record = RecordOfHandle(m_aEntries[i].m_uRecord))
                size += kPlain + (record->m_pStats && record->m_pStats->IsHero() ? kHeroStats : 0);
    return size + 2 * CSaveGameStream::kMarkerBytes + kUnlockedBytes + 1 + kSnapshots * (kPlain + kHeroStats);
}

bool CCharacters::ReadSaveBlock(CSaveGameStream& stream)
{
    return CheckSaveBlock(stream) && CommitSaveBlock();
}

bool CCharacters::CheckSaveBlock(CSaveGameStream& stream)
{
    SCharactersScratch& in = Scratch();
    in.m_bChecked = false;
    in.m_iRecords = 0;
    bool ok = true;
    for (int16_t i = 1; ok && i < m_iCount; ++i)
    {
        if (!(m_aEntries[i].m_uFlags & kEntryHeroFile)) continue;
        const SCharacterRecord* record = RecordOfHandle(m_aEntries[i].m_uRecord);
        if (!record) continue;
        SRecordSaveBlock& block = in.m_aRecords[in.m_iRecords];
        in.m_aiRecordEntries[in.m_iRecords++] = i;
        // The live record's stats kind decides whether a hero part is expected in the stream, so
        // it must match the kind the writer had.
        ok = block.Read(stream, record->m_pStats && record->m_pStats->IsHero()) && block.Check();
    }
    // A roster whose live hero records differ from the writer's puts the marker elsewhere.
    ok = ok && stream.ExpectMarker(kUnlockedMarker);
    uint8_t unlocked[kUnlockedBytes];
    ok = ok && stream.ReadBytes(unlocked, int32_t(sizeof(unlocked)));
    if (ok)
    {
        std::memcpy(in.m_auUnlocked, unlocked, sizeof(in.m_auUnlocked));
        std::memcpy(&in.m_uUnlocked, unlocked + 2 * kEntries, 4);
        // The count is bounded before it serves as a loop limit over the 350 slots; a full list of
        // 350 passes this test.
        ok = in.m_uUnlocked <= uint32_t(kEntries);
        // Every listed index names an entry of this roster, once.
        for (uint32_t u = 0; ok && u < in.m_uUnlocked; ++u)
        {
            ok = in.m_auUnlocked[u] > 0 && in.m_auUnlocked[u] < uint32_t(m_iCount);
            for (uint32_t v = 0; ok && v < u; ++v)
                ok = in.m_auUnlocked[v] != in.m_auUnlocked[u];
        }
    }
    ok = ok && stream.ExpectMarker(kRestoreMarker) && stream.ReadBytes(&in.m_uRestore, 1) &&
         in.m_uRestore <= 1;
    // Snapshots are read with the hero part, and their item record must be empty because the
    // commit copies no item into a snapshot.
    for (int32_t s = 0; ok && s < kSnapshots; ++s)
        ok = in.m_aSnapshots[s].Read(stream, true) && in.m_aSnapshots[s].Check() &&
             in.m_aSnapshots[s].m_item.IsEmpty();
    if (!ok)
    {
        ReportError("CCharacters::ReadSaveBlock(): the characters block is damaged or was written by another "
                    "roster; not loaded\n");
        return false;
    }
    in.m_bChecked = true;
    return true;
}

bool CCharacters::CommitSaveBlock()
{
    SCharactersScratch& in = Scratch();
    if (!in.m_bChecked) return false;
    // Cleared before the tests below, so a refused commit also uses up the check and the block has
    // to be read again.
    in.m_bChecked = false;
    // The roster the block was checked against must still be the one it reaches.
    for (int32_t r = 0; r < in.m_iRecords; ++r)
        if (!GetRecord(in.m_aiRecordEntries[r])) return false;
    // Only the upper bound is tested again: zero and duplicate indices were ruled out by the check
    // and do not depend on the roster.
    for (uint32_t u = 0; u < in.m_uUnlocked; ++u)
        if (in.m_auUnlocked[u] >= uint32_t(m_iCount)) return false;
    EndAllCharacterUses();
    // Drops the flag from every entry in use, so characters unlocked before the load but absent
    // from the saved list end up locked.
    for (int16_t i = 1; i < m_iCount; ++i)
        m_aEntries[i].m_uFlags = uint8_t(m_aEntries[i].m_uFlags & ~kEntryUnlocked);
    for (int32_t r = 0; r < in.m_iRecords; ++r)
    {
        const SRecordSaveBlock& block = in.m_aRecords[r];
        SCharacterRecord* record = GetRecord(in.m_aiRecordEntries[r]);
        record->m_attributes.FromBytes(block.m_auAttributes);
        if (record->m_pStats && record->m_pStats->IsHero())
        {
            CStatsHero* hero = static_cast<CStatsHero*>(record->m_pStats);
            // What the hero wears now is discarded first, so that the saved item record replaces
            // it rather than adding to it.
            hero->DiscardEquippedItems();
            hero->EquipFromRecord(block.m_item);
            hero->SetSavedBlock(block.m_hero);
        }
        block.ApplyPowers(record->m_aPowers);
        record->m_uSkinIndex = block.m_uSkinIndex;
    }
    ClearUnlocked();
    m_iUnlocked = int32_t(in.m_uUnlocked);
    // Copies the whole array, including slots past the count, so a later save writes those bytes
    // back unchanged.
    std::memcpy(m_auUnlocked, in.m_auUnlocked, sizeof(m_auUnlocked));
    // The flags are rebuilt from the list, which keeps IsUnlocked and GetUnlocked in agreement.
    for (int32_t u = 0; u < m_iUnlocked; ++u)
        m_aEntries[m_auUnlocked[u]].m_uFlags = uint8_t(m_aEntries[m_auUnlocked[u]].m_uFlags | kEntryUnlocked);
    m_abSnapshot[1] = in.m_uRestore != 0;
    for (int32_t s = 0; s < kSnapshots; ++s)
    {
        // Use builds the slot if needed, so after a commit all 36 slots of this set exist, even
        // when the restore byte was 0.
        SCharacterSnapshot& snapshot = m_snapshots[1].Use(s);
        const SRecordSaveBlock& block = in.m_aSnapshots[s];
        snapshot.m_attributes.FromBytes(block.m_auAttributes);
        snapshot.m_stats.SetSavedBlock(block.m_hero);
        block.ApplyPowers(snapshot.m_aPowers);
        snapshot.m_uSkinIndex = block.m_uSkinIndex;
    }
    return true;
}
