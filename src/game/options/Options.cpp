// The options singleton: the 1,600-byte record, its copies and merge, the setters with
// their rounding and bounds, and the user-interface variables of the settings.
#include "game/options/Options.h"

#include <cmath>
#include <cstring>

#include "Engine/Sound/SoundSystem.h"
#include "core/ConfigSystem.h"
#include "core/Text.h"
#include "core/Report.h"
#include "core/UIHandler.h"
#include "core/data/Strings.h"
#include "core/data/XmlCache.h"
#include "game/options/GraphicsOptions.h"
#include "game/options/OutfitAchievements.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"
#include "online/ProfileInfo.h"
#include "ui/menus/MenuMgr.h"

// Goes through memcpy because the record is a plain byte array: a pointer cast would break
// aliasing rules and could read a misaligned word. The bytes are taken in the machine's own order,
// and the caller must keep at + 4 within kSize, as nothing here checks it.
uint32_t SOptionsRecord::GetU32(int at) const
{
    uint32_t value;
    std::memcpy(&value, m_au + at, 4);
    return value;
}

void SOptionsRecord::SetU32(int at, uint32_t value)
{
    std::memcpy(m_au + at, &value, 4);
}

uint16_t SOptionsRecord::GetU16(int at) const
{
    uint16_t value;
    std::memcpy(&value, m_au + at, 2);
    return value;
}

void SOptionsRecord::SetU16(int at, uint16_t value)
{
    std::memcpy(m_au + at, &value, 2);
}

// Read-modify-write of one bit, leaving the other seven as they are. Callers split larger indices
// themselves, so bit has to be 0 to 7.
void SOptionsRecord::SetBit(int byte, int bit, bool on)
{
    if (on)
        m_au[byte] = uint8_t(m_au[byte] | (1u << bit));
    else
        m_au[byte] = uint8_t(m_au[byte] & ~(1u << bit));
}

namespace
{
using R = SOptionsRecord;

// Keeps bits 5-7 of the byte, which can hold something else: byte 2 has the music volume in its
// low five bits and the view shake switch in bit 7. Values from 32 wrap (32 would store 0), so
// callers limit them first.
void SetLow5(uint8_t& byte, uint32_t value)
{
    byte = uint8_t((byte & 0xE0) | (value & 0x1F));
}

// The comparison is negated because every ordinary comparison with NaN is false; written as value
// < 0 it would let NaN through to the conversion to an integer in StoreTenths, which is undefined
// for NaN.
float Clamp01(float value)
{
    if (!(value >= 0.0f)) return 0.0f; // also NaN
    return value > 1.0f ? 1.0f : value;
}

constexpr uint32_t kNetworkMenuFlow = 4;

// The switches that SetSwitch refuses to change during the network menu flow. Vibration, subtitles
// and damage display are not among them and stay adjustable.
bool IsLockedSwitch(COptions::ESwitch which)
{
    return which == COptions::kMusic || which == COptions::kViewFollow || which == COptions::kViewCycle ||
           which == COptions::kAutoRegroup || which == COptions::kShowTips;
}
} // namespace

bool COptions::IsChanged() const
{
    return (m_uFlags & 1) != 0 || GetGraphicsOptions().m_bChanged;
}

bool COptions::IsNetworkMenuFlow()
{
    return GetNetPlayManager().HasState(kNetworkMenuFlow);
}

// Copies device 0's bindings into the record as a row of four words per action: action 2, slot 1
// is word 9, at byte 48 + 36 = 84. The 120 words end at byte 528, exactly where the settings part
// ends. Negative codes survive the unsigned storage, as GetKeyBinding casts them back.
void COptions::TakeInputBindings(SOptionsRecord& r)
{
    for (int a = 0; a < R::kActions; ++a)
        for (int k = 0; k < R::kKeySlots; ++k)
            r.SetU32(R::kBindingsOffset + (a * R::kKeySlots + k) * 4,
                     uint32_t(GetInput().GetKeyBinding(0, a, k)));
}

void COptions::PushBindingsToInput()
{
    CInput& input = GetInput();
    for (int a = 0; a < R::kActions; ++a)
        for (int k = 0; k < R::kKeySlots; ++k)
        {
            const int32_t code = GetKeyBinding(0, a, k);
            // MakeDefaults fills the slots with -1, meaning that the record has no binding of its
            // own; skipping these leaves whatever input already holds there. Code 0 is passed on.
            if (code >= 0) input.SetKeyBinding(0, a, k, code);
        }
    input.SetKeyBindingSet(int32_t(GetKeyboardLayout()));
}

// The setters change only the record, so a new value is not heard or felt until this runs. It
// reads through the getters and therefore expects values that are already in range.
void COptions::ApplyToSystems()
{
    ISoundSystem* sound = GetSoundSystem();
    // Without a sound system the volumes simply stay in the record, and the input part below still
    // runs.
    if (sound)
    {
        sound->SetSfxVolume(GetEffectsVolume());
        sound->SetMusicVolume(GetMusicVolume());
    }
    CInput& input = GetInput();
    input.SetRumbleEnabled(GetSwitch(kVibration));
    input.SetInputModeBits(2, !GetMouseMove());
}

void COptions::GetPlayerDisplayName(int32_t player, char* out, int32_t size) const
{
    if (!out || size <= 0) return;
    // Terminated before any lookup, so each path that finds no name leaves an empty string behind.
    out[0] = 0;
    // The input system answers gamepad 0 for a player outside 0..3.
    IController* controller = player >= 0 && player <= 3 ? GetInput().GetController(player) : nullptr;
    const int32_t index = controller ? controller->GetIndex() : -1;
    // An empty profile name counts as no name and falls through to the localized default.
    if (index >= 0 && GetProfileInfo().IsSignedIn(index) && GetProfileInfo().GetName(index)[0])
    {
        strcpy_Safe(out, GetProfileInfo().GetName(index), size);
        return;
    }
    if (index >= 0 && index <= 3)
    {
        // The string ids follow the controller's index, not the player number: a player holding
        // controller 2 gets string 1232.
        const char* text = GetStrings().Get(uint16_t(1230 + index));
        strcpy_Safe(out, text ? text : "", size);
    }
}

COptions::COptions()
{
    // MakeDefaults leaves some bytes alone, such as the epilogue word at 528 and the last byte of
    // each course record. They are zeroed here so that the whole record, which WriteSaveBlock
    // copies out in full, has defined contents.
    std::memset(&m_live, 0, sizeof(m_live));
    // A null language leaves subtitles off and avoids needing the XML cache this early;
    // RegisterUIVariables builds the defaults again with the real language.
    MakeDefaults(m_live, nullptr);
    m_pushed = m_live;
    m_defaults = m_live;
}

// Writes the default of each field in place and does not clear the record first, so bytes outside
// these fields keep their former contents.
void COptions::MakeDefaults(SOptionsRecord& r, const char* language)
{
    r.m_au[0] = R::kVersion;
    SetLow5(r.m_au[1], 10);
    SetLow5(r.m_au[2], 7);
    r.SetBit(2, 7, true);
    // 0xCF is 1100 1111 in binary: every switch of the byte is on except bit 4, subtitles, and bit
    // 5, damage display.
    r.m_au[3] = 0xCF;
    if (language && (language[0] == 'f' || language[0] == 'i')) r.SetBit(3, kSubtitles, true);
    r.SetBit(4, 0, true);
    std::memset(r.m_au + R::kNameOffset, 0, R::kNameSize);
    SetLow5(r.m_au[37], 0);
    r.SetU32(44, 0);
    // -1 marks a slot without a binding, which PushBindingsToInput skips.
    for (int i = 0; i < R::kActions * R::kKeySlots; ++i)
        r.SetU32(R::kBindingsOffset + i * 4, uint32_t(-1));
    for (int i = 0; i < R::kCourses; ++i)
    {
        uint8_t* course = r.m_au + R::kCourseOffset + i * R::kCourseSize;
        std::memset(course, 0, 18);
        course[18] = 0xFF;
    }
    std::memset(r.m_au + R::kProgressOffset, 0, 298);
    // The value 1 sets bit 0 of each outfit word, so outfit 0 starts unlocked for all 37
    // characters.
    for (int c = 0; c < kStatCharacters; ++c)
        r.SetU32(R::kOutfits + c * 4, 1);
    std::memset(r.m_au + R::kTipsOffset, 0, 64);
    r.SetU32(R::kAgreementOffset, 0);
}

// Works on the two parts independently; a mask of 0 copies nothing. The settings part is bytes
// 0-527 and so includes the version byte and the online name. The epilogue word at 528 belongs to
// neither part and stays as it is in the target.
void COptions::CopyRecord(SOptionsRecord& to, const SOptionsRecord& from, uint32_t mask)
{
    if (mask & kMaskSettings) std::memcpy(to.m_au, from.m_au, R::kSettingsSize);
    if (mask & kMaskProgress)
    {
        std::memcpy(to.m_au + R::kCourseOffset, from.m_au + R::kCourseOffset, R::kCourses * R::kCourseSize);
        // The progress block up to its last byte, whose bits 5-7 stay.
        std::memcpy(to.m_au + R::kProgressOffset, from.m_au + R::kProgressOffset, 297);
        to.m_au[R::kProgressFlags] =
            uint8_t((to.m_au[R::kProgressFlags] & 0xE0) | (from.m_au[R::kProgressFlags] & 0x1F));
        std::memcpy(to.m_au + R::kTipsOffset, from.m_au + R::kTipsOffset, 64);
        to.SetU32(R::kAgreementOffset, from.GetU32(R::kAgreementOffset));
    }
}

// Overwrites the single pushed copy, so there is no stack: a second push of the same part replaces
// what the first one kept.
void COptions::PushOptions(uint32_t mask)
{
    CopyRecord(m_pushed, m_live, mask);
    if (mask & kMaskSettings) GetGraphicsOptions().Keep();
}

// Live values of the masked parts are lost here. The pushed copy is left intact, so popping twice
// gives the same record, and ApplyAll hands the restored values to the systems and lowers the
// changed flag.
void COptions::PopOptions(uint32_t mask)
{
    CopyRecord(m_live, m_pushed, mask);
    if (mask & kMaskSettings) GetGraphicsOptions().Revert();
    ApplyAll();
}

// Combines by a rule per field: the higher value for the level mark and the counters, a bitwise OR
// for unlock bits and flags. A counter of 12 pushed and 9 live becomes 12. Merging the same copy
// again therefore changes nothing in these fields. Settings, course records, tips, the licence
// word and the epilogue word are not touched.
void COptions::MergeProgress()
{
    const R& p = m_pushed;
    R& l = m_live;
    if (p.m_au[R::kLevelMark] > l.m_au[R::kLevelMark]) l.m_au[R::kLevelMark] = p.m_au[R::kLevelMark];
    l.m_au[R::kProgressFlags] = uint8_t(l.m_au[R::kProgressFlags] | (p.m_au[R::kProgressFlags] & 0x1F));
    // 350 character bits need 44 bytes, the last of them only partly used.
    for (int i = 0; i < 44; ++i)
        l.m_au[R::kCharacterBits + i] |= p.m_au[R::kCharacterBits + i];
    for (int i = 0; i < 40; ++i)
        l.m_au[R::kReviewBits + i] |= p.m_au[R::kReviewBits + i];
    for (int c = 0; c < kStatCharacters; ++c)
    {
        if (p.m_au[R::kCounters + c] > l.m_au[R::kCounters + c])
            l.m_au[R::kCounters + c] = p.m_au[R::kCounters + c];
        // 0x3F takes just the six outfit bits from the pushed word. The word is written directly,
        // not through SetOutfitUnlocked, so a merge does not start the achievement check.
        l.SetU32(R::kOutfits + c * 4, l.GetU32(R::kOutfits + c * 4) | (p.GetU32(R::kOutfits + c * 4) & 0x3F));
    }
    const int count = p.GetU16(R::kRingCount);
    // Goes through AddRecent so that values already in the live ring are not entered twice.
    for (int i = 0; i < count && i < kRingSize && l.GetU16(R::kRingCount) < kRingSize; ++i)
        AddRecent(p.GetU32(R::kRing + i * 4));
}

// ApplyAll runs whatever the mask is; the settings bit adds nothing here, as the live settings are
// already the wanted ones.
void COptions::ApplyOptions(uint32_t mask)
{
    if (mask & kMaskProgress) MergeProgress();
    ApplyAll();
}

// The pushed copy is reset too, otherwise a later PopOptions would bring the old values back. The
// epilogue word and the graphics settings are not reset.
void COptions::RestoreDefaults()
{
    CopyRecord(m_live, m_defaults, kMaskProgress | kMaskSettings);
    CopyRecord(m_pushed, m_defaults, kMaskProgress | kMaskSettings);
    ApplyAll();
}

void COptions::OnProfileEvent()
{
    PushOptions(kMaskProgress | kMaskSettings);
    // The push above happens before the version check, but an invalid record does not survive in
    // the pushed copy: RestoreDefaults overwrites both records, and the version byte, being part
    // of the settings, becomes valid again.
    if (IsRecordInvalid())
        RestoreDefaults();
    else
        ApplyAll();
}

void COptions::StoreDefaults()
{
    CopyRecord(m_defaults, m_live, kMaskProgress | kMaskSettings);
}

// Passing each stored value through its setter brings odd contents into range: a volume field of
// 20 reads as 2.0, is clamped to 1.0 and stored as 10. During the network menu flow the locked
// setters return at once, so the forced readings are not written over the player's stored choices.
void COptions::ApplyAll()
{
    SetEffectsVolume(GetEffectsVolume());
    SetMusicVolume(GetMusicVolume());
    SetViewShake(GetViewShake());
    for (int s = kViewFollow; s < kShowTips; ++s)
        SetSwitch(ESwitch(s), GetSwitch(ESwitch(s)));
    // Read with false so that the stored bit comes back and not the reading forced by the network
    // menu flow.
    SetSwitch(kShowTips, GetLoadingTips(false));
    SetGamma(GetGamma());
    // Has to follow the setters so that the systems receive the corrected values.
    ApplyToSystems();
    // Last, because the setters above raise the flag when they correct something. Only this
    // class's own flag is lowered; IsChanged still answers true while the graphics settings report
    // a change.
    SetChanged(false);
}

// Needs room for the full 1,600 bytes and writes nothing when it returns false.
bool COptions::WriteSaveBlock(uint8_t* out, int32_t size) const
{
    if (!out || size < R::kSize) return false;
    std::memcpy(out, m_live.m_au, R::kSize);
    return true;
}

// The order matters: the current record goes to the pushed copy, the block replaces the live
// record, the settings come back from the pushed copy, and then the old progress is merged into
// the loaded one. The previous pushed copy is lost on the way. Fields outside the merge, such as
// course records, tips and the epilogue word, take the loaded values.
bool COptions::ReadSaveBlock(const uint8_t* bytes, int32_t size, int32_t mode)
{
    if (!bytes || size < R::kSize) return false;
    if (mode == 2) return true; // another machine's save: read and dropped
    // CopyRecord and not PushOptions, which would also call Keep on the graphics settings.
    CopyRecord(m_pushed, m_live, kMaskProgress | kMaskSettings);
    std::memcpy(m_live.m_au, bytes, R::kSize);
    CopyRecord(m_live, m_pushed, kMaskSettings);
    MergeProgress();
    ApplyAll();
    // The name lies in the settings part, so the copy from the pushed record has just put it back.
    ClearOnlineName();
    return true;
}

// Truncates to whole tenths: 0.77 gives 7. The caller must pass 0 to 1, since a negative number
// has no defined conversion to unsigned. The flag is raised only when the stored byte differs, so
// a change smaller than a tenth may leave the options unchanged.
void COptions::StoreTenths(int byte, float value)
{
    const uint8_t before = m_live.m_au[byte];
    SetLow5(m_live.m_au[byte], uint32_t(value * 10.0f));
    if (m_live.m_au[byte] != before) SetChanged(true);
}

// Rounded to the nearest tenth, clamped to 0-1.
void COptions::SetEffectsVolume(float volume)
{
    // Half a step is added so that the truncation in StoreTenths rounds to the nearest tenth: 0.77
    // becomes 0.82 and is stored as 8, while 0.72 becomes 0.77 and is stored as 7. The clamp comes
    // afterwards, so 1.0 raised to 1.05 still ends as 10.
    if (std::fmod(volume, 0.1f) != 0.0f) volume += 0.05f;
    StoreTenths(1, Clamp01(volume));
}

void COptions::SetMusicVolume(float volume)
{
    if (std::fmod(volume, 0.1f) != 0.0f) volume += 0.05f;
    StoreTenths(2, Clamp01(volume));
}

// Clamped so that a value outside 0-1 cannot wrap in the 5-bit field.
void COptions::SetGamma(float gamma)
{
    StoreTenths(37, Clamp01(gamma));
}

bool COptions::GetSwitch(ESwitch which) const
{
    // Tips are in the locked list for the setter's sake but are excluded here, so this getter
    // returns their stored bit; GetLoadingTips gives the forced reading to callers that ask for
    // it.
    if (which != kShowTips && IsLockedSwitch(which) && IsNetworkMenuFlow()) return true;
    return m_live.GetBit(3, which);
}

bool COptions::GetLoadingTips(bool flowReadsOn) const
{
    if (flowReadsOn && IsNetworkMenuFlow()) return true;
    return m_live.GetBit(3, kShowTips);
}

bool COptions::GetViewShake() const
{
    return IsNetworkMenuFlow() || m_live.GetBit(2, 7);
}

// The lock is tested first, so during the network menu flow the stored bit keeps the player's
// choice for afterwards. Storing an equal value does not mark the options changed.
void COptions::SetSwitch(ESwitch which, bool on)
{
    if (IsLockedSwitch(which) && IsNetworkMenuFlow()) return;
    if (m_live.GetBit(3, which) == on) return;
    m_live.SetBit(3, which, on);
    SetChanged(true);
}

void COptions::SetViewShake(bool on)
{
    if (IsNetworkMenuFlow() || m_live.GetBit(2, 7) == on) return;
    m_live.SetBit(2, 7, on);
    SetChanged(true);
}

void COptions::SetMouseMove(bool on)
{
    if (IsNetworkMenuFlow() || GetMouseMove() == on) return;
    m_live.SetBit(4, 0, on);
    SetChanged(true);
}

// Eight characters share a byte: character 10 is byte 1, bit 2. An index out of range is ignored,
// and the changed flag is not raised.
void COptions::UnlockCharacter(int32_t c)
{
    if (c >= 0 && c < kCharacters) m_live.SetBit(R::kCharacterBits + c / 8, c % 8, true);
}

void COptions::LockCharacter(int32_t c)
{
    if (c >= 0 && c < kCharacters) m_live.SetBit(R::kCharacterBits + c / 8, c % 8, false);
}

bool COptions::IsCharacterUnlocked(int32_t c, bool force) const
{
    // Characters from 27 up count as unlocked whatever their bits say. This also keeps indices
    // beyond the 350 stored bits from reaching the read below.
    if (c >= 27 || force || AreAllCharactersUnlocked()) return true;
    return c >= 0 && m_live.GetBit(R::kCharacterBits + c / 8, c % 8);
}

void COptions::SetReviewUnlocked(int32_t type, int32_t index)
{
    if (type < 0 || type >= kReviewTypes || index < 0 || index >= kReviewItems) return;
    // Each type has 8 bytes for its 64 items: type 2, item 13 is byte 16 + 1 = 17, bit 5.
    m_live.SetBit(R::kReviewBits + type * 8 + index / 8, index % 8, true);
}

bool COptions::IsReviewUnlocked(int32_t type, int32_t index) const
{
    if (type < 0 || type >= kReviewTypes || index < 0 || index >= kReviewItems) return false;
    return m_live.GetBit(R::kReviewBits + type * 8 + index / 8, index % 8);
}

// The word is stored before the achievement check runs, so the check can see the new state. It
// runs for locking as well, and also when the bit already had the wanted value.
void COptions::SetOutfitUnlocked(int32_t c, int32_t outfit, bool on)
{
    if (c < 0 || c >= kStatCharacters || outfit < 0 || outfit >= kOutfitsPerCharacter) return;
    uint32_t word = m_live.GetU32(R::kOutfits + c * 4);
    word = on ? (word | (1u << outfit)) : (word & ~(1u << outfit));
    m_live.SetU32(R::kOutfits + c * 4, word);
    if (outfit == 3 && (c == 11 || c == 15 || c == 19)) return;
    CheckOutfitAchievements(*this);
}

bool COptions::IsOutfitUnlocked(int32_t c, int32_t outfit) const
{
    if (c < 0 || c >= kStatCharacters || outfit < 0 || outfit >= kOutfitsPerCharacter) return false;
    // Answers from the stored bit alone; the all-characters option is not considered here.
    return (m_live.GetU32(R::kOutfits + c * 4) >> outfit) & 1;
}

void COptions::SetCharacterCounter(int32_t c, int32_t value)
{
    if (c < 0 || c >= kStatCharacters) return;
    // The counter is a single byte, so the value is held to its range: 300 is stored as 255 where
    // a plain cast would give 44.
    m_live.m_au[R::kCounters + c] = uint8_t(value < 0 ? 0 : (value > 255 ? 255 : value));
}

void COptions::StoreEpilogue(const uint32_t* bits)
{
    // A null pointer stores 0, the same as an empty word.
    const uint32_t value = bits ? *bits : 0u;
    if (value == GetStoredEpilogue()) return;
    m_live.SetU32(R::kEpilogueOffset, value);
    SetChanged(true);
}

int32_t COptions::GetCharacterCounter(int32_t c) const
{
    return (c >= 0 && c < kStatCharacters) ? m_live.m_au[R::kCounters + c] : 0;
}

// Looks for the value first and returns its slot without moving the write position, so a repeated
// value does not displace an older one. The search covers only slots below the count, so a zeroed,
// unused slot is not mistaken for a stored 0.
int32_t COptions::AddRecent(uint32_t value)
{
    const int count = m_live.GetU16(R::kRingCount);
    for (int i = 0; i < count && i < kRingSize; ++i)
        if (m_live.GetU32(R::kRing + i * 4) == value) return i;
    int write = m_live.GetU16(R::kRingWrite);
    // The position comes from the record, which a save block can fill with anything; beyond slot 4
    // the write would land outside the ring.
    if (write < 0 || write >= kRingSize) write = 0;
    m_live.SetU32(R::kRing + write * 4, value);
    // Wraps after the last slot: a write to slot 4 sets the next position to 0, where the oldest
    // entry is replaced.
    m_live.SetU16(R::kRingWrite, uint16_t((write + 1) % kRingSize));
    m_live.SetU16(R::kRingCount, uint16_t(count + 1 > 4 ? 4 : count + 1));
    return write;
}

// Leaves value untouched when it returns false.
bool COptions::GetRecent(uint32_t& value, int32_t i) const
{
    if (i < 0 || i >= m_live.GetU16(R::kRingCount) || i >= kRingSize) return false;
    value = m_live.GetU32(R::kRing + i * 4);
    return true;
}

// Points into the live record, so writes through it take effect at once, and a later load, pop or
// reset changes the bytes under a kept pointer. Record 3 starts at 532 + 60 = 592.
uint8_t* COptions::GetCourseRecord(int32_t i)
{
    return (i >= 0 && i < R::kCourses) ? m_live.m_au + R::kCourseOffset + i * R::kCourseSize : nullptr;
}

// An invalid action or slot gives 0, which differs from the -1 of an unbound slot. The device
// argument is ignored, as the record holds one set of bindings.
int32_t COptions::GetKeyBinding(int32_t, int32_t action, int32_t slot) const
{
    if (action < 0 || action >= R::kActions || slot < 0 || slot >= R::kKeySlots) return 0;
    return int32_t(m_live.GetU32(R::kBindingsOffset + (action * R::kKeySlots + slot) * 4));
}

// Changes the record alone: input learns of the code only through PushBindingsToInput, and the
// changed flag is not raised.
void COptions::SetKeyBinding(int32_t, int32_t action, int32_t slot, int32_t code)
{
    if (action < 0 || action >= R::kActions || slot < 0 || slot >= R::kKeySlots) return;
    m_live.SetU32(R::kBindingsOffset + (action * R::kKeySlots + slot) * 4, uint32_t(code));
}

namespace
{
// The integer is the value in tenths, so 0.7 reads as 7; lround avoids losing a step when the
// float product falls just below a whole number.
void FillNumber(SUIVarValue& value, float number)
{
    value.m_iValue = int32_t(std::lround(number * 10.0f));
    value.m_fValue = number;
    value.m_uFlags = SUIVarValue::kInteger | SUIVarValue::kFloat;
}

void FillInteger(SUIVarValue& value, int32_t number)
{
    value.m_iValue = number;
    value.m_uFlags = SUIVarValue::kInteger;
}

// May leave the 0 to 1 range, as 1.0 stepped up gives 1.1, so the callers clamp the result.
float StepNumber(uint32_t operation, float current, const SUIVarValue& value)
{
    if (operation == kUIVarStepUp) return current + 0.1f;
    if (operation == kUIVarStepDown) return current - 0.1f;
    if (operation == kUIVarSet) return value.m_fValue;
    return current;
}

bool IsNumberOperation(uint32_t operation)
{
    return operation == kUIVarStepUp || operation == kUIVarStepDown || operation == kUIVarSet;
}

// With the switch as a template argument, one function body serves all switches and each instance
// has the plain callback signature, without captured state.
template <COptions::ESwitch S> void GetSwitchVar(SUIVarValue& value)
{
    FillInteger(value, GetOptions().GetSwitch(S) ? 1 : 0);
}
template <COptions::ESwitch S> void SetSwitchVar(uint32_t operation, SUIVarValue& value)
{
    // A step up toggles, whatever the current state; a step down does nothing. SetSwitch still
    // applies the network menu lock.
    if (operation == kUIVarStepUp) GetOptions().SetSwitch(S, !GetOptions().GetSwitch(S));
    // A set with a number (a cycle list gives its row's position) switches to it.
    if (operation == kUIVarSet && (value.m_uFlags & SUIVarValue::kInteger))
        GetOptions().SetSwitch(S, value.m_iValue != 0);
}

void GetZero(SUIVarValue& value)
{
    FillInteger(value, 0);
}
void SetNothing(uint32_t, SUIVarValue&) {}

void RegisterVariables()
{
    IUIHandler& ui = GetUIHandler();
    ui.Register(
        "sfxvolume",
        [](uint32_t op, SUIVarValue& v)
        {
            if (!IsNumberOperation(op)) return;
            COptions& o = GetOptions();
            const float before = o.GetEffectsVolume();
            o.SetEffectsVolume(Clamp01(StepNumber(op, before, v)));
            o.ApplyToSystems();
            // Compares the stored values before and after, so pressing up at full volume stays
            // silent. Values are whole tenths, and half a tenth as the limit tells a real step
            // from float error.
            if (std::fabs(o.GetEffectsVolume() - before) >= 0.05f) GetMenuMgr().PlayUISound(0);
        },
        [](SUIVarValue& v)
        {
            FillNumber(v, GetOptions().GetEffectsVolume());
            v.m_fPercentage = GetOptions().GetEffectsVolume();
            // Added with OR after FillNumber, which assigns the flags anew and would drop the bit
            // if called later.
            v.m_uFlags |= SUIVarValue::kPercentage;
        });
    ui.Register(
        "musicvolume",
        [](uint32_t op, SUIVarValue& v)
        {
            if (!IsNumberOperation(op)) return;
            COptions& o = GetOptions();
            o.SetMusicVolume(Clamp01(StepNumber(op, o.GetMusicVolume(), v)));
            o.ApplyToSystems();
        },
        [](SUIVarValue& v)
        {
            // A volume is also a fraction, which bars and gauges show.
            FillNumber(v, GetOptions().GetMusicVolume());
            v.m_fPercentage = GetOptions().GetMusicVolume();
            v.m_uFlags |= SUIVarValue::kPercentage;
        });
    ui.Register(
        "gammavolume",
        [](uint32_t op, SUIVarValue& v)
        {
            if (!IsNumberOperation(op)) return;
            COptions& o = GetOptions();
            o.SetGamma(Clamp01(StepNumber(op, o.GetGamma(), v)));
            o.ApplyToSystems();
        },
        [](SUIVarValue& v) { FillNumber(v, GetOptions().GetGamma()); });
    ui.Register("music", SetSwitchVar<COptions::kMusic>, GetSwitchVar<COptions::kMusic>);
    ui.Register("subtitles", SetSwitchVar<COptions::kSubtitles>, GetSwitchVar<COptions::kSubtitles>);
    ui.Register("view_follow", SetSwitchVar<COptions::kViewFollow>, GetSwitchVar<COptions::kViewFollow>);
    ui.Register("view_cycle", SetSwitchVar<COptions::kViewCycle>, GetSwitchVar<COptions::kViewCycle>);
    ui.Register("display_dmg", SetSwitchVar<COptions::kDisplayDamage>,
                GetSwitchVar<COptions::kDisplayDamage>);
    ui.Register("auto_regroup", SetSwitchVar<COptions::kAutoRegroup>, GetSwitchVar<COptions::kAutoRegroup>);
    ui.Register("show_tips", SetSwitchVar<COptions::kShowTips>, GetSwitchVar<COptions::kShowTips>);
    ui.Register(
        "vibration",
        [](uint32_t op, SUIVarValue&)
        {
            if (op != kUIVarStepUp) return;
            COptions& o = GetOptions();
            o.SetSwitch(COptions::kVibration, !o.GetSwitch(COptions::kVibration));
            if (!o.GetSwitch(COptions::kVibration)) return;
            // A short test rumble on the primary controller.
            CInput& input = GetInput();
            // The toggle above changed only the record, so input may still have rumble disabled.
            // It is enabled for the test and then put back; ApplyToSystems hands over the new
            // setting later.
            const bool was = input.IsRumbleEnabled();
            input.SetRumbleEnabled(true);
            input.Rumble(input.GetPrimaryController(), 0, 0.5f, 0.5f);
            input.SetRumbleEnabled(was);
        },
        GetSwitchVar<COptions::kVibration>);
    ui.Register(
        "view_shake",
        [](uint32_t op, SUIVarValue&)
        {
            if (op == kUIVarStepUp) GetOptions().SetViewShake(!GetOptions().GetViewShake());
        },
        [](SUIVarValue& v) { FillInteger(v, GetOptions().GetViewShake() ? 1 : 0); });
    ui.Register(
        "mouse_move",
        [](uint32_t op, SUIVarValue&)
        {
            if (op == kUIVarStepUp) GetOptions().SetMouseMove(!GetOptions().GetMouseMove());
        },
        [](SUIVarValue& v) { FillInteger(v, GetOptions().GetMouseMove() ? 1 : 0); });
    ui.Register(
        "allcharsunlocked",
        [](uint32_t op, SUIVarValue&)
        {
            if (op == kUIVarStepUp)
                GetOptions().SetAllCharactersUnlocked(!GetOptions().AreAllCharactersUnlocked());
        },
        [](SUIVarValue& v) { FillInteger(v, GetOptions().AreAllCharactersUnlocked() ? 1 : 0); });
    // Keeps the name known to the interface: it reads as 0 and ignores every operation.
    ui.Register("tilt", SetNothing, GetZero);
    // The graphics settings live outside the record; the display offers the desktop mode.
    ui.Register(
        "resolution",
        [](uint32_t op, SUIVarValue& value)
        {
            // The display's modes once it has given them, else the desktop's alone.
            CGraphicsOptions& graphics = GetGraphicsOptions();
            const Gap::Display::igDisplayMode desktop[] = {GetDesktopDisplayMode()};
            const bool known = graphics.GetModeCount() > 0;
            const Gap::Display::igDisplayMode* modes = known ? graphics.GetModes() : desktop;
            const int32_t count = known ? graphics.GetModeCount() : 1;
            if (op == kUIVarStepUp) graphics.NextMode(modes, count);
            if (op == kUIVarStepDown) graphics.PreviousMode(modes, count);
            // SelectMode sits last in the condition because it does the selecting: it runs only
            // for a set with an integer, and its false result leads to the report.
            if (op == kUIVarSet && (value.m_uFlags & SUIVarValue::kInteger) &&
                !graphics.SelectMode(value.m_iValue))
                ReportError("set resolution %d: the display has modes 0 to %d; refused\n",
                            int(value.m_iValue), int(count - 1));
        },
        [](SUIVarValue& v) { FillInteger(v, GetGraphicsOptions().m_iModeIndex); });
    ui.Register(
        "fullscreen",
        [](uint32_t op, SUIVarValue& value)
        {
            CGraphicsOptions& graphics = GetGraphicsOptions();
            // The graphics settings are changed by toggling, so a set toggles only when the wanted
            // state differs from the current one. Both sides are reduced to true or false first,
            // so setting 5 while the field is 1 does nothing.
            const bool set = op == kUIVarSet && (value.m_uFlags & SUIVarValue::kInteger);
            if (op == kUIVarStepUp || op == kUIVarStepDown ||
                (set && (value.m_iValue != 0) != (graphics.m_iFullscreen != 0)))
                graphics.ToggleFullscreen();
        },
        [](SUIVarValue& v) { FillInteger(v, GetGraphicsOptions().m_iFullscreen); });
    ui.Register(
        "vsync",
        [](uint32_t op, SUIVarValue& value)
        {
            CGraphicsOptions& graphics = GetGraphicsOptions();
            const bool set = op == kUIVarSet && (value.m_uFlags & SUIVarValue::kInteger);
            if (op == kUIVarStepUp || op == kUIVarStepDown ||
                (set && (value.m_iValue != 0) != (graphics.m_iVSync != 0)))
                graphics.ToggleVSync();
        },
        [](SUIVarValue& v) { FillInteger(v, GetGraphicsOptions().m_iVSync); });
    ui.Register(
        "graphics_quality",
        [](uint32_t op, SUIVarValue&)
        {
            if (op == kUIVarStepUp) GetGraphicsOptions().RaiseQuality();
            if (op == kUIVarStepDown) GetGraphicsOptions().LowerQuality();
        },
        [](SUIVarValue& v) { FillInteger(v, GetGraphicsOptions().m_iQuality); });
    ui.Register("playerdevice", SetNothing, GetZero);
    ui.Register("playerconfig", SetNothing, GetZero);
}
} // namespace

void COptions::RegisterUIVariables()
{
    // A repeated call must stop here, since the steps below would replace the live record with
    // defaults and discard loaded progress.
    if (m_bRegistered) return;
    m_bRegistered = true;
    MakeDefaults(m_live, GetXmlCache().GetLanguageString());
    // Comes after MakeDefaults, which fills the bindings with -1, and before the two copies, so
    // that restoring the defaults brings back the bindings input had at this point.
    TakeInputBindings(m_live);
    m_pushed = m_live;
    // Taken before the configuration is read, so the configured volumes stay out of the defaults.
    m_defaults = m_live;
    RegisterVariables();
    float volume = 1.0f;
    GetConfigSystem().GetFloat("SOUND", "sfxVolume", volume, 1.0f);
    SetEffectsVolume(volume);
    GetConfigSystem().GetFloat("SOUND", "musicVolume", volume, 0.8f);
    SetMusicVolume(volume);
    uint8_t all = 0;
    GetConfigSystem().GetBool("HERO", "AllCharsUnlocked", all, 0);
    SetAllCharactersUnlocked(all != 0);
    ClearOnlineName();
    m_pushed.m_au[R::kNameOffset] = 0;
    SetGamma(0.5f);
    // Hands the values to the sound system and input and lowers the changed flag that the setters
    // above may have raised.
    ApplyAll();
}

COptions& GetOptions()
{
    // Built on the first call, with initialization guarded by the language against concurrent
    // first calls. The constructor uses no other service, so this may be called before the rest of
    // the game is set up.
    static COptions s_options;
    return s_options;
}
