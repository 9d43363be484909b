// Fuzz target of the console command lines: a registry of its own with handlers that read
// tokens and the rest of the line runs the input at once, queued and deferred. Never a
// crash, and every token read is terminated within the token room.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Command.h"
#include "core/Report.h"

namespace
{
CCommand* g_command = nullptr;

void Tokens(const char** cursor)
{
    for (int i = 0; i < 3 && *cursor; ++i)
        if (strlen(g_command->NextToken(cursor)) >= size_t(CCommand::kTokenSize)) abort();
}
void Rest(const char** cursor)
{
    if (strlen(g_command->RestOfLine(cursor)) >= size_t(CCommand::kTokenSize)) abort();
}
void End(const char** cursor)
{
    *cursor = nullptr;
}
void Quiet(const char*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CCommand command;
    if (!g_command)
    {
        g_command = &command;
        core::SetErrorSink(Quiet);
        command.Register("openmenu", Tokens);
        command.Register("runscript", Rest);
        command.Register("loadmap", Tokens);
        command.Register("quit", End);
    }
    const std::string line(reinterpret_cast<const char*>(data), size);
    command.Execute(line.c_str());
    command.Queue(line.c_str());
    command.Defer(line.c_str());
    command.RunMatching(line.c_str());
    command.Update();
    command.Update();
    command.ClearPending();
    return 0;
}
