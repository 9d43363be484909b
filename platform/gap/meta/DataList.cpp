// The data list: a block of raw records in the list's memory pool, with its meta object
// (fields "_mElementSize" and "_mData") so that scene files can carry lists.
#include <cstdlib>
#include <cstring>

#include "gap/Meta.h"

namespace Gap::Core
{

igMetaObject igDataList::s_meta("igDataList", nullptr, sizeof(igDataList), &igCreateMetaInstance<igDataList>);

namespace
{
// Adds the fields; defined after the meta object, so it runs once that is constructed.
struct SDataListFields
{
    SDataListFields()
    {
        igMetaField size = {};
        size.m_name = "_mElementSize";
        size.m_kind = kFieldInt32;
        size.m_setInt = [](igObject* o, int32_t v)
        { static_cast<igDataList*>(o)->setElementSize(v > 0 ? static_cast<uint32_t>(v) : 0u); };
        igDataList::s_meta.addField(size);
        igMetaField data = {};
        data.m_name = "_mData";
        data.m_kind = kFieldBytes;
        data.m_setBytes = [](igObject* o, const uint8_t* bytes, uint32_t n)
        { return static_cast<igDataList*>(o)->setData(bytes, n); };
        igDataList::s_meta.addField(data);
    }
} g_dataListFields;
} // namespace

igDataList::~igDataList()
{
    freeData();
}

void igDataList::freeData()
{
    if (!m_data) return;
    if (igMemoryPool* pool = getPool())
        pool->free(m_data);
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
}

bool igDataList::setData(const void* bytes, uint32_t size)
{
    freeData();
    if (size == 0) return true;
    igMemoryPool* pool = getPool();
    void* block = pool ? pool->allocateAligned(size, 16) : std::aligned_alloc(16, (size + 15u) & ~15u);
    if (!block) return false;
    if (bytes)
        std::memcpy(block, bytes, size);
    else
        std::memset(block, 0, size);
    m_data = static_cast<uint8_t*>(block);
    m_size = size;
    return true;
}
} // namespace Gap::Core
