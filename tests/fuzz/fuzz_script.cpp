// Fuzz target of the script compiler: the input, as a file text (first byte even) or as
// inline call text (first byte odd), is compiled against the registered natives and run
// with its waits and signals driven; no compile table may overrun and nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "script/Interpreter.h"
#include "script/ScriptSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_bRegistered = false;
    if (!s_bRegistered)
    {
        GetPythonGameInterface().RegisterFunctions();
        s_bRegistered = true;
    }
    CScriptSystem* system = GetScriptSystem();
    if (!system || size == 0) return 0;
    system->Reset();
    const bool inlineText = (data[0] & 1) != 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    text.resize(strlen(text.c_str()));
    if (inlineText)
    {
        // Inline text is its own key; one without "(" would be taken for a file name.
        if (text.find('(') == std::string::npos) text += "()";
        GetPythonGameInterface().RunScript(text.c_str(), true);
        GetPythonGameInterface().UnloadScript(text.c_str());
    }
    else if (CScript* script = system->AllocScript())
    {
        system->CompileText(script, text.data(), "\r\n");
        system->AddScript("scripts/fuzz.py", script);
        GetPythonGameInterface().RunScript("fuzz", true);
        GetPythonGameInterface().RunScript("fuzz", false);
    }
    for (float t = 0.5f; t < 4.0f; t += 0.5f)
        system->Update(t);
    GetPythonGameInterface().Signal("go");
    system->Reset();
    system->ClearGameVars();
    system->ClearZoneVars();
    return 0;
}
