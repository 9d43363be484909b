// How an actor is seen: showing and hiding it (as a whole, its model alone, its ground
// decal alone), laying the decal under it whenever its model moves, the target ring that
// the decal draws around what it is focused on, and the skins of its model.
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/MultipartManager.h"
#include "characters/CharacterRecord.h"
#include "core/Text.h"
#include "core/data/CacheHandles.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
#include "render/ActorMotion.h"
#include "render/Model.h"
#include "render/ShadowMgr.h"

namespace
{
// Model display bit 14 keeps the model out of sight.
constexpr uint32_t kModelHiddenBit = 16384;

// A valid attacker that is alive: a target the ring may mark.
bool IsLiveTarget(CEntity* entity)
{
    // The life test applies to actors only. Another kind of entity passes when IsValidAttacker
    // accepts it.
    CActor* actor = AsActor(entity);
    return CActor::IsValidAttacker(entity) && (!actor || actor->IsAlive());
}
} // namespace

void CActor::SetActorVisible(bool visible)
{
    // Hiding clears the distance-cull flag as well. Showing sets it again unless the actor is
    // exempt through kS3NoDistanceCull.
    m_flags.Assign(kFlagDistanceCull, visible && !(m_uState3 & kS3NoDistanceCull));
    PublishFlags();
    ApplyVisible(visible);
    // Recorded here and not in ApplyVisible, so a direct call of ApplyVisible changes what is
    // shown without itself rewriting this state.
    SetState(kSInvisible, !visible);
}

void CActor::ApplyVisible(bool visible)
{
    CGameEntity::SetVisible(visible);
    if (visible)
    {
        CModelActor* component = GetModelActor();
        if (!component) return;
        // The animation clock resumes at the game time.
        component->UpdateAnimation(GetGameTime());
    }
    else if (IsDead() && (m_uStateA & kARemoveOnDeath))
        TryAct(nullptr, 0.05f, false, nullptr);
    // A decal hidden on its own stays hidden when the actor is shown again, because kSDecalHidden
    // is asked here.
    if (GetGameSwitches().bDecals)
        GetShadowMgr().SetDecalVisible(m_iDecal, visible && !TestState(kSDecalHidden));
}

void CActor::SetModelHidden(bool hidden)
{
    // The first argument holds the display bits to set and the second those to clear.
    if (hidden)
        UpdateModel(kModelHiddenBit, 0);
    else
        UpdateModel(0, kModelHiddenBit);
    GetShadowMgr().SetDecalVisible(m_iDecal, !hidden);
    // The same state that SetDecalHidden writes: showing the model again also shows a decal that
    // had been hidden separately.
    SetState(kSDecalHidden, hidden);
    SetState(kSModelHidden, hidden);
}

void CActor::SetDecalHidden(bool hidden)
{
    GetShadowMgr().SetDecalVisible(m_iDecal, !hidden);
    SetState(kSDecalHidden, hidden);
}

void CActor::ReleaseDecal()
{
    // After the game's shut-down freed the manager there is no decal to give back.
    if (HasShadowMgr()) GetShadowMgr().DestroyDecal(m_iDecal);
    // Reset even when the manager is gone, so the actor never keeps the number of a decal that no
    // longer exists.
    m_iDecal = CShadowMgr::kNoDecal;
}

void CActor::PushModelTransform()
{
    // Tied to the push so that the decal follows each model move made through this method. Calling
    // the base version directly would leave the decal where it was.
    UpdateDecal();
    CGameEntity::PushModelTransform();
}

bool CActor::HasModel() const
{
    IModel* model = GetModel();
    // An instance alone is not enough; it must also have its skinned-actor component.
    return model && model->GetActor();
}

void CActor::PlaceModel()
{
    CModelActor* component = GetModelActor();
    if (!component) return;
    // The transform, and the decal with it, is set before the animation is brought to the current
    // game time.
    PushModelTransform();
    component->UpdateAnimation(GetGameTime());
}

void CActor::UpdateDecal()
{
    // A model instance with its skinned-actor component.
    if (!m_pModel || !GetModelActor()) return;
    // For a model placed at z = 100 with the ground 30 below it, the decal lies at 100 - 30 + 2 =
    // 72.
    const SVec3& placed = GetModelPosition();
    // The decal floats 2 units over the floor.
    float z = placed.z - m_fHeightAboveGround + 2.0f;
    const bool noGravity = TestFlag(kFlagNoGravity);
    CShadowMgr& shadows = GetShadowMgr();
    if (!noGravity && !m_bFlying && !(m_uState3 & kS3NoShadow))
        shadows.SetDecalFlags(m_iDecal, CShadowMgr::kFollowGroundNormal);
    else
    {
        shadows.ClearDecalFlags(m_iDecal, CShadowMgr::kFollowGroundNormal);
        // A flying or weightless actor has its decal at the model's own height. With kS3NoShadow
        // alone the decal stays near the floor and only stops following the ground's slope.
        if (noGravity || m_bFlying) z = placed.z;
    }
    shadows.SetDecal(m_iDecal, {placed.x, placed.y, z}, m_fHeightAboveGround, m_vGroundNormal, m_fBaseAlpha,
                     1.0f);
}

void CActor::UpdateTargetFocus(bool on)
{
    CEntity* target = m_uTarget ? GetEntity(m_uTarget) : nullptr;
    CEntity* tile = AsTileEntity(target);
    CGameEntity* game = ToGameEntity(target);
    CActor* actor = AsActor(target);
    CShadowMgr& shadows = GetShadowMgr();
    // Also the way to switch the ring off: no target, a tile, a dead actor or an invalid one
    // clears both ring colours.
    if (!on || !game || tile || !IsLiveTarget(game))
    {
        shadows.ClearDecalFlags(m_iDecal, CShadowMgr::kRingFriendly | CShadowMgr::kRingHostile);
        return;
    }
    SetState(1 * 8 + 5, false);
    Extras().m_vRingOffset = {0.0f, 0.0f, 0.0f};
    const SVec3& origin = game->GetOrigin();
    SVec3 centre;
    game->GetCenter(centre);
    SVec3 point;
    if (actor)
    {
        const SCharacterRecord* record = actor->GetStatRecord();
        // The factor picks the marked height between origin and centre. With the origin at 0 and
        // the centre at 40, a flagged record gives 20 and any other 40.
        const float k = record && (record->m_uFlagsC & kFlagC_TargetHeight) ? 0.5f : 1.0f;
        point = {origin.x, origin.y, origin.z + (centre.z - origin.z) * k};
    }
    else
    {
        SVec3 view, right, up;
        GetCamera().GetPosition(view, right, up);
        SVec3 half;
        game->GetHalfExtents(half);
        // Each axis is scaled by the entity's half extent, so the offset from the centre grows
        // with the entity's size.
        SVec3 d = {-view.x * half.x, -view.y * half.y, -view.z * half.z};
        const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
        // 1296 is 36 squared. Shorter offsets shrink further: one of length 18 has 324 / 1296 =
        // 0.25 and ends at 4.5. At 36 the factor would be 1, so there is no jump at the limit.
        if (squared < 1296.0f)
        {
            const float k = squared / 1296.0f;
            d = {d.x * k, d.y * k, d.z * k};
        }
        point = {centre.x + d.x, centre.y + d.y, centre.z + d.z};
    }
    shadows.SetDecalAxesB(m_iDecal, origin, point, game->GetScale());
    // A target without a team counts as friendly, and so does anything that is not an actor.
    const bool hostile = actor && actor->GetTeam() != GetTeam() && actor->GetTeam() != kFlagTeamNone;
    shadows.SetDecalFlags(m_iDecal, hostile ? CShadowMgr::kRingHostile : CShadowMgr::kRingFriendly);
}

bool CActor::ApplySkin(const char* name, uint32_t pool)
{
    if (!m_pModel) return false;
    char skin[64];
    strcpy_Safe(skin, name ? name : "", int32_t(sizeof(skin)));
    // Stored before "default" is replaced below, so m_skinName keeps the name that was asked for.
    // A name over 63 characters is stored cut.
    m_skinName = handle_str<3>(skin);
    if (strcasecmp(skin, "default") == 0)
    {
        // Emptied first, so an actor without a record builds its key from an empty skin name
        // rather than from the word "default".
        skin[0] = 0;
        if (m_pRecord) m_pRecord->FormatSkinName(skin, int32_t(sizeof(skin)), -1, true);
    }
    // kOwnPool stands for the class of the character's record name, the same value that
    // GetStyleKind returns.
    if (pool == kOwnPool)
        pool = uint32_t(GetGame()->ClassifyName(m_pRecord ? m_pRecord->m_name.c_str() : ""));
    char key[kPoolKeyBufferSize];
    FormatPoolKey(pool, skin, key);
    return m_pModel->ApplySkinKey(key);
}

bool CActor::AddModelSkin(const char* key)
{
    CModelActor* model = GetModelActor();
    return model && key && key[0] && model->AttachSkin(key);
}

bool CActor::RemoveModelSkin(const char* key)
{
    CModelActor* model = GetModelActor();
    return model && key && key[0] && model->DetachSkin(key);
}

bool CActor::SetSkin(const char* name, int32_t skinIndex)
{
    // The animation playing and its time carry over the change of the model's scene.
    CModelActor* before = GetModelActor();
    // One time value serves for both reading the animation's position and restarting it, so no
    // time is lost between the two.
    const float now = GetGameTime();
    const bool playing = before && before->GetCurrentAnimDuration() > 0.0f;
    const int16_t id = before ? before->GetCurrentAnimId() : int16_t(0);
    const float time = playing ? before->GetAnimTime(now) : 0.0f;
    const float speed = before ? before->GetSpeed() : 1.0f;
    // The skin index is handed on as the pool, so kOwnPool works here too. All animation values
    // must be read before this call.
    const bool applied = ApplySkin(name, uint32_t(skinIndex));
    // Restored only on the same component. If the change brought a new one, the old pointer is
    // compared but not used.
    if (applied && playing && before == GetModelActor()) before->PlayAnim(now, id, speed, time);
    return applied;
}

void CActor::RefreshMultipartSkin()
{
    GetMultipartManager().RefreshModel(m_uMultipartSet, GetModel(), true);
}

bool CActor::HasModelAnim(const char* name)
{
    CModelActor* component = name && *name ? GetModelActor() : nullptr;
    // Only receives the number that FindAnim wants to write; the answer is its return value.
    int16_t id = -1;
    return component && component->FindAnim(name, &id);
}
