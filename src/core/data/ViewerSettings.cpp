// The viewer settings' starting values and their override from the engine settings.
#include "core/data/ViewerSettings.h"

// The colour, alpha, depth and stencil bits stay at -1 and reportVideoFormat stays true, from the
// member initialisers, until ReadRegistry finds values for them.
ViewerSettings::ViewerSettings(bool fullScreen, int32_t width, int32_t height)
    : m_bFullScreen(fullScreen), m_iWidth(width), m_iHeight(height)
{
}

void ViewerSettings::ReadRegistry(const Gap::Core::igRegistry& registry)
{
    int section = registry.findSection("Viewer");
    // Section 0 counts as found; a negative result leaves every field as the constructor set it.
    if (section < 0) return;
    registry.getBool(section, "fullScreen", m_bFullScreen);
    registry.getInt(section, "width", m_iWidth);
    registry.getInt(section, "height", m_iHeight);
    // A key name must match the settings' spelling, as nothing here reports a mismatch.
    registry.getInt(section, "colorBits", m_iColorBits);
    registry.getInt(section, "alphaBits", m_iAlphaBits);
    registry.getInt(section, "depthBits", m_iDepthBits);
    registry.getInt(section, "stencilBits", m_iStencilBits);
    registry.getBool(section, "reportVideoFormat", m_bReportVideoFormat);
}
