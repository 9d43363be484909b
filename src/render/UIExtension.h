// The interface extension of a playfield: showing and hiding interface frames, and the
// four omni and four directional interface lights that menu items place.
#pragma once
#include <cstdint>

class IUIFrame;

class IUIExtension
{
  public:
    static constexpr int32_t kOmniValues = 10;
    static constexpr int32_t kDirectionalValues = 12;
    virtual ~IUIExtension() = default;
    // Hangs the frame's root in the playfield and adds the frame's cameras to its views;
    // nothing when the root already has a parent.
    virtual void ShowFrame(IUIFrame* frame) = 0;
    // Back to view 0, the frame's cameras out of the views and its root out of the graph.
    virtual void HideFrame(IUIFrame* frame) = 0;
    virtual int32_t GetUIOmniCount() = 0;
    virtual void EnableUIOmni(int32_t index) = 0;
    virtual void DisableUIOmni(int32_t index) = 0;
    virtual void DisableAllUIOmni() = 0;
    // Colour r, g, b, a, position x, y, z and three attenuation values.
    virtual void SetUIOmni(int32_t index, const float (&values)[kOmniValues]) = 0;
    virtual void GetUIOmni(int32_t index, float (&values)[kOmniValues]) = 0;
    virtual int32_t GetUIDirectionalCount() = 0;
    virtual void EnableUIDirectional(int32_t index) = 0;
    virtual void DisableUIDirectional(int32_t index) = 0;
    virtual void DisableAllUIDirectional() = 0;
    // Ambient r, g, b, a, colour r, g, b, a, direction x, y, z and a kind (an integer held
    // as a float; the interface playfields do not keep it).
    virtual void SetUIDirectional(int32_t index, const float (&values)[kDirectionalValues]) = 0;
    virtual void GetUIDirectional(int32_t index, float (&values)[kDirectionalValues]) = 0;
};
