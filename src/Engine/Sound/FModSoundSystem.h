// The game's sound system over the sound library layer and the engine's audio context:
// sounds of bank folders turned into reference-counted sound ids, played in 2D and 3D on the
// "sfx" and "music" groups as instances under handles that are never reused. GetSoundSystem
// gives the game's one object; tests may make their own.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Engine/Sound/SoundSystem.h"

namespace FMOD
{
class System;
class Channel;
class ChannelGroup;
class Sound;
} // namespace FMOD

namespace Gap
{
namespace Audio
{
class igAudioContext;
}
} // namespace Gap

// One created sound: its library sound, how it was asked for, and how its info file says it
// is opened and its sub-sounds are chosen.
class CSound
{
  public:
    static constexpr int32_t kMaxRecords = 32;
    // Info files larger than this are refused.
    static constexpr size_t kMaxInfoSize = 4096;

    FMOD::System* mFMOD = nullptr;
    FMOD::Channel* m_Channel = nullptr;
    FMOD::Sound* m_Sound = nullptr;
    FMOD::ChannelGroup* m_ParentChannelGroup = nullptr;
    FMOD::ChannelGroup* m_MusicChannelGroup = nullptr;
    uint32_t m_uReferences = 0;
    uint32_t m_uType = 0;          // 1: a layered sound of four input channels
    uint32_t m_uSelectionMode = 0; // 0 random, 1 in turn, 2 random but not the last
    uint32_t m_uSubSounds = 0;
    int8_t m_iLastSubSound = -1;
    int8_t m_iSelectionCount = -1;
    bool m_bStream = false;
    bool m_bMulti = false;
    bool m_b3D = false;
    uint8_t m_abLoop[kMaxRecords] = {};

    // Reads the info file beside the path, then creates the library sound from the path.
    bool Load(const char* path);
    // Reads the ".sis" file of the sound file path; a missing or damaged one changes nothing.
    void ReadInfo(const char* path);
    // The info file's bytes; false (nothing changed) for a damaged file.
    bool ReadInfoBytes(const uint8_t* data, size_t size);
    // The library mode the info asks for.
    uint32_t GetMode() const;
    void AddRef() { ++m_uReferences; }
    uint32_t DropRef() { return m_uReferences ? --m_uReferences : 0; }
    void Release();
    // The sub-sound the next play takes (0 when not multi; -1 for an unknown mode).
    int32_t ChooseSubSound();
    // Starts the chosen sub-sound on a free channel of its group; the ignored value goes
    // nowhere. Leaves m_Channel null when the library refuses the channel.
    void Play(bool paused, bool music, const SVec3* position, float volume, float ignored, float maxDistance,
              float minDistance);
};

class CSoundSystem final : public ISoundSystem
{
  public:
    static constexpr int32_t kMaxSounds = 350;
    static constexpr int32_t kMaxInstances = 89;
    static constexpr int32_t kMaxBanks = 206;
    static constexpr int32_t kMaxBankNames = 512;
    static constexpr int32_t kMaxBankIds = 512;
    static constexpr int32_t kNameSize = 65; // bank names and listed sound names: 64 characters
    static constexpr int32_t kKeySize = 64;  // sound keys: 63 characters
    static constexpr int32_t kMaxLimited = kMaxLimitedSoundInstances;

    struct ActiveSoundInstance
    {
        int32_t m_iSoundId = -1;
        CSound* m_pSound = nullptr;
        FMOD::Channel* m_pChannel = nullptr;
        SVec3 m_vPosition = {0, 0, 0};
        uint32_t m_uType = 0;
        float m_fVolume = 1.0f;
        bool m_bMusic = false;
        bool m_bStreamed = false;
        bool m_bLimited = false;
        bool m_bValid = false;
        bool m_bMulti = false;
        bool m_bHasPosition = false;
    };

    CSoundSystem();
    ~CSoundSystem() override;
    CSoundSystem(const CSoundSystem&) = delete;
    CSoundSystem& operator=(const CSoundSystem&) = delete;

    // Life cycle, volumes, listener and the per-frame work.
    bool Init() override;
    bool LoadExtraBanks() override;
    void Shutdown() override;
    bool IsEnabled() const override { return !m_bDisabled; }
    void SetListener(const SVec3& position, const SVec3& forward) override;
    void SetStoredFlag(bool flag) override { m_bStoredFlag = flag; }
    void SetSfxVolume(float volume) override;
    float GetSfxVolume() const override { return mSfxVolume; }
    void AdjustInstance(int32_t handle, float a, float b) override;
    void SetMusicVolume(float volume) override;
    float GetMusicVolume() const override { return mMusicVolume; }
    float GetSoundLevel() const override { return m_fSoundLevel; }
    void UpdateInstances(int32_t ignored, float frameTime) override;
    void Update() override;
    void SetMapFlag(bool flag) override { m_bMapFlag = flag; }
    bool GetMapFlag() const { return m_bMapFlag; }

    // Banks, ids and names.
    bool HasSound(const char* name) override;
    int32_t GetSoundId(const char* name, int32_t ignored, int32_t music) override;
    const char* GetSoundName(int32_t id) const override;
    bool ReleaseSound(int32_t id) override;
    void ResetAll(bool ignored) override;
    bool LoadZoneBank(const char* zone) override;
    bool LoadBank(const char* bank) override;
    bool UnloadBank(const char* bank) override;
    bool QueueSoundReadAhead(CFileSetReadAhead&, const char*) override { return false; }
    bool IsSoundKnown(const char* name) const override;

    // Plays and instances.
    int32_t Play(int32_t id) override;
    int32_t PlayAt(int32_t id, const SVec3& position, float volume, float ignored, float maxDistance,
                   float minDistance, bool flag) override;
    int32_t PlayAtLimited(int32_t id, const SVec3& position, float volume, float ignored, float maxDistance,
                          float minDistance, bool flag) override;
    int32_t SetMusicState(int32_t id, bool flag) override;
    bool PlaySfx2D(int32_t id) override;
    void Play3D(int32_t id, const SVec3& position, float volume, float ignored, float maxDistance,
                float minDistance) override;
    bool PlayMusic2D(int32_t id) override;
    bool IsStreamed(int32_t id) override;
    bool IsPlaying(int32_t handle) override;
    bool Reserved29() override { return false; }
    bool IsChannelMix(int32_t handle) override;
    bool Reserved31() override { return true; }
    bool SetInstancePosition(int32_t handle, const SVec3& position) override;
    void StopInstance(int32_t handle) override;
    void StopAll(bool ignored) override;
    void FadeOutAll(float seconds) override;
    int32_t GetInstanceCount() const override;
    void OnMenuUpdate(bool) override {}
    void SetPrintSoundNames(bool flag) override { m_bPrintSoundNames = flag; }
    bool GetPrintSoundNames() const override { return m_bPrintSoundNames; }
    void SetPrintSoundLoads(bool flag) override { m_bPrintSoundLoads = flag; }
    bool PlayMusicByName(const char* name) override;
    int32_t GetMusicState(bool& flag) const override;
    void OnZoneChange(int32_t) override {}
    void SetDebugLevel(int32_t level) override;
    void Reserved48() override {}


    // Lets the library act for at least 0.16 s of real time (one update under a fixed step).
    void PumpUpdates();
    // Whether the pump waits on the real clock: not under a fixed step, where the channels'
    // clock does not move while the main thread is held.
    bool PumpWaitsRealTime() const;

    // Paths, in static buffers that the next call of the same function overwrites.
    static const char* BuildBankPath(const char* name);
    static const char* BuildBankFolderPath(const char* name);
    static const char* BuildSoundPath(const char* bank, const char* sound, const char* extension);

    // What tests look at.
    const char* GetZoneName() const { return m_szZone; }
    const char* GetZoneBankName(int32_t slot) const
    {
        return slot == 0 || slot == 1 ? m_aszZoneBanks[slot] : "";
    }
    int32_t FindBankId(const char* path) const;
    int32_t CountBankNames(int32_t bankId) const;
    const char* GetBankSoundName(int32_t bankId, int32_t index) const;
    const CSound* FindSound(int32_t id) const;
    uint32_t GetReferences(int32_t id) const;
    FMOD::Channel* GetInstanceChannel(int32_t handle) const;
    static int32_t CountLimited();
    bool IsInitialised() const { return m_bInitialised; }

  private:
    struct SSoundEntry
    {
        int32_t m_iId;
        char m_szKey[kKeySize];
        CSound m_sound;
    };
    struct SInstanceEntry
    {
        int32_t m_iHandle;
        ActiveSoundInstance m_instance;
    };
    struct SBank
    {
        uint32_t m_uId;
        char m_szName[kNameSize];
        int32_t m_iNames;
        int32_t m_iIds;
        char m_aszNames[kMaxBankNames][kNameSize];
        uint32_t m_auIds[kMaxBankIds];
    };

    bool LoadBankFolder(const char* path);
    bool UnloadBankFolder(const char* path, bool checkOnly);
    bool LoadZoneBankSlot(int32_t slot, const char* path);
    void UnloadZoneBankSlot(int32_t slot, const char* name);
    SBank* FindBank(uint32_t id) const;
    SBank* FindBankByName(const char* name) const;
    const char* GetBankName(uint32_t id) const;
    SBank* FindBankOfName(const char* name) const;
    static bool BankHolds(const SBank& bank, const char* name);
    SSoundEntry* FindEntry(int32_t id);
    const SSoundEntry* FindEntry(int32_t id) const;
    int32_t FindKey(const char* key) const;
    CSound* SoundOf(int32_t id);
    int32_t CreateSound(SBank& bank, const char* nameInBank, const char* key, bool music);
    void RemoveSoundEntry(int32_t index);

    int32_t PlayInstance(int32_t id, CSound* sound, float volume, float ignored, float maxDistance,
                         float minDistance, const SVec3* position, bool music, bool limited);
    SInstanceEntry* FindInstance(int32_t handle);
    const SInstanceEntry* FindInstance(int32_t handle) const;
    void RemoveInstanceAt(int32_t index);
    bool Off() const { return m_bDisabled; }
    void KeepAlive() const;

    uint32_t m_uNextBankId = 1;
    Gap::Audio::igAudioContext* m_pAudioContext = nullptr;
    FMOD::System* mFMOD = nullptr;
    FMOD::ChannelGroup* mSfxChannelGroup = nullptr;
    FMOD::ChannelGroup* mMusicChannelGroup = nullptr;
    SSoundEntry m_aSounds[kMaxSounds];
    int32_t m_iSounds = 0;
    SInstanceEntry m_aInstances[kMaxInstances];
    int32_t m_iInstances = 0;
    SBank* m_apBanks[kMaxBanks] = {};
    int32_t m_iBanks = 0;
    uint32_t m_uNextSoundId = 1;
    uint32_t m_uNextHandle = 1;
    char m_szZone[kNameSize] = {};
    SVec3 m_vListener = {-10000.0f, -10000.0f, -10000.0f};
    SVec3 m_vListenerForward = {0.0f, 1.0f, 0.0f};
    float mMusicVolume = 0.0f;
    float mSfxVolume = 0.0f;
    float m_fSoundLevel = 0.0f;
    bool m_bStoredFlag = false;
    int32_t m_iMusicInstance = -1;
    int32_t m_iMusicSoundId = -1;
    bool m_bMusicFlag = false;
    bool m_bDestroying = false;
    bool m_bDisabled = false;
    bool m_bInitialised = false;
    bool m_bPrintSoundNames = false;
    bool m_bPrintSoundLoads = false;
    bool m_bMapFlag = false;
    bool m_bFmodReady = false;
    char m_aszZoneBanks[2][kNameSize] = {};
};

// Returns the library result unchanged and reports nothing; the place and the call's text
// are for a debugger.
int32_t CheckFmodResult(int32_t result, const char* file, int32_t line, const char* call);

// Path helpers of the sound code, each in a static buffer that its next call overwrites.
// The file name of a path without folder and extension, at most 64 characters.
const char* GetPathBaseName(const char* path);
const char* ToBackslashes(const char* path);
// Inserts before the file name one folder for each of its first n characters.
const char* AddLetterFolders(const char* path, int32_t n);
// The first search-path entry under which the relative name opens for reading (its disk
// path), or null.
const char* FindInSearchPaths(const char* name);
// Start-up's check for "sounds/badaudio.wav": reports its absence to the error reporter.
void ProbeBaseAudioFile();

namespace Gap
{
namespace Core
{
class igFile;
class igFolder;
} // namespace Core
} // namespace Gap
// The engine file object that names the sound code's files and the folder object that lists
// bank folders, made on first use and kept.
Gap::Core::igFile* GetSoundFileObject();
Gap::Core::igFolder* GetSoundFolderObject();
