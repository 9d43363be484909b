// The program's error sink: every report of the game's own code becomes one line on the
// standard error stream, "qzt: " before it, and the same line in "qzt.log" in the user
// data folder once that folder is known. Status lines stay on standard output.
#pragma once

namespace errorlog
{
// Installs the sink (standard error only, until a log file is opened; the lines before it
// are written to the log when it opens) and makes it the engine layer's report listener.
void Install();
// Appends the lines to "<folder>/qzt.log" from now on; a log grown past 1 MiB, at the open
// or while it is written, is begun anew. False (standard error only) when the folder is
// null or the file cannot be used.
bool OpenLogFile(const char* folder);
// Closes the log file; the sink then writes to standard error only.
void CloseLogFile();
// The text of one line as the sink writes it: the prefix, the message with every
// control character made a blank and the trailing line ends dropped, one line end.
// Returns the line's length (cut to the buffer).
int FormatLine(const char* message, char* out, int size);
} // namespace errorlog
