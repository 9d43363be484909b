// What combat and powerup code ask an actor to do: the hit flash and the damage number,
// a node for a button, facing an entity, the release from a carrier and the leaper
// reaction.
#include <cmath>

#include "actors/Actor.h"
#include "actors/ActorHit.h"
#include "characters/CharacterRecord.h"
#include "combat/CombatNodeHandler.h"
#include "combat/nodes/CombatNode.h"
#include "combat/nodes/CombatStyles.h"
#include "core/MathUtils.h"
#include "game/session/GameObject.h"
#include "powerups/EntityPowerups.h"
#include "render/ShadowMgr.h"
#include "ui/hud/Hud.h"

namespace
{
// Model tint states of the damage flash (the red one follows from the flash event).
constexpr uint32_t kTintPale = 1;
// Shorter vectors are not normalised, as dividing by a zero or denormal length gives no usable
// direction.
constexpr float kSmallestNormal = 1.17549435e-38f;
constexpr int32_t kNoChainAction = 35;
} // namespace

// Actors flagged large skip the pale tint but still get the damage flash; an actor without a
// record gets both.
void CActor::StartHitFlash(float delay)
{
    if (!GetGameSwitches().bDisplayFlash) return;
    if (!m_pRecord || !(m_pRecord->m_uFlagsA & kFlagA_Large)) UpdateModel(kTintPale, 0);
    // The delay follows the time scale: 0.2 at half speed becomes 0.1.
    StartDamageFlash(delay * GetGame()->GetEffectiveTimeScale());
}

void CActor::ShowDamageNumber(const SAttackInfo& attack, float amount, int32_t kind)
{
    if (amount == 0.0f) return;
    // A kill, by its flag or by the exact instant-kill amount, has no meaningful number to show,
    // so the HUD is told so.
    const bool noValue = (attack.uDamageMods & kModKill) != 0 || attack.fDamage == kInstantKillDamage;
    GetHud().ShowDamageNumber(amount, m_uHandle, attack.hAttacker, (attack.uDamageMods & kModDrain) != 0,
                              (attack.uDamageMods & kModCritical) != 0, uint32_t(kind), attack.bSilent != 0,
                              noValue);
}

// The button is offered first and the chain action second, so a chain node that exists is started
// even after the button was handled. Without one, the button's result stands.
bool CActor::TryStartNodeForButton(CCombatNodeHandler* handler, int32_t button, int32_t action)
{
    if (!handler || !TestState(kSButtonInput)) return false;
    bool result = false;
    if (button >= 0) result = handler->OnButton(button, this);
    if (action == kNoChainAction) return result;
    const char* name = handler->GetChainNodeName(action);
    CCombatNode* node = name && name[0] ? FindNode(name) : nullptr;
    if (!node) return result;
    ChangeNode(node, true, -1);
    return true;
}

void CActor::TurnToFaceEntity(uint32_t handle)
{
    CEntity* entity = GetEntityChecked(handle);
    if (!entity) return;
    SVec3 d = {entity->GetOrigin().x - GetOrigin().x, entity->GetOrigin().y - GetOrigin().y, 0.0f};
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // An entity straight above or below has no horizontal direction, so the angles stay as they
    // are.
    if (!(length > kSmallestNormal)) return;
    d = {d.x / length, d.y / length, 0.0f};
    SetAngles(DirectionToAngles(d));
}

SVec3& CActor::GetFacingVector(const CEntity* entity, SVec3& out)
{
    out = {1.0f, 0.0f, 0.0f};
    if (!entity) return out;
    Gap::Math::igMatrix44f m;
    entity->GetTransform(m);
    // Row 0 is the entity's own x axis in world space. It is normalised because the transform may
    // carry scale: (2, 0, 0) becomes (1, 0, 0).
    const Gap::Math::igVec3f row = m.getRow(0);
    out = {row.x, row.y, row.z};
    const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    if (length > kSmallestNormal) out = {out.x / length, out.y / length, out.z / length};
    return out;
}

void CActor::ReleaseFromCarrier(CEntity* carrier)
{
    if (!carrier) return;
    AttachModelToPlayfield();
    SetState(0 * 8 + 7, false);
    SetEntityFlag(kFlagNoCollide, false);
    MoveAttached();
    GetShadowMgr().SetDecalVisible(m_iDecal, true);
    SetState(kSDecalHidden, false);

    // Leads to a point 48 units above the carrier's origin. With the carrier at (100, 0, 0) and
    // the actor at (90, 0, 20) it is (10, 0, 28).
    const SVec3 offset = {carrier->GetOrigin().x - GetOrigin().x, carrier->GetOrigin().y - GetOrigin().y,
                          carrier->GetOrigin().z - GetOrigin().z + 48.0f};
    SVec3 turn = {carrier->GetAngles().x - GetAngles().x, carrier->GetAngles().y - GetAngles().y,
                  carrier->GetAngles().z - GetAngles().z};
    // The yaw offset is in degrees while the angles are in radians.
    turn.z += GetYawOffset() * (kPi / 180.0f);
    turn = WrapEulerAngles(turn);
    // The release is swept: an actor let go inside a wall ends where the way out allows,
    // and the carrier takes the rest below.
    const bool noClip = TestFlag(kFlagNoClip);
    SetEntityFlag(kFlagNoClip, false);
    // The result is the fraction of the way covered, 1 for all of it.
    const float done = Move(offset, turn, nullptr);
    SetEntityFlag(kFlagNoClip, noClip);

    if (CCombatNode* idle = GetStyleSet() ? FindNodeByName(*GetStyleSet(), handle_str<3>("idle"), this, nullptr)
                                          : nullptr)
        ChangeNode(idle, true, -1);

    SetVictim(0);
    // The game entity's owner is its handle alone: clearing it clears the owner.
    SetOwner(0);
    CGameEntity* carrierEntity = static_cast<CGameEntity*>(AsGameEntity(carrier));
    // Each link of the carrier is cleared only if it names this actor, so its ties to others
    // survive.
    if (carrierEntity && carrierEntity->GetOwner() == m_uHandle) carrierEntity->SetOwner(0);
    CActor* carrierActor = AsActor(carrier);
    if (carrierActor && carrierActor->GetHeldEntity() == m_uHandle) carrierActor->SetVictim(0);

    if (done < 0.99f && !carrier->TestFlag(kFlagNoPush) && carrierEntity)
    {
        // The carrier backs off by the part the actor could not cover, which keeps the intended
        // spacing. With 0.75 done of (10, 0, 28), it moves by (-2.5, 0, -7).
        const float rest = 1.0f - done;
        carrierEntity->MoveBy({-rest * offset.x, -rest * offset.y, -rest * offset.z}, nullptr);
    }
    PlaceInWorld();
}

void CActor::ApplyLeaperPowerups()
{
    // The powerups run before the removal, so a leaper_bleed already on the actor is still there
    // while they run.
    RunVictimPowerups(this, nullptr, "dl_victim_powerup", "leaper_powerup", false, true, nullptr, nullptr);
    RemovePowerupsByName(this, "leaper_bleed");
}
