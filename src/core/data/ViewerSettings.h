// The viewer settings the display sets the window and video mode up from: the graphics
// options' size and full-screen choice, overridden by the engine settings' "Viewer".
#pragma once
#include <cstdint>

#include "gap/Core.h"

class ViewerSettings
{
  public:
    // The starting values come from the graphics options (the caller reads them).
    ViewerSettings(bool fullScreen, int32_t width, int32_t height);

    // Overrides each field from the section "Viewer", keeping its value as the default.
    void ReadRegistry(const Gap::Core::igRegistry& registry);

    void AddRef() { ++m_uRefCount; }
    // Drops one reference; true when none is left.
    bool Release() { return m_uRefCount == 0 || --m_uRefCount == 0; }
    uint32_t GetRefCount() const { return m_uRefCount; }

    uint32_t m_uRefCount = 0;
    bool m_bFullScreen;
    int32_t m_iWidth;
    int32_t m_iHeight;
    int32_t m_iColorBits = -1;
    int32_t m_iAlphaBits = -1;
    int32_t m_iDepthBits = -1;
    int32_t m_iStencilBits = -1;
    bool m_bReportVideoFormat = true;
};
