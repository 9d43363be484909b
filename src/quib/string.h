// Inline text for containers: string_vs<N> holds at most N - 1 characters, a terminating
// zero and a guard byte 0x7F; pstring_vs points at text owned elsewhere. As keys both
// compare case-insensitively, so "Fire" and "fire" are one key.
#pragma once
#include <cstring>
#include <strings.h>

#include "quib/key.h"

namespace quib
{

template <int N> class string_vs
{
    static_assert(N > 0, "string_vs needs room for the terminating zero");

  public:
    static constexpr int capacity = N;
    static constexpr char guard_value = 0x7F;

    string_vs() = default;
    string_vs(const char* text) { assign(text); }
    string_vs& operator=(const char* text)
    {
        assign(text);
        return *this;
    }

    // Copies at most N - 1 characters of `text` (null counts as empty) and terminates them.
    void assign(const char* text)
    {
        const size_t count = text ? strnlen(text, N - 1) : 0;
        memmove(m_text, text ? text : "", count);
        m_text[count] = 0;
        m_guard = guard_value;
    }

    const char* c_str() const { return m_text; }
    int length() const { return static_cast<int>(strlen(m_text)); }
    bool empty() const { return m_text[0] == 0; }

  private:
    char m_text[N] = {};
    char m_guard = guard_value;
};

// Text owned elsewhere, which must outlive every entry keyed by it; null reads as empty.
class pstring_vs
{
  public:
    pstring_vs() = default;
    pstring_vs(const char* text) : m_text(text) {}

    const char* c_str() const { return m_text ? m_text : ""; }

  private:
    const char* m_text = nullptr;
};

template <int N> struct key_order<string_vs<N>>
{
    static bool less(const string_vs<N>& a, const string_vs<N>& b)
    {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

template <> struct key_order<pstring_vs>
{
    static bool less(const pstring_vs& a, const pstring_vs& b)
    {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

} // namespace quib
