// Drawing-state attributes of the engine layer that the game's scene library pushes around
// geometry: a single colour, face culling, clipping, the depth function, lights and light states with
// their lists; and the object pool that hands out reusable objects of one class until reset.
#pragma once
#include <cstdint>

#include "gap/ObjectList.h"
#include "gap/Sg.h"

namespace Gap::Sg
{
// The one colour unlit drawing uses (red, green, blue, alpha).
class igColorAttr : public igAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igColorAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setColor(const float (&c)[4])
    {
        for (int i = 0; i < 4; ++i)
            m_color[i] = c[i];
    }
    const float* getColor() const { return m_color; }

  private:
    float m_color[4] = {1, 1, 1, 1};
};

// Face culling: the faces culled (1 back) and whether culling is on.
class igCullFaceAttr : public igSwitchStateAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igCullFaceAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setMode(int32_t mode) { m_mode = mode; }
    int32_t getMode() const { return m_mode; }
    bool isEqual(const igAttr& other) const override
    {
        return igSwitchStateAttr::isEqual(other) && m_mode == static_cast<const igCullFaceAttr&>(other).m_mode;
    }

  private:
    int32_t m_mode = 1;
};

// Clipping of what is drawn below it to the view volume (on: the renderer clips).
class igClippingStateAttr : public igSwitchStateAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igClippingStateAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
};

// The depth comparison (7: always).
class igDepthFunctionAttr : public igAttr
{
  public:
    static constexpr int32_t kAlways = 7;
    static Core::igMetaObject s_meta;
    static igDepthFunctionAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setFunction(int32_t function) { m_function = function; }
    int32_t getFunction() const { return m_function; }
    bool isEqual(const igAttr& other) const override
    {
        return m_function == static_cast<const igDepthFunctionAttr&>(other).m_function;
    }

  private:
    int32_t m_function = 3;
};

// One light as drawing state: its type (0 directional, 1 point), colours, position or
// direction, and attenuation (constant, linear, quadratic).
class igLightAttr : public igAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igLightAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    int32_t m_iLightType = 0;
    float m_afAmbient[4] = {0, 0, 0, 0};
    float m_afDiffuse[4] = {0, 0, 0, 0};
    float m_afSpecular[4] = {0, 0, 0, 0};
    float m_afPosition[3] = {0, 0, 0};
    float m_afDirection[3] = {0, 0, -1};
    float m_afAttenuation[3] = {1, 0, 0};
};

// A light switched on for what is drawn under it.
class igLightStateAttr : public igAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igLightStateAttr* instantiateFromPool(Core::igMemoryPool* pool);
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setLight(igLightAttr* light) { m_light = light; }
    igLightAttr* getLight() const { return m_light.get(); }
    void setEnabled(bool on) { m_enabled = on; }
    bool getEnabled() const { return m_enabled; }

  private:
    igSmartPointer<igLightAttr> m_light;
    bool m_enabled = false;
};

// The model-view matrix (local to view space) that holds for what is drawn below it.
class igModelViewMatrixAttr : public igAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igModelViewMatrixAttr* instantiateFromPool(Core::igMemoryPool* pool);
    igModelViewMatrixAttr() { m_matrix.makeIdentity(); }
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void setMatrix(const Math::igMatrix44f& matrix) { m_matrix = matrix; }
    const Math::igMatrix44f& getMatrix() const { return m_matrix; }

  private:
    Math::igMatrix44f m_matrix;
};

// The model matrix (local to world) of what is drawn after it; a traversal records one
// where a transform starts and the outer one again where it ends.
class igModelMatrixAttr : public igAttr
{
  public:
    static Core::igMetaObject s_meta;
    static igModelMatrixAttr* instantiateFromPool(Core::igMemoryPool* pool);
    igModelMatrixAttr() { m_matrix.makeIdentity(); }
    const Core::igMetaObject* getMeta() const override { return &s_meta; }
    void apply(Display::igVisualContext* context) const override;
    void setMatrix(const Math::igMatrix44f& matrix) { m_matrix = matrix; }
    const Math::igMatrix44f& getMatrix() const { return m_matrix; }

  private:
    Math::igMatrix44f m_matrix;
};

class igLightList : public Core::igTObjectList<igLightAttr>
{
  public:
    static Core::igMetaObject s_meta;
    static igLightList* instantiateFromPool(Core::igMemoryPool* pool);
};

class igLightStateAttrList : public Core::igTObjectList<igLightStateAttr>
{
  public:
    static Core::igMetaObject s_meta;
    static igLightStateAttrList* instantiateFromPool(Core::igMemoryPool* pool);
};

// Where a traversal's drawables go to be drawn in order: the collected list with the
// sorter's flags and whether it sorts.
class igSorter : public Core::igObject
{
  public:
    static Core::igMetaObject s_meta;
    static igSorter* instantiateFromPool(Core::igMemoryPool* pool);
    // Made on first use; null when it cannot be made.
    igAttrList* getCollected();
    void setFlags(int32_t flags) { m_flags = flags; }
    int32_t getFlags() const { return m_flags; }
    void setEnabled(bool on) { m_enabled = on; }
    bool getEnabled() const { return m_enabled; }

  private:
    igSmartPointer<igAttrList> m_collected;
    int32_t m_flags = 0;
    bool m_enabled = false;
};
} // namespace Gap::Sg

namespace Gap::Core
{
// Hands out objects of one class in turn; reset takes them all back for reuse. The pool
// makes a new object only when every one it has is handed out, up to kCapacity.
class igObjectPool : public igObject
{
  public:
    static constexpr int kCapacity = 1024;
    ~igObjectPool() override;
    // The next object, or null when the pool is full or no object can be made.
    igObject* allocate();
    // Every object becomes free again.
    void reset() { m_handedOut = 0; }
    int getHandedOutCount() const { return m_handedOut; }
    int getMadeCount() const { return m_made; }
    // Whether objects are cleaned up one by one on reset (kept for the engine's interface;
    // pooled attributes are overwritten when handed out again).
    void setPerObjectCleanup(bool on) { m_cleanup = on; }
    bool getPerObjectCleanup() const { return m_cleanup; }

  protected:
    virtual igObject* makeObject(igMemoryPool* pool) = 0;

  private:
    igObject* m_objects[kCapacity] = {};
    int m_made = 0;
    int m_handedOut = 0;
    bool m_cleanup = true;
};

template <class T> class igTObjectPool : public igObjectPool
{
  public:
    T* allocate() { return static_cast<T*>(igObjectPool::allocate()); }

  protected:
    igObject* makeObject(igMemoryPool* pool) override { return T::instantiateFromPool(pool); }
};
} // namespace Gap::Core
