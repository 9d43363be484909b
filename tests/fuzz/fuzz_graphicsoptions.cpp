// Fuzz target of the graphics settings file ("Settings/graphics_options.xml" below the
// installation folder): any text is read, taken or refused with the defaults; the values
// taken stay within their bounds. Never a crash.
#include <cstdlib>
#include <memory>

#include "FuzzDataFolder.h"
#include "core/Report.h"
#include "game/options/GraphicsOptions.h"

namespace
{
void Quiet(const char*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::SetErrorSink(Quiet);
    fuzzdata::Write("Settings/graphics_options.xml", data, size);
    auto options = std::make_unique<CGraphicsOptions>();
    options->SetInstallFolder(fuzzdata::Folder().c_str());
    options->Read();
    if (options->m_iWidth < 0 || options->m_iWidth > CGraphicsOptions::kMaxDimension ||
        options->m_iHeight < 0 || options->m_iHeight > CGraphicsOptions::kMaxDimension)
        abort();
    return 0;
}
