// Script functions of entity properties: position, angles, scale, identity, health and
// character boosts, the entity flags, visibility and side, parent, skin and opacity.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "characters/weapons/Weapons.h"
#include "collision/PathGrid.h"
#include "collision/Query.h"
#include "collision/SortedResults.h"
#include "core/HandleStr.h"
#include "core/SafeFormat.h"
#include "core/data/Strings.h"
#include "entities/ActionEntity.h"
#include "entities/EntityFactory.h"
#include "entities/GameEntity.h"
#include "entities/PhysicalEntity.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "game/session/HintMarkers.h"
#include "render/Model.h"
#include "render/ModelIGB.h"
#include "render/RigidAnim.h"
#include "script/natives/NativeConventions.h"
#include "script/natives/NativeTables.h"
#include "ui/hud/Hud.h"

namespace
{
using K = EScriptKind;

CScriptSystem* Sys()
{
    return GetScriptSystem();
}
// This and the two casts below give null when the entity is not of the kind. Callers pass a
// lookup's result straight in and test only what comes back. The static_cast is valid only because
// the kind is checked first.
CGameEntity* AsGame(CEntity* e)
{
    return IsScriptKind(e, K::GameEnt) ? static_cast<CGameEntity*>(e) : nullptr;
}
CPhysicalEntity* AsPhys(CEntity* e)
{
    return IsScriptKind(e, K::PhysEnt) ? static_cast<CPhysicalEntity*>(e) : nullptr;
}
CActionEntity* AsAction(CEntity* e)
{
    return IsScriptKind(e, K::ActionEnt) ? static_cast<CActionEntity*>(e) : nullptr;
}

// ---- Position, orientation, scale, identity ----

CVariable* SetRotZFn(SScriptArgs* args)
{
    if (CEntity* e = ScriptEntityArg(args, 0))
    {
        // The angles are read, changed and written back whole, so the first two keep their values.
        SVec3 angles = e->GetAngles();
        angles.z = GetScriptArgFloat(args, 1);
        e->SetAngles(angles);
    }
    return nullptr;
}

// Axis 0 is x, 1 is y and anything else is z. The value is a whole number, while the other two
// components keep their fractions: (1.5, 2.25, 3) with axis 1 and value 40 becomes (1.5, 40, 3).
void SetOriginComponent(CEntity* e, int32_t axis, int32_t value)
{
    SVec3 origin = e->GetOrigin();
    (axis == 0 ? origin.x : axis == 1 ? origin.y : origin.z) = float(value);
    e->SetOrigin(origin);
}
CVariable* SetPosXFn(SScriptArgs* args)
{
    if (CEntity* e = ScriptEntityArg(args, 0)) SetOriginComponent(e, 0, GetScriptArgInt(args, 1));
    return nullptr;
}
CVariable* SetPosYFn(SScriptArgs* args)
{
    if (CEntity* e = ScriptEntityArg(args, 0)) SetOriginComponent(e, 1, GetScriptArgInt(args, 1));
    return nullptr;
}
CVariable* SetPosZFn(SScriptArgs* args)
{
    // Unlike setPosX and setPosY, which move one entity, this moves each entity the first argument
    // names. The value is read once, before the walk. The true returned by the callback asks for
    // the next entity; false would end the walk.
    const int32_t value = GetScriptArgInt(args, 1);
    ForEachScriptEntity(args, 0, K::Ent,
                        [&](CEntity* e)
                        {
                            SetOriginComponent(e, 2, value);
                            return true;
                        });
    return nullptr;
}
// Shared by the three position getters. A missing entity gives 0, which a script can't tell from
// an entity that stands at 0.
CVariable* GetPosComponent(SScriptArgs* args, int32_t axis)
{
    const CEntity* e = ScriptEntityArg(args, 0);
    if (!e) return Sys()->MakeInt(0);
    const SVec3& o = e->GetOrigin();
    const float v = axis == 0 ? o.x : axis == 1 ? o.y : o.z;
    // The fraction is dropped toward zero: 12.9 gives 12 and -12.9 gives -12. Converting a float
    // that doesn't fit an int32_t is undefined in C++, so infinities, NaN and sizes of 2.0e9 or
    // more give 0 instead; the limit lies just under the largest int32_t, 2147483647.
    return Sys()->MakeInt(std::isfinite(v) && std::fabs(v) < 2.0e9f ? int32_t(v) : 0);
}
CVariable* GetPosXFn(SScriptArgs* args)
{
    return GetPosComponent(args, 0);
}
CVariable* GetPosYFn(SScriptArgs* args)
{
    return GetPosComponent(args, 1);
}
CVariable* GetPosZFn(SScriptArgs* args)
{
    return GetPosComponent(args, 2);
}
CVariable* SetAnglesFn(SScriptArgs* args)
{
    CEntity* e = ScriptEntityArg(args, 0);
    if (!e) return nullptr;
    const SVec3 angles = ReadScriptVector(GetScriptArgText(args, 1));
    // Game entities have their own call for turning, so they go through SetOrientation; SetAngles
    // serves the rest.
    if (CGameEntity* g = AsGame(e))
        g->SetOrientation(angles);
    else
        e->SetAngles(angles);
    return nullptr;
}
CVariable* SetOriginFn(SScriptArgs* args)
{
    CEntity* e = ScriptEntityArg(args, 0);
    if (!e) return nullptr;
    e->SetOrigin(ReadScriptVector(GetScriptArgText(args, 1)));
    // A game entity set somewhere else rests on nothing until it settles again.
    if (CGameEntity* g = AsGame(e)) g->SetSupport(0);
    return nullptr;
}
CVariable* SetVelocityFn(SScriptArgs* args)
{
    // The text is parsed once and the same velocity goes to each entity found.
    const SVec3 velocity = ReadScriptVector(GetScriptArgText(args, 1));
    ForEachScriptEntity(args, 0, K::GameEnt,
                        [&](CEntity* e)
                        {
                            CGameEntity* g = static_cast<CGameEntity*>(e);
                            g->SetVelocity(velocity);
                            // The update has to follow SetVelocity so that it runs with the new
                            // velocity.
                            g->TimedUpdate(-1.0f, false);
                            return true;
                        });
    return nullptr;
}
CVariable* SetScaleFn(SScriptArgs* args)
{
    if (CGameEntity* g = AsGame(ScriptEntityArg(args, 0))) g->SetScale(GetScriptArgFloat(args, 1));
    return nullptr;
}
CVariable* SetActorScaleTimedFn(SScriptArgs* args)
{
    const float scale = GetScriptArgFloat(args, 1), seconds = GetScriptArgFloat(args, 2);
    ForEachScriptEntity(args, 0, K::Actor,
                        [&](CEntity* e)
                        {
                            static_cast<CActor*>(e)->StartScaleChange(scale, seconds, false);
                            return true;
                        });
    return nullptr;
}
// Sets the rigid animation rate of the models before the first actor of the list.
CVariable* SetAnimSpeedFn(SScriptArgs* args)
{
    const float speed = GetScriptArgFloat(args, 1);
    ForEachScriptEntity(args, 0, K::GameEnt,
                        [&](CEntity* e)
                        {
                            if (IsScriptKind(e, K::Actor)) return false;
                            CGameEntity* g = static_cast<CGameEntity*>(e);
                            // An entity without a model, or whose model has no loaded data or no
                            // rigid animation, is passed over and the walk goes on. Only an actor
                            // ends it.
                            if (!g->HasModel() || !g->GetModel()) return true;
                            if (IModelIGB* igb = GetLoadedIGB(g->GetModel()))
                                if (IRigidAnimCtrl* anim = igb->GetAnimCtrl()) anim->SetRate(speed);
                            return true;
                        });
    return nullptr;
}
CVariable* GetIdFn(SScriptArgs* args)
{
    const CEntity* e = ScriptEntityArg(args, 0);
    // The handle is returned as a signed number, so one of 0x80000001 reads as -2147483647. 0
    // means that no entity was found. getIDString prints the same signed number, so the two agree.
    return Sys()->MakeInt(e ? int32_t(e->GetHandle()) : 0);
}
CVariable* GetIdStringFn(SScriptArgs* args)
{
    const CEntity* e = ScriptEntityArg(args, 0);
    // The longest text, "-2147483648", needs 12 bytes with its terminator, so 16 are enough.
    char text[16];
    snprintf(text, sizeof(text), "%i", e ? int32_t(e->GetHandle()) : 0);
    return Sys()->MakeString(text);
}
CVariable* GetNameFn(SScriptArgs* args)
{
    const CEntity* e = ScriptEntityArg(args, 0);
    // An entity without a name and a missing entity both give the empty string.
    return Sys()->MakeString(e && !e->GetName().empty() ? e->GetName().c_str() : "");
}
CVariable* SetNameFn(SScriptArgs* args)
{
    const char* name = GetScriptArgText(args, 1);
    if (CEntity* e = ScriptEntityArg(args, 0)) e->Rename(name);
    return nullptr;
}
CVariable* GetParentIdFn(SScriptArgs* args)
{
    const CActionEntity* a = AsAction(ScriptEntityArg(args, 0));
    // Only action entities carry a parent; any other entity, like a missing one, gives 0.
    return Sys()->MakeInt(a ? int32_t(a->GetParent()) : 0);
}
// Attaches the first entity to the second, or to the world entity when the second isn't found. The
// child must be an action entity, or nothing changes; the parent may be of any kind.
CVariable* SetParentFn(SScriptArgs* args)
{
    CActionEntity* child = AsAction(ScriptEntityArg(args, 0));
    if (!child) return nullptr;
    CEntity* parent = ScriptEntityArg(args, 1);
    if (parent)
    {
        // The parent is recorded both by name and by attachment. Keep the two calls together, or
        // the stored name and the actual parent will disagree.
        child->SetParentName(parent->GetName());
        child->AttachToParent(parent);
        return nullptr;
    }
    child->SetParentName(handle_str<3>());
    uint32_t world = 0;
    // Detaching is done by attaching to the world entity, looked up by its handle, and not by
    // clearing the parent.
    child->AttachToParent(GetEntity(GetWorld()->GetWorldEntityHandle(world)));
    return nullptr;
}

// ---- Health and character ----

CVariable* AliveFn(SScriptArgs* args)
{
    // The answer is 1 as soon as one of the named entities is living, and the walk stops there.
    // For a dead, a living and a dead entity, the third is never visited. With no match the
    // initial false stands and the result is 0.
    bool living = false;
    ForEachScriptEntity(args, 0, K::PhysEnt,
                        [&](CEntity* e)
                        {
                            living = CountsAsLiving(e);
                            return !living;
                        });
    return Sys()->MakeInt(living ? 1 : 0);
}
CVariable* GetHealthFn(SScriptArgs* args)
{
    const CPhysicalEntity* p = AsPhys(ScriptEntityArg(args, 0));
    // An entity that isn't physical gives 0.0, the same as a physical one with no health left.
    return Sys()->MakeFloat(p ? p->GetHealth() : 0.0f);
}
CVariable* GetHealthMaxFn(SScriptArgs* args)
{
    const CPhysicalEntity* p = AsPhys(ScriptEntityArg(args, 0));
    return Sys()->MakeFloat(p ? p->GetMaxHealth() : 0.0f);
}
CVariable* SetHealthFn(SScriptArgs* args)
{
    CPhysicalEntity* p = AsPhys(ScriptEntityArg(args, 0));
    if (!p) return nullptr;
    // A dead player hero of competitive co-op stays dead.
    if (CActor* actor = AsActor(p))
        if (IsPlayerSlotActor(actor) && GetGameObject().IsRuntimeFlag11() && !CountsAsLiving(actor))
            return nullptr;
    p->SetHealth(float(GetScriptArgInt(args, 1)), false);
    return nullptr;
}
CVariable* SetHealthMaxFn(SScriptArgs* args)
{
    if (CPhysicalEntity* p = AsPhys(ScriptEntityArg(args, 0)))
        p->SetMaxHealth(float(GetScriptArgInt(args, 1)));
    return nullptr;
}

// Text ids of the boost messages, one for each stat. Their order is not that of the attributes:
// body is attribute 1 but text 402, since skill takes 401. So the id can't be worked out from the
// attribute number.
constexpr uint16_t kTextBoostStriking = 400;
constexpr uint16_t kTextBoostSkill = 401;
constexpr uint16_t kTextBoostBody = 402;
constexpr uint16_t kTextBoostFocus = 403;

// Raises one stat of an actor's character record by one and announces it on the HUD. The change is
// made to the record, not to the entity. A stat name that isn't known returns before anything is
// changed or shown.
CVariable* PermanentStatBoostFn(SScriptArgs* args)
{
    CActor* actor = AsActor(ScriptEntityArg(args, 0, K::Actor));
    SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    if (!record) return nullptr;
    const char* stat = GetScriptArgText(args, 1);
    CAttributes& attributes = record->m_attributes;
    uint16_t textId = 0;
    // Stays at -1 for "skill", which is no attribute: it adds a talent point instead. The sign
    // picks the branch below.
    int32_t attribute = -1;
    if (strcasecmp(stat, "striking") == 0)
        attribute = 0, textId = kTextBoostStriking;
    else if (strcasecmp(stat, "body") == 0)
        attribute = 1, textId = kTextBoostBody;
    else if (strcasecmp(stat, "focus") == 0)
        attribute = 2, textId = kTextBoostFocus;
    else if (strcasecmp(stat, "skill") == 0)
        textId = kTextBoostSkill;
    else
        return nullptr;
    // The present value is read and written back one higher, so focus at 7 becomes 8 through
    // attribute 2.
    if (attribute >= 0)
        attributes.SetAttribute(uint32_t(attribute),
                                uint32_t(attributes.GetAttribute(uint32_t(attribute))) + 1u);
    else
        attributes.SetTalentPoints(uint16_t(attributes.GetTalentPoints() + 1));

    char name[512];
    const char* display = record->GetDisplayName(nullptr);
    // The markup is put around the name before the message is formatted, so the message takes it
    // as one piece of text. A record without a display name gives an empty name, not a null
    // pointer for %s.
    snprintf(name, sizeof(name), "~07%s~~", display ? display : "");
    const char* text = GetStrings().Get(textId);
    // The localized text is a format only when it asks for the name then the number.
    char message[64];
    // The letters "sd" describe the two values that follow: the name as text, then the number 1,
    // which is the size of the boost. A text missing from the string table is replaced by an empty
    // one.
    FormatDataText(message, text ? text : "", "sd", name, 1);
    static const float kColour[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    CHud& hud = GetHud();
    hud.SetMessageMode(3);
    hud.AddMessage(message, 3.0f, kColour, 0);
    return nullptr;
}
CVariable* GetHeroIdFn(SScriptArgs* args)
{
    const CEntity* e = ScriptEntityArg(args, 0, K::Actor);
    if (!e) return Sys()->MakeInt(0);
    // The character is found by the entity's name, so an actor renamed with setName is looked up
    // under its new name.
    return Sys()->MakeInt(int32_t(GetCharacters().FindCharacter(e->GetName().c_str(), int8_t(-1))));
}
CVariable* GetHeroNameFn(SScriptArgs* args)
{
    ICharacters& characters = GetCharacters();
    const int32_t index = GetScriptArgInt(args, 0);
    // Index 0 is refused, so with a count of 40 the valid indexes are 1 to 39. The range is tested
    // before the number is narrowed to int16_t for the flag lookup; the other way round, a large
    // index could wrap to a valid one. The entry's flag must be set as well.
    if (index < 1 || index >= characters.GetCharacterCount() || !characters.GetEntryFlag6(int16_t(index)))
        return Sys()->MakeString("");
    const SCharacterRecord* record = characters.GetRecord(int16_t(index));
    return Sys()->MakeString(record ? record->m_name.c_str() : "");
}
// The name of the weapon the actor holds; "" when it holds none the weapon table knows.
CVariable* GetHeldWeaponFn(SScriptArgs* args)
{
    const CActor* actor = AsActor(ScriptEntityArg(args, 0, K::Actor));
    // The weapon table is asked only whether it knows the weapon; the text returned is the actor's
    // own weapon style name.
    if (!actor || !GetWeapons().GetWeapon(actor->GetCurrentWeapon())) return Sys()->MakeString("");
    return Sys()->MakeString(actor->GetWeaponStyleName().c_str());
}
CVariable* GetAiControlledFn(SScriptArgs* args)
{
    const CActor* actor = AsActor(ScriptEntityArg(args, 0, K::Actor));
    return Sys()->MakeInt(actor && actor->IsAiControlled() ? 1 : 0);
}
CVariable* SetSkinFn(SScriptArgs* args)
{
    CActor* actor = AsActor(ScriptEntityArg(args, 0, K::Actor));
    if (!actor) return nullptr;
    const char* skin = GetScriptArgText(args, 1);
    // Empty text is a request for the default skin and not a skin name.
    if (skin[0])
    {
        actor->SetSkin(skin, 12);
        return nullptr;
    }
    // The character's default skin.
    const SCharacterRecord* record = actor->GetStatRecord();
    if (!record) return nullptr;
    // The buffer starts zeroed, so SetSkin gets a terminated string even if nothing is written to
    // it. The name and the index passed below come from the same record and belong together.
    char name[64] = {};
    record->FormatSkinName(name, int32_t(sizeof(name)), -1, false);
    actor->SetSkin(name, int32_t(record->m_uSkinIndex));
    return nullptr;
}

// ---- Flags, visibility and team ----

template <K Kind, class F> CVariable* EachSwitch(SScriptArgs* args, F&& apply)
{
    const bool on = ScriptArgSwitch(args, 1);
    ForEachScriptEntity(args, 0, Kind,
                        [&](CEntity* e)
                        {
                            apply(e, on);
                            return true;
                        });
    return nullptr;
}
CVariable* SetNoClipFn(SScriptArgs* args)
{
    return EachSwitch<K::GameEnt>(args,
                                  [](CEntity* e, bool on)
                                  {
                                      SetScriptEntityFlag(e, kFlagNoClip, on);
                                      // MoveAttached comes after the flag so that it works with
                                      // the new setting; setNoCollide keeps the same order.
                                      e->MoveAttached();
                                  });
}
CVariable* SetNoCollideFn(SScriptArgs* args)
{
    return EachSwitch<K::GameEnt>(args,
                                  [](CEntity* e, bool on)
                                  {
                                      SetScriptEntityFlag(e, kFlagNoCollide, on);
                                      e->MoveAttached();
                                  });
}
CVariable* SetNoCollideNoTickleFn(SScriptArgs* args)
{
    // Sets the same flag as setNoCollide, but on one entity and without the MoveAttached call that
    // follows it there.
    if (CEntity* e = ScriptEntityArg(args, 0, K::GameEnt))
        SetScriptEntityFlag(e, kFlagNoCollide, ScriptArgSwitch(args, 1));
    return nullptr;
}
CVariable* SetNoGravityFn(SScriptArgs* args)
{
    return EachSwitch<K::GameEnt>(args,
                                  [](CEntity* e, bool on) { SetScriptEntityFlag(e, kFlagNoGravity, on); });
}
CVariable* SetNoShadowFn(SScriptArgs* args)
{
    // The shadow bit is kept in the game entity's third state word and not among the entity flags,
    // hence the cast and the different setter.
    return EachSwitch<K::GameEnt>(
        args, [](CEntity* e, bool on)
        { static_cast<CGameEntity*>(e)->SetState3Bit(CGameEntity::kS3NoShadow, on); });
}
CVariable* SetPathIgnoreFn(SScriptArgs* args)
{
    const bool on = ScriptArgSwitch(args, 1);
    uint32_t handles[kScriptEntityListSize] = {};
    // When the text names no entity the function leaves here, which spares the path grid an update
    // that nothing called for.
    if (FindScriptEntityHandles(GetScriptArgText(args, 0), handles) == 0) return nullptr;
    ForEachScriptEntity(args, 0, K::GameEnt,
                        [&](CEntity* e)
                        {
                            static_cast<CGameEntity*>(e)->SetPathIgnore(on);
                            return true;
                        });
    // The grid is updated once, after the last entity has its new setting. Inside the walk it
    // would run for each entity and work with some still unchanged.
    GetPathGrid().Update(false);
    return nullptr;
}
CVariable* SetUndyingFn(SScriptArgs* args)
{
    return EachSwitch<K::PhysEnt>(args, [](CEntity* e, bool on)
                                  { static_cast<CPhysicalEntity*>(e)->SetUndyingFlag(on); });
}
CVariable* SetBossUndyingFn(SScriptArgs* args)
{
    return EachSwitch<K::PhysEnt>(args, [](CEntity* e, bool on)
                                  { static_cast<CPhysicalEntity*>(e)->SetBossUndying(on); });
}
CVariable* SetStructureFn(SScriptArgs* args)
{
    // Only the low eight bits are kept: 300 becomes 44 and -1 becomes 255.
    const uint8_t structure = uint8_t(GetScriptArgInt(args, 1) & 0xFF);
    ForEachScriptEntity(args, 0, K::PhysEnt,
                        [&](CEntity* e)
                        {
                            static_cast<CPhysicalEntity*>(e)->SetStructure(structure);
                            return true;
                        });
    return nullptr;
}
CVariable* SetInvulnerableFn(SScriptArgs* args)
{
    if (CPhysicalEntity* p = AsPhys(ScriptEntityArg(args, 0)))
        p->SetInvulnerable(ScriptArgSwitch(args, 1) ? -1.0f : 0.0f);
    return nullptr;
}
CVariable* SetDestroyObjectsFn(SScriptArgs* args)
{
    if (CActor* actor = AsActor(ScriptEntityArg(args, 0, K::Actor)))
        actor->SetDestroyObjects(ScriptArgSwitch(args, 1));
    return nullptr;
}
CVariable* ShowHealthBarFn(SScriptArgs* args)
{
    if (CEntity* e = ScriptEntityArg(args, 0, K::PhysEnt))
        SetScriptEntityFlag(e, 34, ScriptArgSwitch(args, 1));
    return nullptr;
}
CVariable* SetEnableFn(SScriptArgs* args)
{
    return EachSwitch<K::ActionEnt>(args,
                                    [](CEntity* e, bool on)
                                    {
                                        CActionEntity* a = static_cast<CActionEntity*>(e);
                                        // Goes through Enable and Disable and doesn't write
                                        // kFlagEnabled, the flag getEnable reads, so whatever else
                                        // those calls do takes place too.
                                        on ? a->Enable() : a->Disable();
                                    });
}
CVariable* GetEnableFn(SScriptArgs* args)
{
    const CEntity* e = ScriptEntityArg(args, 0, K::ActionEnt);
    return Sys()->MakeInt(e && e->TestFlag(kFlagEnabled) ? 1 : 0);
}
CVariable* GetOpenedFn(SScriptArgs* args)
{
    const CEntity* e = ScriptEntityArg(args, 0, K::PhysEnt);
    // Opened means that the toggle flag is clear. The entity test keeps a missing entity, which
    // has no flag set either, from being reported as opened.
    return Sys()->MakeInt(e && !e->TestFlag(kFlagToggleState) ? 1 : 0);
}
CVariable* SetHintTypeFn(SScriptArgs* args)
{
    // A call without the second argument leaves the hint as it was.
    if (!GetScriptArg(args, 1)) return nullptr;
    if (CGameEntity* g = AsGame(ScriptEntityArg(args, 0)))
        g->SetHintType(HintTypeFromName(GetScriptArgText(args, 1)));
    return nullptr;
}
CVariable* SetInvisibleFn(SScriptArgs* args)
{
    return EachSwitch<K::Ent>(args,
                              [](CEntity* e, bool hide)
                              {
                                  // Actors look after their own visibility. They leave here, and
                                  // this function doesn't touch their distance culling flag.
                                  if (CActor* actor = AsActor(e))
                                  {
                                      actor->SetInvisible(!hide);
                                      return;
                                  }
                                  // Hiding also takes the entity out of distance culling, with the
                                  // flag cleared before the visibility changes.
                                  if (hide)
                                  {
                                      SetScriptEntityFlag(e, kFlagDistanceCull, false);
                                      e->SetVisible(false);
                                      return;
                                  }
                                  const CGameEntity* g = AsGame(e);
                                  // The culling flag comes back only for game entities that aren't
                                  // marked kS3NoDistanceCull. Setting it for all would put an
                                  // entity under culling that had been kept out of it on purpose
                                  // by that bit.
                                  if (g && !(g->GetState3() & CGameEntity::kS3NoDistanceCull))
                                      SetScriptEntityFlag(e, kFlagDistanceCull, true);
                                  e->SetVisible(true);
                              });
}
// The side's flag bit of a side name; 0 for a name not in the table.
int32_t SideBit(const char* name)
{
    return LookupScriptConstant(kBehaviourTeamConstants, name);
}
// Shows or hides the actors of one side, found through a query on the actor factory instead of a
// list of names. The side's bit is what the query selects by.
CVariable* SetTeamInvisibleFn(SScriptArgs* args)
{
    const int32_t side = SideBit(GetScriptArgText(args, 0));
    const bool hide = ScriptArgSwitch(args, 1);
    // A side name not in the table names no actors.
    if (side == 0) return nullptr;
    IEntityFactory* actors = FindRegisteredFactory("actor");
    CStaticQuery* query = actors ? CreateQueryOfType(actors, 0) : nullptr;
    // Covers both a missing actor factory and a query that couldn't be made; nothing is held yet,
    // so nothing needs releasing.
    if (!query) return nullptr;
    query->CombineTypeBits(2, side);
    CSortOrder order;
    CStaticOrder* results = CreateOrder(*query, order);
    if (!results)
    {
        // The query is already held at this point, so this early way out has to release it.
        ReleaseQuery(query);
        return nullptr;
    }
    for (int32_t i = 0; i < results->GetCount(); ++i)
        if (CEntity* e = results->GetEntity(i))
        {
            // Unlike SetInvisibleFn, this sets visibility and culling directly on the actor, and
            // doesn't look at kS3NoDistanceCull when showing it again.
            SetScriptEntityFlag(e, kFlagDistanceCull, !hide);
            e->SetVisible(!hide);
        }
    // The results were made from the query, so they are released first and the query after them.
    ReleaseOrder(results);
    ReleaseQuery(query);
    return nullptr;
}
CVariable* SetTeamFn(SScriptArgs* args)
{
    // The side is the first argument and the entity the second, the reverse of the other setters
    // that take an entity.
    const int32_t side = SideBit(GetScriptArgText(args, 0));
    CEntity* e = ScriptEntityArg(args, 1, K::Actor);
    // A side name not in the table changes nothing.
    if (!e || side == 0) return nullptr;
    e->SetTeam(side);
    return nullptr;
}

// ---- Opacity and fades ----

CVariable* SetAlphaFn(SScriptArgs* args)
{
    if (CGameEntity* g = AsGame(ScriptEntityArg(args, 0))) g->SetAlpha(GetScriptArgFloat(args, 1));
    return nullptr;
}
CVariable* FadeInFn(SScriptArgs* args)
{
    // The script supplies the first of the two numbers; the second is fixed at 0, and fadeOut does
    // the same.
    if (CGameEntity* g = AsGame(ScriptEntityArg(args, 0))) g->FadeIn(GetScriptArgFloat(args, 1), 0.0f);
    return nullptr;
}
CVariable* FadeOutFn(SScriptArgs* args)
{
    if (CGameEntity* g = AsGame(ScriptEntityArg(args, 0))) g->FadeOut(GetScriptArgFloat(args, 1), 0.0f);
    return nullptr;
}

// Holds (switch true) or lets go a fade toward the opacity over the seconds.
CVariable* FadeFn(SScriptArgs* args)
{
    // The script order is entity, opacity, seconds, switch, while HoldFade takes the switch first:
    // 0.3, 2 and an on switch become HoldFade(true, 0.3, 2). Unlike setAlpha, fadeIn and fadeOut,
    // this reaches each game entity the first argument names.
    const float opacity = GetScriptArgFloat(args, 1), seconds = GetScriptArgFloat(args, 2);
    const bool hold = ScriptArgSwitch(args, 3);
    ForEachScriptEntity(args, 0, K::GameEnt,
                        [&](CEntity* e)
                        {
                            static_cast<CGameEntity*>(e)->HoldFade(hold, opacity, seconds);
                            return true;
                        });
    return nullptr;
}

// An entity argument has the letter "a" whether the function takes one entity or walks a list, so
// the row doesn't show which; look at whether the function calls ScriptEntityArg or
// ForEachScriptEntity. Switches and vectors are both "s", as they are read from text.
const TFunctionLookup kRows[] = {
    {SetRotZFn, "setRotZ", "n", "ai"},
    {SetPosXFn, "setPosX", "n", "ai"},
    {SetPosYFn, "setPosY", "n", "ai"},
    {SetPosZFn, "setPosZ", "n", "ai"},
    {GetPosXFn, "getPosX", "i", "a"},
    {GetPosYFn, "getPosY", "i", "a"},
    {GetPosZFn, "getPosZ", "i", "a"},
    {SetAnglesFn, "setAngles", "n", "as"},
    {SetOriginFn, "setOrigin", "n", "as"},
    {SetVelocityFn, "setVelocity", "n", "as"},
    {SetScaleFn, "setScale", "n", "af"},
    {SetActorScaleTimedFn, "setActorScaleTimed", "n", "aff"},
    {SetAnimSpeedFn, "setAnimSpeed", "n", "af"},
    {GetIdFn, "getID", "i", "a"},
    {GetIdStringFn, "getIDString", "s", "a"},
    {GetNameFn, "getName", "s", "a"},
    {SetNameFn, "setName", "n", "as"},
    {GetParentIdFn, "getParentID", "i", "a"},
    {SetParentFn, "setParent", "n", "aa"},
    {AliveFn, "alive", "i", "a"},
    {GetHealthFn, "getHealth", "f", "a"},
    {GetHealthMaxFn, "getHealthMax", "f", "a"},
    {SetHealthFn, "setHealth", "n", "ai"},
    {SetHealthMaxFn, "setHealthMax", "n", "ai"},
    {PermanentStatBoostFn, "permanentStatBoost", "n", "as"},
    {GetHeroIdFn, "getHeroID", "i", "a"},
    {GetHeroNameFn, "getHeroName", "s", "i"},
    {GetHeldWeaponFn, "getHeldWeapon", "s", "a"},
    {GetAiControlledFn, "getAIControlled", "i", "a"},
    {SetSkinFn, "setSkin", "n", "as"},
    {SetNoClipFn, "setNoClip", "n", "as"},
    {SetNoCollideFn, "setNoCollide", "n", "as"},
    {SetNoCollideNoTickleFn, "setNoCollideNoTickle", "n", "as"},
    {SetNoGravityFn, "setNoGravity", "n", "as"},
    {SetNoShadowFn, "setNoShadow", "n", "as"},
    {SetPathIgnoreFn, "setPathIgnore", "n", "as"},
    {SetUndyingFn, "setUndying", "n", "as"},
    {SetBossUndyingFn, "setBossUndying", "n", "as"},
    {SetStructureFn, "setStructure", "n", "ai"},
    {SetInvulnerableFn, "setInvulnerable", "n", "as"},
    {SetDestroyObjectsFn, "setDestroyObjects", "n", "as"},
    {ShowHealthBarFn, "showHealthBar", "n", "as"},
    {SetEnableFn, "setEnable", "n", "as"},
    {GetEnableFn, "getEnable", "i", "a"},
    {GetOpenedFn, "getOpened", "i", "a"},
    {SetHintTypeFn, "setHintType", "n", "as"},
    {SetInvisibleFn, "setInvisible", "n", "as"},
    {SetTeamInvisibleFn, "setTeamInvisible", "n", "ss"},
    {SetTeamFn, "setteam", "n", "sa"},
    {SetAlphaFn, "setAlpha", "n", "af"},
    {FadeInFn, "fadeIn", "n", "af"},
    {FadeOutFn, "fadeOut", "n", "af"},
    {FadeFn, "fade", "n", "affs"},
};
} // namespace

// The row count follows from the size of the array, so it stays right when rows are added. The
// rows themselves are static and remain valid after the call.
SNativeTable GetEntityPropertyNatives()
{
    return {kRows, int32_t(sizeof(kRows) / sizeof(kRows[0]))};
}
