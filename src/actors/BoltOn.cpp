// Bolt-on slots: making, hanging, playing and releasing their models; the spawn of a
// character's bolt-ons; the bolt-on animation table.
#include "actors/BoltOn.h"

#include <strings.h>

#include "characters/CharacterRecord.h"
#include "core/Text.h"
#include "core/data/XmlbDocument.h"
#include "game/session/Game.h"
#include "render/ActorMotion.h"
#include "render/AttachmentBones.h"
#include "render/Model.h"
#include "render/ModelIGB.h"

namespace
{
// Fills the bolt-on slots of a character and keeps the table that translates actor animations into
// bolt-on animations. Spawn drives the work: it reads each entry of the record, loads a rigid or
// an animated model into the slot, starts its idle motion and hangs it on the bone.
// LoadBoltOnActorAnims has to run before animated models are attached, because a slot looks its
// map up once, in AttachModel, and keeps a pointer into the global table. Every way of replacing a
// model goes through Detach, which takes it out of the scene before releasing it.
constexpr int32_t kMaxAnimSets = 12;

struct SAnimSetEntry
{
    handle_str<0> m_name;
    CAnimMap m_map;
};
SAnimSetEntry g_aAnimSets[kMaxAnimSets];
int32_t g_iAnimSets = 0;

struct SSlotName
{
    const char* m_pszName;
    int32_t m_iSlot;
};
// Cape, tail and wings share slot 4, so a character holds one of them at a time.
constexpr SSlotName kSlotNames[] = {
    {"ebolton_clawright", 0}, {"ebolton_weapon", 1},   {"ebolton_clawleft", 2},
    {"ebolton_altweapon", 3}, {"ebolton_cape", 4},     {"ebolton_tail", 4},
    {"ebolton_wings", 4},     {"ebolton_autoanim", 5}, {"ebolton_autoanim2", 6}};

// Joins the pool number and the name into the load key: pool 2 and "claw" give "2:claw".
void PoolKey(char* out, int32_t size, uint32_t pool, const char* name)
{
    FormatToStringBuffer(out, size, "%i:%s", int32_t(pool), name ? name : "");
}
} // namespace

// Repeated actor names are not rejected; Find returns the pair inserted first, so a later one has
// no effect.
bool CAnimMap::Insert(handle_str<0> actorAnim, handle_str<0> boltOnAnim)
{
    if (m_iCount >= kMaxPairs) return false;
    m_aActor[m_iCount] = actorAnim;
    m_aBoltOn[m_iCount++] = boltOnAnim;
    return true;
}

// On a miss the output keeps the value the caller gave it.
bool CAnimMap::Find(handle_str<0> actorAnim, handle_str<0>& out) const
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_aActor[i] == actorAnim)
        {
            out = m_aBoltOn[i];
            return true;
        }
    return false;
}

// A missing file or a wrong root also gives true and leaves the table as it was. Sets are added
// behind those already loaded, so ResetBoltOnAnimMap has to come before a reload.
bool LoadBoltOnActorAnims()
{
    XmlbDocument document;
    if (!document.Load("data/BoltonActorAnims.xmlb", false, 0, false)) return true;
    const XmlbNode* root = document.GetRootNode();
    if (!root || strcasecmp(root->GetName(), "bolton_actor_anims") != 0) return true;
    for (const XmlbNode* set = root->GetFirstChild(); set; set = set->GetNextSibling())
    {
        const char* name = set->FindAttribute("name");
        // A set without a name is skipped before it takes one of the 12 entries.
        if (!name) continue;
        if (g_iAnimSets >= kMaxAnimSets) break;
        SAnimSetEntry& entry = g_aAnimSets[g_iAnimSets++];
        entry.m_name = handle_str<0>(name);
        entry.m_map.Clear();
        // Insert's result is ignored: pairs after the 58th are dropped and the set stays usable.
        for (const XmlbNode* pair = set->GetFirstChild(); pair; pair = pair->GetNextSibling())
            entry.m_map.Insert(handle_str<0>(pair->FindAttribute("actor_anim")),
                               handle_str<0>(pair->FindAttribute("bolton_anim")));
    }
    return true;
}

// The entries are static storage, so a slot still pointing at a map sees an empty one and falls
// back to "idle".
void ResetBoltOnAnimMap()
{
    for (int32_t i = 0; i < g_iAnimSets; ++i)
        g_aAnimSets[i].m_map.Clear();
    g_iAnimSets = 0;
}

const CAnimMap* FindBoltOnAnimMap(const char* setName)
{
    const handle_str<0> name = handle_str<0>::Find(setName);
    // Ends the search here, so an empty name cannot match a set stored with an empty name.
    if (name.empty()) return nullptr;
    for (int32_t i = 0; i < g_iAnimSets; ++i)
        if (g_aAnimSets[i].m_name == name) return &g_aAnimSets[i].m_map;
    return nullptr;
}

const char* FindBoltOnAnim(const CAnimMap& map, const char* actorAnim)
{
    handle_str<0> out;
    if (!map.Find(handle_str<0>::Find(actorAnim), out)) return nullptr;
    return out.c_str();
}

int32_t CBoltOn::SlotFromName(const char* name)
{
    if (!name) return -1;
    for (const SSlotName& entry : kSlotNames)
        if (strcasecmp(entry.m_pszName, name) == 0) return entry.m_iSlot;
    return -1;
}

// The old model goes even when the new name is empty. A failed load returns false but leaves the
// created model in the slot, so IsAttached tells whether a model is held, not whether it loaded.
bool CBoltOn::Attach(const char* model, uint32_t pool)
{
    Detach();
    if (!model || !model[0]) return false;
    CreateModel(m_pModel, GetRigidModelPolicy());
    if (!m_pModel) return false;
    char key[256];
    PoolKey(key, int32_t(sizeof(key)), pool, model);
    if (!m_pModel->GetIGB()->Load(key, 0, true)) return false;
    // A bolt-on comes on at the start of its animation (a claw retracted), not running on
    // the engine's time as a freshly loaded scene does.
    m_pModel->GetIGB()->GetAnimCtrl()->SetTime(0.0f);
    return true;
}

bool CBoltOn::AttachModel(const char* model, const char* animSet, uint32_t pool)
{
    Detach();
    if (!model || !model[0]) return false;
    CreateModel(m_pModel, GetActorModelPolicy());
    CModelActor* component = m_pModel ? m_pModel->GetActor() : nullptr;
    if (!component) return false;
    char key[256];
    PoolKey(key, int32_t(sizeof(key)), pool, model);
    if (!m_pModel->ApplySkinKey(key)) return false;
    if (!animSet || !animSet[0]) return true;
    const bool loaded = component->SetMotionSet(3, animSet);
    // The map is bound whether or not the motion set loaded. Without one the pointer stays null
    // from Detach, and mapped playing always ends in "idle".
    if (const CAnimMap* map = FindBoltOnAnimMap(animSet)) m_pAnimMap = map;
    return loaded;
}

bool CBoltOn::AttachToBone(IModel* owner, uint32_t bone, const char* node)
{
    if (!m_pModel) return false;
    // Stored before the model is hung, so FindSlot finds the slot by this bone even when the model
    // goes to the playfield or the hanging fails.
    m_uBone = bone;
    if (owner && bone != kNoBone && !m_pModel->IsOnBone())
        return owner->AttachToBone(int32_t(bone), m_pModel, node && node[0] ? node : nullptr);
    if (m_pModel->IsPlaced()) return false;
    return AddModelToMainPlayfield(m_pModel);
}

// The bone is forgotten even for an empty slot, while the animation map is kept; Detach is what
// clears that.
bool CBoltOn::DetachModel()
{
    m_uBone = kNoBone;
    if (!m_pModel) return false;
    if (m_pModel->IsOnBone())
        m_pModel->Detach();
    else if (m_pModel->IsPlaced())
        RemoveModelFromMainPlayfield(m_pModel);
    return true;
}

void CBoltOn::Detach()
{
    if (DetachModel()) ReleaseModel(m_pModel);
    m_pModel = nullptr;
    m_pAnimMap = nullptr;
}

void CBoltOn::SetModel(IModel* model)
{
    // Setting the held model again must not release it, so its bone and map stay as they are. A
    // different model starts with neither and is not hung until AttachToBone.
    if (model == m_pModel) return;
    Detach();
    m_pModel = model;
}

// Unlike Detach this does not call ReleaseModel, so releasing the model falls to the caller.
IModel* CBoltOn::TakeModel()
{
    DetachModel();
    IModel* model = m_pModel;
    m_pModel = nullptr;
    return model;
}

CModelActor* CBoltOn::HasAnim() const
{
    return m_pModel ? m_pModel->GetActor() : nullptr;
}

// start is a point on the game clock, as Spawn passes it, and also serves as the current time when
// asking how much of the running motion is left.
bool CBoltOn::PlayAnimByName(const char* name, float start, bool direct, float rate)
{
    CModelActor* component = HasAnim();
    if (!component) return false;
    auto play = [&](const char* motion)
    {
        int16_t id = -1;
        if (motion && component->FindAnim(motion, &id)) component->PlayAnim(start, id, rate, 0.0f);
    };
    if (direct)
    {
        play(name);
        // True even when the model lacks the motion; play then does nothing.
        return true;
    }
    const char* mapped = m_pAnimMap ? FindBoltOnAnim(*m_pAnimMap, name) : nullptr;
    // Tests only for null: a name mapped to the empty text also enters here, so it returns true
    // without falling back to "idle".
    if (mapped)
    {
        int16_t id = -1;
        const bool known = component->FindAnim(mapped, &id);
        // The motion already playing is left running.
        if (known && id == component->GetCurrentAnimId() && component->GetAnimTimeLeft(start) > 0.0f)
            return true;
        play(mapped);
        return true;
    }
    play("idle");
    return false;
}

void CBoltOn::DetachAll(CBoltOn* slots)
{
    if (!slots) return;
    for (int32_t i = 0; i < kSlots; ++i)
        slots[i].Detach();
}

// With several slots on one bone the lowest index wins: slots 1 and 3 on the same bone give slot
// 1. Asking for kNoBone gives the first slot without a bone.
const CBoltOn& CBoltOn::FindSlot(const CBoltOn* slots, uint32_t bone)
{
    // A caller cannot change what later callers get: the empty record is const.
    static const CBoltOn s_empty;
    if (slots)
        for (int32_t i = 0; i < kSlots; ++i)
            if (slots[i].m_uBone == bone) return slots[i];
    return s_empty;
}

bool CBoltOn::Spawn(CBoltOn* slots, const SCharacterRecord* record, IModel* owner, uint32_t pool, bool menu)
{
    if (!slots || !record) return true;
    auto spawnOne = [&](int32_t position, uint8_t group)
    {
        uint32_t slot = 0, bone = kNoBone;
        const char* model = nullptr;
        const char* node = nullptr;
        const char* animSet = nullptr;
        bool menuOnly = false;
        const CRequirements* requirements = nullptr;
        if (!record->GetBoltOn(position, group, &slot, &bone, &model, &node, &animSet, &menuOnly,
                               &requirements))
            return false;
        // A skipped entry still gives true, since false means that the record has no such entry
        // and would end the group loop below.
        if ((menuOnly && !menu) || slot > 6) return true;
        if (requirements && !requirements->Evaluate(record, 0)) return true;
        CBoltOn& target = slots[slot];
        target.Detach();
        if (!animSet || !animSet[0])
            target.Attach(model, pool);
        else if (target.AttachModel(model, animSet, pool))
            target.PlayAnimByName("idle", GetGameTime(), false, 1.0f);
        // A model that could not be hung or placed is released, so a slot keeps no model outside
        // the scene.
        if (target.IsAttached() && !target.AttachToBone(owner, bone, node)) target.Detach();
        return true;
    };
    // Groups run from 1 to the first missing one; the byte wraps from 255 to 0, which also ends
    // the loop.
    for (uint8_t group = 1; group != 0; ++group)
        if (!spawnOne(0, group)) break;
    // Group 0 comes last and gaps are allowed. Since each entry empties its slot first, one here
    // replaces a group entry with the same slot.
    for (int32_t position = 0; position < SCharacterRecord::kBoltOns; ++position)
        spawnOne(position, 0);
    return true;
}
