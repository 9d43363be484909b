// The model widget, the effect widget and the character stage.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "characters/CharacterRecord.h"
#include "characters/TalentSystem.h"
#include "core/Clock.h"
#include "core/MathUtils.h"
#include "core/Random.h"
#include "core/Text.h"
#include "core/UIHandler.h"
#include "core/data/CacheHandles.h"
#include "core/data/XmlbDocument.h"
#include "actors/MultipartManager.h"
#include "fx/FxManager.h"
#include "game/session/GameObject.h"
#include "render/ActorMotion.h"
#include "render/ModelComponents.h"
#include "render/ModelIGB.h"
#include "render/RigidAnim.h"
#include "ui/menus/Menu.h"
#include "ui/menus/MenuMgr.h"
#include "ui/menus/MenuWidgets.h"

namespace
{
// Used for the effect widget's effect as well as for models; the character stage asks for its
// effects under 8 plus the player's number instead.
constexpr int32_t kMenuGroup = 14;

// A 16-bit percentage's number (0 to 100).
float PercentNumber(uint16_t stored)
{
    // 65533 is exactly 100, and both 0 and 65535 give 0. The rest scale evenly: 32767 gives about
    // 50. Besides phases, DriveModelAnim uses the result as seconds of delay and as a blend speed.
    if (stored == 65533) return 100.0f;
    if (stored == 0 || stored == 65535) return 0.0f;
    return float(stored) * 0.0015259255f;
}

// A play of the template with no owner, no bones, default orientation, life and scales.
SFxPlayParams MenuEffectParams(uint32_t id)
{
    // Fields not set below stay zero, among them the position and direction, which callers fill in
    // when they have a node or bone.
    SFxPlayParams p = {};
    p.m_uTemplateId = id;
    p.m_uFirstBone = 0xFFFFFFFFu;
    p.m_iSecondBone = -1;
    p.m_fLifeOverride = -1.0f;
    p.m_fTimeScale = 1.0f;
    p.m_fSizeScale = 1.0f;
    p.m_afColourOverride[0] = p.m_afColourOverride[1] = p.m_afColourOverride[2] = -1.0f;
    return p;
}

float Fraction(float x)
{
    // Rounding down keeps the result from 0 up to 1 for negative input too: 1.25 gives 0.25 and
    // -0.25 gives 0.75.
    return x - std::floor(x);
}

// The matrix of the menu scene's node of the name; false without scene or node.
bool SceneNodeMatrix(const char* name, Gap::Math::igMatrix44f& out)
{
    // With no scene or an empty name out is not written, so use it only after true.
    IModel* scene = GetMenuMgr().GetMenuSceneModel();
    IModelTransform* transform = scene ? scene->GetTransform() : nullptr;
    return transform && name && name[0] && transform->GetNodeWorldMatrix(name, out);
}
} // namespace

// ---------------------------------------------------------------------------------------
// The model widget

CMenuItemModel::~CMenuItemModel()
{
    ReleaseMenuModel(m_parkedModel);
    // A model standing at the node of the menu's own scene belongs to that scene.
    if (m_bInOwnScene) return;
    GetMenuMgr().DetachModel(m_model, 1);
    ReleaseModel(m_model);
}

bool CMenuItemModel::HasOwnSceneNode() const
{
    return m_pOwner && m_pOwner->FindSceneModel(GetName()) != nullptr;
}

// A model whose item has no node in the menu scene is still attached, with the transform it came
// with.
void CMenuItemModel::PlaceInScene(IModel* model)
{
    if (!model) return;
    GetMenuMgr().AttachModel(model, 1);
    Gap::Math::igMatrix44f m;
    if (SceneNodeMatrix(GetName(), m))
        if (IModelTransform* transform = model->GetTransform()) transform->SetMatrix(m);
}

bool CMenuItemModel::SetModel(CSafePtr<IModel>& model, CSafePtr<IModel>* previous)
{
    return SetNamedModel(model, previous, handle_str<2>());
}

// Swaps the item's model. A visible item takes the given model over; a hidden one releases it and
// shows the placeholder. The model that stood before goes to previous if that is given, otherwise
// it is released. When previous is the parked slot, its name is parked with it, so that the two
// stay a pair.
bool CMenuItemModel::SetNamedModel(CSafePtr<IModel>& model, CSafePtr<IModel>* previous, handle_str<2> name)
{
    CMenuMgr& menus = GetMenuMgr();
    m_fModelTime = menus.GetMenuTime();
    CSafePtr<IModel> shown;
    handle_str<2> shownName = name;
    if (IsHidden())
    {
        // While hidden the placeholder stands in the scene; the given model goes.
        if (!menus.LoadModel(shown, kMenuInvisibleModel, kMenuGroup, 0))
        {
            ReleaseModel(shown);
            return false;
        }
        ReleaseModel(model);
        shownName = handle_str<2>(kMenuInvisibleModel);
    }
    else
    {
        shown = static_cast<IModel*>(model);
        model = nullptr;
    }
    if (!shown) return false;
    // An item with a node in the menu's own scene shows its model there, in the node's
    // place; the menu's own scene is what a live menu draws.
    if (HasOwnSceneNode())
    {
        CSafePtr<IModel> replaced;
        IModel* placed = shown;
        if (!m_pOwner->ReplaceSceneModel(GetName(), placed, replaced))
        {
            ReleaseModel(shown);
            return false;
        }
        // What stood at the node: this item's model, or the scene's own placeholder.
        const bool wasMine = m_model && static_cast<IModel*>(replaced) == static_cast<IModel*>(m_model);
        if (!wasMine) ReleaseModel(replaced);
        if (m_model)
        {
            // If the node held something else, this item's model was standing in the shared menu
            // scene through PlaceInScene and has to be taken out of there.
            if (!wasMine) menus.DetachModel(m_model, 1);
            if (previous)
            {
                *previous = static_cast<IModel*>(m_model);
                if (previous == &m_parkedModel) m_parkedName = m_modelName;
            }
            else
                ReleaseModel(m_model);
        }
        m_model = placed;
        // Tells the destructor to leave the model alone from now on.
        m_bInOwnScene = true;
        m_modelName = shownName;
        m_pSceneModel = placed;
        UpdateRectFromModel();
        return true;
    }
    if (m_model)
    {
        // Detached before it is handed on, so a parked model is out of the scene while it waits.
        menus.DetachModel(m_model, 1);
        if (previous)
        {
            *previous = static_cast<IModel*>(m_model);
            if (previous == &m_parkedModel) m_parkedName = m_modelName;
        }
        else
            ReleaseModel(m_model);
    }
    m_model = static_cast<IModel*>(shown);
    m_modelName = shownName;
    PlaceInScene(m_model);
    return true;
}

// Without previous this is a plain change of model, which makes any parked model out of date. With
// previous, as when SetHidden parks a model, the parked slot is left for SetNamedModel to fill.
bool CMenuItemModel::LoadModel(const char* name, CSafePtr<IModel>* previous)
{
    if (!name || !name[0]) return false;
    CMenuMgr& menus = GetMenuMgr();
    if (!previous)
    {
        ReleaseMenuModel(m_parkedModel);
        m_parkedName = handle_str<2>();
        if (IsHidden())
        {
            // A hidden item shows the placeholder, so the wanted model is parked here.
            // SetHidden(false) can then bring it in without loading.
            if (menus.LoadModel(m_parkedModel, name, kMenuGroup, 0))
                m_parkedName = handle_str<2>(name);
            else
                ReleaseModel(m_parkedModel);
        }
    }
    CSafePtr<IModel> loaded;
    if (!menus.LoadModel(loaded, name, kMenuGroup, 0))
    {
        ReleaseModel(loaded);
        return false;
    }
    return SetNamedModel(loaded, previous, handle_str<2>(name));
}

void CMenuItemModel::SetHidden(bool hidden)
{
    const bool was = (m_uFlags & kHidden) != 0;
    CMenuItem::SetHidden(hidden);
    // Hiding twice must not get past this: the second pass would release the parked model and park
    // the placeholder in its place.
    if (was == hidden) return;
    if (!hidden)
    {
        // The parked model goes back into the scene; nothing is loaded.
        if (!m_parkedModel) return;
        CSafePtr<IModel> parked = static_cast<IModel*>(m_parkedModel);
        // The slot is emptied before the swap, so the model has one place at a time. The null
        // previous lets the placeholder it replaces be released.
        m_parkedModel = nullptr;
        const handle_str<2> name = m_parkedName;
        m_parkedName = handle_str<2>();
        SetNamedModel(parked, nullptr, name);
        return;
    }
    ReleaseMenuModel(m_parkedModel);
    // The placeholder takes the scene, and the model it replaces lands in m_parkedModel together
    // with its name.
    LoadModel(kMenuInvisibleModel, &m_parkedModel);
}

void CMenuItemModel::ReleaseResources()
{
    LoadModel(kMenuInvisibleModel, nullptr);
    // On a hidden item the call above has just parked a placeholder, so the slot is released after
    // it and not before.
    ReleaseMenuModel(m_parkedModel);
    m_parkedName = handle_str<2>();
}

void CMenuItemModel::ReadAttributes(const XmlbNode* element)
{
    CMenuItem::ReadAttributes(element);
    const char* name = element ? element->FindAttribute("model") : nullptr;
    // An item without a model attribute gets the placeholder, and the owner is told only when a
    // model was really set.
    if (LoadModel(name && name[0] ? name : kMenuInvisibleModel, nullptr) && m_pOwner)
        m_pOwner->OnItemAttached(GetName(), 1);
}

IRigidAnimCtrl* CMenuItemModel::GetAnim() const
{
    IModel* model = m_model;
    IModelIGB* igb = model && model->HasSceneComponent() ? model->GetIGB() : nullptr;
    IRigidAnimCtrl* anim = igb ? igb->GetAnimCtrl() : nullptr;
    // An animation of no length counts as none, so DriveModelAnim can divide by the duration.
    return anim && anim->GetDuration() > 0.0f ? anim : nullptr;
}

// Plays from a share of the length: a start of 0.25 in an animation of 4 seconds begins at second
// 1. Any waiting delay is dropped. While a target phase is set nothing is played, as
// DriveModelAnim is moving the phase itself, but the result is still true.
bool CMenuItemModel::RestartModelAnim(float start)
{
    IRigidAnimCtrl* anim = GetAnim();
    if (!anim) return false;
    m_fAnimDelay = 0.0f;
    if (m_uAnimTargetPhase != 255) return true;
    // Without a loop share the animation starts again at the menu time; with one it is
    // put at the start and runs on by itself (the engine's phase set would freeze it).
    const float at = m_uAnimLoopPhase == 0 ? start : start < 0.0f ? 0.0f : start > 1.0f ? 1.0f : start;
    anim->Play(GetMenuMgr().GetMenuTime(), 0.0f, anim->GetDuration() * at, 1.0f);
    return true;
}

// The fields are stored first because RestartModelAnim reads the loop and target values, and the
// model is loaded before the restart so that the new model's animation is the one started.
void CMenuItemModel::ApplyModelAnim(const SMenuModelAnim& anim)
{
    m_uAnimLoopPhase = anim.m_uLoop;
    m_uAnimDelayMin = anim.m_uDelayMin;
    m_uAnimDelayMax = anim.m_uDelayMax;
    m_uAnimTargetPhase = anim.m_uTarget;
    m_uAnimBlendSpeed = anim.m_uBlendSpeed;
    if (anim.m_pszModel && anim.m_pszModel[0]) LoadModel(anim.m_pszModel, nullptr);
    // A one-shot or looping animation starts running by itself again.
    if (m_uAnimLoopPhase != 0) m_fAnimPhase = -1.0f;
    RestartModelAnim(anim.m_fStart);
}

// Three ways to move: toward a target phase, running by itself, or following the menu clock under
// kAnimate. A phase of 0 to 1 in m_fAnimPhase is set on the animation each frame; a negative one
// means that it is not held.
void CMenuItemModel::DriveModelAnim()
{
    IRigidAnimCtrl* anim = GetAnim();
    if (!anim) return;
    CMenuMgr& menus = GetMenuMgr();
    const float t = menus.GetMenuTime() + PercentNumber(m_uAnimTimeOffset);
    const float dt = menus.GetMenuFrameTime();
    if (m_fAnimDelay > 0.0f)
    {
        m_fAnimDelay -= dt;
        if (m_fAnimDelay <= 0.0f) RestartModelAnim(0.0f);
    }
    const float length = anim->GetDuration();
    float phase = m_fAnimPhase;
    bool running = false;
    if (m_uAnimTargetPhase != 255)
    {
        // Targets 0 to 254 map to 0 to 1, so 127 is the middle; 255 means no target.
        const float target = float(m_uAnimTargetPhase) / 254.0f;
        // An animation that was running has a negative phase, and its blend starts from 0.
        if (phase < 0.0f || phase > 1.0f) phase = 0.0f;
        BlendFloatsToward(&phase, &target, 1, PercentNumber(m_uAnimBlendSpeed), dt);
        // Once the target is reached the phase stays in m_fAnimPhase, so the pose is held in later
        // frames.
        if (phase == target) m_uAnimTargetPhase = 255;
        m_fAnimPhase = phase;
    }
    else if (m_uAnimLoopPhase != 0 && phase < 0.0f)
    {
        // The animation runs by itself; at the end of a cycle it holds, waits or loops on.
        running = true;
        // Looks one frame ahead, so the end is seen in the frame that would run into it.
        phase = anim->GetTime(t + dt) / length;
        // The animation's clock stops at its end, so reaching 1 is passing it.
        if (phase >= 1.0f)
        {
            running = false;
            if (m_fAnimDelay > 0.0f)
                phase = 1.0f;
            else if (PercentNumber(m_uAnimDelayMin) > 0.0f)
            {
                phase = 1.0f;
                // Holds the last frame for a random time between the two delays; the countdown at
                // the top of the method then restarts the animation.
                m_fAnimDelay = RandomFloatRange(PercentNumber(m_uAnimDelayMin), PercentNumber(m_uAnimDelayMax), false);
            }
            else if (m_uAnimLoopPhase == 255)
            {
                // Played once: it holds its last frame.
                phase = 1.0f;
                m_uAnimLoopPhase = 0;
                m_fAnimPhase = 1.0f;
            }
            else
            {
                // The loop value says where the next cycle starts: 128 begins about halfway (128 /
                // 255 is 0.502), and 1 almost at the front. The negative phase set after Play
                // keeps the last line from pinning the pose.
                phase = Fraction(Fraction(phase) + float(m_uAnimLoopPhase) / 255.0f);
                anim->Play(t, 0.0f, phase * length, 1.0f);
                phase = -1.0f;
            }
        }
    }
    else if ((m_uFlags2 & kAnimate) && phase < 0.0f)
    {
        const float time = anim->GetTime(t);
        // With the flag set the menu time wraps: 6 seconds in an animation of 4 gives 0.5.
        // Otherwise the phase moves one frame on from the animation's own time and stops at 1.
        phase = anim->GetAnimFlag() ? std::fmod(t, length) / length : std::fmin(time / length + dt / length, 1.0f);
    }
    // A phase the animation reached by running is left to run; any other is set.
    if (phase >= 0.0f && !running) anim->SetNormalizedTime(phase > 1.0f ? 1.0f : phase);
}

// The game value sets the phase directly. As the result is normally 0 or more, an item with a
// getter is posed by the game and does not run by itself; a value not flagged as a percentage
// gives the first frame.
void CMenuItemModel::UpdateFromGameVar()
{
    if (!m_pGameVarGetter) return;
    static SUIVarValue s_value;
    s_value.m_uFlags = 0;
    m_pGameVarGetter(s_value);
    m_fAnimPhase = (s_value.m_uFlags & SUIVarValue::kPercentage) ? s_value.m_fPercentage : 0.0f;
}

void CMenuItemModel::Update()
{
    CMenuItem::Update();
    if (!m_animTextScene.empty())
    {
        // Such an item is hidden until the menu has almost faded in.
        if (GetSceneAlpha() < 0.85f)
            SetHidden(true);
        else
        {
            // A mask of 0 fits every mode; otherwise bit n stands for mode n, so mode 2 needs the
            // bit of value 4. Out of its mode the item is left as it is, neither shown nor hidden
            // here.
            const bool outOfMode = GetModeMask() != 0 && (!m_pOwner || m_pOwner->GetCurrentMode() < 0 ||
                                                          !(GetModeMask() & (1u << m_pOwner->GetCurrentMode())));
            if (!outOfMode) SetHidden(false);
        }
    }
    if (!IsHidden()) DriveModelAnim();
}

// ---------------------------------------------------------------------------------------
// The effect widget

void CMenuItemEffect::ReadAttributes(const XmlbNode* element)
{
    CMenuItemModel::ReadAttributes(element);
    if (!element) return;
    // act_effect wins over effect and takes the current act into its name: "rain" in act 3 becomes
    // "menu/act_rain_3". An empty name leaves the id 0, and Update then plays nothing.
    char name[128] = {};
    if (const char* act = element->FindAttribute("act_effect"))
        std::snprintf(name, sizeof(name), "menu/act_%s_%d", act, int(GetGameObject().GetCurrentAct()));
    else if (const char* effect = element->FindAttribute("effect"))
        strcpy_Safe(name, effect, int32_t(sizeof(name)));
    IFxManager* fx = GetMenuFxManager();
    m_uEffectId = name[0] && fx ? fx->GetEffectId(name, kMenuGroup) : 0;
}

void CMenuItemEffect::Update()
{
    CMenuItemModel::Update();
    // A negative m_fNextPlay switches the effect off.
    if (IsHidden() || m_fNextPlay < 0.0f || !m_uEffectId) return;
    CMenuMgr& menus = GetMenuMgr();
    const float now = menus.GetMenuTime();
    if (now < m_fNextPlay) return;
    IFxManager* fx = GetMenuFxManager();
    if (!fx) return;
    SFxPlayParams p = MenuEffectParams(m_uEffectId);
    Gap::Math::igMatrix44f m;
    // Without a node the effect plays at the origin, where MenuEffectParams left it.
    if (SceneNodeMatrix(GetName(), m)) p.m_vPosition = {m.m[3][0], m.m[3][1], m.m[3][2]};
    if (fx->IsPersistLoop(m_uEffectId))
    {
        // A persistent loop is kept alive (or moved) every frame under its handle.
        fx->UpdateEffect(p, &m_uEffectHandle);
        // m_fNextPlay is not moved on, so the next frame comes through here again, as the loop
        // needs.
        return;
    }
    fx->PlayEffect(p);
    // Other effects are played anew each time their loop time has passed.
    m_fNextPlay = now + fx->GetLoopTime(m_uEffectId, false);
}

// ---------------------------------------------------------------------------------------
// The character stage

CMenuItemActorModel::~CMenuItemActorModel()
{
    // Takes down the actor and its bolt-ons; the placeholder has a scene entry of its own from
    // ReadAttributes and is detached separately.
    ReleaseMenuModel();
    GetMenuMgr().DetachModel(m_placeholder, 1);
    ::ReleaseModel(m_placeholder);
}

void CMenuItemActorModel::ReadAttributes(const XmlbNode* element)
{
    CMenuItem::ReadAttributes(element);
    m_uFlags |= kNeverFocus;
    CMenuMgr& menus = GetMenuMgr();
    if (menus.LoadModel(m_placeholder, kMenuInvisibleModel, kMenuGroup, 0))
    {
        menus.AttachModel(m_placeholder, 1);
        if (m_pOwner) m_pOwner->OnItemAttached(GetName(), 1);
    }
}

// This member hides the free function of the same name, hence the :: on the inner call. It drops
// just the actor; bolt-ons and the record are up to the caller.
void CMenuItemActorModel::ReleaseModel()
{
    if (m_bAttached) GetMenuMgr().DetachModel(m_actor, 1);
    ::ReleaseModel(m_actor);
    m_bAttached = false;
}

void CMenuItemActorModel::ReleaseMenuModel()
{
    // The bolt-ons hang on the actor, so they go first. Clearing the record afterwards lets
    // SetCharacter accept the same character again.
    CBoltOn::DetachAll(m_aBoltOns);
    ReleaseModel();
    m_pRecord = nullptr;
    m_animName = handle_str<2>();
}

void CMenuItemActorModel::AttachActor()
{
    // Does nothing when already attached, so SetCharacter and SetHidden can both call it.
    if (m_bAttached || !m_actor) return;
    Gap::Math::igMatrix44f m;
    const bool node = SceneNodeMatrix(GetName(), m);
    // Never culled: the stage stands wherever the screen turns it.
    m_actor->SetBounds({-10000.0f, 0.0f, -10000.0f}, {10000.0f, 0.0f, 10000.0f});
    if (node)
        if (IModelTransform* transform = m_actor->GetTransform()) transform->SetMatrix(m);
    GetMenuMgr().AttachModel(m_actor, 1);
    m_bAttached = true;
}

// False means the record is already shown and nothing was touched. True covers all else, also a
// model that failed to load: the stage is then empty and m_pRecord null, so a later call with the
// same record tries again.
bool CMenuItemActorModel::SetCharacter(const SCharacterRecord* record, int32_t slot)
{
    if (record && record == m_pRecord) return false;
    CBoltOn::DetachAll(m_aBoltOns);
    ReleaseModel();
    m_pRecord = nullptr;
    if (!record)
    {
        // The player's slot gets its hero's talents back.
        if (slot >= 8 && slot <= 11) GetTalentSystem().ApplyForSlot(uint32_t(slot));
        return true;
    }
    // A negative slot means the menu's own one, which skips the player checks and the change of
    // skin below.
    m_iSlot = slot < 0 ? kMenuSlot : slot;
    char skin[64] = {};
    record->FormatSkinName(skin, int32_t(sizeof(skin)), m_iSlot == kMenuSlot ? 1 : -1, false);
    if (m_iSlot != kMenuSlot)
    {
        char modelName[64] = {};
        record->BuildModelPath(modelName, int32_t(sizeof(modelName)), 2);
        // Slots from 8 up belong to the players, so slot 8 is player 0.
        const int32_t player = m_iSlot - 8;
        CGame& game = GetGameObject();
        bool change = false;
        if (game.IsPlayerCharacterNot(player, modelName))
        {
            // A mismatch with the first path is not enough: the second form is tried too, and the
            // skin changes only when the player has neither. Effects of the slot are stopped
            // before its skin is changed.
            record->BuildModelPath(modelName, int32_t(sizeof(modelName)), 1);
            change = game.IsPlayerCharacterNot(player, modelName);
            if (change)
                if (IFxManager* fx = GetMenuFxManager()) fx->StopAllEffects(m_iSlot);
        }
        else
        {
            // The hero's package is in place: its skin is applied again only when the
            // slot no longer holds its talents.
            change = GetTalentSystem().ReleaseSlot(uint32_t(m_iSlot)) == 0;
        }
        if (change)
        {
            // Changing the skin can take a while. The time it took is left out of the menu's frame
            // time, so that fades and animations do not jump.
            const float before = GetClock().GetSeconds(true);
            const_cast<SCharacterRecord*>(record)->ChangeSkin(m_iSlot, -1, 1);
            GetMenuMgr().SkipFrameTime(GetClock().GetSeconds(true) - before);
        }
    }
    // The skinned model from the slot's package with the character's motions.
    CSafePtr<IModel> actor;
    if (!skin[0] || !GetMenuMgr().LoadAnimatedModel(actor, skin, record->m_animSet.c_str(), m_iSlot))
    {
        ::ReleaseModel(actor);
        return true;
    }
    char key[kPoolKeyBufferSize];
    FormatPoolKey(uint32_t(m_iSlot), skin, key);
    m_actor = static_cast<IModel*>(actor);
    m_actor->ShowAllSegments();
    // Must follow ShowAllSegments, which would bring the segment back.
    m_actor->HideSegment(6);
    m_actor->SetColor(1.0f, 1.0f, 1.0f);
    // The key is built from the same slot and skin as the model, and is used only if the model
    // came without a motion set.
    if (CModelActor* component = m_actor->GetActor())
        if (!component->GetMotionSet(0)) component->SetMotionSet(0, key);
    if (IsHidden())
        m_bAttached = false;
    else
        AttachActor();
    // Set only now that the actor exists, since a matching record makes the next call return
    // early.
    m_pRecord = record;
    if (IModelTransform* transform = m_actor->GetTransform())
    {
        Gap::Math::igMatrix44f m;
        // Keeps the position, which AttachActor may have taken from the node, but resets the
        // angles to zero and applies the record's scale.
        transform->GetMatrix(m, 0.0f);
        transform->SetPositionAnglesScale({m.m[3][0], m.m[3][1], m.m[3][2]}, {0.0f, 0.0f, 0.0f},
                                          record->GetBaseScale());
    }
    // The menu model wears the menu-only bolt-ons and parts, never the weapon part.
    CBoltOn::Spawn(m_aBoltOns, record, m_actor, uint32_t(m_iSlot), true);
    GetMultipartManager().ApplyToModel(record->m_uMultipartHandle, m_actor, true);
    return true;
}

void CMenuItemActorModel::PlayAnim(const char* name, float start, float blend)
{
    if (!name || !name[0] || !m_actor) return;
    CModelActor* component = m_actor->GetActor();
    if (!component) return;
    int16_t id = 0;
    if (!component->FindAnim(name, &id))
    {
        // An unknown animation falls back to idle; the comparison ends the recursion when idle is
        // unknown too.
        if (strcasecmp(name, "idle") != 0) PlayAnim("idle", start, blend);
        return;
    }
    const float now = GetMenuMgr().GetMenuTime();
    if (blend > 0.0f)
        component->BlendAnim(now + start, id, 1.0f, 0.0f, 1.0f, blend, 0.0f);
    else
        component->PlayAnim(now + start, id, 1.0f, 0.0f);
    for (CBoltOn& bolt : m_aBoltOns)
        if (bolt.IsAttached() && bolt.HasAnim()) bolt.PlayAnimByName(name, now, true, 1.0f);
    // Update looks up effects by this name. After a fallback it holds "idle", as the inner call
    // stored it.
    m_animName = handle_str<2>(name);
}

float CMenuItemActorModel::GetAnimLength() const
{
    CModelActor* component = m_actor ? m_actor->GetActor() : nullptr;
    return component ? component->GetCurrentAnimDuration() : 0.0f;
}

void CMenuItemActorModel::GetPosition(SVec3& out) const
{
    // Zeroed first, so the caller gets the origin when there is no actor.
    out = {0.0f, 0.0f, 0.0f};
    IModelTransform* transform = m_actor ? m_actor->GetTransform() : nullptr;
    if (!transform) return;
    Gap::Math::igMatrix44f m;
    transform->GetMatrix(m, 0.0f);
    out = {m.m[3][0], m.m[3][1], m.m[3][2]};
}

void CMenuItemActorModel::SetPosition(const SVec3& position)
{
    IModelTransform* transform = m_actor ? m_actor->GetTransform() : nullptr;
    if (!transform) return;
    Gap::Math::igMatrix44f m;
    // The present matrix is read and only its position row replaced, so rotation and scale are
    // kept.
    transform->GetMatrix(m, 0.0f);
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    transform->SetMatrix(m);
}

void CMenuItemActorModel::SetHidden(bool hidden)
{
    const bool was = (m_uFlags & kHidden) != 0;
    CMenuItem::SetHidden(hidden);
    // Without an actor only the flag changes; SetCharacter looks at it when it builds one. Hiding
    // detaches the actor but keeps it loaded.
    if (was == hidden || !m_actor) return;
    if (hidden && m_bAttached)
    {
        GetMenuMgr().DetachModel(m_actor, 1);
        m_bAttached = false;
    }
    else if (!hidden)
        AttachActor();
}

void CMenuItemActorModel::Update()
{
    CMenuItem::Update();
    CMenuMgr& menus = GetMenuMgr();
    const float now = menus.GetMenuTime();
    // Effects are started again only after the time set by the previous round.
    if (!m_pRecord || !m_actor || now < m_fNextFxTime) return;
    CModelActor* component = m_actor->GetActor();
    IFxManager* fx = GetMenuFxManager();
    if (!component || !fx) return;
    // The effects the character's records tie to the animation play at their bones.
    const int32_t owner = GetGameObject().FindPlayerByName(m_pRecord->m_name.c_str());
    uint32_t bone = 0;
    uint8_t level = 0;
    const char* point = nullptr;
    for (int32_t n = 0;; ++n)
    {
        const SStatEffectRecord* record = m_pRecord->NextStatEffect(m_animName.c_str(), n, &bone, &level, &point);
        if (!record) break;
        // The effect is looked up under the player's group: player 2 gives 10, and a character no
        // player has uses 8.
        const uint32_t id = fx->GetEffectId(record->m_effect.c_str(), uint32_t(8 + (owner < 0 ? 0 : owner)));
        Gap::Math::igMatrix44f m;
        if (!id || !point || !component->GetBoneMatrixByName(point, m))
        {
            // An effect that is unknown or has no bone to stand on asks for no wait, so it is
            // tried again next frame unless a later record sets a time.
            m_fNextFxTime = now;
            continue;
        }
        SFxPlayParams p = MenuEffectParams(id);
        p.m_vPosition = {m.m[3][0], m.m[3][1], m.m[3][2]};
        // The effect points along the bone's z axis. The row is brought to length 1 because a
        // scaled bone lengthens it: 0, 0, 2 becomes 0, 0, 1. A zero row is left as it is, to avoid
        // dividing by zero.
        SVec3 z = {m.m[2][0], m.m[2][1], m.m[2][2]};
        const float length = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
        if (length > 0.0f) z = {z.x / length, z.y / length, z.z / length};
        p.m_vDirection = z;
        fx->PlayEffect(p);
        m_fNextFxTime = now + fx->GetLoopTime(id, false);
    }
}
