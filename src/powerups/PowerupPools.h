// The pooled objects of the powerups: the interfaces, the references other objects keep
// to them ({handle, pool}) and the accessors of the ten pools. Each pool is one block of
// game memory pool 15 built on first use and given back at shut-down; an
// accessor gives null when the block cannot be had, and the request fails as a full
// pool refuses.
#pragma once
#include <cstdint>

#include "core/HandlePool.h"

class IPowerup;
class CPowerup;
class IAttachedPowerup;
class CAttachedPowerup;
class IAffecter;
class CAffecter;
class IPowerupScope;
class CPowerupScope;
class IFxCoreData;
class CFxCoreData;
class IAttachedPrimaryData;
class CAttachedPrimaryData;
class IAttachedPrimaryFx;
class CAttachedPrimaryFx;
class IAttachedBoltOn;
class CAttachedBoltOn;
class IPowerupBoltOn;
class CPowerupBoltOn;
class IVirtualFunctionNode;
class CVirtualFunctionNode;

using TPowerupRef = pool_handle_template<IPowerup>;
using TAttachedRef = pool_handle_template<IAttachedPowerup>;
using TAffecterRef = pool_handle_template<IAffecter>;
using TScopeRef = pool_handle_template<IPowerupScope>;
using TFxCoreRef = pool_handle_template<IFxCoreData>;
using TPrimaryDataRef = pool_handle_template<IAttachedPrimaryData>;
using TPrimaryFxRef = pool_handle_template<IAttachedPrimaryFx>;
using TAttachedBoltOnRef = pool_handle_template<IAttachedBoltOn>;
using TBoltOnRef = pool_handle_template<IPowerupBoltOn>;
using TNodeRef = pool_handle_template<IVirtualFunctionNode>;

// Slot sizes of the two pools that hold classes derived from their base.
constexpr size_t kPowerupDefSlot = 384;
constexpr size_t kAttachedPowerupSlot = 256;

using TPowerupDefPool = CIPoolInterface<IPowerup, CPowerup, kPowerupDefSlot, 256>;
using TAttachedPowerupPool = CIPoolInterface<IAttachedPowerup, CAttachedPowerup, kAttachedPowerupSlot, 128>;
using TAffecterPool = CPoolInterface<IAffecter, CAffecter, 384>;
using TScopePool = CPoolInterface<IPowerupScope, CPowerupScope, 128>;
using TFxCorePool = CPoolInterface<IFxCoreData, CFxCoreData, 196>;
using TPrimaryDataPool = CPoolInterface<IAttachedPrimaryData, CAttachedPrimaryData, 96>;
using TPrimaryFxPool = CPoolInterface<IAttachedPrimaryFx, CAttachedPrimaryFx, 128>;
using TAttachedBoltOnPool = CPoolInterface<IAttachedBoltOn, CAttachedBoltOn, 64>;
using TBoltOnPool = CPoolInterface<IPowerupBoltOn, CPowerupBoltOn, 32>;
using TNodePool = CPoolInterface<IVirtualFunctionNode, CVirtualFunctionNode, 192>;

TPowerupDefPool* GetPowerupDefPool();
TAttachedPowerupPool* GetAttachedPowerupPool();
TAffecterPool* GetAffecterPool();
TScopePool* GetScopePool();
TFxCorePool* GetFxCoreDataPool();
TPrimaryDataPool* GetPrimaryDataPool();
TPrimaryFxPool* GetPrimaryFxPool();
TAttachedBoltOnPool* GetAttachedBoltOnPool();
TBoltOnPool* GetPowerupBoltOnPool();
TNodePool* GetVirtualFunctionNodePool();

// Two references name the same object.
template <class I> bool SameRef(const pool_handle_template<I>& a, const pool_handle_template<I>& b)
{
    return a.m_uHandle == b.m_uHandle && a.m_pPool == b.m_pPool;
}

// Singly linked chains of pooled objects, each object holding its next reference. I has
// GetNext() (address of the next reference) and SetNext(reference). A walk stops after
// the pool's capacity, so a damaged chain cannot loop forever.
namespace powerup_chain
{
constexpr int32_t kMaxWalk = 512;

// Whether the item stands in the chain behind self.
template <class I> bool IsInChain(I* self, const pool_handle_template<I>& item)
{
    const pool_handle_template<I>* at = self->GetNext();
    for (int32_t n = 0; n < kMaxWalk && at->IsValid(); ++n)
    {
        if (SameRef(*at, item)) return true;
        at = at->Get()->GetNext();
    }
    return false;
}

// Links the item directly behind self; refused for an invalid item, one that has a
// next link, one already in the chain, or self.
template <class I> bool InsertAfter(I* self, const pool_handle_template<I>& item)
{
    if (!item.IsValid()) return false;
    I* object = item.Get();
    if (object == self || object->GetNext()->IsValid() || IsInChain(self, item)) return false;
    object->SetNext(*self->GetNext());
    self->SetNext(item);
    return true;
}

// Unlinks the item from the chain that starts at head (self is the head object).
template <class I> void Remove(I* self, pool_handle_template<I>& head, const pool_handle_template<I>& item)
{
    if (!item.IsValid()) return;
    I* object = item.Get();
    if (object == self)
    {
        head = *self->GetNext();
        self->SetNext({});
        return;
    }
    if (SameRef(*self->GetNext(), item))
        self->SetNext(*object->GetNext());
    else
    {
        I* at = self->GetNext()->IsValid() ? self->GetNext()->Get() : nullptr;
        for (int32_t n = 0; at && n < kMaxWalk; ++n)
        {
            if (SameRef(*at->GetNext(), item))
            {
                at->SetNext(*object->GetNext());
                break;
            }
            at = at->GetNext()->IsValid() ? at->GetNext()->Get() : nullptr;
        }
    }
    object->SetNext({});
}

// Both chains empty, or both heads valid and equal by the objects' Equals.
template <class I> bool Equal(const pool_handle_template<I>& a, const pool_handle_template<I>& b)
{
    if (a.IsValid() != b.IsValid()) return false;
    return !a.IsValid() || a.Get()->Equals(*b.Get());
}
} // namespace powerup_chain
