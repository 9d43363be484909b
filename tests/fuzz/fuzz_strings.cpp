// Fuzz target of the string table reader: the input is "data/strings.xmlb" of a data
// folder, read into a table of its own each time. Never a crash; every text looked up is
// terminated.
#include <initializer_list>
#include <cstring>
#include <memory>

#include "FuzzDataFolder.h"
#include "core/data/Strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzdata::Write("data/strings.xmlb", data, size);
    auto strings = std::make_unique<CStrings>();
    strings->Load();
    for (uint16_t id : {uint16_t(0), uint16_t(1), uint16_t(10049), uint16_t(65535)})
        if (const char* text = strings->Get(id)) (void)strlen(text);
    return 0;
}
