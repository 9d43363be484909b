// What the simulator asks of the zone's entities: the heroes and enemies, the start and
// spawn markers, the objective entities named after the arena, and the popup that offers
// the course hero to a player.
#pragma once
#include <cstdint>

#include "core/MathUtils.h"
#include "simulator/SimulatorRecords.h"

class CActor;
class CEntity;
class CGameEntity;

class CSimulatorWorld
{
  public:
    static constexpr int kMaxActors = 64;
    // The actors of the hero team, in the world's order.
    void GatherHeroes();
    int32_t HeroCount() const { return m_iHeroes; }
    CActor* Hero(int32_t i) const { return m_apHeroes[i]; }
    // The living actors of the enemy team, nearest to the point first.
    int32_t GatherEnemiesByDistance(const SVec3& from, CActor* (&out)[kMaxActors]) const;
    // Every actor of the enemy team.
    int32_t GatherEnemies(CActor* (&out)[kMaxActors]) const;
    // Every actor whose current target is the entity, nearest to it first.
    static int32_t GatherAttackersOf(uint32_t handle, CActor* (&out)[kMaxActors]);

    void FadeInZoneEntities();
    // The markers whose id is above 4, at most 50.
    void CollectSpawnPoints(SSimulatorCourseState::SHandles& out);
    // The entities named after base (N, N0, N00, N1, N01, ... N19, N019), treated for a
    // list of the given team: enabled, they join the team and become course actors with
    // health from the average hero health; otherwise they are activated once.
    void BuildObjectiveList(const char* base, SSimulatorCourseState::SHandles& out, int32_t team,
                            bool enabled, bool hint, bool protect, float averageHealth);
    void DisableWeaponPickups();

    // The marker id of a spawn marker; -1 for another entity.
    static int32_t MarkerId(uint32_t handle);
    static bool FindHeroStart(SVec3& out);
    static CActor* FindHeroByCharacter(uint16_t character);
    static void OfferHeroChoice(const char* heroName);
    // The first player-controlled hero (0: none).
    static uint32_t FirstPlayerHero();
    // The position of the first player-controlled hero, else the world's origin.
    static SVec3 ReferencePosition();
    static bool InView(const SVec3& at, float margin);

  private:
    CActor* m_apHeroes[kMaxActors] = {};
    int32_t m_iHeroes = 0;
};

// The entity joins the team as a course entity: its team switch goes, and a protect
// entity carries the protected flag.
void JoinCourseTeam(CEntity* entity, int32_t team, bool protect);
// Gives the entity the powerup of that name; false when there is none of the name.
bool GiveNamedPowerup(CGameEntity* entity, const char* name);
