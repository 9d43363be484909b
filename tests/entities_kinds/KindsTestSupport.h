// Support of the entity kind tests: kinds spawned from definitions written as XML text
// with a local box, and actors placed where a test needs them.
#pragma once
#include <string>

#include "GameEntityTestSupport.h"
#include "actors/Actor.h"
#include "game/session/Loot.h"

// A loot host that counts the drops asked of it: victims asked for are ordinary drops,
// origins asked for are final drops; the pickups near a point and the course are set.
class CKindsLootHost final : public ILootHost
{
  public:
    bool GetEntityOrigin(uint32_t, SVec3&) override { return ++m_iOrigins, false; }
    bool GetVictim(uint32_t, SLootVictim&) override { return ++m_iVictims, false; }
    int32_t CountEntitiesNear(const SVec3&, float) override { return m_iNear; }
    int32_t GetHeroes(SLootHero*, int32_t) override { return 0; }
    bool IsCourseActive() override { return m_bCourse; }
    const char* GetComicCharacterName() override { return nullptr; }
    int32_t CountPickups() override { return 0; }
    uint32_t SpawnFromDefinition(const char*, const SVec3&, float, uint32_t&) override { return 0; }
    bool BindItem(uint32_t, const SItemHandle&, int32_t) override { return false; }
    void SetGlow(uint32_t, int32_t) override {}
    void ActivateEmpty(uint32_t) override {}
    void Launch(uint32_t, const SVec3&, bool) override {}

    bool m_bCourse = false;
    int32_t m_iNear = 0;
    int32_t m_iOrigins = 0;
    int32_t m_iVictims = 0;
};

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
