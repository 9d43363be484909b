// Player control: the per-player record a player's actor carries (node timings, the
// button hint, the affect times), the player actor and previous-hero tables, the
// hand-over between a player and the AI, the party's seating and the target labels.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"

class CActor;

struct SPlayerControlRecord
{
    static constexpr int32_t kFirstAffect = 15;
    static constexpr int32_t kAffects = 27;
    static constexpr int32_t kNoButton = 30;
    float m_afNodeTiming[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    int32_t m_iHintStyle = 0;
    int32_t m_iHintButton = kNoButton;
    uint32_t m_uHintHandle = 0;
    float m_afAffectTimes[kAffects] = {};
};

// The pool of the four records: test access to the records in use and a reset that
// frees them all (handles taken before stop naming a record).
int32_t GetPlayerControlRecordsInUse();
void ResetPlayerControlRecords();

// The player actor table: the actor each player slot 0..3 controls, the empty handle for
// none (another index reads none). The previous hero is the quick-swap target, 0 for none.
uint32_t GetPlayerActor(int32_t slot);
uint32_t GetPreviousHero(int32_t slot);
void ClearPreviousHero(int32_t slot);
// Clears both tables without handing any actor over (a zone load starts them anew).
void ResetPlayerActorTable();
// Gives the slot's player the actor (the empty handle clears the slot), handing the old
// one back to the AI; see ActorHandOver.cpp.
void SetPlayerActor(int32_t slot, uint32_t actor);
// Gives the player of the slot the next living AI-controlled actor of the team flag; the
// handle of the actor now controlled, 0 when none could be had.
uint32_t StartPlayerControl(int32_t teamFlag, int32_t slot);

// The actor that stands for the player in conversations and scripts; 0 for none.
uint32_t GetActivePlayerActor();
// Gives every active player a living hero of the party.
void SeatPartyPlayers();

// The name label the HUD shows for each player's target.
struct STargetLabel
{
    uint32_t m_uText = 0;
    uint32_t m_uTarget = 0;
};
STargetLabel& GetTargetLabel(int32_t slot);
void ResetTargetLabelTable();

// What the hand-over tells the services around it. The game installs its own; a test
// installs one that records.
class IPlayerControlHost
{
  public:
    virtual ~IPlayerControlHost() = default;
    // The player slot has an active controller.
    virtual bool IsControllerActive(int32_t slot) = 0;
    // Rich presence of the slot's controller: the actor's definition name, then on success
    // the level and the "ingame" status.
    virtual void ReportPresence(int32_t slot, const char* definition, int32_t level) = 0;
    // The camera moves to the point at once.
    virtual void SnapCamera(const SVec3& point) = 0;
    // The HUD's hero frames note the change.
    virtual void MarkHudFrameTime() = 0;
    // A running simulator course: whether one runs, its per-hero timers and whether it
    // keeps the camera where it is.
    virtual bool IsCourseActive() = 0;
    virtual void StartCourseTimer(const char* character) = 0;
    virtual void StopCourseTimer(const char* character) = 0;
    virtual bool CourseSuppressesCameraSnap() = 0;
    // The primary controller's index (-1 for none).
    virtual int32_t GetPrimaryController() = 0;
};
// Null restores the game's own.
void SetPlayerControlHost(IPlayerControlHost* host);
IPlayerControlHost& GetPlayerControlHost();
