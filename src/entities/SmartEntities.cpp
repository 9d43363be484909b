// The smart-entity manager: the records of entities sent away, the partial walk that
// brings them back near the camera, and sending an entity away.
#include "entities/SmartEntities.h"

#include <algorithm>

#include "entities/ActionEntity.h"
#include "entities/Entity.h"
#include "entities/EntityDefinitions.h"
#include "entities/World.h"

EntityStateRecord* CSmartEntMgr::TakeRecord()
{
    if (m_iCount >= kMaxRecords) return nullptr;
    EntityStateRecord* record = &m_aRecords[m_iCount++];
    *record = EntityStateRecord::Fresh();
    return record;
}

void CSmartEntMgr::Reset()
{
    ClearRecords();
    m_iCount = 0;
    m_iCursor = 0;
}

void CSmartEntMgr::ClearRecords()
{
    for (int32_t i = 0; i < m_iCount; ++i)
        EntityStateRecord::Clear(m_aRecords[i], false);
}

EntityStateRecord* CSmartEntMgr::GetRecord(int32_t index)
{
    return index >= 0 && index < m_iCount ? &m_aRecords[index] : nullptr;
}

bool CSmartEntMgr::AddRecord(const EntityStateRecord& record)
{
    if (m_iCount >= kMaxRecords) return false;
    m_aRecords[m_iCount++] = record;
    return true;
}

void CSmartEntMgr::Update(bool all, const Gap::Math::igMatrix44f& camera)
{
    if (m_iCount == 0) return;
    int32_t start = 0, length = m_iCount;
    if (!all)
    {
        if (m_iCount <= m_iCursor) m_iCursor = 0;
        start = m_iCursor;
        m_iCursor += kWalkLength;
        // A walk sees each record at most once.
        length = kWalkLength < m_iCount ? kWalkLength : m_iCount;
    }

    // The ground rectangle around the camera and the point 350 units along its third axis.
    const Gap::Math::igVec3f p = camera.getTranslation();
    const Gap::Math::igVec3f z = camera.getRow(2);
    const float ax = p.x - 350.0f * z.x, ay = p.y - 350.0f * z.y;
    const float minX = std::min(ax - 650.0f, p.x - 150.0f), maxX = std::max(ax + 650.0f, p.x + 150.0f);
    const float minY = std::min(ay - 650.0f, p.y - 150.0f), maxY = std::max(ay + 650.0f, p.y + 150.0f);

    const StringPool1* pool = GetStringPool1();
    int32_t i = start < m_iCount ? start : 0;
    for (int32_t k = 0; k < length; ++k)
    {
        const EntityStateRecord& record = m_aRecords[i];
        SVec3 position;
        EntityStateRecord::GetPosition(record, position);
        if (position.x >= minX && position.x <= maxX && position.y >= minY && position.y <= maxY)
        {
            SVec3 angles;
            EntityStateRecord::GetAngles(record, angles);
            CEntity* entity = SpawnEntity(
                record.m_uDefName ? GetPoolText(pool, record.m_uDefName) : "",
                record.m_uInstanceName ? GetPoolText(pool, record.m_uInstanceName) : "", position, angles, 0);
            if (!entity)
            {
                // The next partial walk starts at this record.
                m_iCursor = m_iCursor + k - kWalkLength;
                if (m_iCursor < 0) m_iCursor = 0;
                return;
            }
            // An actor that could not be made keeps its record for a later walk.
            if (GetActorPlayerSlots()->IsIncompleteActor(entity))
            {
                if (++i >= m_iCount) i = 0;
                continue;
            }
            SEntityFlags flags = entity->GetFlags();
            flags.Set(kFlagSmartEnt);
            entity->SetFlagWords(flags);
            entity->LoadState(record);
            m_aRecords[i] = m_aRecords[--m_iCount];
            if (m_iCount == 0) return;
            --i;
        }
        if (++i >= m_iCount) i = 0;
    }
}

CSmartEntMgr* GetSmartEntMgr()
{
    static CSmartEntMgr s_manager;
    return &s_manager;
}

bool SendEntityAway(CEntity* entity, bool clearSmartFlag)
{
    if (!entity) return false;
    if (!entity->MakeSmart())
    {
        // Removing it now would lose it for good: it stays, out of view.
        SEntityFlags flags = entity->GetFlags();
        flags.Clear(kFlagInView);
        entity->SetFlagWords(flags);
        return false;
    }
    if (clearSmartFlag)
    {
        SEntityFlags flags = entity->GetFlags();
        flags.Clear(kFlagSmartEnt);
        entity->SetFlagWords(flags);
    }
    GetWorld()->RemoveEntity(entity->GetHandle());
    return true;
}
