// The circling fliers' shared flight (bosses 1, 3 and 11): the take-off hop, the choice of
// a free corner around the hero, the flight to it and the cornered phase. Each boss keeps
// these in its own words of the boss record, named by a layout.
#pragma once
#include <cstdint>

class CActor;
class CActorAIDecision;
struct SActorControl;

struct SCirclingLayout
{
    int32_t m_iStep;         // 0 choose a corner, 1 fly to it
    int32_t m_iCornered;     // 1 when no corner was free
    int32_t m_iCorner;       // corner index 0..3
    int32_t m_iCornerTime;   // game time at which the corner changes (f32)
    int32_t m_iCorneredTime; // game time after which the cornered phase may end (f32)
    int32_t m_aiMemory[3];   // the hero's remembered position (f32 each)
    int32_t m_aiGoal[3];     // the flight goal (f32 each)
    const float (*m_pCorners)[2];
    float m_fGoalHeight; // added to the hero's height, capped at kCirclingCeiling
};

constexpr float kCirclingCeiling = 190.0f;
// The corners of bosses 1 and 3 around the hero: ahead, right, left, behind at 200.
extern const float kCirclingCorners200[4][2];
// The goal height above a hero at `heroZ`.
float CirclingGoalHeight(float heroZ, float add);
// The take-off: a first jump and, 0.5 s later, a second (hop word and its time word).
void CirclingTakeOff(CActorAIDecision* brain, SActorControl* control, int32_t hopWord, int32_t hopTimeWord);
// Changes the corner once its time has passed and, with no corner held, tests up to three
// corners around the hero with a swept box; none free leaves the flier cornered. The
// number of corners tested.
int32_t CirclingChooseCorner(CActorAIDecision* brain, const CActor* hero, const SCirclingLayout& layout);
// The flight to the held corner: follows a hero that moved, rises or sinks toward the goal
// and takes the next corner on arrival.
void CirclingFlyToGoal(CActorAIDecision* brain, SActorControl* control, const CActor* hero,
                       const SCirclingLayout& layout);
// The cornered phase's end: after its time, with the "SMASH" chain, the flier smashes and
// starts choosing corners again.
void CirclingCornered(CActorAIDecision* brain, SActorControl* control, const SCirclingLayout& layout);
// The flight of bosses 1 and 3 past their weak step: the cornered phase, the take-off of a
// flier on the ground, the corner choice and the flight to it; true when the flier flies
// to a corner this think (its attacks may follow).
bool CirclingFlight(CActorAIDecision* brain, SActorControl* control, const CActor* hero,
                    const SCirclingLayout& layout, int32_t hopWord, int32_t hopTimeWord);
// The horizontal distance h to the hero and the slope s = (actor height - hero height) / h.
void CirclingSlope(const CActor* actor, const CActor* hero, float& h, float& s);
