// Fuzz target of the settings file reader (engine.ini, build.ini, debug.ini): any text
// is taken line by line; the damaged lines are counted and never stored, and every value
// read back is terminated.
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gap/Core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto registry = std::make_unique<Gap::Core::igRegistry>();
    int firstBad = 0;
    int bad = 0;
    registry->loadFromText(reinterpret_cast<const char*>(data), size, &firstBad, &bad);
    if (bad < 0 || (bad > 0 && firstBad <= 0)) abort();
    for (const char* section : {"BUILD", "Display", "Audio", "Engine"})
    {
        const int at = registry->findSection(section);
        if (at < 0) continue;
        for (const char* key : {"build", "backend", "DefaultTextLanguage", "modes"})
        {
            if (const char* value = registry->getValue(at, key)) (void)strlen(value);
            int32_t number = 0;
            float vector[4];
            registry->getInt(at, key, number);
            registry->getVector(at, key, vector, 4);
        }
    }
    return 0;
}
