// The sound record the sound events share, the sound event with its entity loops, the
// character sound event and the footstep event.
#include <strings.h>

#include "core/KeyIndex.h"
#include "core/NumberClamp.h"
#include "ui/hud/Hud.h"
#include "Engine/Sound/GameSound.h"
#include "Engine/Sound/SurfaceMaterials.h"
#include "Engine/Sound/SoundSystem.h"
#include "actors/Actor.h"
#include "actors/ActorSounds.h"
#include "combat/events/CombatNodeEvent.h"
#include "core/Random.h"
#include "fx/FxManager.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "gap/Math.h"
#include "render/Model.h"
#include "render/ModelComponents.h"
#include "ui/hud/Hud.h"

namespace
{
// This file's own copy of the helper in ModelEvents.cpp; the unnamed namespace keeps the two from
// clashing when the program is linked.
bool KeyIs(const char* key, const char* name)
{
    return key && EqualsNoCase(key, name);
}

// A character's sound of a category name ("snd_pain"); -1 when its set has none.
int32_t ActorSoundIdByName(CActor* actor, const char* name)
{
    // The name leads to a category, and the category to an entry in the sound set chosen by the
    // actor's record and set number. The same name can therefore give a different sound for each
    // character.
    const int32_t category = FindSoundCategory(name);
    if (!actor || category < 0) return -1;
    const SActorSoundSet& set = GetActorSoundSet(actor->GetStatRecord(), actor->GetSoundSet());
    int32_t id = -1;
    return GetSoundSetEntry(set, category, &id) ? id : -1;
}

// The world position of a bone of the actor's model; the actor's centre without one.
SVec3 ActorBonePosition(CActor* actor, int32_t bone)
{
    // The centre is filled in first, so it is already in place as the answer when the model or the
    // bone is missing.
    SVec3 out;
    actor->GetCenter(out);
    IModel* model = actor->GetModel();
    Gap::Math::igMatrix44f local;
    if (!model || !model->GetBoneTransform(bone, local)) return out;
    // The bone's matrix is relative to the model, so its translation row is multiplied as a row
    // vector by the model's world matrix. A bone at (0, 0, 10) in an unrotated model standing at
    // (100, 50, 0) comes out at (100, 50, 10).
    const Gap::Math::igMatrix44f world = ModelMatrixOf(model);
    const float x = local.m[3][0], y = local.m[3][1], z = local.m[3][2];
    out.x = x * world.m[0][0] + y * world.m[1][0] + z * world.m[2][0] + world.m[3][0];
    out.y = x * world.m[0][1] + y * world.m[1][1] + z * world.m[2][1] + world.m[3][1];
    out.z = x * world.m[0][2] + y * world.m[1][2] + z * world.m[2][2] + world.m[3][2];
    return out;
}
} // namespace

// ---------------------------------------------------------------------------------------
// The sound record.

bool ParseSoundDataKey(SSoundData& data, const char* key, const char* value)
{
    // Returns false for a key it does not know, so that the calling event can offer it to its base
    // class.
    if (KeyIs(key, "sound"))
        data.sound = handle_str<3>(value);
    else if (KeyIs(key, "loop_type"))
    {
        // The position in the table plus 1 is the stored type: start 1, update 2, stop 3. The
        // order has to agree with the SSoundData constants that PlaySoundData switches on. Other
        // text leaves the type unchanged.
        static constexpr const char* kTypes[] = {"start", "update", "stop"};
        for (uint8_t i = 0; i < 3; ++i)
            if (value && EqualsNoCase(value, kTypes[i])) data.uLoopType = uint8_t(i + 1);
    }
    else if (KeyIs(key, "loop_timeout"))
        data.uLoopTimeout = EncodePercent16(ParseDecimalNumber(value));
    else if (KeyIs(key, "manual_loop_timer"))
        data.uManualLoopTimer = EncodePercent16(ParseDecimalNumber(value));
    else if (KeyIs(key, "pitch_range"))
    {
        // The range is given in cents, 1200 to the octave, and packed into a byte in steps of
        // 1/254; 253 is kept for the full range. 600 cents are 0.5, stored as 127.
        // GetSoundPitchRangeCents is the reverse and must change together with this.
        const float fraction = float(ParseDecimalNumber(value)) * (1.0f / 1200.0f);
        data.uPitchRange = fraction == 1.0f   ? 253
                           : fraction == 0.0f ? 0
                                              : uint8_t(int32_t(fraction * 254.0f));
    }
    else
        return false;
    return true;
}

bool ResolveSoundData(SSoundData& data, bool release)
{
    // -1 is the id for no sound. It is set on release, for an empty name and when there is no
    // sound system, and PlaySoundData then stays silent.
    if (release)
        data.iSoundId = -1;
    else
    {
        ISoundSystem* sound = GetSoundSystem();
        data.iSoundId = data.sound.empty() || !sound ? -1 : sound->GetSoundId(data.sound.c_str(), 0, 0);
    }
    return true;
}

// The resolved id is not taken over: a copy has to go through ResolveSoundData, or be given an id
// in some other way, before it can play.
void CopySoundData(SSoundData& data, const SSoundData& source)
{
    data.sound = source.sound;
    data.uLoopTimeout = source.uLoopTimeout;
    data.uManualLoopTimer = source.uManualLoopTimer;
    data.uLoopType = source.uLoopType;
    data.uPitchRange = source.uPitchRange;
    data.iSoundId = -1;
}

float GetSoundPitchRangeCents(const SSoundData& data)
{
    // 0 and 255 both mean no variation and 253 the full octave; other values are divided by 254.
    // The byte 127 gives 0.5 and so 600 cents.
    const uint8_t b = data.uPitchRange;
    const float p = (b == 0 || b == 255) ? 0.0f : b == 253 ? 1.0f : float(b) * 0.003937008f;
    return p * 1200.0f;
}

void PlaySoundData(const SSoundData& data, CEntity* owner, CActor*)
{
    if (data.iSoundId == -1 || !owner) return;
    CGameSound& game = GetGameSound();
    switch (data.uLoopType)
    {
    case SSoundData::kOneShot:
    {
        // The range extends both ways: 600 cents allow a random shift from -600 to 600.
        const float range = GetSoundPitchRangeCents(data);
        owner->PlaySound(data.iSoundId, RandomFloatRange(-range, range, false));
        break;
    }
    case SSoundData::kLoopStart:
        // A loop is addressed by the owner's handle and the sound id, so the update and stop
        // events have to run on the same entity with the same sound as the start.
        game.StartEntitySound(owner->GetHandle(), data.iSoundId, DecodePercent16(data.uLoopTimeout),
                              DecodePercent16(data.uManualLoopTimer));
        break;
    case SSoundData::kLoopUpdate:
        game.ExtendEntitySound(owner->GetHandle(), data.iSoundId, DecodePercent16(data.uLoopTimeout));
        break;
    // The stop type lands here, as does a value not handled above.
    default:
        game.StopEntitySound(owner->GetHandle(), data.iSoundId);
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Sound events.

void CCESound::Execute(CActor* owner, CActor* sponsor)
{
    CCEAction::Execute(owner, sponsor);
    PlaySoundData(m_sound, owner, sponsor);
}

bool CCESound::ParseKey(const char* key, const char* value)
{
    // The sound record sees the key first, so a key that both know goes to the sound.
    return ParseSoundDataKey(m_sound, key, value) || CCEAction::ParseKey(key, value);
}

bool CCESound::Precache(bool release)
{
    // An event without a node, or a silenced one, leaves its id as it is and still reports
    // success.
    if (!GetOwner() || IsEventSilenced(this)) return true;
    return ResolveSoundData(m_sound, release);
}

void CCESound::CopyFrom(const CCombatNodeEvent* source)
{
    CCEAction::CopyFrom(source);
    if (source && source->IsA(kKind)) CopySoundData(m_sound, static_cast<const CCESound*>(source)->m_sound);
}

void CCECharacterSound::Execute(CActor* owner, CActor* sponsor)
{
    if (!owner) return;
    CActor* target = owner;
    if (m_uCharFlags & 1u) target = GetActor(owner->GetVictim());
    // The id is worked out anew at each play, because it depends on who makes the sound. Resetting
    // it first means that no id from an earlier actor remains when there is no victim.
    m_sound.iSoundId = -1;
    if (!target) return;
    m_sound.iSoundId = ActorSoundIdByName(target, m_sound.sound.c_str());
    PlaySoundData(m_sound, target, sponsor);
}

bool CCECharacterSound::ParseKey(const char* key, const char* value)
{
    if (!KeyIs(key, "play_sound_on_victim")) return CCESound::ParseKey(key, value);
    m_uCharFlags = IsTrueText(value) ? uint8_t(m_uCharFlags | 1u) : uint8_t(m_uCharFlags & ~1u);
    return true;
}

bool CCECharacterSound::Precache(bool)
{
    // The name is a sound category here, not a sound, so the lookup in CCESound::Precache is
    // bypassed and Execute resolves it per character.
    return true;
}

void CCECharacterSound::CopyFrom(const CCombatNodeEvent* source)
{
    CCESound::CopyFrom(source);
    if (source && source->IsA(kKind))
        m_uCharFlags = static_cast<const CCECharacterSound*>(source)->m_uCharFlags;
}

// ---------------------------------------------------------------------------------------
// Footsteps.

bool CCEFootStep::ParseKey(const char* key, const char* value)
{
    // Expects a fraction from 0 to 1 and stores it as a byte: 0.5 * 255 = 127.5 is kept as 127.
    if (KeyIs(key, "volume"))
        m_uVolume = uint8_t(ClampToInt<int64_t>(ParseDecimalNumber(value) * 255.0));
    else if (KeyIs(key, "footstepfx"))
        m_footstepFx = handle_str<3>(value);
    else if (KeyIs(key, "foot"))
    {
        // Other text leaves the foot as it was. Without either side Execute picks the lower foot.
        if (value && EqualsNoCase(value, "left")) m_uFoot = 1;
        if (value && EqualsNoCase(value, "right")) m_uFoot = 2;
    }
    else
        return CCESound::ParseKey(key, value);
    return true;
}

bool CCEFootStep::Precache(bool release)
{
    // Sound and effect are resolved apart: silencing the event skips only the sound, while the
    // effect is still looked up. Effect id 0 means none.
    if (GetOwner() && !IsEventSilenced(this)) ResolveSoundData(m_sound, release);
    if (release)
        m_uFootstepFxId = 0;
    else if (!m_footstepFx.empty())
        m_uFootstepFxId = GetFxManager()->GetEffectId(m_footstepFx.c_str(), GetEventPoolIdOf(this));
    return true;
}

// The effect id is copied along, whereas the sound id comes out of the base copy as -1 and needs
// Precache again.
void CCEFootStep::CopyFrom(const CCombatNodeEvent* source)
{
    CCESound::CopyFrom(source);
    if (!source || !source->IsA(kKind)) return;
    const CCEFootStep* other = static_cast<const CCEFootStep*>(source);
    m_footstepFx = other->m_footstepFx;
    m_uVolume = other->m_uVolume;
    m_uFoot = other->m_uFoot;
    m_uFootstepFxId = other->m_uFootstepFxId;
}

void CCEFootStep::Execute(CActor* owner, CActor*)
{
    if (!owner || GetMap().IsUnderwater()) return;
    const uint32_t ownFx = uint32_t(owner->GetFootstepFx());
    // Gameplay input held by a menu, cinematic, cut scene or popup lets AI-controlled
    // actors step as players do.
    const bool playInputAllowed = GetHud().IsPlayInputAllowed();
    ISoundSystem* sound = GetSoundSystem();
    // An AI-controlled actor steps only if the event or the actor itself names a footstep effect,
    // and it skips the splash timing below.
    if (owner->IsAiControlled() && playInputAllowed)
    {
        if (!m_uFootstepFxId && !ownFx) return;
    }
    else
    {
        const float t = GetGameTime();
        const float w = owner->GetNextSplashTime();
        // The time since the splash mark decides. With a mark at 10.0, a step at 10.1 plays the
        // default hit sound, one at 10.3 plays nothing, and from 10.5 on the normal footstep
        // follows.
        if (!(t - w >= 0.5f))
        {
            if (t - 0.25f > w) return;
            PlayDefaultHitSound(owner->GetOrigin(), 1.0f, 1300.0f);
            return;
        }
    }
    const SVec3 left = ActorBonePosition(owner, 9);
    const SVec3 right = ActorBonePosition(owner, 10);
    // When the event names no side, the lower of the two feet is taken as the one that is
    // stepping; at equal height it is the left.
    const SVec3 foot = m_uFoot == 1 ? left : m_uFoot == 2 ? right : (right.z < left.z ? right : left);
    const SVec3 direction = AnglesToDirection(owner->GetAngles());
    // The event's own effect takes precedence over the actor's.
    const uint32_t effect = m_uFootstepFxId ? m_uFootstepFxId : ownFx;
    auto eventSound = [&]()
    { sound->Play3D(m_sound.iSoundId, owner->GetOrigin(), 1.0f, 0.0f, 1300.0f, 150.0f); };
    // A named effect replaces the ground's effect, and on this path the ground's own sound is not
    // played either: just the event's sound is heard, if it has one.
    if (effect)
    {
        SFxPlayParams request = {};
        request.m_uTemplateId = effect;
        request.m_vPosition = foot;
        request.m_vDirection = direction;
        request.m_iSecondBone = -1;
        request.m_fLifeOverride = -1.0f;
        request.m_fTimeScale = owner->GetScale();
        request.m_fSizeScale = 1.0f;
        request.m_afColourOverride[0] = request.m_afColourOverride[1] = request.m_afColourOverride[2] = -1.0f;
        GetFxManager()->PlayEffect(request);
        if (m_sound.iSoundId > 0) eventSound();
        return;
    }
    // The event's sound takes the place of the ground material's. The "volume" key acts only on
    // the latter, where a stored 127 becomes about 0.498.
    if (m_sound.iSoundId > 0)
        eventSound();
    else
        PlayFootstepSound(owner->GetGroundMaterial(), owner->GetOrigin(), float(m_uVolume) * (1.0f / 255.0f),
                          1300.0f);
    // Plays with either sound, at the foot, while the sounds are placed at the actor's origin.
    PlayFootstepEffect(owner->GetGroundMaterial(), foot, direction);
}
