// What the HUD, dialog and menu script functions share with the rest of the game.
#pragma once
#include <cstdint>

// The confirmation dialog's text: the format unchanged when the first text is empty;
// otherwise each "%s" takes the next of the one or two texts ("}" shown as a blank) and
// any other placeholder shows as it stands. Cut to the buffer.
void FormatConfirmText(const char* format, const char* first, const char* second, char* out, int32_t size);

// A movie started from a script or the review gallery: nothing for an empty name;
// otherwise the next movies are set, the popups closed and the movie menu opened.
void StartScriptMovie(const char* movie, const char* second);
