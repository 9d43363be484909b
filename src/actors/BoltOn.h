// Bolt-on slots: extra models (claws, weapons, capes, self-animating parts) hung on bones
// of an actor's model, the seven slots of a character spawned from its record's bolt-on
// entries, and the table that maps actor animations to an animated bolt-on's own.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "render/Model.h"

class IModel;
class CModelActor;
struct SCharacterRecord;

// One animated bolt-on's map from actor animation names to its own animation names.
class CAnimMap
{
  public:
    static constexpr int32_t kMaxPairs = 58;
    // False when the map is full (the pair is dropped).
    bool Insert(handle_str<0> actorAnim, handle_str<0> boltOnAnim);
    // The bolt-on animation of the name; false when the name is not in the map.
    bool Find(handle_str<0> actorAnim, handle_str<0>& out) const;
    int32_t GetCount() const { return m_iCount; }
    void Clear() { m_iCount = 0; }

  private:
    handle_str<0> m_aActor[kMaxPairs];
    handle_str<0> m_aBoltOn[kMaxPairs];
    int32_t m_iCount = 0;
};

// Fills the animation table from "data/BoltonActorAnims.xmlb" (at most 12 sets); true.
bool LoadBoltOnActorAnims();
void ResetBoltOnAnimMap();
// The map of an animation set name, null when the table has none.
const CAnimMap* FindBoltOnAnimMap(const char* setName);
// The bolt-on animation of an actor animation: null when the name is not in the map, the
// empty text when it maps to no name.
const char* FindBoltOnAnim(const CAnimMap& map, const char* actorAnim);

// One slot; it releases its model when it goes.
class CBoltOn
{
  public:
    CBoltOn() = default;
    ~CBoltOn() { Detach(); }
    CBoltOn(const CBoltOn&) = delete;
    CBoltOn& operator=(const CBoltOn&) = delete;

    static constexpr int32_t kSlots = 7;
    static constexpr uint32_t kNoBone = 0xFFFFFFFFu;

    // Creates every bolt-on of the character into the seven slots (menu: a menu model,
    // which also takes the menu-only entries); true.
    static bool Spawn(CBoltOn* slots, const SCharacterRecord* record, IModel* owner, uint32_t pool,
                      bool menu);
    static void DetachAll(CBoltOn* slots);
    // The first slot hung on the bone, else a read-only empty record (no model, no bone).
    static const CBoltOn& FindSlot(const CBoltOn* slots, uint32_t bone);
    // The slot index of a name of the slot table ("ebolton_weapon" 1 ...), -1 when none.
    static int32_t SlotFromName(const char* name);

    // Replaces the slot's model by a new rigid model of the "pool:name" key; the load's result.
    bool Attach(const char* model, uint32_t pool);
    // Replaces it by an animated model with its animation set (none for an empty name).
    bool AttachModel(const char* model, const char* animSet, uint32_t pool);
    // Hangs the model on the owner's bone (with the owner's attach node name), or without
    // an owner or bone places it in the main playfield.
    bool AttachToBone(IModel* owner, uint32_t bone, const char* node);
    // Takes the model off and releases it; the bone becomes none.
    void Detach();
    // Takes the model off its bone or out of the world and keeps it; false when empty.
    bool DetachModel();
    // Detaches and releases a held model, then holds the new one.
    void SetModel(IModel* model);
    // Plays an animation on an animated bolt-on: direct by its name, else through the
    // animation map; a name missing from the map plays "idle" and gives false.
    bool PlayAnimByName(const char* name, float start, bool direct, float rate);
    CModelActor* HasAnim() const;
    bool IsAttached() const { return m_pModel != nullptr; }
    IModel* GetModel() const { return m_pModel; }
    uint32_t GetBone() const { return m_uBone; }
    const CAnimMap* GetAnimMap() const { return m_pAnimMap; }
    // Gives the model up to the caller (taken off its bone); the slot forgets it.
    IModel* TakeModel();

  private:
    CSafePtr<IModel> m_pModel;
    const CAnimMap* m_pAnimMap = nullptr;
    uint32_t m_uBone = kNoBone;
};
