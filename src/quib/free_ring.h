// A first-in first-out ring of the free slot indices of a fixed table, with in-use bits:
// indices are handed out 0, 1, 2 ... first, and a released index is reused only after
// every index released before it. A full table refuses (-1); releasing an index that is
// not in use changes nothing.
#pragma once
#include <cstdint>
#include <cstring>

namespace quib
{
template <int N> class free_ring
{
    static_assert(N > 0, "free_ring needs a capacity");

  public:
    static constexpr int capacity = N;

    free_ring() { reset(); }

    // Every index free again, in ascending order. Indices never handed out come from a
    // counter, in ascending order before any released one (as a ring holding 0..N-1 would
    // hand them out), so the ring is written only by releases and its untouched pages stay
    // unbacked.
    void reset()
    {
        m_fresh = 0;
        m_take = m_give = 0;
        m_free = N;
        m_used = 0;
        std::memset(m_inUse, 0, sizeof(m_inUse));
    }

    // The next free index, now in use; -1 when every index is taken.
    int32_t take()
    {
        if (m_free <= 0) return -1;
        int32_t index;
        if (m_fresh < N)
            index = m_fresh++;
        else
        {
            // Every index has been handed out once (m_fresh is N) and one is free again, so
            // the ring's entry at the take position was written by a give; the compiler
            // cannot see that.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
            index = m_ring[m_take];
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
            m_take = (m_take + 1) % N;
        }
        --m_free;
        ++m_used;
        m_inUse[index >> 5] |= 1u << (index & 31);
        return index;
    }

    // Returns an index to the ring; false (nothing changed) when it is not in use.
    bool give(int32_t index)
    {
        if (!in_use(index)) return false;
        m_inUse[index >> 5] &= ~(1u << (index & 31));
        m_ring[m_give] = index;
        m_give = (m_give + 1) % N;
        ++m_free;
        --m_used;
        return true;
    }

    bool in_use(int32_t index) const
    {
        return index >= 0 && index < N && ((m_inUse[index >> 5] >> (index & 31)) & 1u) != 0;
    }
    // The lowest index at or above from that is in use; N when there is none.
    int32_t next_in_use(int32_t from) const
    {
        if (from < 0) from = 0;
        for (int32_t word = from >> 5; word < (N + 31) / 32; ++word)
        {
            uint32_t bits = m_inUse[word];
            if (word == from >> 5) bits &= ~0u << (from & 31);
            if (bits) return word * 32 + __builtin_ctz(bits);
        }
        return N;
    }
    int32_t free_count() const { return m_free; }
    int32_t used_count() const { return m_used; }
    bool full() const { return m_free == 0; }

  private:
    int32_t m_ring[N];
    int32_t m_fresh; // indices below it have been handed out since the last reset
    int32_t m_take;
    int32_t m_give;
    int32_t m_free;
    int32_t m_used;
    uint32_t m_inUse[(N + 31) / 32];
};
} // namespace quib
