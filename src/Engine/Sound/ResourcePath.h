// Resource paths shared by every subsystem that names resource files: a bare name made into
// a folder-and-extension path, and a path's separators made forward slashes. Each returns a
// static buffer of its own that its next call overwrites.
#pragma once

// The prefix goes in front unless the name holds it anywhere, the suffix at the end unless
// the name holds it anywhere (case counts; the name is tested with its backslashes turned
// into slashes); every backslash becomes a slash. Null prefix or suffix adds nothing.
// Results are cut to 255 characters. The function's own last result may be passed as name.
const char* MakeResourcePath(const char* name, const char* prefix, const char* suffix);
const char* ToForwardSlashes(const char* path);
