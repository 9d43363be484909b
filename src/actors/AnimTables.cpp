// The shared animation list and the animation table records.
#include "actors/AnimTables.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "core/Text.h"
#include "core/data/XmlbDocument.h"

namespace
{
struct SSharedAnim
{
    int32_t m_iId;
    handle_str<0> m_motion;
};

SSharedAnim g_aShared[kAnimIdCount];
int32_t g_iShared = 0;

AnimTableRecord g_aRecords[kAnimTableRecords];
int32_t g_iRecords = 0;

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
    for (int32_t i = 0; i < g_iRecords; ++i)
        if (strcasecmp(g_aRecords[i].m_key.c_str(), key) == 0) return uint8_t(i);
    if (g_iRecords >= kAnimTableRecords) return 255;
    AnimTableRecord& record = g_aRecords[g_iRecords];
    record.Clear();
    record.m_key = handle_str<3>(key);
    for (int32_t id = 0; id < kAnimIdCount; ++id)
    {
        const char* motion = FindSharedAnim(id).c_str();
        if (!motion || !motion[0] || strcasecmp(motion, "NO_ANIM") == 0) continue;
        record.m_auEntries[id] = motions->FindMotion(layer, motion);
    }
    for (int32_t s = 0; s < kLocomotionSpeeds; ++s)
    {
        const uint16_t ref = record.m_auEntries[kLocomotionIds[s]];
        if (ref != kNoMotion) record.m_afSpeeds[s] = motions->GetMotionSpeed(layer, ref - layer * kMotionsPerLayer);
    }
    return uint8_t(g_iRecords++);
}

const AnimTableRecord* GetAnimTableRecord(uint8_t index)
{
    return index < g_iRecords ? &g_aRecords[index] : nullptr;
}

int32_t GetAnimTableCount()
{
    return g_iRecords;
}

void ClearAnimTables()
{
    for (int32_t i = 0; i < g_iRecords; ++i)
        g_aRecords[i].Clear();
    g_iRecords = 0;
}
