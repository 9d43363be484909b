// The zone map object: which zone is loaded and under which names, the zone's physical
// constants (gravity, air friction, entity-grid cell size), its flags and level, and the
// zone keys read from the zone file's "world" definition.
#pragma once
#include <strings.h>
#include <cstdint>

#include "core/HandleStr.h"
#include "Engine/Sound/SoundSystem.h"
#include "game/map/ZoneStats.h"
#include "quib/string.h"
#include "render/Model.h"

class CFileSetReadAhead;
class CSaveGameStream;
class IEntityDef;
struct SZoneSections;

// "maps/" followed by the zone name, unless the name already holds "maps/"; the name is
// appended only when the joined text fits.
void MakeZonePath(char (&out)[256], const char* name);

class IMap
{
  public:
    virtual ~IMap() = default;
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual const float* GetGravityVector() const = 0;
    virtual float GetGravityStrength() const = 0;
    virtual float GetAirFriction() const = 0;
    virtual const float* GetMapCellSize() const = 0;
    virtual void SetGravity(const float* v) = 0;
    virtual void SetAirFriction(const float* f) = 0;
    virtual void SetMapCellSize(const float* v) = 0;
    virtual bool IsLoading() const = 0;
    virtual bool IsZoneSceneLoaded() const = 0;
    virtual bool IsRestoredFromSave() const = 0;
    virtual bool IsFirstMissionStart() const = 0;
    virtual void SetFirstMissionStart(bool on) = 0;
    virtual int32_t GetEffectiveLevel(int32_t* out) const = 0;
    virtual bool IsZoneCombatLocked() const = 0;
    virtual void SetZoneCombatLocked(bool on) = 0;
    virtual bool IsCombatLocked() const = 0;
    virtual void LockCombat(bool on) = 0;
    virtual const char* GetCurrentZoneName() const = 0;
    virtual const char* GetZoneName() const = 0;
    virtual const char* GetZoneFolder() const = 0;
    virtual const char* GetZoneDisplayName() const = 0;
    virtual const char* GetZoneMotionKey() const = 0;
    virtual const char* GetZoneTitle() const = 0;
    virtual const char* GetPreviousZoneName() const = 0;
    virtual const char* GetLinkName() const = 0;
    virtual void SetPreviousZoneName(const char* text) = 0;
    virtual void SetLinkName(const char* text) = 0;
    virtual bool IsZoneActive() const = 0;
    virtual int32_t GetLevel() const = 0;
    virtual bool HasSkybox() const = 0;
    virtual bool IsAstral() const = 0;
    virtual void SetAstral(bool on) = 0;
    virtual int32_t GetAstralEffect() const = 0;
    virtual bool IsCold() const = 0;
    virtual void SetCold(bool on) = 0;
    virtual int32_t GetColdEffect() const = 0;
    virtual bool IsUnderwater() const = 0;
    virtual void SetUnderwater(bool on) = 0;
    virtual void ApplyUnderwaterPhysics(bool on) = 0;
    virtual int32_t GetUnderwaterEffect() const = 0;
    virtual bool IsNoSave() const = 0;
    virtual void SetNoSave(bool on) = 0;
    virtual bool SetSkyboxPosition(float x, float y) = 0;
    virtual void SetZoneToLoad(const char* name) = 0;
};

class CMap final : public IMap
{
  public:
    static constexpr float kGravity = -1300.0f;
    static constexpr float kUnderwaterGravity = -400.0f;
    static constexpr float kUnderwaterFriction = 3.0f;
    static constexpr float kCellSize = 120.0f;

    // uState bits.
    enum : uint8_t
    {
        kFreshStart = 1u << 0,
        kLoadPending = 1u << 1,
        kRestored = 1u << 2,
        kFirstMission = 1u << 3,
        kZoneActive = 1u << 4,
        kZoneCombatLocked = 1u << 5,
        kCombatLocked = 1u << 6,
        kSceneLoaded = 1u << 7
    };
    // uZoneFlags bits.
    enum : uint8_t
    {
        kAstral = 1u << 1,
        kCold = 1u << 2,
        kUnderwater = 1u << 3,
        kStartBlack = 1u << 4,
        kNoSave = 1u << 5,
        kSpecialZone = 1u << 6
    };

    CMap();

    void Init() override;
    void Shutdown() override;
    const float* GetGravityVector() const override { return m_vGravity; }
    float GetGravityStrength() const override { return -m_vGravity[2]; }
    float GetAirFriction() const override { return m_fAirFriction; }
    const float* GetMapCellSize() const override { return m_vMapCellSize; }
    void SetGravity(const float* v) override;
    void SetAirFriction(const float* f) override;
    void SetMapCellSize(const float* v) override;
    bool IsLoading() const override { return (m_uState & (kFreshStart | kLoadPending)) != 0; }
    bool IsZoneSceneLoaded() const override { return (m_uState & kSceneLoaded) != 0; }
    bool IsRestoredFromSave() const override { return (m_uState & kRestored) != 0; }
    bool IsFirstMissionStart() const override { return (m_uState & kFirstMission) != 0; }
    void SetFirstMissionStart(bool on) override { SetStateBit(kFirstMission, on); }
    // A checkpoint recovery reloads its zone as a restore: the state of the zone it leaves
    // is not stored, and the finishing step of the load clears the bit.
    void SetCheckpointRecover(bool on) { SetStateBit(kRestored, on); }
    int32_t GetEffectiveLevel(int32_t* out) const override;
    bool IsZoneCombatLocked() const override { return (m_uState & kZoneCombatLocked) != 0; }
    void SetZoneCombatLocked(bool on) override;
    bool IsCombatLocked() const override;
    // The zone was declared without combat (its package's "combat_is" is not "on").
    bool IsNonCombatZone() const { return IsZoneCombatLocked(); }
    // What the brains ask of the zone. A combat lock (the zone's own key, the script's
    // lock or the "pitfall" mode) forbids targeting and attacks and keeps team calls quiet;
    // a zone locked by its own key also has halted heroes wait.
    bool ForbidsTargeting() const { return IsCombatLocked(); }
    bool ForbidsAttacks() const { return IsCombatLocked(); }
    bool IsQuietZone() const { return IsCombatLocked(); }
    bool IsHaltZone() const { return IsZoneCombatLocked(); }
    // Services the zone music request between load steps (the music itself comes with the
    // zone keys): a negative progress draws one keep-alive frame only, any other runs a
    // loading step.
    void SetMusic(const char* request, int32_t ignored, float progress);
    // Tuning values 6 and 7 blended by the zone level (49.5 outside 0..99).
    float GetLevelScaledValue() const;
    void LockCombat(bool on) override { SetStateBit(kCombatLocked, on); }
    // A script's combat lock: the map's combat-lock bit.
    void SetCombatLocked(bool on)
    {
        LockCombat(on);
        // The sound system keeps the lock as its map flag.
        if (ISoundSystem* sound = GetSoundSystem()) sound->SetMapFlag(on);
    }
    const char* GetCurrentZoneName() const override { return m_sCurrentZone.c_str(); }
    const char* GetZoneName() const override { return m_hZoneName.c_str(); }
    const char* GetZoneFolder() const override { return m_sZoneFolder.c_str(); }
    const char* GetZoneDisplayName() const override { return m_sZoneDisplayName.c_str(); }
    const char* GetZoneMotionKey() const override { return m_sZoneMotionKey.c_str(); }
    const char* GetZoneTitle() const override { return m_sZoneTitle.c_str(); }
    const char* GetPreviousZoneName() const override { return m_sPreviousZone.c_str(); }
    const char* GetLinkName() const override { return m_sLinkName.c_str(); }
    void SetPreviousZoneName(const char* text) override { m_sPreviousZone.assign(text ? text : ""); }
    void SetLinkName(const char* text) override { m_sLinkName.assign(text ? text : ""); }
    bool IsZoneActive() const override { return (m_uState & kZoneActive) != 0; }
    int32_t GetLevel() const override { return m_iLevel; }
    bool HasSkybox() const override { return m_pSkybox != nullptr; }
    IModel* GetSkybox() const { return m_pSkybox; }
    // Bit n of the zone state byte (4 zone active, 5 locked by the zone's keys). The zone's
    // own flags (under water, cold, no-save...) have their own queries.
    bool IsZoneFlag(int32_t bit) const { return bit >= 0 && bit < 8 && ((m_uState >> bit) & 1u); }
    bool IsAstral() const override { return (m_uZoneFlags & kAstral) != 0; }
    void SetAstral(bool on) override { SetZoneBit(kAstral, on); }
    int32_t GetAstralEffect() const override { return m_iAstralEffect; }
    bool IsCold() const override { return (m_uZoneFlags & kCold) != 0; }
    void SetCold(bool on) override { SetZoneBit(kCold, on); }
    int32_t GetColdEffect() const override { return m_iColdEffect; }
    bool IsUnderwater() const override { return (m_uZoneFlags & kUnderwater) != 0; }
    // While the AI is paused no brain looks for a target.
    bool IsAIPaused() const { return m_bAIPaused; }
    void SetAIPaused(bool on) { m_bAIPaused = on; }
    void SetUnderwater(bool on) override { SetZoneBit(kUnderwater, on); }
    void ApplyUnderwaterPhysics(bool on) override;
    int32_t GetUnderwaterEffect() const override { return m_iUnderwaterEffect; }
    bool IsNoSave() const override { return (m_uZoneFlags & kNoSave) != 0; }
    // A zone where combat music never plays: bit 6 of the zone flags, or the pit zone.
    bool IsSpecialZone() const
    {
        return (m_uZoneFlags & kSpecialZone) != 0 || strcasecmp(m_sCurrentZone.c_str(), "pitfall") == 0;
    }
    void SetNoSave(bool on) override { SetZoneBit(kNoSave, on); }
    bool SetSkyboxPosition(float x, float y) override;
    void SetZoneToLoad(const char* name) override;

    bool IsStartBlack() const { return (m_uZoneFlags & kStartBlack) != 0; }
    const char* GetSoundFile() const { return m_sSoundFile.c_str(); }
    uint8_t GetState() const { return m_uState; }
    // The load sequence's state changes: set or clear uState bits.
    void SetState(uint8_t bits, bool on) { SetStateBit(bits, on); }
    void SetZoneTitle(const char* text) { m_sZoneTitle.assign(text ? text : ""); }

    // Reads the zone keys of the zone's "world" definition (null: every default) and
    // applies them to the map and the game object. The bounds are the zone bounds the
    // load computed (min xyz, max xyz), changed in place by "extent_min"/"extent_max";
    // floorHeight is the floor height the load set. Returns the "zonescript" key's text
    // (empty when absent).
    const char* ReadZoneKeys(const IEntityDef* world, float* boundsMin, float* boundsMax, float floorHeight);

    // The loading screen: opens the loading menu with the zone's image, a hero's loading
    // image or the default one; with bRemember the image is kept for the load that follows.
    void ShowLoadingScreen(const char* zoneName, bool bRemember);
    void SetLoadingImage(const char* imageName);
    bool PickHeroLoadingImage(char* buffer, int32_t size);
    bool HasHeroLoadingImage(int32_t character, int32_t variant, char* buffer, int32_t size);
    const char* GetRememberedLoadImage() const { return m_sRememberedLoadImage.c_str(); }

    // The statistics of the zone being played, restarted when a load enters another zone.
    CZoneStats& GetZoneStats() { return m_zoneStats; }
    uint8_t GetZoneStatsIndex() const { return m_uZoneStatsIndex; }
    // A new game: the statistics stop, and the next zone loaded starts them again.
    void ResetZoneStats()
    {
        m_zoneStats.Reset();
        m_uZoneStatsIndex = 0;
    }

    // Derives the folder, display name and motion key from a zone name; returns the zone
    // path ("maps/..."), which lives in one static buffer every call overwrites.
    const char* DeriveZoneNames(const char* name);

    // The zone loading sequence (ZoneLoad.cpp). A load runs between frames on the main
    // thread, with keep-alive frames between its steps. A zone that the zone table does
    // not know, whose package is missing or whose name is unsafe is refused before
    // anything is torn down.
    bool RequestLoadZone(const char* name, bool keepStates);
    // The zone state store (ZoneStore.cpp): the left zones, the mission state and the
    // saved map sections. Loading takes sections already checked; mode 3 the data only.
    bool HasZoneState(const char* name) const;
    bool StoreZoneState();
    void SaveZoneSections(CSaveGameStream& stream);
    void LoadZoneSections(const SZoneSections& sections, int32_t mode);
    bool OnZoneChange(const char* name);
    bool LinkToZone(const char* link, const char* target, const char* ignored);
    bool LoadZone(bool keepStates);
    void TearDownZone(bool fresh, bool singleFrame);
    void ForgetZoneStates(bool singleFrame);
    // Gives back the items the zone's pickups hold and the smart records' state (a zone
    // whose state is not kept).
    void ReleaseInventoryEntities();
    void LoadingStep(const char* label, bool singleFrame, int32_t ignored, float progress);
    // The zone's skybox: the model of the name (under "skybox/") placed in the main
    // playfield at (0, 0); the one before leaves the playfield and is released.
    void LoadSkybox(const char* name);
    void ReleaseSkybox();
    // Unloads the zone that plays (its models, sounds and precached categories, as a zone
    // change does) and forgets its name, for screens that run without a zone; a course
    // that runs ends. Nothing without an active zone.
    void DumpZone(bool fresh, bool singleFrame);

  private:
    // Parts of the load (ZoneLoad.cpp).
    bool RefuseZoneLoad(bool resumeClock);
    // Makes the heroes and starts the combat system; the set is the zone load's read-ahead.
    void PrecacheZone(bool fresh, const float* origin, CFileSetReadAhead& readAhead);
    // remembered: the zone store's record of this zone, or null.
    void SpawnZoneEntities(const struct ZoneStateRecord* remembered);
    void FinishZoneLoad(bool fresh, const float* origin, const char* zoneScript);
    void RememberDepartingZone();

    void SetStateBit(uint8_t bits, bool on)
    {
        m_uState = on ? uint8_t(m_uState | bits) : uint8_t(m_uState & ~bits);
    }
    void SetZoneBit(uint8_t bits, bool on)
    {
        m_uZoneFlags = on ? uint8_t(m_uZoneFlags | bits) : uint8_t(m_uZoneFlags & ~bits);
    }

    float m_vGravity[3] = {0.0f, 0.0f, kGravity};
    bool m_bAIPaused = false;
    float m_fAirFriction = 0.0f;
    float m_vMapCellSize[3] = {kCellSize, kCellSize, kCellSize};
    CSafePtr<IModel> m_pSkybox;
    quib::string_vs<64> m_sCurrentZone;
    quib::string_vs<64> m_sPreviousZone;
    quib::string_vs<64> m_sLinkName;
    quib::string_vs<64> m_sZoneFolder;
    quib::string_vs<64> m_sZoneDisplayName;
    quib::string_vs<64> m_sZoneMotionKey;
    quib::string_vs<64> m_sZoneTitle;
    quib::string_vs<64> m_sRememberedLoadImage;
    handle_str<0> m_hZoneName;
    uint8_t m_uState = kZoneCombatLocked;
    uint8_t m_uZoneFlags = 0;
    int32_t m_iAstralEffect = 0;
    int32_t m_iColdEffect = 0;
    int32_t m_iUnderwaterEffect = 0;
    int32_t m_iLevel = -1;
    quib::string_vs<128> m_sSoundFile;
    quib::string_vs<64> m_sZoneScript;
    CZoneStats m_zoneStats;
    uint8_t m_uZoneStatsIndex = 0;
};

CMap& GetMap();
