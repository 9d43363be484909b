// The actor's eight animation layers: binding each to a shared animation table, and the
// lookup of an animation id through them.
#include <cstring>

#include "actors/Actor.h"
#include "actors/AnimTables.h"
#include "characters/CharacterRecord.h"
#include "characters/Characters.h"
#include "combat/nodes/CombatStyles.h"
#include "core/Text.h"
#include "game/map/Map.h"
#include "game/session/Game.h"
#include "render/ActorMotion.h"

namespace
{
IActorMotionLayer* g_pMotionLayers = nullptr;

// first + second + third, cut to the buffer as "%s%s%s" would be.
template <size_t N> void Join(char (&out)[N], const char* first, const char* second, const char* third = "")
{
    size_t length = 0;
    for (const char* piece : {first, second, third})
    {
        const size_t n = strnlen(piece, N - 1 - length);
        std::memcpy(out + length, piece, n);
        length += n;
    }
    out[length] = 0;
}

// The tables' motion lookups answered by the sets bound to one model's layers.
class CModelMotionLayers final : public IActorMotionLayer
{
  public:
    explicit CModelMotionLayers(const CModelActor& model) : m_model(model) {}
    uint16_t FindMotion(int32_t layer, const char* motion) override
    {
        int16_t id = 0;
        return m_model.FindAnimInSet(layer, motion, &id) ? uint16_t(id) : kNoMotion;
    }
    float GetMotionSpeed(int32_t layer, int32_t position) override
    {
        const CAnimMotion* set = m_model.GetMotionSet(layer);
        const Gap::Sg::igAnimation* motion = set ? set->Get(position) : nullptr;
        return motion ? motion->getSpeed() : 0.0f;
    }

  private:
    const CModelActor& m_model;
};

// The category that category 24 stands for in each layer; layer 3 takes the category of
// the character (a hero in a player slot, the permanent team character or the zone's).
int32_t LayerCategory(int32_t layer, const SCharacterRecord* record)
{
    switch (layer)
    {
    case 0:
    case 1:
        return 2;
    case 3:
        return record && GetGame() ? GetGame()->ClassifyName(record->m_name.c_str()) : 3;
    case 7:
        return 12;
    default:
        return 3;
    }
}
// The character's own motion set in layer 3 and its "_4_combat" set in layer 2, each only
// when the motion cache holds it (the combat set not in a non-combat zone).
bool LoadRecordAnimLayers(CActor& actor, const SCharacterRecord& record, int32_t category)
{
    const char* set = record.m_animSet.c_str();
    if (!set[0] || !GetAnimMotionCache().HasMotionSet(set, uint32_t(category))) return false;
    const bool own = actor.SetAnimLayer(3, set, category, 0);
    char combat[128];
    Join(combat, set, "_4_combat");
    if (!GetAnimMotionCache().HasMotionSet(combat, uint32_t(category)) || GetMap().IsNonCombatZone()) return own;
    return own && actor.SetAnimLayer(2, combat, category, 0);
}

// The bindings of one LoadAnimLayers call, kept with what it read: the actors of one
// character, and of characters that bind alike, are bound one after another. Each bound
// layer is the key the motion cache was asked for, the motion it gave (null for none)
// and the table. The answers stand while the cache's stamp and the tables' generation are
// the ones they were made under: an answer can change without the stamp only when the
// shared index loses its entries, and each key's kept answer is checked for that.
struct SBoundLayers
{
    static constexpr int32_t kInputsSize = 96;
    static constexpr int32_t kKeysSize = 64;
    uint32_t m_uStamp = 0; // 0: empty (the cache's stamps are never 0)
    uint32_t m_uGeneration = 0;
    int32_t m_iInputs = 0;
    int32_t m_iBound = 0;
    int32_t m_iKeys = 0;
    bool m_bOverflow = false;
    uint8_t m_auLayer[CActor::kAnimLayers] = {};
    uint8_t m_auTable[CActor::kAnimLayers] = {};
    uint8_t m_auKeyAt[CActor::kAnimLayers] = {};
    const CAnimMotion* m_apMotion[CActor::kAnimLayers] = {};
    char m_szInputs[kInputsSize] = {};
    char m_szKeys[kKeysSize] = {};

    void Bind(int32_t layer, const char* key, const CAnimMotion* motion, uint8_t table)
    {
        const size_t length = std::strlen(key) + 1;
        if (m_iBound >= CActor::kAnimLayers || size_t(m_iKeys) + length > size_t(kKeysSize))
        {
            m_bOverflow = true;
            return;
        }
        m_auLayer[m_iBound] = uint8_t(layer);
        m_auTable[m_iBound] = table;
        m_auKeyAt[m_iBound] = uint8_t(m_iKeys);
        m_apMotion[m_iBound] = motion;
        std::memcpy(m_szKeys + m_iKeys, key, length);
        m_iKeys += int32_t(length);
        ++m_iBound;
    }
};
// Two small entries: the actors of a character come in runs, and a store of some
// kilobytes among the static data moved what follows it enough to add page faults to a
// zone load.
constexpr int32_t kKeptBindings = 2;
SBoundLayers g_aKeptBindings[kKeptBindings];
int32_t g_iNextKept = 0;
// The bindings the running LoadAnimLayers call records, or null.
SBoundLayers* g_pRecording = nullptr;

// What LoadAnimLayers reads besides the cache and the tables, as one text: the numbers,
// then the names, each ended by a 0. False when it does not fit.
bool FormatLayerInputs(char (&out)[SBoundLayers::kInputsSize], int32_t& length, const SCharacterRecord* record,
                       int32_t category, const CFightStyle* talents, const CFightStyle* overriding, bool combat,
                       const char* zone)
{
    const int32_t numbers[] = {record ? 1 : 0,
                               category,
                               talents ? int32_t(talents->GetPoolId()) : 0,
                               overriding ? int32_t(overriding->GetPoolId()) : 0,
                               combat ? 1 : 0,
                               GetMap().IsNonCombatZone() ? 1 : 0};
    std::memcpy(out, numbers, sizeof(numbers));
    size_t at = sizeof(numbers);
    for (const char* name : {record ? record->m_animSet.c_str() : "", record ? record->m_animClass.c_str() : "",
                             talents ? talents->GetAnimationSet()->c_str() : "",
                             overriding ? overriding->GetAnimationSet()->c_str() : "", zone ? zone : ""})
    {
        const size_t n = strnlen(name, sizeof(out));
        if (at + n + 1 > sizeof(out)) return false;
        std::memcpy(out + at, name, n);
        out[at + n] = 0;
        at += n + 1;
    }
    length = int32_t(at);
    return true;
}
} // namespace

void SetActorMotionLayers(IActorMotionLayer* layers)
{
    g_pMotionLayers = layers;
}

bool CActor::SetAnimLayer(int32_t layer, const char* set, int32_t category, int32_t mode)
{
    if (layer < 0 || layer >= kAnimLayers) return false;
    m_auAnimLayers[layer] = kNoAnimLayer;
    m_uResolvedGeneration = 0;
    CModelActor* model = GetModelActor();
    if (!model) return false;
    model->SetMotionSet(layer, nullptr);
    if (!set || !set[0]) return true;
    if (category == 24) category = LayerCategory(layer, m_pRecord);
    // Modes 0 and 2 prefer the set's variant for the character ("<set>_4_<anims>"), then
    // for its class, when the motion cache holds it; mode 2 loads nothing without one.
    char variant[128];
    if (mode == 0 || mode == 2)
    {
        const char* chosen = nullptr;
        if (m_pRecord)
        {
            for (const char* anims : {m_pRecord->m_animSet.c_str(), m_pRecord->m_animClass.c_str()})
            {
                if (!anims[0]) continue;
                Join(variant, set, "_4_", anims);
                if (GetAnimMotionCache().HasMotionSet(variant, uint32_t(category)))
                {
                    chosen = variant;
                    break;
                }
            }
        }
        if (chosen) set = chosen;
        else if (mode == 2) return true;
    }
    // The motion cache's key; a set the cache cannot give leaves the layer empty.
    char key[kPoolKeyBufferSize];
    FormatPoolKey(uint32_t(category), set, key);
    key[159] = 0; // cut to 159 characters
    if (!model->SetMotionSet(layer, key))
    {
        if (g_pRecording) g_pRecording->Bind(layer, key, nullptr, kNoAnimLayer);
        return false;
    }
    CModelMotionLayers own(*model);
    m_auAnimLayers[layer] = FindOrBuildAnimTable(g_pMotionLayers ? g_pMotionLayers : &own, layer, key);
    if (g_pRecording) g_pRecording->Bind(layer, key, model->GetMotionSet(layer), m_auAnimLayers[layer]);
    return true;
}

bool CActor::LoadCharacterAnimLayers(const char* character)
{
    if (!character || !character[0]) return false;
    const SCharacterRecord* record = GetCharacters().GetRecordByName(character, -1);
    if (!record) return false;
    const int32_t category = GetGame() ? GetGame()->ClassifyName(character) : 3;
    return LoadRecordAnimLayers(*this, *record, category);
}

const CAnimMotion* CActor::GetMotionLayer(int32_t layer)
{
    const CModelActor* model = GetModelActor();
    return model && layer >= 0 && layer < kAnimLayers ? model->GetMotionSet(layer) : nullptr;
}

void CActor::ClearAnimLayers()
{
    for (uint16_t& id : m_auRememberedAnims)
        id = 0xFFFF;
    // Without a model (an actor under construction), clearing a layer only resets the
    // actor's own fields.
    if (!GetModelActor())
    {
        for (uint8_t& layer : m_auAnimLayers)
            layer = kNoAnimLayer;
        m_uResolvedGeneration = 0;
        return;
    }
    for (int32_t i = 0; i < kAnimLayers; ++i)
        SetAnimLayer(i, nullptr, 24);
}

void CActor::LoadAnimLayers()
{
    ClearAnimLayers();
    CModelActor* model = GetModelActor();
    SStyleSet* styles = GetStyleSet();
    const CFightStyle* talents = styles ? GetStyleLayer(*styles, 2) : nullptr;
    const CFightStyle* overriding = styles ? GetStyleLayer(*styles, 5) : nullptr;
    const bool combat = styles && GetStyleLayer(*styles, 1) && !GetMap().IsNonCombatZone();
    // The zone's own set, kept by the zone load only when its packages cached it.
    const char* zone = GetMap().GetZoneMotionKey();
    const int32_t category = m_pRecord && GetGame() ? GetGame()->ClassifyName(m_pRecord->m_name.c_str()) : 3;

    // Bindings kept from a call that read the same gives the same layers.
    char inputs[SBoundLayers::kInputsSize];
    int32_t length = 0;
    const bool keep = model && !g_pRecording &&
                      FormatLayerInputs(inputs, length, m_pRecord, category, talents, overriding, combat, zone);
    CAnimMotionCache& cache = GetAnimMotionCache();
    const uint32_t stamp = cache.GetStamp();
    const uint32_t generation = GetAnimTablesGeneration();
    int32_t slot = -1; // the kept bindings these inputs replace
    if (keep)
        for (int32_t k = 0; k < kKeptBindings && slot < 0; ++k)
        {
            const SBoundLayers& kept = g_aKeptBindings[k];
            if (kept.m_uStamp != stamp || kept.m_uGeneration != generation || kept.m_iInputs != length ||
                std::memcmp(kept.m_szInputs, inputs, size_t(length)) != 0)
                continue;
            bool stands = true;
            for (int32_t i = 0; i < kept.m_iBound && stands; ++i)
            {
                CAnimMotion* motion = nullptr;
                stands = cache.FindKeptAnswer(kept.m_szKeys + kept.m_auKeyAt[i], motion) &&
                         motion == kept.m_apMotion[i];
            }
            if (!stands)
            {
                slot = k;
                break;
            }
            for (int32_t i = 0; i < kept.m_iBound; ++i)
            {
                model->BindMotionSet(kept.m_auLayer[i], kept.m_apMotion[i]);
                m_auAnimLayers[kept.m_auLayer[i]] = kept.m_auTable[i];
            }
            return;
        }

    SBoundLayers recorded;
    if (keep) g_pRecording = &recorded;
    if (m_pRecord) LoadRecordAnimLayers(*this, *m_pRecord, category);
    // The fight styles' sets: the talents' style (style layer 2) in layer 4, the override
    // (style layer 5) plain in layer 1 and as the character's variant only in layer 0.
    if (talents && !talents->GetAnimationSet()->empty())
        SetAnimLayer(4, talents->GetAnimationSet()->c_str(), int32_t(talents->GetPoolId()), 0);
    if (overriding && !overriding->GetAnimationSet()->empty())
    {
        const int32_t poolId = int32_t(overriding->GetPoolId());
        SetAnimLayer(1, overriding->GetAnimationSet()->c_str(), poolId, 1);
        SetAnimLayer(0, overriding->GetAnimationSet()->c_str(), poolId, 2);
    }
    SetAnimLayer(6, "common", 24, 0);
    // The shared combat motions serve actors that fight with the shared combat nodes.
    if (combat) SetAnimLayer(5, "common_combat", 3, 0);
    if (zone && zone[0]) SetAnimLayer(7, zone, 12, 0);
    if (!keep) return;
    g_pRecording = nullptr;
    // Answers that changed on the way (a motion loaded) are not kept.
    if (recorded.m_bOverflow || cache.GetStamp() != stamp || GetAnimTablesGeneration() != generation) return;
    recorded.m_uStamp = stamp;
    recorded.m_uGeneration = generation;
    recorded.m_iInputs = length;
    std::memcpy(recorded.m_szInputs, inputs, size_t(length));
    if (slot < 0)
    {
        slot = g_iNextKept;
        g_iNextKept = (g_iNextKept + 1) % kKeptBindings;
    }
    g_aKeptBindings[slot] = recorded;
}

uint8_t CActor::FindAnimInTablesSlow(int32_t animId, uint16_t* out) const
{
    if (uint32_t(animId) < uint32_t(kAnimIdCount))
    {
        if (m_uResolvedGeneration != GetAnimTablesGeneration())
        {
            m_iResolvedLayers = ResolveAnimLayers(m_auAnimLayers);
            m_uResolvedGeneration = GetAnimTablesGeneration();
        }
        if (const SResolvedAnimLayers* resolved = GetResolvedAnimLayers(m_iResolvedLayers))
        {
            if (out) *out = resolved->m_auMotion[animId];
            return resolved->m_auTable[animId];
        }
    }
    // Outside the ids, or with the combinations' store full: walk the layers.
    uint16_t motion = 0;
    const int32_t count = GetAnimTableCount();
    const AnimTableRecord* records = GetAnimTableRecords();
    for (int32_t layer = 0; layer < kAnimLayers; ++layer)
    {
        const uint8_t b = m_auAnimLayers[layer];
        if (b >= count) continue; // 255 (none) is never below the count
        const AnimTableRecord& record = records[b];
        if (uint32_t(animId) >= uint32_t(record.m_iCount)) continue;
        motion = record.m_auEntries[animId];
        if (motion < kNoMotion)
        {
            if (out) *out = motion;
            return b;
        }
    }
    if (out) *out = motion;
    return kNoAnimLayer;
}

float CActor::GetAnimTableParam(int32_t index) const
{
    if (index < 0 || index >= kLocomotionSpeeds) return 0.0f;
    const int32_t count = GetAnimTableCount();
    for (int32_t layer = 0; layer < kAnimLayers; ++layer)
    {
        const uint8_t b = m_auAnimLayers[layer];
        if (b == kNoAnimLayer || b >= count) continue;
        const float speed = GetAnimTableRecord(b)->m_afSpeeds[index];
        if (speed != 0.0f) return speed;
    }
    return 0.0f;
}
