// A static object built on first use, as a function-local static is, whose page is first
// touched by a store: a function-local static's guard is read before anything on its page
// is written, so the page is mapped to the shared zero page and must be copied (and the
// other threads' address translations flushed) when the object is then built.
#pragma once
#include <cstdlib>
#include <new>

#include "core/TouchForWrite.h"

// At namespace scope, constant-initialised (its storage zero); for objects that only the
// game thread uses (the build takes no lock). The object is built on the first Get and
// destroyed at exit, registered then, in the order a function-local static is.
template <class T> class CBuiltOnFirstUse
{
  public:
    constexpr CBuiltOnFirstUse() = default;
    CBuiltOnFirstUse(const CBuiltOnFirstUse&) = delete;
    CBuiltOnFirstUse& operator=(const CBuiltOnFirstUse&) = delete;

    // `destroy` is called at exit to destroy the object (it calls Destroy on this holder).
    T& Get(void (*destroy)())
    {
        TouchForWrite(m_bStored);
        if (!m_bBuilt) [[unlikely]]
            Build(destroy);
        return Object();
    }
    void Destroy()
    {
        if (!m_bBuilt) return;
        m_bBuilt = false;
        Object().~T();
    }

  private:
    T& Object() { return *std::launder(reinterpret_cast<T*>(m_aStorage)); }
    [[gnu::noinline]] void Build(void (*destroy)())
    {
        // Default-initialised, as a static is: the storage is zero and a class without a
        // constructor of its own is not cleared again.
        new (m_aStorage) T;
        m_bBuilt = true;
        std::atexit(destroy);
    }

    // The flags lie before the object, so on the page its first bytes take.
    bool m_bStored = false;
    bool m_bBuilt = false;
    alignas(T) unsigned char m_aStorage[sizeof(T)] = {};
};
