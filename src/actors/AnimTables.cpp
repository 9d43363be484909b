// The shared animation list and the animation table records.
#include "actors/AnimTables.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "core/Text.h"
#include "core/data/XmlbDocument.h"

namespace anim_tables_detail
{
// Turns animation ids into motions in stages, each kept in a fixed global array: ids to motion
// names, ids to the references of one motion set, and ids through eight ordered records at once.
// LoadActorAnimData has to fill and sort the shared list first, because FindOrBuildAnimTable reads
// it while making a record. ResolveAnimLayers then searches those records and keeps the answer for
// each combination. ClearAnimTables drops records and combinations together and raises the
// generation, while the shared list stays loaded.
AnimTableRecord g_aRecords[kAnimTableRecords];
int32_t g_iRecords = 0;
SResolvedAnimLayers g_aResolved[kResolvedAnimLayers];
int32_t g_iResolved = 0;
// Starts at 1, so a stored 0 matches no generation until the counter wraps.
uint32_t g_uGeneration = 1;
} // namespace anim_tables_detail

using anim_tables_detail::g_aRecords;
using anim_tables_detail::g_iRecords;
using anim_tables_detail::g_aResolved;
using anim_tables_detail::g_iResolved;
using anim_tables_detail::g_uGeneration;

namespace
{
struct SSharedAnim
{
    int32_t m_iId;
    handle_str<0> m_motion;
};

SSharedAnim g_aShared[kAnimIdCount];
int32_t g_iShared = 0;

// Position s here feeds m_afSpeeds[s]: id 23 at position 3 gives the fourth speed. The two orders
// have to change together.
const int32_t kLocomotionIds[kLocomotionSpeeds] = {7, 8, 9, 23, 24, 25, 26};
constexpr int32_t kMotionsPerLayer = 175;
} // namespace

void AnimTableRecord::Clear()
{
    m_key = handle_str<3>();
    m_iCount = kAnimIdCount;
    for (uint16_t& entry : m_auEntries)
        entry = kNoMotion;
    for (float& speed : m_afSpeeds)
        speed = 0.0f;
}

void ClearSharedAnims()
{
    g_iShared = 0;
}

int32_t GetSharedAnimCount()
{
    return g_iShared;
}

uint32_t LoadActorAnimTable(const char* fileName)
{
    char name[128];
    strcpy_Safe(name, fileName ? fileName : "", int32_t(sizeof(name)));
    // The suffix needs five characters and a terminator, so names of up to 122 characters get it
    // and longer ones are tried as they are.
    if (std::strlen(name) + 5 < sizeof(name)) std::strcat(name, ".xmlb");
    XmlbDocument document;
    if (!document.Load(name, true, 4, false)) return 0;
    const XmlbNode* root = document.GetRoot("ANIMTABLE");
    const XmlbNode* anims = root ? root->FindChild("anims") : nullptr;
    if (!anims)
    {
        document.Release();
        return 0;
    }
    const XmlbAttribute* attributes = anims->GetAttributes();
    // Appends behind what the list already holds and stops at 233 entries; repeated ids are kept,
    // and stopping early still returns 1.
    for (uint32_t i = 0; i < anims->GetAttributeCount() && g_iShared < kAnimIdCount; ++i)
    {
        int32_t id = -1;
        // An unknown animation name is dropped.
        if (!LookupAnimId(attributes[i].m_pszName, id)) continue;
        const char* motion = attributes[i].m_pszValue ? attributes[i].m_pszValue : "";
        g_aShared[g_iShared++] = {id, motion[0] ? handle_str<0>(motion) : handle_str<0>()};
    }
    document.Release();
    return 1;
}

void LoadActorAnimData()
{
    ClearSharedAnims();
    LoadActorAnimTable("data/shared_anims");
    // Stable, so entries sharing an id keep their file order and the first one in the file wins
    // the lookups.
    std::stable_sort(g_aShared, g_aShared + g_iShared,
                     [](const SSharedAnim& a, const SSharedAnim& b) { return a.m_iId < b.m_iId; });
}

handle_str<0> FindSharedAnim(int32_t id)
{
    const SSharedAnim* begin = g_aShared;
    const SSharedAnim* end = g_aShared + g_iShared;
    const SSharedAnim* it =
        std::lower_bound(begin, end, id, [](const SSharedAnim& a, int32_t v) { return a.m_iId < v; });
    return it != end && it->m_iId == id ? it->m_motion : handle_str<0>();
}

uint8_t FindOrBuildAnimTable(IActorMotionLayer* motions, int32_t layer, const char* key)
{
    if (!motions || !key) return 255;
    // The key alone decides a match; layer and motions shape a record only when it is first built.
    for (int32_t i = 0; i < g_iRecords; ++i)
        if (strcasecmp(g_aRecords[i].m_key.c_str(), key) == 0) return uint8_t(i);
    if (g_iRecords >= kAnimTableRecords) return 255;
    // The record is filled beyond the count and joins the store only at the final return.
    AnimTableRecord& record = g_aRecords[g_iRecords];
    record.Clear();
    record.m_key = handle_str<3>(key);
    const auto bind = [&](int32_t id, const char* motion)
    {
        // A skipped id keeps the kNoMotion that Clear wrote.
        if (!motion || !motion[0] || strcasecmp(motion, "NO_ANIM") == 0) return;
        record.m_auEntries[id] = motions->FindMotion(layer, motion);
    };
    const auto byId = [](const SSharedAnim& a, const SSharedAnim& b) { return a.m_iId < b.m_iId; };
    if (std::is_sorted(g_aShared, g_aShared + g_iShared, byId))
    {
        // In id order, the first entry of each id, as the search by id finds it.
        for (int32_t i = 0; i < g_iShared; ++i)
        {
            const int32_t id = g_aShared[i].m_iId;
            if (id >= 0 && id < kAnimIdCount && (i == 0 || g_aShared[i - 1].m_iId != id))
                bind(id, g_aShared[i].m_motion.c_str());
        }
    }
    else
        for (int32_t id = 0; id < kAnimIdCount; ++id)
            bind(id, FindSharedAnim(id).c_str());
    for (int32_t s = 0; s < kLocomotionSpeeds; ++s)
    {
        const uint16_t ref = record.m_auEntries[kLocomotionIds[s]];
        // FindMotion's reference includes the layer, but GetMotionSpeed wants the place within it:
        // reference 360 on layer 2 gives 360 - 350 = 10.
        if (ref != kNoMotion) record.m_afSpeeds[s] = motions->GetMotionSpeed(layer, ref - layer * kMotionsPerLayer);
    }
    return uint8_t(g_iRecords++);
}

int32_t ResolveAnimLayers(const uint8_t (&layers)[8])
{
    // The bytes are compared in order, because order is priority: the same records arranged
    // differently make another combination.
    for (int32_t i = 0; i < g_iResolved; ++i)
        if (std::memcmp(g_aResolved[i].m_auLayers, layers, sizeof(layers)) == 0) return i;
    if (g_iResolved >= kResolvedAnimLayers) return -1;
    SResolvedAnimLayers& resolved = g_aResolved[g_iResolved];
    std::memcpy(resolved.m_auLayers, layers, sizeof(layers));
    for (int32_t id = 0; id < kAnimIdCount; ++id)
    {
        uint16_t motion = 0;
        uint8_t table = 255;
        for (uint8_t b : layers)
        {
            // Bytes without a record, such as 255, are passed over. With layers 255, 2, 0 and no
            // motion in record 2, the id comes from record 0.
            if (b >= g_iRecords) continue;
            motion = g_aRecords[b].m_auEntries[id];
            if (motion < kNoMotion)
            {
                table = b;
                break;
            }
        }
        // Table 255 is the mark of a missing motion. The motion value alone is not enough: it is 0
        // if no byte named a record, else 65535.
        resolved.m_auTable[id] = table;
        resolved.m_auMotion[id] = motion;
    }
    return g_iResolved++;
}

void ClearAnimTables()
{
    // Combinations store record indexes, so they cannot outlive the records.
    g_iResolved = 0;
    ++g_uGeneration;
    for (int32_t i = 0; i < g_iRecords; ++i)
        g_aRecords[i].Clear();
    g_iRecords = 0;
}
