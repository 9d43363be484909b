// The head-up display as the application frame uses it: story-mode queries, the
// mouse player's action values and the per-frame draw.
#pragma once
#include <cstdint>

class CHud
{
  public:
    bool IsCinematic() const { return false; }
    bool IsCutScene() const { return false; }
    // A value above 0 sets that action on the mouse player's controller.
    float GetPlayerValue(int32_t) const { return 0.0f; }
    void Draw(float gameTime)
    {
        m_fLastDraw = gameTime;
        ++m_iDraws;
    }
    void Shutdown() {}
    int32_t GetDrawCount() const { return m_iDraws; }

  private:
    float m_fLastDraw = 0.0f;
    int32_t m_iDraws = 0;
};

CHud& GetHud();
