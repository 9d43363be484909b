// The game object: the play session's time, the saved game state and its checkpoint
// copies, run-time flags, the player slots and hero list, slow motion and control locks,
// the special (Vorkan) mode fades, the zone-change hooks, the party and ambient lights,
// and the game frame that ticks the gameplay systems in a fixed order.
#pragma once
#include <cstdint>

#include "characters/ItemRecord.h"
#include "core/HandleStr.h"
#include "core/MathUtils.h"
#include "game/session/Game.h"
#include "game/session/GameState.h"
#include "game/session/HintMarkers.h"
#include "game/session/MissionTimer.h"
#include "quib/string.h"

class CActor;
class CEntity;
class CMap;
class CSaveGameStream;
struct SCharacterRecord;
class EntityStateStore;

// Receives the name of each game-frame step as it runs (a trace for tools and tests).
using FrameTraceFn = void (*)(const char* step);

class CGame final : public IGame
{
  public:
    static constexpr float kMinFrameTime = 1e-6f;
    static constexpr float kMaxFrameTime = 0.1f;
    static constexpr float kMinTimeFactor = 0.5f;
    static constexpr float kHitPauseRate = 0.025f;
    static constexpr float kNoFloor = -1e30f;
    static constexpr int kPlayers = 4;

    // Run-time flags 0.
    enum : uint8_t
    {
        kRt0HudMode = 1u << 0,
        kRt0ZoneLoaded = 1u << 1,
        kRt0Initialised = 1u << 2,
        kRt0Vorkan = 1u << 3,
        kRt0ConversationDim = 1u << 4,
        kRt0Flag5 = 1u << 5,
        kRt0Flag6 = 1u << 6,
        kRt0Flag7 = 1u << 7
    };
    // Run-time flags 1.
    enum : uint8_t
    {
        kRt1Flag0 = 1u << 0,
        kRt1Flag1 = 1u << 1,
        kRt1PushedEpilogue = 1u << 2,
        kRt1Coop = 1u << 3,
        kRt1Flag4 = 1u << 4,
        kRt1HandOverLock = 1u << 5
    };

    struct SColor
    {
        float r = 0, g = 0, b = 0, a = 0;
    };

    CGame();
    ~CGame() override;

    // Lifecycle.
    void Init() override;
    void Shutdown() override;
    void ResetGameState() override;

    // Time.
    float GetGameTime() override { return m_fGameTime; }
    float GetFrameTime() override { return m_fFrameTime; }
    void SetGameTime(float t) { m_fGameTime = t; }
    void ResetGameTime();
    float GetAuxTime() const { return m_fAuxTime; }
    void SetAuxTime(float t) { m_fAuxTime = t; }

    // The game frame.
    void Update() override;
    void SetFrameTrace(FrameTraceFn fn) { m_pfnTrace = fn; }
    void ResetCameraTracking();
    void UpdateSelectionRings();

    // Slow motion and the time scale.
    void SetGameSpeed(float factor, float duration);
    void StartHitPause(float pause, float factor, float hold, float ramp);
    float GetEffectiveTimeScale() override;
    // The product of the heroes' time factors (each clamped to 0..1), never below the
    // minimum time factor.
    static float CombineTimeFactors(const float* factors, int32_t count);
    float GetSlowMotionFactor() const { return m_fSlowFactor; }

    // Control locks.
    void LockControls(float duration, int32_t player);
    // Once per saved game: at a record's third learned attack talent, a short hint.
    void ShowTalentHint(const SCharacterRecord* record);
    // Told of each talent a record learns on its own: the hint above.
    void OnTalentLearned(const SCharacterRecord* record) { ShowTalentHint(record); }
    bool LogEntities(int32_t player) override;
    // A player may not act now: its controls are locked.
    bool IsPlayerBusy(int32_t player) { return LogEntities(player); }

    // Vorkan mode and conversation dim.
    bool IsStateFlag3() const { return (m_uRuntime0 & kRt0Vorkan) != 0; }
    bool IsVorkanActive() override { return IsStateFlag3(); }
    uint32_t GetSpecialModeName() const override { return m_uSpecialMode; }
    float GetVorkanIntensity() const { return IsStateFlag3() ? m_fFadeIntensity : 0.0f; }
    void EndVorkanMode();
    void EndScreenDim();
    float GetScreenBrightness() const { return m_fBrightness; }

    // Session events.
    // Shows the game-over dialog for reason 0..5 (the stored game-over text once, when set).
    void GameOver(int32_t reason);
    int32_t GetGameOverReason() const { return m_iGameOverReason; }
    void SetGameOverText(const char* text) { m_sGameOverText.assign(text ? text : ""); }
    const char* GetGameOverText() const { return m_sGameOverText.c_str(); }
    bool RecallToExtraction(const char* extractionZone, const float* position);
    // The recall of an actor: to the current act's town-centre extraction zone, or back
    // from it to the stored return zone.
    bool RecallToExtraction(const CEntity* actor);

    // A cinematic starts: slow motion and the special mode end, and every hero lets go of
    // what it holds, pushes or pulls.
    void StartCinematic();
    void ReleaseHeroLinks();
    // Each hero's leaper powerups run their reset.
    void ForEachHeroReset();

    // Zone-change hooks.
    bool PrepareZoneLoad();
    // Prepares the load, then requests it from the zone map (keep states: the flag's low
    // byte); false when the zone map refuses or fails the load.
    bool LoadZone(const char* name, uint32_t keepStates);
    bool OnZoneLoaded();
    void EndSession(bool fresh, bool singleFrame);
    bool IsMapLoading() override;
    // Runs a pending zone load (one left pending by a failed scene load, for instance).
    void ContinueZoneLoad() override;

    // Run-time flags.
    void SetRuntimeFlag0(bool on);
    bool GetRuntimeFlag0() const { return (m_uRuntime0 & kRt0HudMode) != 0; }
    bool IsZoneLoaded() const { return (m_uRuntime0 & kRt0ZoneLoaded) != 0; }
    bool IsInitialised() const { return (m_uRuntime0 & kRt0Initialised) != 0; }
    bool GetRuntimeFlag5() const { return (m_uRuntime0 & kRt0Flag5) != 0; }
    void SetRuntimeFlag5(bool on) { SetBits(m_uRuntime0, kRt0Flag5, on); }
    bool GetRuntimeFlag6() const { return (m_uRuntime0 & kRt0Flag6) != 0; }
    void SetRuntimeFlag6(bool on) { SetBits(m_uRuntime0, kRt0Flag6, on); }
    bool GetRuntimeFlag7() const { return (m_uRuntime0 & kRt0Flag7) != 0; }
    void SetRuntimeFlag7(bool on) { SetBits(m_uRuntime0, kRt0Flag7, on); }
    bool GetStateFlag0() const override { return (m_uRuntime1 & kRt1Flag0) != 0; }
    void SetStateFlag0(bool on) { SetBits(m_uRuntime1, kRt1Flag0, on); }
    bool GetStateFlag1() const { return (m_uRuntime1 & kRt1Flag1) != 0; }
    void SetStateFlag1(bool on) { SetBits(m_uRuntime1, kRt1Flag1, on); }
    bool GetRuntimeFlag12() const { return (m_uRuntime1 & kRt1Flag4) != 0; }
    void SetRuntimeFlag12(bool on) { SetBits(m_uRuntime1, kRt1Flag4, on); }
    void SetCoopMode(bool on);
    bool IsRuntimeFlag11() const { return (m_uRuntime1 & kRt1Coop) != 0; }
    uint8_t GetRuntimeByte() override { return m_uRuntimeByte; }
    void SetRuntimeByte(uint8_t value) override { m_uRuntimeByte = value; }
    void SetSpecialMode(uint32_t handle) { m_uSpecialMode = handle; }
    uint32_t GetSpecialMode() const { return m_uSpecialMode; }
    // A button challenge runs; while the challenge input lock is on, the players' ordinary
    // button handling is locked.
    void SetChallengeMode(bool on) { m_bChallengeMode = on; }
    bool IsChallengeMode() const { return m_bChallengeMode; }
    void SetChallengeInputLock(bool on) { m_bChallengeInputLock = on; }
    bool IsChallengeInputLocked() const { return m_bChallengeInputLock; }

    // World, map, playfield.
    IPlayfield* GetMainPlayfield() override;
    CMap* GetMapObject() const { return m_pMap; }
    bool MapQueryA() override;
    bool MapQueryB();

    // Saved game state.
    SGameState* GetSavedState() override { return &m_state; }
    bool GetSavedFlagA0() const { return SGameState::GetBit(m_state.uFlagsA, SGameState::kA0); }
    void SetSavedFlagA0(uint32_t v) { SGameState::SetBit(m_state.uFlagsA, SGameState::kA0, v & 1u); }
    bool GetSavedFlagA3() const { return SGameState::GetBit(m_state.uFlagsA, SGameState::kA3); }
    void SetSavedFlagA3(uint32_t v) { SGameState::SetBit(m_state.uFlagsA, SGameState::kA3, v & 1u); }
    // Bit A3 is also the new-game bit: set when a campaign's first mission starts.
    bool IsGameStarted() const { return GetSavedFlagA3(); }
    void SetNewGameFlag(bool on) { SetSavedFlagA3(on ? 1u : 0u); }
    bool GetSavedFlagA4() const { return SGameState::GetBit(m_state.uFlagsA, SGameState::kA4); }
    void SetSavedFlagA4(uint32_t v) { SGameState::SetBit(m_state.uFlagsA, SGameState::kA4, v & 1u); }
    bool GetSavedFlagA6() const { return SGameState::GetBit(m_state.uFlagsA, SGameState::kA6); }
    void SetSavedFlagA6(uint32_t v) { SGameState::SetBit(m_state.uFlagsA, SGameState::kA6, v & 1u); }
    bool GetSavedFlagA7() const { return SGameState::GetBit(m_state.uFlagsA, SGameState::kA7); }
    void SetSavedFlagA7(uint32_t v) { SGameState::SetBit(m_state.uFlagsA, SGameState::kA7, v & 1u); }
    bool GetSavedFlagB0() const { return SGameState::GetBit(m_state.uFlagsB, SGameState::kB0); }
    void SetSavedFlagB0(uint32_t v) { SGameState::SetBit(m_state.uFlagsB, SGameState::kB0, v & 1u); }
    // A player's hero was lost (flag B5, which a checkpoint restore keeps).
    bool IsHeroLost() const { return GetSavedFlagB5(); }
    void SetHeroLost() { SetSavedFlagB5(1); }
    // The first-momentum tip is scheduled once per game.
    bool IsFirstMomentumTipShown() const { return m_bFirstMomentumTip; }
    void SetFirstMomentumTipShown(bool shown) { m_bFirstMomentumTip = shown; }
    bool GetSavedFlagB5() const { return SGameState::GetBit(m_state.uFlagsB, SGameState::kB5); }
    void SetSavedFlagB5(uint32_t v) { SGameState::SetBit(m_state.uFlagsB, SGameState::kB5, v & 1u); }
    bool GetSavedFlagB6() const { return SGameState::GetBit(m_state.uFlagsB, SGameState::kB6); }
    void SetSavedFlagB6(uint32_t v) { SGameState::SetBit(m_state.uFlagsB, SGameState::kB6, v & 1u); }
    bool GetSavedFlagB7() const { return SGameState::GetBit(m_state.uFlagsB, SGameState::kB7); }
    void SetSavedFlagB7(uint32_t v) { SGameState::SetBit(m_state.uFlagsB, SGameState::kB7, v & 1u); }
    bool GetSavedFlagC1() const { return SGameState::GetBit(m_state.uFlagsC, SGameState::kC1); }
    void SetSavedFlagC1(uint32_t v) { SGameState::SetBit(m_state.uFlagsC, SGameState::kC1, v & 1u); }
    // The team menu's named-team notice is shown once per saved game (flag C1, which a
    // carry-over load sets: the carried team has had it).
    bool IsTeamNoticeShown() const { return GetSavedFlagC1(); }
    void SetTeamNoticeShown(bool shown) { SetSavedFlagC1(shown ? 1u : 0u); }
    bool IsRecallActive() const;
    void SetRecallActive(uint32_t v) { SGameState::SetBit(m_state.uFlagsA, SGameState::kA2Recall, v & 1u); }
    bool GetPlayerSavedFlag(int32_t player) const;
    bool TestPlayerSavedFlag(int32_t player) const;
    void SetPlayerSavedFlag(int32_t player);
    bool GetEpilogue(int32_t bit) const;
    void SetEpilogue(int32_t bit, bool on);
    void PushSpecialValue(uint32_t value);
    void PopSpecialValue();
    uint32_t* GetSpecialValueAddress() { return &m_state.uEpilogue; }
    // Zone flags of a zone by name: the zone information system gives the zone's flag
    // index; a zone it does not know, or an index above 39, changes nothing and reads false.
    void GetZoneFlag(handle_str<0> zone, int32_t set, int32_t bit, bool on);
    bool TestZoneFlag(handle_str<0> zone, int32_t set, int32_t bit) const;
    // The chosen responses of the conversation files: bit (0..63) of file (0..31) of the
    // zone, in the zone's flag sets; zones past index 39 keep none.
    void SetZoneConversationBit(handle_str<0> zone, int32_t file, int32_t bit, bool on)
    {
        GetZoneFlag(zone, file, bit, on);
    }
    bool TestZoneConversationBit(handle_str<0> zone, int32_t file, int32_t bit) const
    {
        return TestZoneFlag(zone, file, bit);
    }
    void CompleteMission(const char* scriptName);
    const char* GetMissionScriptName() const { return m_state.acMissionScript; }
    float GetRecallValue() const { return m_state.fRecallCountdown; }
    void SetRecallValue(float v) { m_state.fRecallCountdown = v; }
    void SetCurrentZoneTitle(const char* text);
    const char* GetCurrentZoneTitle() const { return m_state.acReturnZone; }
    void SetZoneTitlePosition(const float* p);
    void GetZoneTitlePosition(float* out) const;
    int32_t GetCurrentAct() const { return m_state.uAct; }
    void SetCurrentAct(int32_t act, bool force);
    void OnActChange(bool) {}
    uint32_t GetDifficulty() const override { return m_state.uDifficulty; }
    void SetDifficulty(uint32_t d) { m_state.uDifficulty = d; }
    static bool GetEnemyLevel(int32_t level, int32_t* out);
    // On hard difficulty (2) every playable character below level 30 is raised to it, and a
    // team record takes the experience of level 10. PrepareHardTeam and ApplyDefaultStats
    // are the new-game flows' names for it.
    void ApplyDifficultyLevels();
    void PrepareHardTeam() { ApplyDifficultyLevels(); }
    void ApplyDefaultStats() { ApplyDifficultyLevels(); }
    uint32_t GetNetMode() const { return m_state.uModeWord & 3u; }
    void SetNetMode(uint32_t mode) { m_state.uModeWord = (m_state.uModeWord & ~3u) | (mode & 3u); }
    float GetAutoSpend() const { return m_state.fAutoSpend; }
    void SetAutoSpend(float t) { m_state.fAutoSpend = t; }
    uint32_t GetSavedWord() const { return m_state.uSavedWord; }
    void SetSavedWord(uint32_t w) { m_state.uSavedWord = w; }
    // The mission timer with no second value.
    void StartMissionTimer(float seconds, const char* scriptName)
    {
        StartMissionTimer(seconds, 0.0f, scriptName);
    }
    bool IsMissionTimerRunning() const
    {
        return SGameState::GetBit(m_state.uFlagsA, SGameState::kA1TimerRunning);
    }
    // The script the frame last ran when the mission timer expired (empty when none).
    const char* GetLastRunScript() const { return m_sLastRunScript.c_str(); }

    // Drops, pickups and rewards (the world around them through GetLootHost).
    bool DropLoot(const char* itemName, uint32_t entity);
    void SpawnInventoryItem(int32_t typeIndex, uint32_t entity);
    void OnActorDeath(int32_t dropClass, uint32_t victim, bool fewPiles);
    bool DropTreasure(uint32_t entity);
    bool CombatReward(int32_t kind, const SVec3& point);
    bool DropItemEntity(const SItemHandle& item, int32_t count, const SVec3& point);
    // An item the player's hero took: the pickup sound of its kind (not when quiet) and
    // the pickup counted in the zone's statistics.
    void OnInventoryPickup(int32_t player, const SItemHandle& item, bool quiet);
    bool SpawnEntityBurst(const char* definition, int32_t count, const SVec3& point);
    void SpawnOrbs(int32_t count, const SVec3& point);
    void DropPartyBonus(uint32_t victim);
    void DropMoney(int32_t total, uint32_t victim);
    int32_t ComputeMoneyValue(uint32_t victim);
    int32_t GetInventoryLimit(const SVec3& point);

    // Mission timer, trivia, button combo, Vorkan start and the Vorkan chain.
    void StartMissionTimer(float total, float second, const char* scriptName);
    bool AddMissionTimer(float seconds);
    bool PauseMissionTimer();
    bool ResumeMissionTimer();
    bool StopMissionTimer();
    uint32_t GetMissionTimer(float* remaining, float* second, uint32_t* third) const;
    float GetMissionTimerFraction() const;
    uint8_t GetTriviaValue(int32_t act) const;
    int32_t SetTriviaValue(int32_t act, uint8_t counter);
    bool IsTriviaAnswered(int32_t act, int32_t question) const;
    void MarkTriviaAnswered(int32_t act, int32_t question);
    int32_t ClearTrivia();
    int32_t ClearControlLocks();
    void NoOp82() {}
    void StartVorkanMode(float factor, float duration);
    void StartScreenDim(uint32_t speaker);
    void StartButtonComboChallenge(int32_t count, float duration, uint32_t success, uint32_t failure);
    const SButtonCombo& GetButtonCombo() const { return m_combo; }
    void UpdateButtonCombo();
    // In competitive co-op of two or more players: the heroes under AI control leave the
    // scene, and a game over is queued once no hero lives.
    void UpdateCoopRecovery();
    // Every dead hero comes back beside a living one (competitive play ends).
    void ResurrectFallenHeroes();
    void ResetVorkanChain() { m_chain.Reset(); }
    void AddToVorkanChain(uint8_t key, uint32_t entity);
    void RemoveFromVorkanChain(uint32_t entity);
    int32_t GetVorkanChainCount() const { return m_chain.m_iUsed; }
    uint32_t GetVorkanChainLead(uint32_t defaultHandle) const;
    float GetVorkanChainStartTime() const { return m_chain.m_fStartTime; }
    const SVorkanChain& GetVorkanChain() const { return m_chain; }
    // The actor leaves the start of the team special: it leaves the chain, and with no
    // member left the mode ends when the actor's animation does.
    void VorkanModeHelper(uint32_t actor);
    float GetVorkanModeEnd() const { return m_fVorkanEnd; }
    float GetFadeEnd() const { return m_fFadeEnd; }
    float GetFadeIntensity() const { return m_fFadeIntensity; }
    bool IsScreenDimOn() const { return (m_uRuntime0 & kRt0ConversationDim) != 0; }

    // Hint markers over entities.
    uint32_t AddHintMarker(uint32_t entity, const char* model, uint8_t hintType, float duration);
    void RemoveHintMarker(uint32_t entity, uint8_t hintType);
    void RegisterHintIcon(uint32_t entity, const char* model, uint8_t hintType, float duration) override
    {
        AddHintMarker(entity, model, hintType, duration);
    }
    void WithdrawHintIcon(uint32_t entity, uint8_t hintType) override { RemoveHintMarker(entity, hintType); }
    void ReleaseHintMarker(uint32_t marker) { m_hintMarkers.Release(marker); }
    void UpdateHintMarkers() { m_hintMarkers.Update(m_fGameTime); }
    void ClearHintMarkers() { m_hintMarkers.Clear(); }
    const CHintMarkers& GetHintMarkers() const { return m_hintMarkers; }

    // Checkpoints.
    void PushCheckpoint();
    void PopCheckpoint(bool discard);
    void CompareWithCheckpoint();
    int32_t GetCheckpointCount() const { return m_iCheckpoints; }

    // Item serial numbers.
    int32_t TakeItemSerial() { return m_iItemSerial++; }
    // The serial counter becomes the inventory's highest serial plus one.
    void NextItemSerial();
    int32_t GetItemSerial() const { return m_iItemSerial; }

    // Team anchor, floor height.
    uint32_t GetPlayerTeamHandle() const { return m_uTeamAnchor; }
    void SetPlayerTeamHandle(uint32_t h) { m_uTeamAnchor = h; }
    float GetReviveValue() const override { return m_fFloorHeight; }
    void SetReviveValue(float v) { m_fFloorHeight = v; }

    // Player slots 0..3 (other indexes read none and change nothing).
    handle_str<0> GetPlayerCharacter(int32_t player) const;
    // The live record of the player's hero; null without a hero or a record.
    SCharacterRecord* GetPlayerCharacterRecord(int32_t player) const;
    handle_str<0> GetPendingCharacter(int32_t player) const;
    void SetPendingCharacter(int32_t player, handle_str<0> character);
    const char* GetPlayerDisplayName(int32_t player) const;
    void SetPlayerName(int32_t player, const char* name);
    void ClearPlayerNames();
    // True when the name stored for the player (its hero package) differs from the text,
    // ignoring case; any other index differs.
    bool IsPlayerCharacterNot(int32_t player, const char* text) const;
    int32_t GetPlayerSlotIndex(int32_t player) const;
    bool GetPlayerSlotHuman(int32_t player) const;

    // Hero list and objective categories.
    int32_t GetHeroCount() const { return m_iHeroCount; }
    uint32_t GetHero(int32_t index) const
    {
        return index >= 0 && index < m_iHeroCount ? m_auHeroes[index] : 0u;
    }
    // Entity code walks the heroes in list order through the game's interface.
    uint32_t GetPlayerHeroName(int32_t index) override { return GetHero(index); }
    int32_t GetHeroController(int32_t index) const
    {
        return index >= 0 && index < kPlayers ? m_aiHeroControllers[index] : -1;
    }
    bool AddHero(uint32_t handle);
    void ClearHeroes() { m_iHeroCount = 0; }
    // The valid hero actors of the player (-1: every player) in list order; the count.
    int32_t GetHeroes(uint32_t (&out)[kPlayers], int32_t player) const;
    // True when some valid hero may use its special attack (its special-allowed state).
    bool ApplyCharacterState() const;
    // The join timers: the game time from which player i's downed hero may be revived;
    // PlayerJoinTimer starts it at 5 s plus 5 s for each active player.
    float GetPlayerFloat(int32_t i) const { return i >= 0 && i < kPlayers ? m_afJoinTimers[i] : 0.0f; }
    void PlayerJoinTimer(int32_t i);
    // Heroes, controllers and characters of the player slots.
    void ChangeActivatingHero(int32_t player, handle_str<0> character);
    int32_t FindPlayerByName(const char* name) const override;
    int32_t ClassifyName(const char* name) const override;
    void ResetPlayerSlots();
    // Records which player drives each of the first four heroes (the player actor table's
    // hero of its player slot), -1 for the others; with keep set, and fewer than four
    // players active, a dead hero keeps no player. Keep is stored as the
    // keep-controllers flag.
    void SetPlayerSlotActive(bool keep);
    bool GetKeepControllers() const { return m_bKeepControllers != 0; }
    // The game state bit that blocks the players' hero switches.
    bool IsHandOverLocked() const { return (m_uRuntime1 & kRt1HandOverLock) != 0; }
    void SetHandOverLocked(bool on) { SetBits(m_uRuntime1, kRt1HandOverLock, on); }
    // Moves the characters down over empty slots (their slot players with them), then
    // gives empty slots' players to characters that have none.
    void BuildTeam();
    int32_t GetSlotPlayer(int32_t slot) const
    {
        return slot >= 0 && slot < kPlayers ? m_aiSlotPlayers[slot] : -1;
    }
    void SetSlotPlayer(int32_t slot, int32_t player)
    {
        if (slot >= 0 && slot < kPlayers) m_aiSlotPlayers[slot] = player;
    }
    void SpawnHeroes(bool keep, bool rejoin);
    // The hero the game last assigned to a player (the lead hero); 0 for none.
    uint32_t GetLeadHero() const { return m_uLastAssignedHero; }
    void SetLeadHero(uint32_t handle) { m_uLastAssignedHero = handle; }
    void AssignPlayerHero(CActor* actor, int32_t player);
    CActor* CreateHero(const char* character, int32_t player);
    // Places the heroes that have no place yet at the zone's player starts; the number
    // placed. Heroes no start took are removed.
    int32_t PlaceHeroesAtStart(const char* startName, const char* linkName);
    void ClearObjectiveCategories() { m_iCategories = 0; }
    void AddObjectiveCategory(const char* name);
    bool HasObjectiveCategory(const char* name) const;

    // Lights.
    void SetPartyLightRadius(float r) { m_fPartyRadius = r; }
    float GetPartyLightRadius() const { return m_fPartyRadius; }
    void SetPartyLightRadiusScale(float value, float duration);
    float GetPartyLightRadiusScale() const { return m_fRadiusScale; }
    void SetPartyLightColor(float r, float g, float b, float duration);
    const SColor& GetPartyLightColor() const { return m_partyColor; }
    void SetBossPartyLightColor(float r, float g, float b) { m_bossColor = {r, g, b, 1.0f}; }
    const SColor& GetBossPartyLightColor() const { return m_bossColor; }
    void SetAmbientLightColor(float r, float g, float b, float duration);
    const SColor& GetAmbientLightColor() const { return m_ambientColor; }
    void ResetLightSmoothing() { m_fSmoothingMark = -1.0f; }
    // The party light (PartyLight.cpp): placed each frame over the party, the boss or the
    // conversation's speaker in the zone's light table.
    void UpdatePartyLight();
    void ClearTargetEntities() { m_uDefaultTarget = m_uBossLightEntity = 0; }
    void SetDefaultTarget(uint32_t handle) { m_uDefaultTarget = handle; }
    uint32_t GetDefaultTarget() const { return m_uDefaultTarget; }
    // Set once the HUD reminded the players to join in this game.
    bool GetJoinReminder() const { return m_bJoinReminder; }
    void SetJoinReminder(bool on) { m_bJoinReminder = on; }
    void SetBossPartyLightEntity(uint32_t handle) { m_uBossLightEntity = handle; }
    // Takes the party light out of the zone's light table.
    void ResetPickTargets();
    int32_t GetPartyLightIndex() const { return m_partyLight.iIndex; }
    float GetSmoothingMark() const { return m_fSmoothingMark; }

    // Saving and loading. The save fails when any block does not fit the stream. A read
    // checks the whole stream (sizes, markers, counts) before it changes anything and
    // refuses a damaged or short stream, leaving the running game as it was. Mode 0 a plain
    // load, 1 a carry-over load of the team part only, 2 and 3 loads that end the session.
    bool WriteSaveGame(CSaveGameStream& stream);
    bool ReadSaveGame(CSaveGameStream& stream, int32_t mode, bool fromNetwork);
    // A stream that came over the network: read only when its sender is the session's host.
    bool ReadNetworkSaveGame(CSaveGameStream& stream, int32_t mode, uint64_t sender, uint64_t host);
    // The store whose map sections the save carries (none: the sections are written
    // cleared and read for their checks only).
    void SetZoneStateStore(EntityStateStore* store) { m_pZoneStore = store; }

    uint32_t GetUpdateCount() const { return m_uUpdates; }
    float GetPauseOffsetAdded() const { return m_fPauseAdded; }

  private:
    static void SetBits(uint8_t& byte, uint8_t bits, bool on)
    {
        byte = on ? uint8_t(byte | bits) : uint8_t(byte & ~bits);
    }
    void Trace(const char* step)
    {
        if (m_pfnTrace) m_pfnTrace(step);
    }
    static constexpr uint16_t kDefaultTeamNameText = 3615;
    static constexpr uint16_t kTalentHintText = 1149;
    void SetDefaultState();
    void UpdateSlowMotion();
    void UpdateLightFades();
    void UpdateAmbientFade();
    void UpdateRecallCountdown();
    void UpdateMissionTimer();
    // Counts the party's revive countdowns down; a fallen hero whose wait ends is named
    // in a HUD message (Players.cpp).
    void UpdateCharacterTimers();
    void UpdateScreenFades();
    void RunMissionScript(const char* name);
    void AddPause(float seconds);

    CMap* m_pMap;
    uint32_t m_uTeamAnchor = 0;
    handle_str<0> m_ahPlayerChars[kPlayers];
    handle_str<0> m_ahPendingChars[kPlayers];
    quib::string_vs<65> m_asPlayerNames[kPlayers];

    SColor m_partyColor;
    float m_fPartyFadeDuration = 0, m_fPartyFadeStart = 0;
    SColor m_partyTarget, m_partyStart;
    float m_fAmbientFadeDuration = 0, m_fAmbientFadeStart = 0;
    SColor m_ambientColor, m_ambientTarget, m_ambientStart;
    SColor m_bossColor;
    float m_fPartyRadius = 230.0f;
    float m_fRadiusScale = 1.0f, m_fScaleFadeDuration = 0, m_fScaleFadeStart = 0, m_fScaleTarget = 0,
          m_fScaleStart = 0;
    float m_fSmoothingMark = -1.0f;
    struct SPartyLight
    {
        int32_t iIndex = -1;
        SVec3 vSmoothedOffset = {0, 0, 0};
        uint8_t uFlags = 0; // bit 0: enabled in the scene
        float fLastRadius = 0;
        SVec3 vLastPosition = {0, 0, 0};
        SVec3 vLastOffset = {0, 0, 0};
        // The last ceiling probe: its centre and height and the point it gave. The probe
        // runs again only when those change or the zone does (ResetPickTargets).
        bool bProbed = false;
        SVec3 vProbedCentre = {0, 0, 0};
        float fProbedHeight = 0;
        SVec3 vProbedPoint = {0, 0, 0};
    } m_partyLight;
    uint32_t m_uDefaultTarget = 0;
    bool m_bJoinReminder = false;
    uint32_t m_uBossLightEntity = 0;
    void LightAtEntity(uint32_t handle, const SColor& color, float radius, float height);
    void PlacePartyLight(const SVec3& centre, const SVec3& offset, const SColor& color, bool on, float radius,
                         float height, bool probe);
    void SmoothPartyLight(float& radius, SVec3& position, SVec3& offset);
    SVec3 ProbePartyLightPoint(const SVec3& centre, float height);
    // Gives the zone the game object's ambient colour.
    void ApplyAmbientColor();
    float m_vLastCamera[3] = {1e30f, 0.0f, 0.0f};

    int32_t m_iMinutesSound = -1;
    int32_t m_iSecondsSound = -1;
    float m_fGameTime = 0.0f;
    float m_fFrameTime = kMinFrameTime;
    float m_fPlayTimeMark = 0.0f;
    float m_fLockAll = 0.0f;
    float m_afLockPlayer[kPlayers] = {};
    float m_fSlowFactor = 1.0f, m_fSlowHeld = 1.0f, m_fSlowEnd = 0.0f, m_fSlowStart = 0.0f,
          m_fSlowRampStart = 0.0f;
    int32_t m_iGameOverReason = 0;
    quib::string_vs<257> m_sGameOverText;
    int32_t m_aiPlayerControllers[kPlayers] = {-1, -1, -1, -1};
    uint8_t m_auPlayerHuman[kPlayers] = {};
    int32_t m_aiHeroControllers[kPlayers] = {-1, -1, -1, -1};
    int32_t m_aiSlotPlayers[kPlayers] = {-1, -1, -1, -1};
    uint8_t m_bKeepControllers = 0;
    uint32_t m_uLastAssignedHero = 0;
    uint32_t m_auHeroes[kPlayers] = {};
    int32_t m_iHeroCount = 0;
    handle_str<0> m_ahCategories[4];
    int32_t m_iCategories = 0;

    SGameState m_state;
    SGameState m_aCheckpoints[2];
    uint8_t m_uCheckpointInUse = 0;
    int32_t m_iCheckpoints = 0;

    int32_t m_iItemSerial = 1;
    float m_fCoopStart = 0.0f;
    float m_fCoopRecovery = 0.0f;
    float m_fFadeEnd = 0.0f;
    float m_fVorkanEnd = -1.0f;
    float m_fFadeIntensity = 0.0f;
    float m_fBrightness = 1.0f;
    SVorkanChain m_chain;
    SButtonCombo m_combo;
    CHintMarkers m_hintMarkers;
    float m_fFloorHeight = kNoFloor;
    float m_fAuxTime = 0.0f;
    float m_afJoinTimers[kPlayers] = {};
    uint32_t m_uPushedEpilogue = 0;
    uint32_t m_uSpecialMode = 0;
    bool m_bChallengeMode = false;
    bool m_bFirstMomentumTip = false;
    bool m_bChallengeInputLock = false;
    uint8_t m_uRuntime0 = 0;
    uint8_t m_uRuntime1 = 0;
    uint8_t m_uRuntimeByte = 0;

    FrameTraceFn m_pfnTrace = nullptr;
    bool m_bOwnsResetCommand = false;
    quib::string_vs<65> m_sLastRunScript;
    uint32_t m_uUpdates = 0;
    float m_fPauseAdded = 0.0f;
    EntityStateStore* m_pZoneStore = nullptr;
};

CGame& GetGameObject();
// Tells the entity framework which actors hold the players' slots (the game's heroes).
void InstallHeroPlayerSlots();

// The build kind read from the "build" setting at start-up: "e3" 4, "demo"/"demo1" 1,
// "demo2" 2, "demo3" 3, anything else 0.
int32_t GetBuildKind();

// The switches the game object registers as user-interface variables.
struct SGameSwitches
{
    bool bAiActive = true;
    // The script's all-AI-active switch ("setallaiactive").
    bool bAllAiActive = true;
    bool bAiEnemies = true;
    bool bFriendlyFire = false;
    bool bDisplayFlash = true;
    bool bDisplayPos = false;
    // The decal switch: while off, showing and hiding actors leaves their decals alone.
    bool bDecals = true;
    float fPartyLightHeight = 0.0f;
    float fPartyLightRadius = 0.0f;
};
SGameSwitches& GetGameSwitches();
// Registers "version", the five toggles and the four party-light adjustments.
void RegisterGameVariables();
