// The team buttons of the four players: revive, regroup, hero switch, team orders, the
// AI's take-over while PANIC is held and the power slots.
#include "actors/PlayerButtons.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorPlayerControl.h"
#include "actors/ActorTeam.h"
#include "ai/IAI.h"
#include "characters/CharacterRecord.h"
#include "combat/CombatSystem.h"
#include "core/Clock.h"
#include "game/camera/Camera.h"
#include "game/options/Options.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "script/ConversationSystem.h"
#include "simulator/Simulator.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// Turns each player's held, pressed and released action masks into calls on that player's hero,
// the AI, the HUD and the menu sounds. RunPlayerButtons calls the four handlers for a slot in a
// fixed order, and each looks its hero up again through GetPlayerSlotActor, so a hero switch made
// by the first is seen by the other three in the same pass. The d-pad has several uses: with PANIC
// it gives team orders, with POWER it cycles power slots, and with neither it switches heroes. The
// order cooldown is reached through TeamOrderCooldown; only the think counters are stored here.
constexpr int32_t kPlayers = 4;
constexpr uint32_t Bit(int32_t action) { return 1u << action; }
constexpr uint32_t kAttack = Bit(4), kPower = Bit(7), kBlock = Bit(12), kPanic = Bit(13);
constexpr int32_t kDpadUp = 14, kDpadDown = 15, kDpadRight = 16, kDpadLeft = 17;
constexpr uint32_t kDpad = Bit(kDpadUp) | Bit(kDpadDown) | Bit(kDpadRight) | Bit(kDpadLeft);
// The d-pad actions of team slots 0..3 and of power slots 0..3.
constexpr int32_t kTeamSlotActions[4] = {kDpadUp, kDpadRight, kDpadLeft, kDpadDown};
// Not the same order as the team table: d-pad down is power slot 0 but team slot 3, and up is
// power slot 3 but team slot 0.
constexpr int32_t kPowerSlotActions[4] = {kDpadDown, kDpadRight, kDpadLeft, kDpadUp};
// The order codes of team slots 0..3; slot 2 has the AI think instead.
constexpr uint8_t kOrderCodes[4] = {3, 2, 2, 1};
constexpr int32_t kRegroupEffect = 12, kRegroupSound = 15;
constexpr int32_t kAffirmCategory = 19;

// Raised by Think alone; ResetPlayerButtonCooldowns leaves these counts as they are.
int32_t g_aiThinks[kPlayers] = {};

bool IsPlayer(int32_t p)
{
    return p >= 0 && p < kPlayers;
}

int32_t Heroes(uint32_t (&out)[CGame::kPlayers])
{
    return GetGameObject().GetHeroes(out, -1);
}

// The one d-pad action of the table pressed this frame while it is the only one held;
// -1 for none.
int32_t SingleDpadSlot(const IController& c, const int32_t (&actions)[4])
{
    const uint32_t held = c.GetActionMask() & kDpad;
    const uint32_t pressed = c.GetPressedMask() & kDpad;
    // Fires once per press: on the next frame the direction is still held but no longer pressed,
    // so the masks differ. Pressing right while up is held gives two held bits and also returns
    // -1.
    if (std::popcount(held) != 1 || pressed != held) return -1;
    // The result is the position in the table passed in, so d-pad right gives 1 with either table.
    for (int32_t i = 0; i < 4; ++i)
        if (pressed == Bit(actions[i])) return i;
    return -1;
}

// Indexes the counter by player unchecked, so callers must have tested the slot with IsPlayer
// first.
void Think(CActor* actor, int32_t player, bool flag)
{
    GetAi().ThinkForActor(actor, flag);
    ++g_aiThinks[player];
}

// Some hero of the party is under AI control and alive: the game has other players'
// heroes to think about.
bool HasLivingAiHero()
{
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = Heroes(heroes);
    for (int32_t i = 0; i < count; ++i)
        if (const CActor* hero = GetActor(heroes[i]); hero && hero->IsAiControlled() && hero->IsAlive())
            return true;
    return false;
}
} // namespace

// Can return an AI-controlled hero or null, so callers have to test for both where it matters. The
// table entry counts only while the actor itself still carries this player index.
CActor* GetPlayerSlotActor(int32_t player)
{
    if (!IsPlayer(player)) return nullptr;
    // The player actor table's entry; without one, the hero that holds the slot, a
    // player-controlled one first.
    if (CActor* table = GetActor(GetPlayerActor(player)); table && table->GetPlayerIndex() == player) return table;
    uint32_t heroes[CGame::kPlayers];
    const int32_t count = Heroes(heroes);
    CActor* holder = nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        CActor* hero = GetActor(heroes[i]);
        if (!hero || hero->GetPlayerIndex() != player) continue;
        if (!hero->IsAiControlled()) return hero;
        // Only remembered, not returned, because a player-controlled holder later in the list has
        // to win over this one.
        if (!holder) holder = hero;
    }
    return holder;
}

float GetTeamOrderCooldown(int32_t player)
{
    // An invalid slot gives the same -1 as a slot whose cooldown has not been used since zone
    // start.
    return IsPlayer(player) ? TeamOrderCooldown(player) : -1.0f;
}

void ResetPlayerButtonCooldowns()
{
    ResetTeamOrderCooldowns();
}

int32_t GetPlayerButtonThinks(int32_t player)
{
    return IsPlayer(player) ? g_aiThinks[player] : 0;
}

bool HandPlayerToTeammate(CActor* actor, int32_t player, const uint32_t* team, int32_t count, int32_t i)
{
    // Both limits on i are needed: with a party of two, d-pad down asks for slot 3, which lies
    // past count.
    if (!actor || !team || i < 0 || i >= 4 || i >= count || !IsPlayer(player)) return false;
    CActor* mate = GetActor(team[i]);
    // The teammate must be under AI control; otherwise a player could take a hero that another
    // player is steering.
    if (!mate || mate == actor || !mate->IsAlive() || !mate->IsAiControlled() || mate->GetPlayerIndex() == -1)
        return false;
    if (mate->TestState(CActor::kSNoHandOver) || actor->TestState(CActor::kSNoHandOver)) return false;
    // Only the slot here: the take-over itself leaves AI control (stopping the brain and
    // starting the use search), which it skips for an actor already out of it.
    mate->SetPlayerSlot(player);
    // Keeps the player actor table in step with the slot just set, so the next GetPlayerSlotActor
    // finds the teammate at once.
    SetPlayerActor(player, mate->GetHandle());
    // The spoken reply comes only if the two calls above really ended AI control; the function
    // returns true either way.
    if (!mate->IsAiControlled()) mate->SayCategoryForced(kAffirmCategory, 0.0f);
    return true;
}

void UpdatePlayerButtons1(int32_t p)
{
    if (!IsPlayer(p) || GetConversationSystem().IsActive() || GetHud().IsCinematic()) return;
    // While a course is active the simulator sees the input first, and what it handles goes no
    // further.
    if (GetSimulator().IsCourseActive() && GetSimulator().HandleTakeOverInput(p)) return;
    CGame& game = GetGameObject();
    if (game.IsRuntimeFlag11() && GetMultiplayer().GetActivePlayerCount() > 1) return;
    // The lock stops everything below it, team orders and PANIC thinking included, not just the
    // hero switch.
    if (game.IsHandOverLocked()) return;
    // A dead quick-swap hero is forgotten, and the brains choose their roles anew.
    if (const uint32_t previous = GetPreviousHero(p))
        if (const CActor* hero = GetActor(previous); !hero || hero->IsDead())
        {
            ClearPreviousHero(p);
            GetAi().RefreshAllBrains();
        }
    if (game.LogEntities(p)) return;
    CActor* actor = GetPlayerSlotActor(p);
    if (!actor || actor->GetPlayerIndex() < 0) return;
    uint32_t team[CGame::kPlayers];
    const int32_t count = Heroes(team);
    const IController* c = GetInput().GetController(p);
    if (!c) return;
    const uint32_t held = c->GetActionMask();
    const float now = GetGameTime();
    const bool stranded = actor->TestState(CActor::kSStranded);

    // Holding PANIC makes the AI think on every pass; letting go does so once more with the flag
    // off. The release is ignored during the order cooldown: after an order at 10.0, a release at
    // 10.4 does nothing because the cooldown runs to 11.0.
    if (held & kPanic)
        Think(actor, p, true);
    else if ((c->GetReleasedMask() & kPanic) && now >= TeamOrderCooldown(p) && !stranded)
        Think(actor, p, false);

    const int32_t slot = SingleDpadSlot(*c, kTeamSlotActions);
    if (slot < 0) return;
    if (held & kPanic)
    {
        if (now < TeamOrderCooldown(p)) return;
        TeamOrderCooldown(p) = now + 1.0f;
        // Slot 2 is d-pad left. It starts the cooldown like the other orders but sets no team
        // order and shows no HUD command.
        if (slot == 2)
            Think(actor, p, false);
        else
        {
            GetAi().SetTeamOrder(actor, kOrderCodes[slot]);
            // The HUD number is the order code plus 3: slot 0 has code 3 and shows 6, slot 3 has
            // code 1 and shows 4.
            GetHud().SetHeroCommand(kOrderCodes[slot] + 3, actor->GetHandle());
        }
        // Leaves here so that a d-pad press made with PANIC held can never switch heroes as well.
        return;
    }
    // With POWER held the press is left to UpdatePlayerButtons2, which runs next.
    if (!(held & kPower)) HandPlayerToTeammate(actor, p, team, count, slot);
}

void UpdatePlayerButtons2(int32_t p)
{
    const IController* c = IsPlayer(p) ? GetInput().GetController(p) : nullptr;
    if (!c || !(c->GetActionMask() & kPower)) return;
    // PANIC held along with POWER leaves the d-pad to team orders as long as a living AI hero
    // exists; without one, cycling goes on.
    if ((c->GetActionMask() & kPanic) && HasLivingAiHero()) return;
    CActor* actor = GetPlayerSlotActor(p);
    SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    if (!record) return;
    // Each direction is tested by itself, unlike in SingleDpadSlot, so two directions pressed in
    // one frame cycle two slots.
    for (int32_t i = 0; i < 4; ++i)
    {
        if (!(c->GetPressedMask() & Bit(kPowerSlotActions[i]))) continue;
        SPowerList list;
        record->ListAssignablePowers(list, i);
        const char* current = record->GetPowerName(i);
        const char* next = list.GetNext(current ? current : "", 1);
        // A null slot name is compared as an empty string. A next name that matches the current
        // one in its first 20 characters counts as no change, so the HUD, the brain and the sound
        // are left alone.
        if (!next || std::strncmp(next, current ? current : "", 20) == 0) continue;
        record->SetPowerName(i, next);
        GetHud().ShowPowerChoices(i, &list, actor->GetHandle());
        // Done after SetPowerName so that the brain's handlers are refreshed against the new
        // power.
        GetAi().RefreshBrainHandlers(actor->GetBrain());
        GetMenuMgr().PlayUISound(0);
    }
}

void UpdatePlayerButtons3(int32_t p)
{
    CActor* actor = GetPlayerSlotActor(p);
    if (!actor) return;
    const int32_t mode = GetCamera().GetMode();
    if ((mode != 0 && mode != 9) || !GetHud().IsPlayInputAllowed() || !actor->TestState(CActor::kSStranded)) return;
    const IController* c = GetInput().GetController(p);
    // With this option set the regroup needs no press, and not even a controller; otherwise a
    // fresh BLOCK press is required.
    const bool noButton = GetOptions().GetOptionFlag6();
    if (!noButton && !(c && (c->GetPressedMask() & kBlock))) return;

    uint32_t heroes[CGame::kPlayers];
    const int32_t count = Heroes(heroes);
    SVec3 sum = {0.0f, 0.0f, 0.0f};
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const CActor* hero = GetActor(heroes[i]);
        // Only living heroes steered by other players and not stranded themselves count towards
        // the meeting point; AI heroes do not.
        if (!hero || hero == actor || !hero->IsAlive() || hero->IsAiControlled() ||
            hero->TestState(CActor::kSStranded))
            continue;
        sum = Add3(sum, hero->GetOrigin());
        ++n;
    }
    const SVec3* eye = GetCamera().GetEye();
    // The mean of the counted heroes: two at x 100 and 300 give 200. With none, n is 0 and the
    // division is skipped in favour of the camera's eye, or the hero's own position when there is
    // no eye.
    SVec3 point = n > 0 ? SVec3{sum.x / float(n), sum.y / float(n), sum.z / float(n)}
                        : (eye ? *eye : actor->GetOrigin());
    SVec3 snapped;
    // Without a grid point nothing has been changed yet, so the hero stays stranded and a later
    // pass can try again.
    if (!SnapPointToPathGrid(point, snapped)) return;
    actor->SetState(CActor::kSStranded, false);
    actor->ClearFallTimer();
    actor->ChangeNode(actor->FindNode("postteleport"), true, -1);
    actor->SetOrigin(snapped);
    // Read back after the move, so the effect plays where the hero arrives and not where it was
    // stranded.
    const SVec3 at = actor->GetOrigin();
    actor->PlayEffect(GetCombatSystem().GetEffectId(kRegroupEffect), 0, nullptr, &at, nullptr, 0, nullptr, nullptr,
                      -1, nullptr, 0.0f, 1.0f);
    actor->PlaySound(GetCombatSystem().GetSoundId(kRegroupSound), 1.0f);
}

void UpdatePlayerButtons4(int32_t p)
{
    if (!GetGameObject().IsRuntimeFlag11() || GetSimulator().IsCourseActive()) return;
    CActor* actor = GetPlayerSlotActor(p);
    if (!actor || !actor->IsDead()) return;
    // The earliest revival time is kept per input device, so the player number must be mapped to
    // its device first.
    if (GetGameTime() < GetGameObject().GetPlayerFloat(GetMultiplayer().DeviceOfPlayer(p))) return;
    const IController* c = GetInput().GetController(p);
    // Needs a press in this very frame; holding ATTACK while the wait runs out does not revive the
    // hero.
    if (c && (c->GetPressedMask() & kAttack) && !GetConversationSystem().IsActive()) actor->Resurrect(true);
}

void RunPlayerButtons()
{
    if (GetClock().IsPaused()) return;
    const int32_t count = GetInput().GetControllerCount();
    // Bounded by both counts, since the per-player arrays here have only four entries.
    for (int32_t p = 0; p < count && p < kPlayers; ++p)
    {
        if (GetGameObject().LogEntities(p)) continue;
        UpdatePlayerButtons1(p);
        UpdatePlayerButtons2(p);
        UpdatePlayerButtons3(p);
        UpdatePlayerButtons4(p);
    }
}
