// Fuzz target of the effect file reader: bytes that load as binary XML are read as an
// effect file (any elements, keys and number lists, references to other files), its
// elements walked with their curves and vectors, and the store cleared; every element,
// curve and vector slot taken must be given back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/data/XmlbDocument.h"
#include "fx/FxTemplates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    XmlbDocument document;
    if (!document.LoadFromMemory("fuzz", data, int32_t(size))) return 0;
    CFxTemplateManager& store = GetFxTemplateManager();
    const int32_t curves = GetFxQuadTable().CountUsed();
    const int32_t vectors = GetFxVectorTable().CountUsed();
    const uint32_t id = store.LoadDocument("fuzz", 12, document);
    int32_t elements = 0;
    if (const SFxTemplate* effect = store.GetTemplate(id))
        for (const SFxElement* element = effect->elements; element; element = element->next)
        {
            if (++elements > CFxTemplateManager::kElements || element->type < 1 || element->type > 15)
                abort();
            GetFxQuadTable().Get(element->size);
            GetFxVectorTable().Get(element->velocity);
        }
    store.GetLoopTime(id, false);
    store.Clear();
    if (store.CountElements() != 0 || store.CountTemplates() != 0) abort();
    if (GetFxQuadTable().CountUsed() != curves || GetFxVectorTable().CountUsed() != vectors) abort();
    return 0;
}
