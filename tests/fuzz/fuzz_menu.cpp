// Fuzz target of the menu files: bytes that load as binary XML are read as a menu file's
// MENU root into a menu of its own (switches, command lines, modes, items and links).
// Never a crash.
#include <memory>

#include "core/Report.h"
#include "core/data/XmlbDocument.h"
#include "ui/menus/Menu.h"

namespace
{
void Quiet(const char*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    core::SetErrorSink(Quiet);
    XmlbDocument document;
    if (!document.LoadFromMemory("fuzz", data, int32_t(size))) return 0;
    const XmlbNode* root = document.GetRoot("MENU");
    if (!root) return 0;
    auto menu = std::make_unique<CMenu>();
    menu->Load(root);
    return 0;
}
