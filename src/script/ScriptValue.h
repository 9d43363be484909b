// Script values: the int, float and text values a script handles, which convert into each
// other on request (the left value of a comparison or assignment decides the type), and
// the text pools their texts live in.
#pragma once
#include <cstdint>

enum EScriptType : int32_t
{
    kScriptFloat = 1,
    kScriptInt = 2,
    kScriptString = 3,
};

// A fixed byte buffer used as a stack of texts. Byte 0 holds the empty text.
class CScriptStringPool
{
  public:
    CScriptStringPool(char* buffer, int32_t capacity) : m_pBuffer(buffer), m_iCapacity(capacity) { Clear(); }
    void Clear()
    {
        m_pBuffer[0] = 0;
        m_iFill = 1;
    }
    // Stores the text; the stored text and the size it took (length plus one). The empty
    // text and a text that does not fit store nothing: the empty text with size 0.
    const char* Push(const char* text, int32_t& size);
    const char* Push(const char* text, int32_t length, int32_t& size);
    // Lowers the fill by a size Push returned.
    void Pop(int32_t size);
    int32_t GetFill() const { return m_iFill; }
    bool Owns(const char* text) const { return text >= m_pBuffer && text < m_pBuffer + m_iCapacity; }

  private:
    char* m_pBuffer;
    int32_t m_iCapacity;
    int32_t m_iFill;
};

template <int32_t N> class CScriptStringPoolOf : public CScriptStringPool
{
  public:
    CScriptStringPoolOf() : CScriptStringPool(m_acBytes, N) {}
    CScriptStringPoolOf(const CScriptStringPoolOf&) = delete;
    CScriptStringPoolOf& operator=(const CScriptStringPoolOf&) = delete;

  private:
    char m_acBytes[N];
};

// The text pool that texts made now go to: the running instance's, or the interpreter's.
CScriptStringPool& GetCurrentStringPool();

class CVariable
{
  public:
    virtual ~CVariable() = default;
    virtual bool IsType(int32_t type) const = 0;
    virtual int32_t GetType() const = 0;
    virtual float AsFloat() const = 0;
    virtual int32_t AsInt() const = 0;
    virtual const char* AsString() const = 0;
    virtual bool IsTrue() const = 0;
    virtual void Assign(const CVariable& other) = 0;
    virtual bool Less(const CVariable& other) const = 0;
    virtual bool Greater(const CVariable& other) const = 0;
    virtual bool Equals(const CVariable& other) const = 0;
};

class CIntVariable final : public CVariable
{
  public:
    explicit CIntVariable(int32_t value = 0) : m_iValue(value) {}
    bool IsType(int32_t type) const override { return type == kScriptInt; }
    int32_t GetType() const override { return kScriptInt; }
    float AsFloat() const override { return float(m_iValue); }
    int32_t AsInt() const override { return m_iValue; }
    const char* AsString() const override;
    bool IsTrue() const override { return false; }
    void Assign(const CVariable& other) override { m_iValue = other.AsInt(); }
    bool Less(const CVariable& other) const override { return m_iValue < other.AsInt(); }
    bool Greater(const CVariable& other) const override { return m_iValue > other.AsInt(); }
    bool Equals(const CVariable& other) const override { return m_iValue == other.AsInt(); }
    void Set(int32_t value) { m_iValue = value; }

  private:
    int32_t m_iValue;
};

class CFloatVariable final : public CVariable
{
  public:
    explicit CFloatVariable(float value = 0.0f) : m_fValue(value) {}
    bool IsType(int32_t type) const override { return type == kScriptFloat; }
    int32_t GetType() const override { return kScriptFloat; }
    float AsFloat() const override { return m_fValue; }
    int32_t AsInt() const override;
    const char* AsString() const override;
    bool IsTrue() const override { return false; }
    void Assign(const CVariable& other) override { m_fValue = other.AsFloat(); }
    bool Less(const CVariable& other) const override { return m_fValue < other.AsFloat(); }
    bool Greater(const CVariable& other) const override { return m_fValue > other.AsFloat(); }
    bool Equals(const CVariable& other) const override { return m_fValue == other.AsFloat(); }

  private:
    float m_fValue;
};

class CStringVariable final : public CVariable
{
  public:
    // Copies the text into the current text pool.
    explicit CStringVariable(const char* text = "");
    bool IsType(int32_t type) const override { return type == kScriptString; }
    int32_t GetType() const override { return kScriptString; }
    float AsFloat() const override;
    int32_t AsInt() const override;
    const char* AsString() const override { return m_pText; }
    bool IsTrue() const override;
    void Assign(const CVariable& other) override;
    bool Less(const CVariable& other) const override;
    bool Greater(const CVariable& other) const override;
    bool Equals(const CVariable& other) const override;

  private:
    const char* m_pText;
    int32_t m_iSize;
};

// Conversions shared by the values and the built-ins. A float that is NaN gives 0 and
// one out of the int range saturates; a text reads its leading decimal number (0 when it
// does not start with one), an int text saturating at the int range.
int32_t ScriptFloatToInt(float value);
int32_t ScriptTextToInt(const char* text);
float ScriptTextToFloat(const char* text);
