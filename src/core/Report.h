// The error sink of the game's own code and the ring of scratch text buffers that
// messages are formatted into. The default sink discards messages; a program or a
// test can install its own to show or collect them.
#pragma once
#include <cstdarg>

namespace core
{
using ErrorSinkFn = void (*)(const char* message);

// Installs the sink that receives every formatted message; null restores the default.
void SetErrorSink(ErrorSinkFn sink);
} // namespace core

// Formats a message into the scratch ring and hands it to the error sink.
void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Advances the ring index, formats into that buffer (at most 1023 characters, always
// terminated) and returns it; the text stays valid until four more calls.
const char* FormatToTempBuffer(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* FormatToTempBufferV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
