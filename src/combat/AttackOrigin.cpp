// The attack origin from the attacker's model: a bone of its skeleton or an explicit
// offset with angles, carried into the world by the model's transform.
#include "combat/AttackInfo.h"
#include "entities/GameEntity.h"
#include "render/Model.h"
#include "render/ModelComponents.h"

// Turns the stored origin into a world transform by building a matrix in the model's space and
// multiplying it by the model's matrix. The bone supplies that matrix when the explicit flag is
// clear and iBone is not -1; with the flag set, or with no bone, the stored offset and angles do,
// so a yaw of 45 units means 90 degrees. A default record therefore yields the model's own origin.
// The early failure leaves out untouched, which AttackBeam depends on.
bool GetAttackOrigin(const SAttackOrigin& origin, const CGameEntity* actor, Gap::Math::igMatrix44f& out)
{
    IModel* model = actor ? actor->GetModel() : nullptr;
    if (!model || model->GetPolicy().m_eKind != SModelPolicyBase::kActor || !model->GetTransform())
        return false;
    SVec3 position;
    actor->GetCenter(position);
    SVec3 angles = actor->GetAngles();
    Gap::Math::igMatrix44f local;
    const bool hasBone = origin.iBone != -1;
    const bool explicitOrigin = (origin.uFlags & SAttackOrigin::kExplicit) != 0;
    if (!explicitOrigin && hasBone && model->GetBoneTransform(origin.iBone, local))
    {
        Gap::Math::igMatrix44f::multiply(out, local, ModelMatrixOf(model));
        return true;
    }
    if (explicitOrigin || !hasBone)
    {
        position = {static_cast<float>(origin.sOffset[0]), static_cast<float>(origin.sOffset[1]),
                    static_cast<float>(origin.sOffset[2])};
        angles = {UnitsToRadians(origin.uAngles[0]), UnitsToRadians(origin.uAngles[1]),
                  UnitsToRadians(origin.uAngles[2])};
    }
    local.makeEulerRotation(angles.x, angles.y, angles.z);
    local.setTranslation({position.x, position.y, position.z});
    Gap::Math::igMatrix44f::multiply(out, local, ModelMatrixOf(model));
    return true;
}
