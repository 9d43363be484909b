// The precache manager: makes the resources of a package list resident under a
// package category (a memory pool id) and releases a category again.
#pragma once
#include <cstdint>

class CPrecacheMgr
{
  public:
    static constexpr int32_t kCategories = 16;

    // Loads "packages/<name>.pkgb" into the category; false (reported) when the list
    // cannot be read or the category is out of range.
    bool LoadPackage(const char* name, int32_t category);
    // Releases what the category holds.
    void UnloadCategory(int32_t category, bool all);
    int32_t GetLoadedCount(int32_t category) const;

  private:
    int32_t m_aiLoaded[kCategories] = {};
};

CPrecacheMgr& GetPrecacheMgr();
