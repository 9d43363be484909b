// Array of up to N values kept in insertion order, stored inline. A push into a full
// vector is refused.
#pragma once
#include <cassert>
#include <cstdint>

namespace quib
{

template <class T, int N> class vector_vs
{
    static_assert(N > 0, "vector_vs needs a capacity");

  public:
    using value_type = T;
    static constexpr int capacity = N;

    // Copies `value` to the end; false (vector unchanged) when full.
    bool push_back(const T& value)
    {
        if (m_count == N) return false;
        m_data[m_count++] = value;
        return true;
    }

    // Removes element i, moving the later ones down by one; false when i is out of range.
    bool erase_at(int i)
    {
        if (i < 0 || i >= m_count) return false;
        for (int k = i + 1; k < m_count; ++k)
            m_data[k - 1] = m_data[k];
        --m_count;
        return true;
    }

    void clear() { m_count = 0; }
    int size() const { return m_count; }
    bool full() const { return m_count == N; }
    bool empty() const { return m_count == 0; }

    T& operator[](int i)
    {
        assert(i >= 0 && i < m_count);
        return m_data[i];
    }
    const T& operator[](int i) const
    {
        assert(i >= 0 && i < m_count);
        return m_data[i];
    }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

  private:
    T m_data[N];
    int32_t m_count = 0;
};

} // namespace quib
