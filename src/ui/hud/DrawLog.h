// The draw log: the last rendered frame of the null backend as text, for a run given
// "--draw-log FILE".
#pragma once

// Writes the log to the path through a temporary file renamed over it; false (reported)
// when it cannot be written.
bool WriteDrawLog(const char* path);
