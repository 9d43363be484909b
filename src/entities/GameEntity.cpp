// The game entity as a whole: construction with its definition keys, destruction, the
// saved state, enabling and disabling, activation and bounds.
#include "entities/GameEntity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "collision/PathGrid.h"
#include "entities/EntityDefinitions.h"
#include "entities/EntityOwner.h"
#include "entities/EntityState.h"
#include "collision/pelox/VecOps.h"
#include "entities/RenderEffects.h"
#include "game/session/Game.h"
#include "render/Model.h"
#include "render/ModelIGB.h"
#include "render/RigidAnim.h"

CEntityFactory<CGameEntity, CActionEntity> CGameEntity::s_factory("gameent", "actionent");

namespace
{
using Pelox::Add;

Gap::Math::igVec3f ToIg(const SVec3& v)
{
    return {v.x, v.y, v.z};
}

// What a game entity's bounds were last worked out from, kept per world slot for the entity
// that did so. Once a game entity is built only UpdateBounds writes its boxes, so the same
// inputs again (bit for bit) would write the same boxes: the work is skipped. An entry is
// dropped when its entity goes or another is built on the slot.
struct SBoundsInputs
{
    SVec3 m_vOrigin;
    SVec3 m_vAngles;
    float m_fScale;
    SBox m_localBox;
    // The model's collision hull box, when it has one (all zero otherwise).
    uint32_t m_uHasHull;
    SBox m_hullBox;
};
static_assert(sizeof(SBoundsInputs) == 20 * sizeof(float), "no padding: the inputs compare bytewise");

struct SBoundsMemo
{
    const CGameEntity* m_pOwner = nullptr;
    SBoundsInputs m_inputs;
};
SBoundsMemo g_aBoundsMemo[CWorld::kSlots];

SBoundsMemo& BoundsMemoOf(uint32_t handle)
{
    return g_aBoundsMemo[handle & CWorld::kIndexMask];
}

// The collision transform UpdateBounds last worked out. All of it but the origin in its last
// row comes from the angles and the scale alone (bit for bit), and the same angles and scale
// recur: an entity's bounds are worked out again once the spawn loop gives it its box, and
// placed entities mostly share their angles and scale.
struct STransformMemo
{
    bool m_bValid = false;
    SVec3 m_vAngles;
    float m_fScale;
    Gap::Math::igMatrix44f m_matrix;
};
STransformMemo g_transformMemo;
} // namespace

SBox TransformedBox(const Gap::Math::igMatrix44f& m, const SVec3& lo, const SVec3& hi)
{
    // A corner's coordinate is its x, y and z products with the matrix's rows, summed and
    // then offset in the order a point transform sums them: the products are made once.
    float px[2][3], py[2][3], pz[2][3];
    for (int j = 0; j < 3; ++j)
    {
        px[0][j] = lo.x * m.m[0][j];
        px[1][j] = hi.x * m.m[0][j];
        py[0][j] = lo.y * m.m[1][j];
        py[1][j] = hi.y * m.m[1][j];
        pz[0][j] = lo.z * m.m[2][j];
        pz[1][j] = hi.z * m.m[2][j];
    }
    // Each axis of the box is the least and the greatest of its eight corner sums. Rounded
    // addition never decreases as a summand grows, so the least sums the smaller product of
    // each row and the greatest the larger, in the corners' order: the same value bit for bit,
    // signed zeros included (a sum is -0 only when all its terms are, and the first of two
    // equal products is kept, as the corners' first is). A corner whose sum is not a number
    // adds nothing, and neither does the larger product it takes here when it is not a
    // number; an axis whose bounds come out infinite or not a number goes corner by corner.
    SBox box;
    float* const mins = &box.m_vMin.x;
    float* const maxs = &box.m_vMax.x;
    for (int j = 0; j < 3; ++j)
    {
        const float low = std::min(px[0][j], px[1][j]) + std::min(py[0][j], py[1][j]) +
                          std::min(pz[0][j], pz[1][j]) + m.m[3][j];
        const float high = std::max(px[0][j], px[1][j]) + std::max(py[0][j], py[1][j]) +
                           std::max(pz[0][j], pz[1][j]) + m.m[3][j];
        if (std::isfinite(low) && std::isfinite(high))
        {
            mins[j] = std::min(1e30f, low);
            maxs[j] = std::max(-1e30f, high);
            continue;
        }
        mins[j] = 1e30f;
        maxs[j] = -1e30f;
        for (int corner = 0; corner < 8; ++corner)
        {
            const float p = px[corner & 1][j] + py[(corner >> 1) & 1][j] + pz[(corner >> 2) & 1][j] + m.m[3][j];
            mins[j] = std::min(mins[j], p);
            maxs[j] = std::max(maxs[j], p);
        }
    }
    return box;
}

CGameEntity* ToGameEntity(CEntity* entity)
{
    return entity && IsEntityOfClass(entity, CGameEntity::s_factory) ? static_cast<CGameEntity*>(entity)
                                                                     : nullptr;
}

CGameEntity* GetGameEntity(uint32_t handle)
{
    return ToGameEntity(GetEntity(handle));
}

CSafePtr<IModel>* GetEntityModelRef(uint32_t handle)
{
    static CSafePtr<IModel> s_none;
    CGameEntity* entity = GetGameEntity(handle);
    if (!entity)
    {
        s_none = nullptr;
        return &s_none;
    }
    return entity->GetModelRef();
}

CGameEntity::CGameEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                         const SVec3& angles)
    : CActionEntity(handle, name, def, origin, angles), m_vVelocity{0.0f, 0.0f, 0.0f},
      m_vAngularVelocity{0.0f, 0.0f, 0.0f}, m_vStepVelocity{0.0f, 0.0f, 0.0f}, m_vStepAngularVelocity{0.0f,
                                                                                                      0.0f,
                                                                                                      0.0f},
      m_fLastStepTime(0.0f),
      m_fStepInterval(kDefaultStepInterval), m_localBox{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
      m_description(), m_pendingOwner(), m_uOwner(0), m_arrivalSignal(), m_fScale(1.0f), m_fNavZAdjust(0.0f),
      m_pMotionPath(nullptr),
      m_fPathStart(-10000.0f), m_vPathBasePosition{0.0f, 0.0f, 0.0f}, m_vPathBaseAngles{0.0f, 0.0f, 0.0f},
      m_fBaseAlpha(1.0f), m_fFadeStart(0.0f), m_fFadeDuration(0.0f), m_fFadeMinimum(0.4f), m_fFadeRamp(0.2f),
      m_fFadeFactor(1.0f), m_uTint(0), m_pModel(nullptr), m_vModelPosition(origin), m_vModelAngles(angles),
      m_fAnimStartTime(0.0f), m_powerupList{}, m_vSpinAxis{0.0f, 0.0f, 0.0f}, m_fSpinSpeed(0.0f),
      m_fSpinStart(-1.0f), m_fSpinEnd(-1.0f), m_fTiltAngle(0.0f), m_vTiltAxis{1.0f, 0.0f, 0.0f},
      m_fBoxArea(1.0f), m_uRenderEffects(0), m_uHintType(kHintUnknown), m_uMaterial(0),
      m_uState1(kS1ActTogglesAnim), m_uState2(kS2SpinPossible), m_uDominantSpinAxis(0), m_uState3(0),
      m_vMoveTargetPosition(NoMoveTarget()), m_vMoveTargetAngles(NoMoveTarget()),
      m_fMovePositionTolerance(0.0f), m_fMoveAngleTolerance(0.0f),
      m_fHeightAboveGround(0.0f), m_vGroundNormal{0.0f, 0.0f, 1.0f}, m_uGroundMaterial(0), m_uLastAttackId(0)
{
    BoundsMemoOf(m_uHandle).m_pOwner = nullptr;
    LoadEntityHighlightData();
    if (def) ReadGameKeys(def);
    // Unregistered, an origin commit only works the bounds out, and the one just below
    // works them out again. With the origin above the kill height (whose handling acts on
    // the entity and may read them) nothing reads them in between, so the angles go in
    // without a commit of their own.
    if (!IsRegistered() && ((m_uState3 & kS3NoKillZ) || !IsBelowKillHeight(m_vOrigin)))
        TurnModelTo(m_vAngles);
    else
        SetAngles(m_vAngles);
    SetOrigin(m_vOrigin);
    if (m_pMotionPath && (m_uState1 & kS1AnimStartOn))
        StartMotionPath(true, (m_uState1 & kS1AnimReverse) != 0);
    ApplyAnimState();
    PushModelTransform();
    UpdateModel(0, 0);
}

CGameEntity::~CGameEntity()
{
    if (BoundsMemoOf(m_uHandle).m_pOwner == this) BoundsMemoOf(m_uHandle).m_pOwner = nullptr;
    // An entity destroyed outside the world's removal still lets go of its powerups.
    if (GetPowerupSystem()->IsAttachedValid(m_powerupList)) GetPowerupSystem()->RemovePowerupsBulk(this, 1, false);
    if (!TestFlag(kFlagNoStep) && GetBounds())
    {
        SVec3 low, high;
        GetNavFloorCorners(*this, low, high);
        GetPathGrid().UnblockArea(low, high);
    }
    ReleaseModelInstance();
    if (m_uHintType != kHintNone)
    {
        if (m_uHintType != kHintExit && m_uHintType != kHintBoss && m_uHintType != kHintUnknown)
            WithdrawHint();
        m_uHintType = kHintNone;
    }
}

void CGameEntity::SetFlag(int bit, bool on)
{
    m_flags.Assign(bit, on);
    PublishFlags();
}

void CGameEntity::ReadGameKeys(IEntityDef* def)
{
    SEntityFlags flags = m_flags;
    if (def->GetFlagBit("targetlockable", kFlagTargetLockable, flags)) SetFlagWords(flags);

    auto bit = [def](uint8_t& bits, uint8_t mask, const char* key, bool fallback)
    { bits = def->GetBoolDefault(key, fallback) ? (bits | mask) : (bits & ~mask); };
    bit(m_uState1, kS1AnimStartOn, "animstarton", false);
    bit(m_uState1, kS1AnimReverse, "animreverse", false);
    bit(m_uState1, kS1ActTogglesAnim, "acttogglesanim", true);
    bit(m_uState3, kS3NoKillZ, "nokillz", false);
    // "alwaysvisible" (read by the action entity) and "nodistancecull" share flag 15:
    // either one given as true keeps the entity out of distance culling.
    const bool noCull =
        def->GetBoolDefault("nodistancecull", false) || def->GetBoolDefault("alwaysvisible", false);
    SetVisibleFlag(noCull, true);
    bit(m_uState3, kS3NoShadow, "noshadow", false);

    SVec3 v = {0.0f, 0.0f, 0.0f};
    if (def->GetVec3("angvel", v.x, v.y, v.z))
    {
        const float k = kPi / 180.0f;
        SetAngularVelocity(Add(m_vAngularVelocity, {v.x * k, v.y * k, v.z * k}));
        TimedUpdate(0.0f, false);
    }
    v = {0.0f, 0.0f, 0.0f};
    if (def->GetVec3("vel", v.x, v.y, v.z))
    {
        SetVelocity(Add(m_vVelocity, v));
        TimedUpdate(0.0f, false);
    }
    bit(m_uState2, kS2SpinPossible, "spinpossible", true);
    bit(m_uState1, kS1PathIgnore, "pathignore", false);

    if (const char* model = def->GetString("model", nullptr))
    {
        if (!LoadModel(model, kOwnPool)) Remove(nullptr, 0.0f, false);
        // An unsuitable box may not be picked up and spun.
        const SVec3 size = {m_localBox.m_vMax.x - m_localBox.m_vMin.x,
                            m_localBox.m_vMax.y - m_localBox.m_vMin.y,
                            m_localBox.m_vMax.z - m_localBox.m_vMin.z};
        if (size.x <= 0.0f || size.y <= 0.0f || size.z <= 0.0f) SetFlag(kFlagSpinnable, false);
    }
    if (const char* extent = def->GetString("extent", nullptr))
    {
        SBox box = m_localBox;
        if (std::sscanf(extent, "%f %f %f %f %f %f", &box.m_vMin.x, &box.m_vMin.y, &box.m_vMin.z,
                        &box.m_vMax.x, &box.m_vMax.y, &box.m_vMax.z) == 6)
            SetLocalBox(box.m_vMin, box.m_vMax);
    }
    bit(m_uState1, kS1BoxCollision, "boxcollision", false);
    float scale = m_fScale;
    if (def->GetFloat("scale", scale) && std::isfinite(scale) && scale > 0.0f) m_fScale = scale;
    if (const char* owner = def->GetString("owner", nullptr))
    {
        CEntity* entity = GetWorld()->FindEntityByName(owner);
        m_uOwner = entity ? entity->GetHandle() : 0;
        if (!entity) m_pendingOwner = handle_str<3>(owner);
    }
    if (const char* description = def->GetString("description", nullptr))
        m_description = handle_str<3>(description);
    bit(m_uState2, kS2QuickUse, "quickuse", false);
    if (const char* path = def->GetString("motionpath", nullptr)) LoadMotionPath(path, nullptr);
    if (const char* lifetime = def->GetString("lifetime", nullptr))
    {
        const float seconds = static_cast<float>(std::atof(lifetime));
        if (seconds > 0.0f && std::isfinite(seconds))
        {
            Remove(nullptr, seconds, false);
            if (def->GetBoolDefault("fade", true))
            {
                if (seconds - 2.0f < 0.0f)
                    FadeOut(seconds, 0.0f);
                else
                    FadeOut(2.0f, seconds - 2.0f);
            }
        }
    }
    def->GetFloat("animstarttime", m_fAnimStartTime);
    if (const char* hint = def->GetString("hinttype", nullptr)) SetHintType(HintTypeFromName(hint));
    def->GetFloat("navzadjustment", m_fNavZAdjust);
    SVec3 tint = {0.0f, 0.0f, 0.0f};
    if (def->GetVec3("tint", tint.x, tint.y, tint.z)) m_uTint = PackTint(tint);
}

bool CGameEntity::SaveState(EntityStateRecord& record)
{
    const bool result = CActionEntity::SaveState(record);
    record.m_uStateFlags = static_cast<uint8_t>(record.m_uStateFlags & ~EntityStateRecord::kAnimRunning);
    if (m_uState1 & kS1AnimStartOn) record.m_uStateFlags |= EntityStateRecord::kAnimRunning;
    const uint8_t hint = m_uHintType <= kHintImportantTalk ? m_uHintType : 7u;
    record.m_uClassFlags = static_cast<uint8_t>((record.m_uClassFlags & ~0x0Eu) | (hint << 1));
    return result;
}

bool CGameEntity::LoadState(const EntityStateRecord& record)
{
    static CEvent<CGameEntity, ESettle> s_settle;
    const bool result = CActionEntity::LoadState(record);
    if (!EntityStateRecord::IsSpawnerRecord(record))
    {
        const bool running = (record.m_uStateFlags & EntityStateRecord::kAnimRunning) != 0;
        m_uState1 = running ? (m_uState1 | kS1AnimStartOn) : (m_uState1 & ~kS1AnimStartOn);
    }
    ApplyAnimState();
    if (!IsEnabled()) WithdrawHint();
    ScheduleEvent(&s_settle, 0.5f);
    const uint8_t hint = (record.m_uClassFlags >> 1) & 7u;
    if (hint != 7u) m_uHintType = hint;
    return result;
}

void CGameEntity::Enable()
{
    SetFlag(kFlagEnabled, true);
    RegisterHint();
}

void CGameEntity::Disable()
{
    if (m_uHintType != kHintBoss) WithdrawHint();
    SetFlag(kFlagEnabled, false);
}

bool CGameEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    if (!CActionEntity::Act(activator, silent, cause)) return false;
    IModelIGB* igb = m_pModel ? GetLoadedIGB(m_pModel) : nullptr;
    IRigidAnimCtrl* anim = igb ? igb->GetAnimCtrl() : nullptr;
    const bool toggles = (m_uState1 & kS1ActTogglesAnim) != 0;
    auto takeToggleDirection = [this]()
    {
        if (!TestFlag(kFlagToggleOnAct)) return;
        m_uState1 = TestFlag(kFlagToggleState) ? (m_uState1 | kS1AnimReverse) : (m_uState1 & ~kS1AnimReverse);
    };
    if (anim && anim->GetDuration() > 0.0f && toggles)
    {
        if (!IsModelAnimPlaying())
        {
            takeToggleDirection();
            StartModelAnim((m_uState1 & kS1AnimReverse) ? anim->GetDuration() : 0.0f);
        }
        else if (TestFlag(kFlagToggleOnAct))
        {
            takeToggleDirection();
            ReverseModelAnim();
        }
        else
            StopModelAnim((m_uState1 & kS1AnimReverse) != 0);
    }
    if (m_pMotionPath && toggles)
    {
        if (!IsOnMotionPath())
        {
            takeToggleDirection();
            StartMotionPath(true, (m_uState1 & kS1AnimReverse) != 0);
        }
        else
            StopMotionPath();
    }
    ClearOneShotHint();
    return true;
}

void CGameEntity::OnSupportMoved(CEntity* support)
{
    CActionEntity::OnSupportMoved(support);
    if (!TestOption(kOptRemoveIfSupportMoves)) TimedUpdate(0.0f, true);
}

void CGameEntity::GetCenter(SVec3& out) const
{
    out = {(m_worldBox.m_vMin.x + m_worldBox.m_vMax.x) * 0.5f,
           (m_worldBox.m_vMin.y + m_worldBox.m_vMax.y) * 0.5f,
           (m_worldBox.m_vMin.z + m_worldBox.m_vMax.z) * 0.5f};
}

void CGameEntity::GetHalfExtents(SVec3& out) const
{
    const float k = 0.5f * m_fScale;
    out = {(m_localBox.m_vMax.x - m_localBox.m_vMin.x) * k, (m_localBox.m_vMax.y - m_localBox.m_vMin.y) * k,
           (m_localBox.m_vMax.z - m_localBox.m_vMin.z) * k};
}

void CGameEntity::GetModelOffset(SVec3& out) const
{
    SVec3 centre;
    GetCenter(centre);
    out = {centre.x + m_vModelPosition.x - m_vOrigin.x, centre.y + m_vModelPosition.y - m_vOrigin.y,
           centre.z + m_vModelPosition.z - m_vOrigin.z};
}

void CGameEntity::SetOriginAndAngles(const SVec3& origin, const SVec3& angles)
{
    m_vAngles = angles;
    SetAngles(angles);
    SetOrigin(origin);
}

void CGameEntity::GetCollisionTransform(Gap::Math::igMatrix44f& out) const
{
    Gap::Math::igMatrix44f rotation;
    rotation.makeEulerRotation(m_vAngles.x, m_vAngles.y, m_vAngles.z);
    const float s = m_fScale;
    if (std::isfinite(s) && std::isfinite(m_vAngles.x) && std::isfinite(m_vAngles.y) &&
        std::isfinite(m_vAngles.z))
    {
        // The product of the uniform scale and the rotation as the general product sums it:
        // an entry is the scaled rotation entry plus zero products, the last of them +0
        // (so a zero entry comes out +0, as adding +0 makes it). The last column is +0
        // with a 1 below it, and the last row is the origin.
        const float(&r)[4][4] = rotation.m;
        out.m[0][0] = s * r[0][0] + 0.0f;
        out.m[0][1] = s * r[0][1] + 0.0f;
        out.m[0][2] = s * r[0][2] + 0.0f;
        out.m[1][0] = s * r[1][0] + 0.0f;
        out.m[1][1] = s * r[1][1] + 0.0f;
        out.m[1][2] = s * r[1][2] + 0.0f;
        out.m[2][0] = s * r[2][0] + 0.0f;
        out.m[2][1] = s * r[2][1] + 0.0f;
        out.m[2][2] = s * r[2][2] + 0.0f;
        out.m[0][3] = out.m[1][3] = out.m[2][3] = 0.0f;
        out.m[3][0] = m_vOrigin.x;
        out.m[3][1] = m_vOrigin.y;
        out.m[3][2] = m_vOrigin.z;
        out.m[3][3] = 1.0f;
        return;
    }
    // A scale or angle that is not finite: the general product spreads what it makes.
    Gap::Math::igMatrix44f scale, both;
    scale.makeIdentity();
    scale.m[0][0] = scale.m[1][1] = scale.m[2][2] = s;
    Gap::Math::igMatrix44f::multiply(both, scale, rotation);
    both.setTranslation(ToIg(m_vOrigin));
    out = both;
}

void CGameEntity::UpdateBounds()
{
    SBoundsInputs inputs;
    std::memset(&inputs, 0, sizeof(inputs));
    inputs.m_vOrigin = m_vOrigin;
    inputs.m_vAngles = m_vAngles;
    inputs.m_fScale = m_fScale;
    inputs.m_localBox = m_localBox;
    uint32_t mask = 0;
    if (m_pModel && GetModelHullMask(m_pModel, mask))
    {
        inputs.m_uHasHull = 1;
        m_pModel->GetHullBounds(inputs.m_hullBox.m_vMin, inputs.m_hullBox.m_vMax);
    }
    SBoundsMemo& memo = BoundsMemoOf(m_uHandle);
    if (memo.m_pOwner == this && std::memcmp(&memo.m_inputs, &inputs, sizeof(inputs)) == 0) return;

    Gap::Math::igMatrix44f m;
    STransformMemo& transform = g_transformMemo;
    if (transform.m_bValid && std::memcmp(&transform.m_vAngles, &m_vAngles, sizeof(SVec3)) == 0 &&
        std::memcmp(&transform.m_fScale, &m_fScale, sizeof(float)) == 0)
    {
        m = transform.m_matrix;
        m.m[3][0] = m_vOrigin.x;
        m.m[3][1] = m_vOrigin.y;
        m.m[3][2] = m_vOrigin.z;
    }
    else
    {
        GetCollisionTransform(m);
        transform.m_bValid = true;
        transform.m_vAngles = m_vAngles;
        transform.m_fScale = m_fScale;
        transform.m_matrix = m;
    }
    m_worldBox = TransformedBox(m, m_localBox.m_vMin, m_localBox.m_vMax);
    m_secondBox = m_worldBox;
    const SBox& hull = inputs.m_hullBox;
    if (inputs.m_uHasHull && hull.m_vMax.z - hull.m_vMin.z > 10.0f)
        m_secondBox = TransformedBox(m, hull.m_vMin, hull.m_vMax);
    memo.m_pOwner = this;
    memo.m_inputs = inputs;
}

int32_t CGameEntity::GetBodyKind() const
{
    uint32_t mask = 0;
    if (m_pModel && GetModelHullMask(m_pModel, mask)) return m_pMotionPath ? 1 : 4;
    return (m_uState1 & kS1BoxCollision) ? 5 : 2;
}

void CGameEntity::SetScale(float scale)
{
    if (!(scale > 0.0f) || !std::isfinite(scale)) return;
    m_fScale = scale;
    CommitOrigin();
    PushModelTransform();
}
