// The movie manager as shut-down sees it.
#pragma once

class CMovieManager
{
  public:
    // Nothing to release: movies are released as they end.
    void Shutdown() {}
};

CMovieManager& GetMovieManager();
