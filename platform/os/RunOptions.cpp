// Parsing of the run options.
#include "os/RunOptions.h"

#include "os/Os.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace os
{
bool ParseRunOptions(int argc, char** argv, SRunOptions& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (strcmp(arg, "--data") == 0 && hasValue)
            options.m_pszData = argv[++i];
        else if (strcmp(arg, "--exec") == 0 && hasValue)
        {
            // Each further --exec adds its lines after the ones before, as one "a;b" line.
            const char* lines = argv[++i];
            if (!options.m_pszExec)
                options.m_pszExec = lines;
            else
            {
                static char s_joined[1024];
                const size_t used = options.m_pszExec == s_joined ? strlen(s_joined) : 0;
                const int written =
                    used ? snprintf(s_joined + used, sizeof(s_joined) - used, ";%s", lines)
                         : snprintf(s_joined, sizeof(s_joined), "%s;%s", options.m_pszExec, lines);
                if (written < 0 || used + size_t(written) >= sizeof(s_joined))
                {
                    fprintf(stderr, "qzt: the --exec lines take more than %d characters\n",
                            int(sizeof(s_joined) - 1));
                    return false;
                }
                options.m_pszExec = s_joined;
            }
        }
        else if (strcmp(arg, "--input") == 0 && hasValue)
            options.m_pszInput = argv[++i];
        else if (strcmp(arg, "--draw-log") == 0 && hasValue)
            options.m_pszDrawLog = argv[++i];
        else if (strcmp(arg, "--seconds") == 0 && hasValue)
        {
            char* end = nullptr;
            options.m_dSeconds = strtod(argv[++i], &end);
            if (!end || *end || !(options.m_dSeconds >= 0.0))
            {
                fprintf(stderr, "qzt: --seconds needs a number of seconds, not \"%s\"\n", argv[i]);
                return false;
            }
        }
        else if (strcmp(arg, "--video") == 0 && hasValue)
        {
            options.m_pszVideo = argv[++i];
            if (strcmp(options.m_pszVideo, "null") != 0 && strcmp(options.m_pszVideo, "sdl") != 0)
            {
                fprintf(stderr, "qzt: --video takes \"null\" or \"sdl\", not \"%s\"\n", options.m_pszVideo);
                return false;
            }
        }
        else if (strcmp(arg, "--audio") == 0 && hasValue)
        {
            options.m_pszAudio = argv[++i];
            if (strcmp(options.m_pszAudio, "null") != 0 && strcmp(options.m_pszAudio, "openal") != 0)
            {
                fprintf(stderr, "qzt: --audio takes \"null\" or \"openal\", not \"%s\"\n",
                        options.m_pszAudio);
                return false;
            }
        }
        else if (strcmp(arg, "--headless") == 0)
            options.m_bHeadless = true;
        else if (strcmp(arg, "--fixed-step") == 0)
            options.m_bFixedStep = true;
        else if (strcmp(arg, "+connect_lobby") == 0 && hasValue)
            ++i;
        else if (strcmp(arg, "+connect") == 0)
            continue;
        else
        {
            fprintf(
                stderr,
                "qzt: unknown option \"%s\"\n"
                "usage: qzt [--data DIR] [--headless] [--seconds N] [--exec \"line;line\"] [--fixed-step]\n"
                "           [--input FILE] [--draw-log FILE] [--video null|sdl]\n"
                "           [--audio null|openal]\n",
                arg);
            return false;
        }
    }
    return true;
}

SRunOptions& GetRunOptions()
{
    static SRunOptions s_options;
    return s_options;
}
} // namespace os

namespace
{
char g_commandLine[1024] = {};
os::DebugOutputSink g_debugSink = nullptr;
} // namespace

namespace os
{
void SetProcessCommandLine(int argc, char** argv)
{
    size_t used = 0;
    g_commandLine[0] = 0;
    for (int i = 0; argv && i < argc; ++i)
    {
        const char* arg = argv[i] ? argv[i] : "";
        const int written =
            snprintf(g_commandLine + used, sizeof(g_commandLine) - used, "%s%s", i ? " " : "", arg);
        if (written < 0 || used + size_t(written) >= sizeof(g_commandLine))
        {
            g_commandLine[sizeof(g_commandLine) - 1] = 0;
            return;
        }
        used += size_t(written);
    }
}

const char* GetProcessCommandLine()
{
    return g_commandLine;
}

void SetDebugOutputSink(DebugOutputSink sink)
{
    g_debugSink = sink;
}

void DebugOutput(const char* text)
{
    if (g_debugSink && text) g_debugSink(text);
}
} // namespace os
