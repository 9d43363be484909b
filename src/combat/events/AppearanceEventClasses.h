// The events that change how a move looks and sounds: bolt-on models, camera shakes and
// focus, effects and trails, sounds, character sounds and footsteps; and the events that
// move models, skins and weapons between actors. Included by CombatNodeEvent.h before the
// placeholder classes, some of which derive from these.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "core/MathUtils.h"

// 0..100 seconds in 16 bits: 100 is 65533, 0 is 0, any other value v x 655.34.
uint16_t EncodePercent16(double value);
float DecodePercent16(uint16_t word);

// The sound record the sound events and the effect-sound event share.
struct SSoundData
{
    enum ELoopType : uint8_t
    {
        kOneShot = 0,
        kLoopStart = 1,
        kLoopUpdate = 2,
        kLoopStop = 3,
    };
    handle_str<3> sound;
    int32_t iSoundId = -1;
    uint16_t uLoopTimeout = 655;
    uint16_t uManualLoopTimer = 0;
    uint8_t uLoopType = kOneShot;
    uint8_t uPitchRange = 0;
};
// "sound", "loop_type", "loop_timeout", "manual_loop_timer", "pitch_range"; false for others.
bool ParseSoundDataKey(SSoundData& data, const char* key, const char* value);
// Resolves the sound id from the name (release: forgets it); true.
bool ResolveSoundData(SSoundData& data, bool release);
// Copies everything but the id, which must be resolved again.
void CopySoundData(SSoundData& data, const SSoundData& source);
void PlaySoundData(const SSoundData& data, CEntity* owner, CActor* sponsor);
// The pitch spread in cents of a one-shot.
float GetSoundPitchRangeCents(const SSoundData& data);

// The memory pool an event's effects and models load under: its style's, or 12.
uint32_t GetEventPoolIdOf(const CCombatNodeEvent* event);
// Whether the event's sounds and effects are held back: a combat node in a combat-locked zone.
bool IsEventSilenced(const CCombatNodeEvent* event);

// Attaches a bolt-on model to one of the actor's seven slots or removes it.
class CCEBoltOn : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEBoltOn;
    static constexpr uint8_t kRemove = 1u << 0;
    static constexpr uint8_t kReplaceCurrent = 1u << 1;
    static constexpr uint8_t kIgnoreAnimMap = 1u << 2;
    CCEBoltOn() : CCombatNodeEvent(kKind) {}

    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    int32_t GetSlot() const { return m_iSlot; }
    uint8_t GetBoltFlags() const { return m_uBoltFlags; }

  private:
    handle_str<3> m_model;
    handle_str<3> m_skin;
    handle_str<3> m_anim;
    handle_str<3> m_animSet;
    handle_str<3> m_attachPoint;
    int32_t m_iBone = -1;
    int32_t m_iSlot = -1;
    uint8_t m_uBoltFlags = 0;
};

// The attach routine of the bolt-on event and the node interface's script bolt-ons.
bool AttachActorBoltOn(CActor* actor, const char* model, int32_t bone, int32_t slot, const char* attachPoint,
                       const char* anim, const char* animSet, uint32_t pool, bool replaceCurrent,
                       bool ignoreAnimMap);
bool AttachActorBoltOnAtBone(CActor* actor, const char* model, const char* bone, bool weaponSlot,
                             const char* attachPoint);
// Detaches slot 1 (the weapon) when the flag is true, else slot 3.
void DetachActorBoltOnSlot(CActor* actor, bool weaponSlot);

// The camera events: only for an actor of a player slot unless "always" is set.
class CCECamera : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCECamera;
    CCECamera() : CCECamera(kKind) {}
    // The base plays nothing: its subclasses shake or turn the camera.
    void Execute(CActor*, CActor*) override {}
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    virtual bool AppliesTo(CActor* owner, CActor* sponsor);
    uint16_t GetLifeWord() const { return m_uLife; }
    float GetLife() const { return DecodePercent16(m_uLife); }
    bool IsAlways() const { return (m_uAlways & 1u) != 0; }

  protected:
    explicit CCECamera(EEventKind kind) : CCombatNodeEvent(kind) {}

  private:
    uint16_t m_uLife = 2621;
    uint16_t m_uAlways = 0;
};

class CCECameraShake : public CCECamera
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCECameraShake;
    CCECameraShake() : CCECamera(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    float m_fScale = 1.8f;
};

class CCECameraOverride : public CCECamera
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCECameraOverride;
    CCECameraOverride() : CCECamera(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    uint32_t m_uFocus = 0;
};

// An effect template played on an entity, anchored to bones and attach points.
class CCEEffectBase : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEEffectBase;
    static constexpr uint16_t kNoBone = 0xFFFF;
    CCEEffectBase() : CCEEffectBase(kKind) {}
    // The base plays nothing: its subclasses play their effects.
    void Execute(CActor*, CActor*) override {}
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    // The life handed to the effect; -1 keeps the template's own.
    virtual float GetLife() { return -1.0f; }
    uint16_t GetBone() const { return m_uBone; }
    uint16_t GetFxLevelField() const { return m_uFxLevel; }
    // The second bone and the two point names, for handlers that start the effect themselves.
    uint16_t GetBone2() const { return m_uBone2; }
    const char* GetPointName() const { return m_point.c_str(); }
    const char* GetPoint2Name() const { return m_point2.c_str(); }

  protected:
    explicit CCEEffectBase(EEventKind kind) : CCombatNodeEvent(kind) {}
    void SetDefaultBone(uint16_t bone) { m_uBone = bone; }

    uint16_t m_uBone = kNoBone;
    uint16_t m_uBone2 = kNoBone;
    handle_str<3> m_anchor;
    handle_str<3> m_anchor2;
    handle_str<3> m_point;
    handle_str<3> m_point2;
    uint32_t m_uSize = 0x3F800000u; // 1.0
    uint16_t m_uFxLevel = 0;
};

// The effect level field for the sponsor's record and charge; the literal without one.
uint8_t EvalEffectLevel(const CCEEffectBase* event, CActor* sponsor);

class CCEEffectFile : public CCEEffectBase
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEEffectFile;
    CCEEffectFile() : CCEEffectFile(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    bool Precache(bool release) override;
    void QueuePrecacheReads(CFileSetReadAhead& set) const override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    // The next effect event of any actor plays this id in place of its own.
    virtual void OverrideEffect(uint32_t effect);
    uint32_t GetEffectId() const { return m_uEffectId; }

  protected:
    explicit CCEEffectFile(EEventKind kind) : CCEEffectBase(kind) {}

  private:
    uint32_t m_uEffectId = 0;
    handle_str<3> m_effect;
};

class CCEEffectTrail : public CCEEffectFile
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEEffectTrail;
    static constexpr uint16_t kRightHand = 8;
    CCEEffectTrail() : CCEEffectFile(kKind) { SetDefaultBone(kRightHand); }
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    float GetLife() override { return m_fLife; }

  private:
    float m_fLife = -1.0f;
};

class CCEEffectSound : public CCEEffectFile
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEEffectSound;
    CCEEffectSound() : CCEEffectFile(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    bool Precache(bool release) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    const SSoundData& GetSoundData() const { return m_sound; }

  private:
    SSoundData m_sound;
};

// The global effect override (tests): the id waiting for the next effect event.
uint32_t PeekEffectOverride();
void ClearEffectOverride();

// A named sound at the actor: a one-shot with a pitch spread, or an entity loop.
class CCESound : public CCEAction
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCESound;
    CCESound() : CCESound(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    bool Precache(bool release) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    const SSoundData& GetSoundData() const { return m_sound; }
    int32_t GetSoundId() const { return m_sound.iSoundId; }

  protected:
    explicit CCESound(EEventKind kind) : CCEAction(kind) {}
    SSoundData m_sound;
};

// One of the actor's own sound categories, at the actor or at its victim.
class CCECharacterSound : public CCESound
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCECharacterSound;
    CCECharacterSound() : CCESound(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    bool Precache(bool release) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    uint8_t m_uCharFlags = 0;
};

// A footstep: an effect at the lower toe and a sound, from the event, the character or
// the surface under the actor; near water a splash.
class CCEFootStep : public CCESound
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEFootStep;
    CCEFootStep() : CCESound(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    bool Precache(bool release) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    uint8_t GetVolume() const { return m_uVolume; }
    uint8_t GetFoot() const { return m_uFoot; }

  private:
    handle_str<3> m_footstepFx;
    uint8_t m_uVolume = 254;
    uint8_t m_uFoot = 0;
    uint32_t m_uFootstepFxId = 0;
};

// The holder takes the model of its victim (or of itself, onto its owner) as a carried
// object or weapon.
class CCEBoltVictimModel : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEBoltVictimModel;
    static constexpr uint8_t kRemoveVictimEnt = 1u << 0;
    static constexpr uint8_t kAsWeapon = 1u << 1;
    static constexpr uint8_t kBoltToOwner = 1u << 2;
    static constexpr uint8_t kActorAsWeapon = 1u << 3;
    CCEBoltVictimModel() : CCEBoltVictimModel(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;
    uint8_t GetVictimFlags() const { return m_uVictimFlags; }
    const int16_t* GetOffset() const { return m_aiOffset; }

  protected:
    explicit CCEBoltVictimModel(EEventKind kind) : CCombatNodeEvent(kind) {}
    void Fail(CActor* owner, CActor* sponsor);

    uint32_t m_uBone = 0xFFFFFFFFu;
    uint8_t m_uFailTag = 0;
    int16_t m_aiOffset[3] = {};
    int16_t m_aiRotation[3] = {};
    uint8_t m_uVictimFlags = kRemoveVictimEnt | kAsWeapon;
};

// A small leaper fastens itself to a nearby hero.
class CCEDemonLeaperBolt : public CCEBoltVictimModel
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEDemonLeaperBolt;
    CCEDemonLeaperBolt() : CCEBoltVictimModel(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    handle_str<3> m_powerupTag;
    handle_str<3> m_loopNode;
    int32_t m_iVictimAttachTag = 100;
    int32_t m_iSelfAttachTag = 0;
};

// The angle in degrees at which the leaper with the attach index sits (0, 90, 270).
float GetLeaperAttachAngle(int32_t index);

class CCEDemonLeaperUnbolt : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEDemonLeaperUnbolt;
    CCEDemonLeaperUnbolt() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    uint32_t m_uDamage = 0;
    uint16_t m_uKnockback = 0;
    handle_str<3> m_powerupTag;
    handle_str<3> m_powerupTag2;
    int32_t m_iDetachTag = 0;
};

class CCEReturnVictimModel : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEReturnVictimModel;
    CCEReturnVictimModel() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    uint8_t m_uReturnFlags = 0;
};

// The actor takes a team member's skin (or its own again).
class CCESetSkin : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCESetSkin;
    CCESetSkin() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    uint8_t m_uTeamMember = 0;
    uint8_t m_uTeamOffset = 0;
    uint8_t m_uSkinFlags = 0;
};

// The hero-list index a team offset picks: (offset + own position) modulo the count.
int32_t PickTeamMemberIndex(int32_t member, int32_t offset, int32_t ownPosition, int32_t count);

// Shows or hides two named segments (and their outlines) of the actor or a bolt-on.
class CCESkinSegment : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCESkinSegment;
    CCESkinSegment() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    handle_str<3> m_segment;
    handle_str<3> m_segment2;
    int32_t m_iSlot = -1;
    bool m_bShow = true;
    int8_t m_iShow2 = -1;
};

class CCEStealWeapon : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEStealWeapon;
    CCEStealWeapon() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    uint8_t m_uStealFlags = 0;
};

class CCEDropPickupWeapon : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCEDropPickupWeapon;
    CCEDropPickupWeapon() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    int16_t m_aiPosition[3] = {};
    int16_t m_aiVelocity[3] = {};
    uint8_t m_uDropFlags = 0;
};

// Switches the weapon parts of the actor's multi-part skin on or off.
class CCESetWeaponVisible : public CCombatNodeEvent
{
  public:
    static constexpr EEventKind kKind = EEventKind::CCESetWeaponVisible;
    CCESetWeaponVisible() : CCombatNodeEvent(kKind) {}
    void Execute(CActor* owner, CActor* sponsor) override;
    bool ParseKey(const char* key, const char* value) override;
    void CopyFrom(const CCombatNodeEvent* source) override;

  private:
    bool m_bVisible = true;
};
