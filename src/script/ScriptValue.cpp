// Script values: conversions between int, float and text, and the text pools.
#include "core/NumberClamp.h"
#include "script/ScriptValue.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

const char* CScriptStringPool::Push(const char* text, int32_t& size)
{
    return Push(text, text ? int32_t(strlen(text)) : 0, size);
}

const char* CScriptStringPool::Push(const char* text, int32_t length, int32_t& size)
{
    size = 0;
    if (!text || length <= 0 || int64_t(m_iFill) + length + 1 >= m_iCapacity) return m_pBuffer;
    char* stored = m_pBuffer + m_iFill;
    memmove(stored, text, size_t(length));
    stored[length] = 0;
    size = length + 1;
    m_iFill += size;
    return stored;
}

void CScriptStringPool::Pop(int32_t size)
{
    if (size <= 0) return;
    m_iFill = size >= m_iFill - 1 ? 1 : m_iFill - size;
}

namespace
{
// The text of a number, put into the current pool. 64 characters hold every int and
// every float "%f" prints (the largest float has 39 digits before its six decimals).
const char* PushNumberText(const char* text)
{
    int32_t size = 0;
    return GetCurrentStringPool().Push(text, size);
}

// Where a decimal number starts: after blanks and one sign, a digit or a point and digit.
bool StartsWithDecimal(const char* text)
{
    if (!text) return false;
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '-' || *text == '+') ++text;
    if (*text >= '0' && *text <= '9') return !(text[0] == '0' && (text[1] == 'x' || text[1] == 'X'));
    return *text == '.' && text[1] >= '0' && text[1] <= '9';
}
} // namespace

int32_t ScriptFloatToInt(float value)
{
    return ClampToInt<int32_t>(value);
}

int32_t ScriptTextToInt(const char* text)
{
    if (!StartsWithDecimal(text)) return 0;
    errno = 0;
    const long long value = strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

float ScriptTextToFloat(const char* text)
{
    if (!StartsWithDecimal(text)) return 0.0f;
    return strtof(text, nullptr);
}

const char* CIntVariable::AsString() const
{
    char text[64];
    snprintf(text, sizeof(text), "%i", m_iValue);
    return PushNumberText(text);
}

int32_t CFloatVariable::AsInt() const
{
    return ScriptFloatToInt(m_fValue);
}

const char* CFloatVariable::AsString() const
{
    char text[64];
    snprintf(text, sizeof(text), "%f", double(m_fValue));
    return PushNumberText(text);
}

CStringVariable::CStringVariable(const char* text)
{
    m_pText = GetCurrentStringPool().Push(text, m_iSize);
}

float CStringVariable::AsFloat() const
{
    return ScriptTextToFloat(m_pText);
}

int32_t CStringVariable::AsInt() const
{
    return ScriptTextToInt(m_pText);
}

bool CStringVariable::IsTrue() const
{
    return strcasecmp(m_pText, "TRUE") == 0;
}

void CStringVariable::Assign(const CVariable& other)
{
    if (&other == this) return;
    m_pText = GetCurrentStringPool().Push(other.AsString(), m_iSize);
}

// Byte order with bytes as unsigned values: what strcmp gives.
bool CStringVariable::Less(const CVariable& other) const
{
    return strcmp(m_pText, other.AsString()) < 0;
}

bool CStringVariable::Greater(const CVariable& other) const
{
    return strcmp(m_pText, other.AsString()) > 0;
}

bool CStringVariable::Equals(const CVariable& other) const
{
    return strcmp(m_pText, other.AsString()) == 0;
}
