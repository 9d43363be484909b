// The pressure plate: pressing through the activation, the think that watches for the
// last entity to leave, the release and the state after a load.
#include "entities/kinds/PressurePlateEnt.h"

#include "entities/EntityDefinitions.h"
#include "entities/EntityFx.h"
#include "entities/EntityScript.h"
#include "game/session/Game.h"
#include "render/Model.h"
#include "render/ModelIGB.h"
#include "render/RigidAnim.h"

// Presses when something rests on it and releases itself once nothing does. OnContact leads to
// Act, which sets kPressed and schedules the first Think; from then on Think polls the world until
// the plate is empty, then undoes the press with its own effects, targets and reversed animation.
// The kPressed bit decides which half of Think runs, and kFlagToggleState carries the state
// through a save.
CEntityFactory<CPressurePlateEntity, CPhysicalEntity> CPressurePlateEntity::s_factory("pressureplateent",
                                                                                      "physent");

namespace
{
CEvent<CPressurePlateEntity, EPlateThink> g_plateThink;
}

CPressurePlateEntity::CPressurePlateEntity(uint32_t handle, const char* name, IEntityDef* def,
                                           const SVec3& origin, const SVec3& angles)
    : CPhysicalEntity(handle, name, def, origin, angles), m_uReleaseRecord(0), m_uPresser(0),
      m_releaseSpawn(), m_releaseTargets(), m_uPlateState(0)
{
    SetFlagBit(kFlagToggleOnAct, true);
    if (def) ReadDefinition(def);
}

CPressurePlateEntity::~CPressurePlateEntity()
{
    // The release record is owned by this class and has to be given back here.
    EntityFxRecord::Release(m_uReleaseRecord);
}

void CPressurePlateEntity::ReadDefinition(IEntityDef* def)
{
    m_uPlateState &= static_cast<uint8_t>(~kPressed);
    float animLength = 0.0f;
    // The model is placed on the playfield only after construction: ask its scene.
    if (IsAnimating()) animLength = m_pModel->GetIGB()->GetAnimCtrl()->GetDuration();
    float keyDelay = 0.0f;
    def->GetFloat("actinactivedelay", keyDelay);
    // The longer of the key and the model's animation wins: a key of 0.5 with an animation of 1.2
    // s gives 1.2, so a release is not tried before the press animation has had its time.
    m_fInactiveDelay = keyDelay > animLength ? keyDelay : animLength;
    EntityFxRecord::Release(m_uReleaseRecord);
    EntityFxRecord::ReadKeys(m_uReleaseRecord, kDeactFxKeys, def, GetPoolId());
    // Without keys of their own, the release lists fall back to the lists used for the press.
    m_releaseSpawn.Assign(def->GetStringOrEmpty("deactspawn", m_actSpawn.c_str()));
    m_releaseTargets.Assign(def->GetStringOrEmpty("deacttargets", m_actTargets.c_str()));
}

void CPressurePlateEntity::OnContact(CEntity* other)
{
    Act(other, false, nullptr);
}

bool CPressurePlateEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    // A second entity on a pressed plate must not run the act again or restart the wait.
    if (IsPressed()) return false;
    // The plate counts as pressed only when the base act went through; a refused act leaves it
    // free for the next contact.
    if (!CPhysicalEntity::Act(activator, silent, cause)) return false;
    m_uPlateState |= kPressed;
    m_uPresser = activator ? activator->GetHandle() : 0;
    ScheduleThink(m_fInactiveDelay);
    return true;
}

bool CPressurePlateEntity::ScheduleThink(float delay)
{
    ScheduleEvent(&g_plateThink, delay);
    return true;
}

uint32_t CPressurePlateEntity::FirstResting()
{
    uint32_t resting = 0;
    GetWorld()->FirstResting(resting, 0, m_uHandle);
    return resting;
}

void CPressurePlateEntity::SetModelAnimTime(float time)
{
    if (!IsAnimating()) return;
    m_pModel->GetIGB()->GetAnimCtrl()->SetTime(time);
}

void CPressurePlateEntity::Think()
{
    if (!IsPressed())
    {
        // An unpressed plate looks once for an entity already resting on it and presses as if it
        // had just arrived. With none found, no further think is scheduled from here.
        m_uPresser = FirstResting();
        if (m_uPresser) OnContact(GetEntity(m_uPresser));
        return;
    }
    if (!IsEnabled()) return;
    m_uPresser = FirstResting();
    if (m_uPresser)
    {
        // While something rests on the plate it looks again every half second, and m_uPresser
        // follows whichever entity is found.
        ScheduleThink(0.5f);
        return;
    }
    if (TestFlag(kFlagToggleOnAct)) SetFlagBit(kFlagToggleState, !TestFlag(kFlagToggleState));
    m_uPlateState &= static_cast<uint8_t>(~kPressed);
    m_fLastActTime = GetGameTime();

    IEntityScript* script = GetEntityScript();
    const uint32_t self = m_uHandle;
    script->SetOwner(&self);
    script->SetActivator(&self);
    SVec3 centre;
    GetCenter(centre);
    EntityFxRecord::Play(m_uReleaseRecord, m_uHandle, centre,
                         AnglesToDirection({0.0f, m_vAngles.y, m_vAngles.z}), m_uEffectLevel, true, 0.0f);
    script->ClearOwner();
    script->ClearActivator();

    ForEachListedName(m_releaseTargets, nullptr, nullptr);
    // The "deactspawn" list is read and kept; without an owner entity it spawns nothing.

    if (IsAnimating())
    {
        if (TestFlag(kFlagToggleOnAct))
            m_uState1 =
                TestFlag(kFlagToggleState) ? (m_uState1 | kS1AnimReverse) : (m_uState1 & ~kS1AnimReverse);
        // Starts from the animation's present time, so the plate moves back from where it stands
        // instead of jumping.
        StartModelAnim(m_pModel->GetIGB()->GetAnimCtrl()->GetTime(GetGameTime()));
    }
    // This think meets an unpressed plate, and so catches an entity that is resting on it by then.
    ScheduleThink(m_fInactiveDelay);
}

bool CPressurePlateEntity::LoadState(const EntityStateRecord& record)
{
    const bool result = CPhysicalEntity::LoadState(record);
    // A set toggle state means released, with the animation at its start. Otherwise the plate
    // returns pressed, without running Act or its effects again, and a think must be scheduled or
    // it would not notice that it is empty.
    if (TestFlag(kFlagToggleState))
    {
        m_uPlateState &= static_cast<uint8_t>(~kPressed);
        SetModelAnimTime(0.0f);
    }
    else
    {
        m_uPlateState |= kPressed;
        SetModelAnimTime(m_fInactiveDelay);
        ScheduleThink(0.5f);
    }
    return result;
}
