// Support of the entity kind tests: kinds spawned from definitions written as XML text
// with a local box, and actors placed where a test needs them.
#pragma once
#include <string>

#include "GameEntityTestSupport.h"
#include "actors/Actor.h"

class KindsFixture : public GameEntityFixture
{
  protected:
    void SetUp() override;
    // Loads one definition of the class with the keys and spawns it with the box.
    CEntity* SpawnKind(const char* cls, const std::string& keys, SVec3 origin, SVec3 angles, SVec3 lo,
                       SVec3 hi);
    template <class T>
    T* Spawn(const char* cls, const std::string& keys, SVec3 origin = {0, 0, 0}, SVec3 angles = {0, 0, 0},
             SVec3 lo = {-50, -50, 0}, SVec3 hi = {50, 50, 100})
    {
        return static_cast<T*>(SpawnKind(cls, keys, origin, angles, lo, hi));
    }
    // An enabled actor at the point.
    CActor* SpawnActor(SVec3 origin);
    // An actor of the hero team that is the hero of the player.
    CActor* SpawnHero(int32_t player, SVec3 origin, bool ai = false);
    // Runs the scheduler in steps of 0.01 s up to the time.
    void RunFor(float seconds);

    float m_fNow = 1.0f;
};
