// The effect manager's interface and its effect request record. The game's manager finds
// effect templates in effect files (fx/FxTemplates.h) and keeps a record of the effects it
// played; a test may install its own manager to see requests.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "core/MathUtils.h"

// Parameter block of an effect start, in the order callers fill it.
struct SFxRequest
{
    uint32_t m_uTemplateId;
    SVec3 m_vPosition;
    SVec3 m_vDirection;
    uint32_t m_uOwner;      // owner entity handle
    uint32_t m_uValueA;     // caller value
    handle_str<3> m_name;   // caller name
    uint32_t m_uAttachTo;   // attach entity handle, 0 = none
    int32_t m_iAttachIndex; // -1 = none
    handle_str<3> m_attachName;
    uint32_t m_uValueB; // caller value; 1 to 8 select effect parts by level
    float m_fUnset0;    // -1.0
    float m_fScale;     // divides the time values of the effect parts
    float m_fValueC;    // caller float
    float m_afUnset[3]; // -1.0 each
    uint8_t m_uOptions; // the three low bits are cleared by callers
    // The second attachment, the far end of lines and beams: an entity (0 = none), its
    // bone (-1 = none) and a named node of its model.
    uint32_t m_uSecondEntity = 0;
    int32_t m_iSecondBone = -1;
    handle_str<3> m_secondNode;
};

class IPlayfield;

class IFxManager
{
  public:
    virtual ~IFxManager() = default;
    // Readies the manager for the playfield whose lights it places: the effect defaults
    // files are read here, once per run, so that no effect load pays for them.
    virtual void Init(IPlayfield*, uint32_t, const SVec3&) {}
    // Starts an effect instance; its handle.
    virtual uint32_t PlayEffect(const SFxRequest& request) = 0;
    // Starts the effect and returns a handle the caller keeps, 0 when none is free.
    virtual uint32_t AllocPrimitive(const SFxRequest& request) = 0;
    // The template id of a name, loaded into the memory pool when not yet known; 0 when none.
    virtual uint32_t GetEffectId(const char*, uint32_t) { return 0; }
    // Whether the name's template is loaded under the memory pool (or the permanent one),
    // without loading it.
    virtual bool IsEffectLoaded(const char*, uint32_t) { return false; }
    // The template's loop time plus a random share of its random loop time.
    virtual float GetLoopTime(uint32_t, bool) { return 0.3f; }
    virtual bool IsPersistLoop(uint32_t) { return false; }
    // Starts a persistent instance under the handle or moves the running one.
    virtual void UpdateEffect(const SFxRequest&, uint32_t*) {}
    virtual void StopEffect(uint32_t) {}
    virtual void FreePrimitive(uint32_t) {}
    virtual bool IsEffectValid(uint32_t) { return false; }
    // Advances every live effect to the time (the application frame calls it while paused).
    virtual void UpdateEffects(float, int32_t) {}
    // Makes an effect file's template resident under the memory pool; its id, 0 when none.
    virtual uint32_t LoadEffectFile(const char*, uint32_t) { return 0; }
    // Stops the effects of a memory category and frees their templates.
    virtual void UnloadEffectGroup(uint32_t) {}
};

// The installed effect manager, or the game's own.
IFxManager* GetFxManager();
// The second effect manager, the one the menus play their effects in.
IFxManager* GetMenuFxManager();
// Installs the effect manager (null restores the game's own).
void SetFxManager(IFxManager* manager);
// Frees the effect-template storage at shut-down.
void ShutdownFxTemplates();

// The game's own manager's record of the effects it played (the last kFxPlays of them,
// oldest first): the template, where and on whom.
struct SFxPlay
{
    uint32_t m_uTemplateId = 0;
    SVec3 m_vPosition = {0.0f, 0.0f, 0.0f};
    uint32_t m_uOwner = 0;
    int32_t m_iBone = -1;
    uint32_t m_uSecondEntity = 0;
    int32_t m_iSecondBone = -1;
};
constexpr int32_t kFxPlays = 64;
IFxManager* GetDefaultFxManager();
// Every play since the last clear, also those no longer kept.
int32_t CountFxPlays();
bool GetFxPlay(int32_t index, SFxPlay& out);
void ClearFxPlays();
