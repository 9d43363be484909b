// Fuzz target of the simulator's arena and course tables: bytes that load as binary XML
// are read as "data/simulator.xmlb". Never a crash.
#include "core/data/XmlbDocument.h"
#include "simulator/Simulator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    XmlbDocument document;
    if (!document.LoadFromMemory("fuzz", data, int32_t(size))) return 0;
    GetSimulator().LoadTables(document);
    return 0;
}
