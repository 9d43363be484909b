// Fuzz target of the subtitle file reader: the input is a subtitle file of a data folder,
// read into a list; the items stay within the list's room and every text is terminated.
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FuzzDataFolder.h"
#include "ui/hud/Subtitles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzdata::Write("subtitles/fuzz.xmlb", data, size);
    auto list = std::make_unique<CSubtitleList>();
    LoadSubtitles(*list, "subtitles/fuzz.xmlb", -1);
    if (list->GetCount() < 0 || list->GetCount() > CSubtitleList::kItems) abort();
    for (int32_t i = 0; i < list->GetCount(); ++i)
        (void)strlen(list->GetText(i));
    for (float t : {0.0f, 1.0f, 1.0e9f})
        (void)list->FindActive(t);
    ClearSubtitles(*list);
    return 0;
}
