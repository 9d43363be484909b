// Fuzz target of the headless run's input script: any bytes either parse or are refused
// with a line number; what parsed plays into the null devices. Never a crash.
#include <cstddef>
#include <cstdint>

#include "app/engine/InputContext.h"
#include "app/engine/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Gap::Display;
    static igInputScript s_script;
    static Gap::igSmartPointer<igInputContext> s_context = [] {
        Gap::igSmartPointer<igInputContext> context = Gap::Core::instantiateFromPool<igInputContext>(nullptr);
        context->setWindow(nullptr);
        context->open();
        return context;
    }();
    if (size > size_t(igInputScript::kMaxFileSize)) return 0;
    if (s_script.parse(reinterpret_cast<const char*>(data), int32_t(size)))
    {
        s_script.apply(0xFFFFFFFFu, *s_context);
        s_context->update();
    }
    return 0;
}
