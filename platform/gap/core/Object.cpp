// Reference counting of engine objects.
#include "gap/Core.h"

namespace Gap::Core
{
void igObject::release()
{
    if (--m_refCount > 0)
        return;
    igMemoryPool* pool = m_pool;
    void* block = m_block;
    if (!pool)
    {
        delete this;
        return;
    }
    this->~igObject();
    pool->free(block);
}
} // namespace Gap::Core
