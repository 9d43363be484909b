// The movie manager: one movie slot, the per-frame update of an open movie and the scene
// node that shows it. No movie plays until the engine's movie player comes.
#pragma once
#include <cstdint>

namespace Gap::Sg
{
class igNode;
}

class CMovieManager
{
  public:
    // Nothing to release: movies are released as they end.
    void Shutdown() {}
    // Runs the engine's movie update while a movie is open (none is, so nothing runs).
    void UpdateMovies() { m_uUpdates += m_bOpen ? 1u : 0u; }
    // The node showing the open movie of the handle; null for a stale handle or an empty
    // slot.
    Gap::Sg::igNode* GetMovieSceneGraph(uint32_t handle) const
    {
        return m_bOpen && handle == m_uHandle ? m_pNode : nullptr;
    }

  private:
    bool m_bOpen = false;
    uint32_t m_uHandle = 0;
    uint32_t m_uUpdates = 0;
    Gap::Sg::igNode* m_pNode = nullptr;
};

CMovieManager& GetMovieManager();
