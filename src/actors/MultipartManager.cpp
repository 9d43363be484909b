// The multi-part set pool and the reading of "Multipart" elements.
#include "actors/MultipartManager.h"

#include <cstring>
#include <strings.h>

#include "core/Text.h"
#include "core/data/XmlbDocument.h"
#include "entities/Entity.h"
#include "render/ActorMotion.h"
#include "render/Model.h"

// Keeps a fixed pool of part sets, which say what model segments to hide and show, and hands them
// out by handle. ParseDefinition builds a named set one element at a time, CreatePart copies a set
// for an entity, and ApplyToModel and RefreshModel switch the segments on a model. A handle holds
// the set's index in its low five bits and a use count above them, starting at 1, so 0 can mean
// none. The ring lists the free indexes, taken at its head and returned at its tail.
CMultipartManager::CMultipartManager()
{
    for (int32_t i = 0; i < kSets; ++i)
    {
        m_auHandles[i] = 32u + uint32_t(i);
        m_auRing[i] = uint8_t(i);
    }
}

// The stored handle changes when a set is freed, so an old handle fails the last comparison even
// after its index is in use again.
bool CMultipartManager::IsValid(uint32_t handle) const
{
    const uint32_t i = handle & 31u;
    return handle && i < uint32_t(kSets) && m_abUsed[i] && m_auHandles[i] == handle;
}

uint32_t CMultipartManager::TakeRecord()
{
    if (m_iUsed >= kSets) return 0;
    const uint8_t i = m_auRing[m_iHead];
    m_iHead = (m_iHead + 1) % kSets;
    ++m_iUsed;
    m_abUsed[i] = true;
    // Wipes what the previous user left; ParseDefinition and CreatePart rely on unset parts having
    // their defaults.
    m_aSets[i] = SSet();
    return m_auHandles[i];
}

uint32_t CMultipartManager::CreateEmpty(handle_str<0> name)
{
    const uint32_t handle = TakeRecord();
    if (handle) m_aSets[handle & 31u].m_name = name;
    return handle;
}

// The copy is independent of its source and takes the owner's name, so FindByName can find it
// under that name. The hero flag is not copied.
uint32_t CMultipartManager::CreatePart(uint32_t source, const CEntity* owner)
{
    if (!IsValid(source) || !owner) return 0;
    const uint32_t handle = TakeRecord();
    if (!handle) return 0;
    const SSet& from = m_aSets[source & 31u];
    SSet& copy = m_aSets[handle & 31u];
    copy.m_uOwner = owner->GetHandle();
    const char* name = owner->GetName().c_str();
    copy.m_name = name[0] ? handle_str<0>(name) : handle_str<0>();
    copy.m_iCount = from.m_iCount;
    for (int32_t p = 0; p < from.m_iCount; ++p)
        copy.m_aParts[p] = from.m_aParts[p];
    return handle;
}

void CMultipartManager::FreePart(uint32_t handle)
{
    if (!IsValid(handle)) return;
    const uint32_t i = handle & 31u;
    m_abUsed[i] = false;
    // The tail of the free list lies kSets - m_iUsed places after the head, so this has to come
    // before the count drops. After one take the head is 1 and the count 1, which gives place 0.
    m_auRing[(m_iHead + kSets - m_iUsed) % kSets] = uint8_t(i);
    --m_iUsed;
    const uint32_t next = m_auHandles[i] + 32u;
    // Set 3 goes from handle 35 to 67. Once the sum would turn negative as a signed number it
    // starts again at 32 + i, never reaching 0.
    m_auHandles[i] = int32_t(next) < 0 ? 32u + i : next;
}

uint32_t CMultipartManager::FindByName(handle_str<0> name) const
{
    for (int32_t i = 0; i < kSets; ++i)
        if (m_abUsed[i] && m_aSets[i].m_name == name) return m_auHandles[i];
    return 0;
}

int32_t CMultipartManager::GetPartCount(uint32_t handle) const
{
    return IsValid(handle) ? m_aSets[handle & 31u].m_iCount : 0;
}

// Each call adds one part to the set of that name, making the set on the first call. A full set
// gives 0 and stays unchanged, as does a full pool.
uint32_t CMultipartManager::ParseDefinition(const XmlbNode* element, handle_str<0> name, bool hero)
{
    if (!element) return 0;
    uint32_t handle = FindByName(name);
    if (!handle) handle = CreateEmpty(name);
    if (!handle) return 0;
    SSet& set = m_aSets[handle & 31u];
    if (set.m_iCount >= kParts) return 0;
    set.m_bHero = hero;
    SMultipartPart& part = set.m_aParts[set.m_iCount];
    auto flag = [&](const char* key, bool& out)
    {
        // A missing attribute keeps the default; a present one is true only for "true" in any
        // case, so "1" reads as false.
        if (const char* value = element->FindAttribute(key)) out = strcasecmp(value, "true") == 0;
    };
    flag("NonMenuOnly", part.m_bNonMenuOnly);
    flag("MenuOnly", part.m_bMenuOnly);
    flag("weaponevent", part.m_bWeaponEvent);
    // The first pair is read without a number and the second as "hideSkin2" and "showSkin2".
    for (int32_t k = 0; k < 2; ++k)
    {
        char hide[12], show[12];
        if (k == 0)
        {
            strcpy_Safe(hide, "hideSkin", int32_t(sizeof(hide)));
            strcpy_Safe(show, "showSkin", int32_t(sizeof(show)));
        }
        else
        {
            FormatToStringBuffer(hide, int32_t(sizeof(hide)), "hideSkin%d", k + 1);
            FormatToStringBuffer(show, int32_t(sizeof(show)), "showSkin%d", k + 1);
        }
        if (const char* value = element->FindAttribute(hide)) part.m_aHide[k].Assign(value);
        if (const char* value = element->FindAttribute(show)) part.m_aShow[k].Assign(value);
    }
    // Counted last, once the part is filled.
    ++set.m_iCount;
    return handle;
}

void CMultipartManager::SwitchPair(CModelActor* component, handle_str<0> hide, handle_str<0> show)
{
    // Names are cut to 99 characters; one with room for "_outline" switches its outline too.
    constexpr int32_t kNameBuffer = 100;
    static constexpr const char kOutline[] = "_outline";
    auto apply = [component](handle_str<0> name, bool shown)
    {
        if (name.empty()) return;
        char buffer[kNameBuffer];
        strcpy_Safe(buffer, name.c_str(), kNameBuffer);
        const size_t length = strlen(buffer);
        shown ? component->ShowSegment(buffer) : component->HideSegment(buffer);
        // "_outline" adds 8 characters, so names of up to 91 get it. For a longer one the next
        // call just repeats the same segment.
        if (length + sizeof(kOutline) - 1 < size_t(kNameBuffer)) strcat(buffer, kOutline);
        shown ? component->ShowSegment(buffer) : component->HideSegment(buffer);
    };
    // Hiding comes first, so a segment named on both sides ends up shown.
    apply(hide, false);
    apply(show, true);
}

void CMultipartManager::ApplyToModel(uint32_t handle, IModel* model, bool menu) const
{
    CModelActor* component = IsValid(handle) && model ? model->GetActor() : nullptr;
    if (!component) return;
    const SSet& set = m_aSets[handle & 31u];
    // Walks the unfilled parts too; their names are empty, which SwitchPair ignores. Later parts
    // win where two name the same segment.
    for (const SMultipartPart& part : set.m_aParts)
    {
        // Weapon event parts are left to RefreshModel. A part marked for both menu cases is never
        // applied.
        if (part.m_bWeaponEvent || (part.m_bNonMenuOnly && menu) || (part.m_bMenuOnly && !menu)) continue;
        for (int32_t k = 0; k < 2; ++k)
            SwitchPair(model->GetActor(), part.m_aHide[k], part.m_aShow[k]);
    }
}

void CMultipartManager::RefreshModel(uint32_t handle, IModel* model, bool on) const
{
    CModelActor* component = IsValid(handle) && model ? model->GetActor() : nullptr;
    if (!component) return;
    const SSet& set = m_aSets[handle & 31u];
    for (const SMultipartPart& part : set.m_aParts)
    {
        if (!part.m_bWeaponEvent) continue;
        // Off is the exact swap of on: a part hiding "a" and showing "b" then hides "b" and shows
        // "a", whatever was visible before.
        for (int32_t k = 0; k < 2; ++k)
            SwitchPair(model->GetActor(), on ? part.m_aHide[k] : part.m_aShow[k],
                       on ? part.m_aShow[k] : part.m_aHide[k]);
    }
}

CMultipartManager& GetMultipartManager()
{
    // Built on the first call and shared by all callers.
    static CMultipartManager s_manager;
    return s_manager;
}
