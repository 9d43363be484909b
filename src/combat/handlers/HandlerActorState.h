// Per-actor values of the interaction, telekinesis and thrown-weapon handlers that live
// beside the actor (its entity slot has no room): the push-lock bit, the telekinesis
// flag byte and time, the returning projectile it steers and a seized victim's hold
// timer. One record per world
// slot, reset when the slot changes hands.
#pragma once
#include <cstdint>

class CActor;

struct SHandlerActorSideState
{
    uint32_t m_uOwner = 0;
    // Set from lock-on until the push-pull exit: the actor and its object move as a couple.
    bool m_bPushLock = false;
    // Bit 1: holding an object by telekinesis.
    uint8_t m_uTelekinesisFlags = 0;
    float m_fLastTelekinesisTime = 0.0f;
    // The returning projectile the actor steers (0 none).
    uint32_t m_uProjectile = 0;
    // How long a seized victim has been held; a lunge's touch restarts it.
    float m_fHoldTimer = 0.0f;
};

// The actor's record; null for null.
SHandlerActorSideState* GetHandlerSideState(const CActor* actor);
bool IsPushLocked(const CActor* actor);
