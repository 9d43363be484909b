// The script interpreter's lifetime as the application shell sees it.
#pragma once
#include <cstdint>

#include "quib/string.h"

// The game's script interface as package loads use it: a script file made resident.
// Until the interpreter is built the name is only noted.
class CPythonGameInterface
{
  public:
    void LoadScript(const char* name)
    {
        m_lastScript.assign(name ? name : "");
        ++m_iScriptsLoaded;
    }
    const char* GetLastScript() const { return m_lastScript.c_str(); }
    int32_t GetScriptsLoaded() const { return m_iScriptsLoaded; }
    // Empties the interpreter before a zone loads; until it is built only counted.
    void Reset() { ++m_iResets; }
    // Starts a zone's script (fresh: no remembered zone state); only noted until built.
    void StartScript(const char* name, bool fresh)
    {
        m_startedScript.assign(name ? name : "");
        m_bStartedFresh = fresh;
        ++m_iScriptsStarted;
    }
    int32_t GetResetCount() const { return m_iResets; }
    const char* GetStartedScript() const { return m_startedScript.c_str(); }
    bool WasStartedFresh() const { return m_bStartedFresh; }
    int32_t GetScriptsStarted() const { return m_iScriptsStarted; }
    // Resumes the scripts waiting on the named signal; until the interpreter is built the
    // signal is only noted.
    void Signal(const char* name)
    {
        m_lastSignal.assign(name ? name : "");
        ++m_iSignals;
    }
    const char* GetLastSignal() const { return m_lastSignal.c_str(); }
    int32_t GetSignalCount() const { return m_iSignals; }

  private:
    quib::string_vs<128> m_lastScript;
    int32_t m_iScriptsLoaded = 0;
    quib::string_vs<64> m_startedScript;
    bool m_bStartedFresh = false;
    int32_t m_iScriptsStarted = 0;
    int32_t m_iResets = 0;
    quib::string_vs<64> m_lastSignal;
    int32_t m_iSignals = 0;
};

inline CPythonGameInterface& GetPythonGameInterface()
{
    static CPythonGameInterface s_interface;
    return s_interface;
}

void DestroyScriptSystem();
