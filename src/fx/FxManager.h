// The effect manager's interface and its play block. Two managers exist: the world's, which
// gameplay reaches through GetFxManager, and the menus' own. Both play effect templates
// (fx/FxTemplates.h) as live primitives and share the template store and the primitive pool.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "core/MathUtils.h"

struct SFxCurve;
class IFxPrimitive;

// The parameter block of one effect play: twenty 4-byte fields and a flag byte, copied
// field by field.
struct SFxPlayParams
{
    uint32_t m_uTemplateId;
    SVec3 m_vPosition;
    // The spawn frame's forward axis; a zero vector gives the identity frame.
    SVec3 m_vDirection;
    // The first attachment, the entity the effect plays on: entity, bone (-1 none), node.
    uint32_t m_uFirstEntity;
    uint32_t m_uFirstBone;
    handle_str<3> m_firstNode;
    // The second attachment, the far end of lines and beams: entity (0 none), bone, node.
    uint32_t m_uSecondEntity;
    int32_t m_iSecondBone;
    handle_str<3> m_secondNode;
    // The player number, 1 to 8 select the per-player elements; any other filters nothing.
    uint32_t m_uPlayerNumber;
    // The life override in seconds; negative keeps the elements' own lives.
    float m_fLifeOverride;
    // The time scale: element delays are divided by it.
    float m_fTimeScale;
    // The size scale of the elements that ask for it.
    float m_fSizeScale;
    // The colour override (red, green, blue); used where red is above -1.
    float m_afColourOverride[3];
    // Three bits handed to the primitives' attach modes.
    uint8_t m_uAttachModes;
};

class IPlayfield;

class IFxManager
{
  public:
    virtual ~IFxManager() = default;
    // Keeps the playfield the primitives draw in, the mode (0 world, 1 menus) and the vector
    // the models are placed by; the effect defaults files are read here once per run.
    virtual bool Init(IPlayfield*, uint32_t, const SVec3&) { return true; }
    // The frame step: with a non-zero step runs UpdateEffects, then keeps the eye, the
    // flat view direction and the flag.
    virtual void Update(float, float, const SVec3&, const SVec3&, uint8_t) {}
    virtual void UpdateEffects(float, float) {}
    // Stops every effect and clears the template store.
    virtual bool Shutdown() { return true; }
    // Makes an effect file's template resident under the group; its id, 0 when none.
    virtual uint32_t LoadEffectFile(const char*, uint32_t) { return 0; }
    // The template id of a name, loaded into the group when not yet known; 0 when none.
    virtual uint32_t GetEffectId(const char*, uint32_t) { return 0; }
    // Whether the name's template is loaded under the group (or the permanent one).
    virtual bool IsEffectLoaded(const char*, uint32_t) { return false; }
    // Stops the group's effects and frees its templates.
    virtual void UnloadEffectGroup(uint32_t) {}
    // The template's loop time plus a random share of its random loop time.
    virtual float GetLoopTime(uint32_t, bool) { return 0.3f; }
    virtual bool IsPersistLoop(uint32_t) { return false; }
    // Spawns the template's elements; the primitives live their own lives. A play that the
    // caller keeps goes through UpdateEffect or AllocPrimitive.
    virtual void PlayEffect(const SFxPlayParams& params) = 0;
    // Starts the effect under a new effect handle written to the caller's, unless the
    // caller's is still valid; its effect-bound elements live until StopEffect.
    virtual void UpdateEffect(const SFxPlayParams&, uint32_t*) {}
    virtual void StopEffect(uint32_t) {}
    // Plays the effect under a new primitive handle, valid while any of its primitives or
    // queued spawns lives; 0 when all are in use.
    virtual uint32_t AllocPrimitive(const SFxPlayParams& params) = 0;
    virtual void FreePrimitive(uint32_t) {}
    // Stops the effects of a group (-1: all, with every handle).
    virtual void StopAllEffects(int32_t) {}
    // A template that a weather element or a camera-placed element makes worth playing.
    virtual bool IsEffectValid(uint32_t) { return false; }
    virtual SVec3* GetInitVector() { return nullptr; }
    // Floating text and lines without a template, in group 12; null when none is made.
    virtual IFxPrimitive* SpawnText(const SVec3&, const SVec3&, const SVec3&, float, const SFxCurve&,
                                    const char*, const SFxCurve&, const SFxCurve&, const SFxCurve&,
                                    const SFxCurve&, const SFxCurve&, const SFxCurve&, float, uint32_t)
    {
        return nullptr;
    }
    virtual IFxPrimitive* SpawnLineSimple(const SVec3&, const SVec3&, float, const float (&)[3], float,
                                          const char*)
    {
        return nullptr;
    }
    virtual IFxPrimitive* SpawnLine(const SVec3&, const SVec3&, const SVec3&, float, const SVec3&,
                                    const SVec3&, const SVec3&, float, const SFxCurve&, const SFxCurve&,
                                    const SFxCurve&, const SFxCurve&, const SFxCurve&, float, uint32_t,
                                    const char*, uint32_t)
    {
        return nullptr;
    }
};

// The installed effect manager, or the world's own.
IFxManager* GetFxManager();
// The second effect manager, the one the menus play their effects in.
IFxManager* GetMenuFxManager();
// Installs the effect manager (null restores the world's own).
void SetFxManager(IFxManager* manager);
// Installs the menus' effect manager (null restores their own).
void SetMenuFxManager(IFxManager* manager);
// The world's own manager, whatever is installed.
IFxManager* GetDefaultFxManager();
// Frees the effect-template storage at shut-down.
void ShutdownFxTemplates();
