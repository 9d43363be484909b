// Fuzz target of the zone instance files: bytes that load as binary XML are read as a
// zone file the way the zone load reads one, into a set of entity definitions of its own
// (the zone's definitions, checked) and the zone's placed instances. Every instance stays
// within the list's room and each placed type's definition is looked up. Never a crash.
#include <cstdlib>
#include <memory>

#include "core/Report.h"
#include "core/data/XmlbDocument.h"
#include "entities/EntityDefinitions.h"

namespace
{
void Quiet(const char*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    core::SetErrorSink(Quiet);
    static auto* s_defs = new CEntityDefinitions();
    static auto* s_instances = new SEntityInstances();
    XmlbDocument document;
    if (!document.LoadFromMemory("maps/fuzz.xmlb", data, int32_t(size))) return 0;
    s_defs->Clear();
    s_instances->m_iCount = 0;
    s_defs->LoadDocument(document, document.GetRootNode(), 12, false, 0, nullptr);
    s_defs->ReadInstances(document, document.GetRootNode(), *s_instances);
    if (s_instances->m_iCount < 0 || s_instances->m_iCount > SEntityInstances::kMax) std::abort();
    for (int32_t i = 0; i < s_instances->m_iCount; ++i)
        s_defs->FindDef(s_instances->m_aItems[i].m_type);
    s_defs->ValidateAll();
    s_defs->FindDef("world");
    return 0;
}
