// Cheats as the frame sees them: the per-frame update and whether cheats were used.
#pragma once

class CCheats
{
  public:
    // Per-frame matching of cheat input (no cheats are entered yet).
    void Update(float) {}
    bool WereCheatsUsed() const { return m_bUsed; }
    void SetCheatsUsed(bool used) { m_bUsed = used; }

  private:
    bool m_bUsed = false;
};

CCheats& GetCheats();
