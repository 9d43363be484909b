// The shared-attribute cache: a fixed table searched by class and state.
#include "gap/AttrCache.h"

namespace Gap::Attrs
{
namespace
{
struct SSharedAttrs
{
    igSmartPointer<Sg::igAttr> attrs[igAttrCache::kCapacity];
    int count = 0;
};

// Kept to the end of the process: the pools the attributes live in may go before it.
SSharedAttrs& Shared()
{
    static auto* shared = new SSharedAttrs();
    return *shared;
}
} // namespace

Sg::igAttr* igAttrCache::findShared(Sg::igAttr* attr)
{
    if (!attr) return nullptr;
    SSharedAttrs& shared = Shared();
    for (int i = 0; i < shared.count; ++i)
    {
        Sg::igAttr* candidate = shared.attrs[i].get();
        if (candidate == attr) return attr;
        if (candidate->getMeta() == attr->getMeta() && candidate->isEqual(*attr)) return candidate;
    }
    if (shared.count >= kCapacity) return attr;
    shared.attrs[shared.count++] = attr;
    return attr;
}

int igAttrCache::getSharedCount()
{
    return Shared().count;
}

void igAttrCache::clear()
{
    SSharedAttrs& shared = Shared();
    for (int i = 0; i < shared.count; ++i)
        shared.attrs[i] = nullptr;
    shared.count = 0;
}
} // namespace Gap::Attrs
