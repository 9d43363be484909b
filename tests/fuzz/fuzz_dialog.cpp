// Fuzz target of the dialog definition files: the input is "dialogs/fuzz.xmlb" of a data
// folder, opened as the popup dialog opens it; every entry is walked and its texts read.
// Never a crash, and the walk ends.
#include <initializer_list>
#include <cstdlib>
#include <cstring>

#include "FuzzDataFolder.h"
#include "ui/menus/DialogFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzdata::Write("dialogs/fuzz.xmlb", data, size);
    XmlbDocument document;
    int32_t entries = 0;
    for (const XmlbNode* entry = OpenDialogFile(document, "fuzz", -1); entry; entry = NextDialogEntry(entry))
    {
        if (++entries > 1000000) abort();
        for (const char* name : {"text", "title", "buttons", "platform", "filter"})
            if (const char* value = entry->FindAttribute(name)) (void)strlen(value);
    }
    return 0;
}
