// Shader constants held in the scene graph: named boolean and vector constants, and the
// shader-parameter attribute that carries the constants of one parameter block and sets
// them on the visual context where it is applied.
#pragma once
#include <cstdint>

#include "gap/Sg.h"

namespace Gap::Sg
{
class igShaderConstant : public Core::igObject
{
  public:
    static constexpr int kMaxName = 63;
    static Core::igMetaObject s_meta;
    virtual const Core::igMetaObject* getMeta() const { return &s_meta; }
    bool isOfType(const Core::igMetaObject* meta) const { return getMeta()->isOfType(meta); }
    // False for a null, empty or too long name (nothing changes).
    bool setName(const char* name);
    const char* getName() const { return m_name; }
    // Sets the constant of the name on the context (nothing without a name).
    virtual void apply(Display::igVisualContext* context) const;

  protected:
    // The context's handle of the name, looked up once per context.
    int32_t handleOn(Display::igVisualContext* context) const;

  private:
    char m_name[kMaxName + 1] = {};
    mutable uint32_t m_handleContext = 0;
    mutable int32_t m_handle = -1;
};

class igShaderConstantBool : public igShaderConstant
{
  public:
    static Core::igMetaObject s_meta;
    static igShaderConstantBool* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setValue(bool value) { m_value = value; }
    bool getValue() const { return m_value; }
    void apply(Display::igVisualContext* context) const override;

  private:
    bool m_value = false;
};

class igShaderConstantVector : public igShaderConstant
{
  public:
    static Core::igMetaObject s_meta;
    static igShaderConstantVector* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setValue(const float value[4]);
    const float* getValue() const { return m_value; }
    void apply(Display::igVisualContext* context) const override;

  private:
    float m_value[4] = {};
};

// The constants of one parameter block (a number the shaders group their inputs by),
// references held; applying the attribute sets every constant in order.
class igShaderParametersAttr : public igAttr
{
  public:
    static constexpr int kMaxConstants = 16;
    static Core::igMetaObject s_meta;
    static igShaderParametersAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    ~igShaderParametersAttr() override;
    void setBlock(int32_t block) { m_block = block; }
    int32_t getBlock() const { return m_block; }
    // False for null or a full block.
    bool appendConstant(igShaderConstant* constant);
    int getConstantCount() const { return m_count; }
    igShaderConstant* getConstant(int index) const
    {
        return index >= 0 && index < m_count ? m_constants[index] : nullptr;
    }
    // The first constant of the name, or null.
    igShaderConstant* findConstant(const char* name) const;
    void apply(Display::igVisualContext* context) const override;

  private:
    int32_t m_block = 0;
    igShaderConstant* m_constants[kMaxConstants] = {};
    int m_count = 0;
};
} // namespace Gap::Sg
