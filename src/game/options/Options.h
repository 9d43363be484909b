// The player's options as start-up sees them: the registration of the options'
// user-interface variables.
#pragma once

class COptions
{
  public:
    // Registers the options' user-interface variables (once).
    void RegisterUIVariables() { m_bRegistered = true; }
    bool AreUIVariablesRegistered() const { return m_bRegistered; }

  private:
    bool m_bRegistered = false;
};

COptions& GetOptions();
