// The state every effect primitive shares: render resources, life and time scale, motion,
// the animated size, rotation, colour and alpha curves, the attachment to an owner entity
// (with a bone or a model node), the follow-up effects and three flag words.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "core/MathUtils.h"
#include "gap/Math.h"
#include "gap/Quaternion.h"

// Declares the interface through which effects are driven and a base that stores what the setters
// give and answers the getters. Flags and time scale must go in before size and timing, because
// SetSize and SetTiming apply them while storing. During an update a derived class can scale its
// step with ScaleTimeStep, take the owner's motion from FollowAttachment and read size and colour
// at the fraction from GetLifeFraction. Setters for features the base does not hold, such as arcs,
// end points and chaos, do nothing unless overridden. Attachments are kept as entity handles and
// looked up again on use.
class ITexture;
class IFxManager;
class IPlayfield;

// One animated quantity over the life fraction t: (a·t + b)·t + c clamped to [min, max];
// a value that is not at least min (a NaN too) is min.
struct SFxCurve
{
    // The order matters to code that fills the struct by position: max comes before min. The
    // default range is wide enough to leave ordinary values alone.
    float a = 0.0f, b = 0.0f, c = 0.0f, max = 10000.0f, min = -10000.0f;
    // No clamping here. With a = -4, b = 4 and c = 0 the value is 0 at t = 0, (-2 + 4) × 0.5 = 1
    // at t = 0.5 and 0 again at t = 1.
    float Polynomial(float t) const { return (a * t + b) * t + c; }
    float Evaluate(float t) const
    {
        const float v = Polynomial(t);
        // The negated test catches a NaN, for which v >= min is false; written as v < min it would
        // let the NaN through. With b = 10, c = 5 and max = 12, t = 1 gives 15 and returns 12.
        if (!(v >= min)) return min;
        return v > max ? max : v;
    }
};

// The value clamped to 0..1; a NaN is 0.
inline float FxClamp01(float v)
{
    // A NaN fails the outer comparison and ends at 0, so callers may convert the result to an
    // integer.
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// Red in the low byte, then green, blue, alpha in the high byte; each channel × 255
// truncated toward zero after clamping to 0..1 (a NaN packs as 0).
inline uint32_t PackColorABGRInline(const float (&rgba)[4])
{
    uint32_t packed = 0;
    // The clamp comes before the conversion, as casting a negative value or a NaN to unsigned is
    // undefined, and the cast comes before the shift, as 255 << 24 overflows a signed int. {1,
    // 0.5, 0, 1} gives the bytes 255, 127, 0 and 255, packed as 0xFF007FFF.
    for (int32_t i = 0; i < 4; ++i)
        packed |= uint32_t(FxClamp01(rgba[i]) * 255.0f) << (8 * i);
    return packed;
}

// Primitive flags read by the base.
enum : uint32_t
{
    kFxFlagTrackEffect = 1u << 1,
    // Takes the pose at the entity's origin instead of its centre, and passes over nodes and bones
    // even when the owner has a model.
    kFxFlagOwnPosition = 1u << 7,
    // GetColor multiplies red, green and blue by alpha.
    kFxFlagPremultiply = 1u << 8,
    // Turns on following, as kFxFlagFollowEntity does. On its own it gives no pose for an owner
    // without a model.
    kFxFlagCameraAttach = 1u << 10,
    // Following moves the primitive in x and y while its height stays put.
    kFxFlagKeepHeight = 1u << 11,
    // Turns on following, and also lets an owner without a model supply its entity's pose.
    kFxFlagFollowEntity = 1u << 20,
    // Passes on a share of the owner's movement that shrinks to nothing as t reaches 1.
    kFxFlagFadeFollow = 1u << 22,
    // Stops FollowAttachment whatever the other flags say. GetAttachMatrix still accepts it for an
    // owner without a model, so the starting pose can be taken.
    kFxFlagNoFollow = 1u << 23,
};
// Bits of the second flag word. The underlying type is unsigned because the last one uses bit 31.
enum : uint32_t
{
    // Keeps life and step in plain clock time: SetTiming, SetTimeScale and ScaleTimeStep all pass
    // over the scale.
    kFxFlag2NoTimeScale = 1u << 6,
    // Read twice: SetSize scales the curve's coefficients under it, and GetSize applies the
    // owner's scale just when kFxFlag2OwnerScale is set too.
    kFxFlag2ScaleSize = 1u << 7,
    // The owner's colour is taken when both this bit and the next are set. SetAttachModes controls
    // the other one, so this one has to arrive through the flag setters.
    kFxFlag2OwnerColourA = 1u << 26,
    kFxFlag2OwnerColourB = 1u << 29,
    kFxFlag2OwnerScale = 1u << 30,
    // Makes ScaleTimeStep adopt the owner's animation time scale, unless kFxFlag2NoTimeScale is
    // set.
    kFxFlag2OwnerTimeScale = 1u << 31,
};

// The contract between the effect code and every kind of primitive. Most calls are pure virtual
// and get a stored or empty version in CFxPrimitiveBase; those with a body here are optional, so a
// kind without a second attachment or render state need not mention them.
class IFxPrimitive
{
  public:
    virtual ~IFxPrimitive() = default;
    // The result tells whether the primitive is still alive; the timed kinds compare start time
    // plus life with now.
    virtual bool Update(float now, float dt) = 0;
    virtual int32_t GetType() const = 0;
    virtual void Init(const char* modelName) = 0;
    virtual void Release() = 0;
    virtual void SetTexture(const char* name) = 0;
    virtual void ClearTexture() = 0;
    virtual void SetShaderTexture(int32_t index, const char* name) = 0;
    virtual void ClearShaderTextures() = 0;
    virtual void SetShader(const char* name) = 0;
    virtual void ClearShader() = 0;
    virtual uint32_t GetShader() const = 0;
    virtual void SetShaderHandle(uint32_t handle) = 0;
    virtual ITexture** GetShaderTextureSlot(int32_t index) = 0;
    virtual ITexture** GetShaderTextureSlots() = 0;
    virtual void** GetNodeSlot() = 0;
    virtual void SetNode(void* node) = 0;
    virtual ITexture** GetTextureSlot() = 0;
    virtual void SetAttachModes(bool ownerScale, bool ownerColour, bool ownerTimeScale) = 0;
    virtual void SetMotion(const SVec3& anchor, const SVec3& velocity, const SVec3& acceleration,
                           float drag) = 0;
    virtual void SetOffset(const SVec3& offset) = 0;
    virtual void SetEndMotion(const SVec3&, const SVec3&, const SVec3&, float) = 0;
    virtual void Unused21() {}
    virtual void SetAnchor(const SVec3& anchor) = 0;
    virtual void SetDirection(const SVec3&) = 0;
    virtual void SetEndOffset(const SVec3&) = 0;
    virtual void SetSize(const SFxCurve& curve, float scale) = 0;
    virtual float GetSize(float t, float factor) const = 0;
    virtual void SetEndWidth(const SFxCurve&, float) = 0;
    virtual float GetEndWidth(float, float) const = 0;
    virtual void SetStartVec(const SVec3&) = 0;
    virtual void SetEndVec(const SVec3&) = 0;
    virtual void SetArc(const SFxCurve&, const SFxCurve&, int32_t) = 0;
    virtual void SetLength(const SFxCurve&) = 0;
    virtual void SetRotation(const SFxCurve& curve) = 0;
    virtual void SetRotationRadius(const SFxCurve& curve) = 0;
    virtual void SetRotationAxis(const SVec3&) = 0;
    virtual void SetOrientAxis(const SVec3&) = 0;
    virtual void SetColors(const SFxCurve& red, const SFxCurve& green, const SFxCurve& blue) = 0;
    virtual float* GetColor(float (&out)[4], float t) const = 0;
    virtual void SetAlpha(const SFxCurve& curve) = 0;
    virtual void SetChaos(const SFxCurve&, uint32_t) = 0;
    virtual void SetAttenuation(const SFxCurve&) = 0;
    virtual void Unused42() {}
    virtual void SetUVAnimation(const SFxCurve&, const SFxCurve&) = 0;
    virtual void SetModelName(const char*) = 0;
    virtual void SetBlend(uint32_t) = 0;
    virtual void SetStartTime(float time) = 0;
    virtual void SetOffsetCurve(const SFxCurve&) = 0;
    virtual SVec3& GetPosition(SVec3& out) const = 0;
    virtual SVec3& GetVelocity(SVec3& out) const = 0;
    virtual SVec3& GetAcceleration(SVec3& out) const = 0;
    virtual void SetTrackedHandle(uint32_t handle) = 0;
    virtual uint32_t GetTrackedHandle() const = 0;
    virtual void SetGroup(uint32_t group) = 0;
    virtual uint32_t GetGroup() const = 0;
    virtual void SetDeathEffect(uint32_t id) = 0;
    virtual uint32_t GetDeathEffect() const = 0;
    virtual void SetLastEmitPosition(const SVec3& position) = 0;
    virtual SVec3& GetLastEmitPosition(SVec3& out) const = 0;
    virtual void SetLastEmitTime(float time) = 0;
    virtual float GetLastEmitTime() const = 0;
    virtual void SetPrimitiveFlags(uint32_t flags) = 0;
    virtual void AddPrimitiveFlags(uint32_t bits) = 0;
    virtual void RemovePrimitiveFlags(uint32_t bits) = 0;
    virtual uint32_t GetPrimitiveFlags() const = 0;
    virtual void SetPrimitiveFlags2(uint32_t flags) = 0;
    virtual void AddPrimitiveFlags2(uint32_t bits) = 0;
    virtual void RemovePrimitiveFlags2(uint32_t bits) = 0;
    virtual uint32_t GetPrimitiveFlags2() const = 0;
    virtual void SetShaderFlags(uint32_t flags) = 0;
    virtual void AddShaderFlags(uint32_t bits) = 0;
    virtual void RemoveShaderFlags(uint32_t bits) = 0;
    virtual uint32_t GetShaderFlags() const = 0;
    virtual void SetIntervalEffect(uint32_t id) = 0;
    virtual uint32_t GetIntervalEffect() const = 0;
    virtual void SetInterval(float interval) = 0;
    virtual float GetInterval() const = 0;
    virtual void SetTiming(float start, float life) = 0;
    virtual float GetLife() const = 0;
    virtual void SetTimeScale(float scale) = 0;
    // Changes dt in place and may change the stored life as well, so it should run once per
    // update, before dt is used.
    virtual void ScaleTimeStep(float& dt) = 0;
    virtual void SetAttachment(uint32_t entity, int32_t bone, float now, handle_str<3> node) = 0;
    virtual void GetAttachment(uint32_t& entity, int32_t& bone, handle_str<3>& node) const = 0;
    virtual void GetAttachState(SVec3& position, SVec3& direction) const = 0;
    // Not const: with setDefaultName the call may fill in or clear the stored node name.
    virtual bool GetAttachMatrix(Gap::Math::igMatrix44f& out, float now, bool setDefaultName) = 0;
    virtual void ClearAttachment() = 0;
    virtual void SetEndAttachment(uint32_t, int32_t, float, handle_str<3>) {}
    virtual void GetEndAttachment(uint32_t& entity, int32_t& bone, handle_str<3>& node) const
    {
        // Reports no end attachment with the values ClearEndAttachment's counterpart
        // ClearAttachment uses for none: entity 0, bone -1 and an empty node.
        entity = 0;
        bone = -1;
        node = handle_str<3>();
    }
    // Leaves both outputs untouched, so a caller should set them beforehand.
    virtual void GetEndAttachState(SVec3&, SVec3&) const {}
    virtual bool GetEndAttachMatrix(Gap::Math::igMatrix44f&, float, bool) { return false; }
    virtual void ClearEndAttachment() {}
    // Attaching the render state to the playfield the holder points to when the primitive
    // joins the live list, with the shader textures or the one texture, and the blend mode,
    // the attachment entity and node; detaching it when the primitive retires.
    virtual void ActivateWithShader(IFxManager*, IPlayfield**, ITexture**, uint32_t, uint32_t, uint32_t,
                                    const char*)
    {
    }
    virtual void Activate(IFxManager*, IPlayfield**, ITexture**, uint32_t, uint32_t, const char*) {}
    virtual void Deactivate(IPlayfield**) {}
};

// Holds the shared state and the default behaviour of the interface. It moves nothing itself:
// derived classes integrate position from the anchor, offset, velocity, acceleration and drag kept
// here, and use the protected fields directly.
class CFxPrimitiveBase : public IFxPrimitive
{
  public:
    static constexpr int32_t kShaderTextures = 6;
    // Alive while start time + life ≥ now; moving is the classes' own.
    bool Update(float, float) override { return true; }
    int32_t GetType() const override { return 0; }
    void Init(const char*) override {}
    void Release() override {}
    void SetTexture(const char* name) override;
    // Drops the pointer alone; nothing is handed back to the texture cache here.
    void ClearTexture() override { m_pTexture = nullptr; }
    void SetShaderTexture(int32_t index, const char* name) override;
    void ClearShaderTextures() override
    {
        for (ITexture*& texture : m_apShaderTextures)
            texture = nullptr;
    }
    void SetShader(const char* name) override;
    void ClearShader() override {}
    uint32_t GetShader() const override { return m_uShader; }
    void SetShaderHandle(uint32_t handle) override { m_uShader = handle; }
    ITexture** GetShaderTextureSlot(int32_t index) override
    {
        // An index out of range gives null instead of an address outside the array.
        return index >= 0 && index < kShaderTextures ? &m_apShaderTextures[index] : nullptr;
    }
    // Points to the first of kShaderTextures consecutive slots, any of which may be null.
    ITexture** GetShaderTextureSlots() override { return m_apShaderTextures; }
    void** GetNodeSlot() override { return &m_pNode; }
    void SetNode(void* node) override { m_pNode = node; }
    ITexture** GetTextureSlot() override { return &m_pTexture; }
    void SetAttachModes(bool ownerScale, bool ownerColour, bool ownerTimeScale) override;
    void SetMotion(const SVec3& anchor, const SVec3& velocity, const SVec3& acceleration, float drag) override
    {
        // The offset is not part of the motion and keeps its value; SetOffset sets it separately.
        m_vAnchor = anchor;
        m_vVelocity = velocity;
        m_vAcceleration = acceleration;
        m_fDrag = drag;
    }
    void SetOffset(const SVec3& offset) override { m_vOffset = offset; }
    void SetEndMotion(const SVec3&, const SVec3&, const SVec3&, float) override {}
    void SetAnchor(const SVec3& anchor) override { m_vAnchor = anchor; }
    void SetDirection(const SVec3&) override {}
    void SetEndOffset(const SVec3&) override {}
    void SetSize(const SFxCurve& curve, float scale) override;
    // Written here so that the primitives' generation inlines the common case (no owner scale).
    float GetSize(float t, float factor) const override
    {
        // The curve is clamped before the factor and the owner's scale are applied, so the result
        // can lie beyond the curve's max. With max 10, factor 1 and an owner scaled by 2, a full
        // curve gives 20.
        const float size = m_size.Evaluate(t) * factor;
        // Both bits are required; with either missing the owner is not looked up at all.
        const uint32_t both = kFxFlag2OwnerScale | kFxFlag2ScaleSize;
        return (m_uFlags2 & both) == both ? ScaledByOwner(size) : size;
    }
    void SetEndWidth(const SFxCurve&, float) override {}
    float GetEndWidth(float, float) const override { return 0.0f; }
    void SetStartVec(const SVec3&) override {}
    void SetEndVec(const SVec3&) override {}
    void SetArc(const SFxCurve&, const SFxCurve&, int32_t) override {}
    void SetLength(const SFxCurve&) override {}
    void SetRotation(const SFxCurve& curve) override { m_rotation = curve; }
    void SetRotationRadius(const SFxCurve& curve) override { m_rotationRadius = curve; }
    void SetRotationAxis(const SVec3&) override {}
    void SetOrientAxis(const SVec3&) override {}
    void SetColors(const SFxCurve& red, const SFxCurve& green, const SFxCurve& blue) override
    {
        m_red = red;
        m_green = green;
        m_blue = blue;
    }
    // The curves' colour unless the owner's is taken; premultiplied when flagged.
    float* GetColor(float (&out)[4], float t) const override
    {
        const uint32_t both = kFxFlag2OwnerColourA | kFxFlag2OwnerColourB;
        // OwnerColour is called just when both bits are set, and its failure selects the curves,
        // so a primitive that loses its owner goes back to its own colour.
        if ((m_uFlags2 & both) != both || !OwnerColour(out))
        {
            // The polynomial is clamped to 0..1 directly, so the min and max of the colour and
            // alpha curves have no effect here.
            out[0] = FxClamp01(m_red.Polynomial(t));
            out[1] = FxClamp01(m_green.Polynomial(t));
            out[2] = FxClamp01(m_blue.Polynomial(t));
        }
        out[3] = FxClamp01(m_alpha.Polynomial(t));
        // Needs the final alpha, hence its place after out[3] is written. Red 1 at alpha 0.5 comes
        // out as 0.5.
        if (m_uFlags & kFxFlagPremultiply)
            for (int32_t i = 0; i < 3; ++i)
                out[i] *= out[3];
        return out;
    }
    void SetAlpha(const SFxCurve& curve) override { m_alpha = curve; }
    void SetChaos(const SFxCurve&, uint32_t) override {}
    void SetAttenuation(const SFxCurve&) override {}
    void SetUVAnimation(const SFxCurve&, const SFxCurve&) override {}
    void SetModelName(const char*) override {}
    void SetBlend(uint32_t) override {}
    void SetStartTime(float time) override { m_fStartTime = time; }
    void SetOffsetCurve(const SFxCurve&) override {}
    SVec3& GetPosition(SVec3& out) const override
    {
        // The position is the anchor plus the offset, so moving either one moves the primitive.
        out = {m_vAnchor.x + m_vOffset.x, m_vAnchor.y + m_vOffset.y, m_vAnchor.z + m_vOffset.z};
        return out;
    }
    SVec3& GetVelocity(SVec3& out) const override { return out = m_vVelocity; }
    SVec3& GetAcceleration(SVec3& out) const override { return out = m_vAcceleration; }
    void SetTrackedHandle(uint32_t handle) override { m_uTracked = handle; }
    uint32_t GetTrackedHandle() const override { return m_uTracked; }
    void SetGroup(uint32_t group) override { m_uGroup = group; }
    uint32_t GetGroup() const override { return m_uGroup; }
    void SetDeathEffect(uint32_t id) override { m_uDeathEffect = id; }
    uint32_t GetDeathEffect() const override { return m_uDeathEffect; }
    void SetLastEmitPosition(const SVec3& position) override { m_vLastEmit = position; }
    SVec3& GetLastEmitPosition(SVec3& out) const override { return out = m_vLastEmit; }
    // The last emit time shares the first float of the last emit position.
    void SetLastEmitTime(float time) override { m_vLastEmit.x = time; }
    // Meaningful once SetLastEmitTime or StartEmitting has run; after a later SetLastEmitPosition
    // it would return that position's x.
    float GetLastEmitTime() const override { return m_vLastEmit.x; }
    void SetPrimitiveFlags(uint32_t flags) override { m_uFlags = flags; }
    void AddPrimitiveFlags(uint32_t bits) override { m_uFlags |= bits; }
    void RemovePrimitiveFlags(uint32_t bits) override { m_uFlags &= ~bits; }
    uint32_t GetPrimitiveFlags() const override { return m_uFlags; }
    void SetPrimitiveFlags2(uint32_t flags) override { m_uFlags2 = flags; }
    void AddPrimitiveFlags2(uint32_t bits) override { m_uFlags2 |= bits; }
    void RemovePrimitiveFlags2(uint32_t bits) override { m_uFlags2 &= ~bits; }
    uint32_t GetPrimitiveFlags2() const override { return m_uFlags2; }
    void SetShaderFlags(uint32_t flags) override { m_uShaderFlags = flags; }
    void AddShaderFlags(uint32_t bits) override { m_uShaderFlags |= bits; }
    void RemoveShaderFlags(uint32_t bits) override { m_uShaderFlags &= ~bits; }
    uint32_t GetShaderFlags() const override { return m_uShaderFlags; }
    void SetIntervalEffect(uint32_t id) override { m_uIntervalEffect = id; }
    uint32_t GetIntervalEffect() const override { return m_uIntervalEffect; }
    void SetInterval(float interval) override { m_fInterval = interval; }
    float GetInterval() const override { return m_fInterval; }
    void SetTiming(float start, float life) override;
    float GetLife() const override { return m_fLife; }
    void SetTimeScale(float scale) override;
    void ScaleTimeStep(float& dt) override;
    void SetAttachment(uint32_t entity, int32_t bone, float now, handle_str<3> node) override;
    void GetAttachment(uint32_t& entity, int32_t& bone, handle_str<3>& node) const override
    {
        entity = m_uAttachEntity;
        bone = m_iAttachBone;
        node = m_attachNode;
    }
    void GetAttachState(SVec3& position, SVec3& direction) const override;
    bool GetAttachMatrix(Gap::Math::igMatrix44f& out, float now, bool setDefaultName) override;
    // Forgets the owner but keeps the last position and orientation, which GetAttachState still
    // returns.
    void ClearAttachment() override
    {
        // Bone -1 stands for no bone, because 0 is a valid argument to the bone lookup.
        m_iAttachBone = -1;
        m_uAttachEntity = 0;
        m_attachNode = handle_str<3>();
    }
    // (now − start time) / life; 1 for a life of 0 or less, which has no fraction.
    virtual float GetLifeFraction(float now) const
    {
        // Written as a negation so that a NaN life also gives 1.
        if (!(m_fLife > 0.0f)) return 1.0f;
        // Not clamped: with start 10 and life 4, now = 11 gives 0.25 and now = 15 gives 1.25. No
        // time scale appears because SetTiming has already divided the life by it.
        return (now - m_fStartTime) / m_fLife;
    }
    virtual bool FollowEndAttachment(float, SVec3&, Gap::Math::igMatrix44f&, float) { return false; }

    // How far the attachment moved (m) and turned (D, in/out, the identity on entry)
    // since the last follow; false when the primitive does not follow or the attachment
    // cannot be had.
    bool FollowAttachment(float t, SVec3& movement, Gap::Math::igMatrix44f& turn, float now);
    // The spawn's start: the last emit position is the spawn position, the last emit time
    // the spawn time (that time is written last, over the position's first float).
    void StartEmitting(const SVec3& position, float time)
    {
        // The order is needed, as both share x: position (5, 6, 7) with time 2.5 ends as (2.5, 6,
        // 7). The other way round the position would overwrite the time.
        m_vLastEmit = position;
        SetLastEmitTime(time);
    }
    float GetStartTime() const { return m_fStartTime; }
    float GetTimeScale() const { return m_fTimeScale; }
    const SVec3& GetAttachLastPosition() const { return m_vAttachLastPosition; }

  protected:
    // The size times the owner's scale when the owner can be had.
    float ScaledByOwner(float size) const;
    // The owner's colour into out's first three channels; false without an owner.
    bool OwnerColour(float (&out)[4]) const;

    // A raw pointer reachable through GetNodeSlot; the derived class that sets it also has to
    // clear it when the node goes.
    void* m_pNode = nullptr;
    ITexture* m_pTexture = nullptr;
    uint32_t m_uGroup = 0;
    ITexture* m_apShaderTextures[kShaderTextures] = {};
    // A cache id and not a pointer, so a released shader is noticed when the id is looked up.
    uint32_t m_uShader = 0;
    // An entity handle, 0 for none. It is checked for validity before use because the owner may be
    // removed while the primitive lives.
    uint32_t m_uAttachEntity = 0;
    int32_t m_iAttachBone = -1;
    // The owner's pose at the last attach or successful follow. FollowAttachment measures from it
    // and then replaces it, so changing it elsewhere would show up as owner movement.
    SVec3 m_vAttachLastPosition = {0.0f, 0.0f, 0.0f};
    Gap::Math::igQuaternionf m_attachLastOrientation;
    handle_str<3> m_attachNode;
    // Already divided by the time scale, and rescaled by ScaleTimeStep when the owner's scale
    // changes; it may differ from the life passed to SetTiming.
    float m_fLife = 0.0f;
    float m_fStartTime = 0.0f;
    SVec3 m_vAnchor = {0.0f, 0.0f, 0.0f};
    // Motion relative to the anchor; the particle cloud integrates its velocity into this and
    // leaves the anchor alone.
    SVec3 m_vOffset = {0.0f, 0.0f, 0.0f};
    SVec3 m_vVelocity = {0.0f, 0.0f, 0.0f};
    SVec3 m_vAcceleration = {0.0f, 0.0f, 0.0f};
    // The share of velocity lost per unit of time where a derived class applies it, as the
    // particle cloud does with 1 - dt × drag.
    float m_fDrag = 0.0f;
    SFxCurve m_size, m_rotation, m_rotationRadius, m_red, m_green, m_blue, m_alpha;
    uint32_t m_uDeathEffect = 0;
    uint32_t m_uIntervalEffect = 0;
    float m_fInterval = 0.0f;
    // Two values in one field: x holds either the last emit position's x or the last emit time,
    // whichever was written last.
    SVec3 m_vLastEmit = {0.0f, 0.0f, 0.0f};
    uint32_t m_uFlags = 0;
    uint32_t m_uFlags2 = 0;
    uint32_t m_uShaderFlags = 0;
    // The scale by which m_fLife is currently divided; the two must change together, or undoing
    // the old scale would give the wrong life.
    float m_fTimeScale = 1.0f;
    uint32_t m_uTracked = 0;
};

// PackColorABGRInline, out of line.
uint32_t PackColorABGR(const float (&rgba)[4]);
