// The precache manager: reads a package list (or its bundle) and hands each entry to the
// precacher registered for the entry's keyword, under the package's category (a memory
// pool id); releases a category again cache by cache.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "core/Memory.h"
#include "core/precache/ResourcePrecachers.h"
#include "quib/map.h"

class IPrecacheMgr
{
  public:
    virtual ~IPrecacheMgr() = default;
    // True when the package was found as a bundle or a list and walked.
    virtual bool LoadPackage(const char* name, uint32_t category) = 0;
    virtual bool LoadPackageGlobal(const char* name, uint32_t category) = 0;
    virtual void UnloadCategory(uint32_t category, bool flag) = 0;
};

class CPrecacheMgr final : public IPrecacheMgr
{
  public:
    static constexpr int32_t kPrecachers = 26;
    static constexpr int32_t kCategories = 10;
    static constexpr int32_t kPathSize = 128;
    // Nesting of packages through "pkg" entries; deeper lists are refused.
    static constexpr int32_t kMaxDepth = 8;
    // Entries of a list whose precachers one walk keeps for the next; later ones are
    // looked up again.
    static constexpr int32_t kListedPrecachers = 64;

    CPrecacheMgr();
    ~CPrecacheMgr() override;
    CPrecacheMgr(const CPrecacheMgr&) = delete;
    CPrecacheMgr& operator=(const CPrecacheMgr&) = delete;

    bool LoadPackage(const char* name, uint32_t category) override;
    bool LoadPackageGlobal(const char* name, uint32_t category) override;
    void UnloadCategory(uint32_t category, bool flag) override;

    // Whether LoadPackage would find the package in either form (bundle or list),
    // without reading it.
    bool PackageExists(const char* name);

    // The precacher of a keyword (exact, letter case included), or null.
    const IResourcePrecacher* FindPrecacher(const char* keyword) const;
    bool FindCategory(const char* name, uint32_t& poolId) const;
    int32_t GetPrecacherCount() const { return m_iCount; }

    // The list path of a package: "packages/" (left off when the name begins with
    // "packages") + name + ".pkgb", each piece only while the path stays under 128
    // characters. The bundle path always has the prefix and ends in ".fb".
    static void MakeListPath(const char* name, char (&out)[kPathSize]);
    static void MakeBundlePath(const char* name, char (&out)[kPathSize]);

  private:
    template <class T> void RegisterPrecacher(const char* keyword);
    void AddCategory(const char* name, EMemoryPoolID poolId);
    bool LoadBundle(const char* name);
    bool LoadList(const char* name);
    void UnloadCategoryAt(uint32_t category, bool flag, int32_t depth);
    bool PushLoading(const char* name);

    quib::map_os<handle_str<0>, EMemoryPoolID, kCategories> m_categories;
    alignas(IResourcePrecacher) unsigned char m_aStorage[kPrecachers][sizeof(IResourcePrecacher)];
    uint32_t m_uInUse = 0;
    int32_t m_iCount = 0;
    quib::map_os<handle_str<0>, const IResourcePrecacher*, kPrecachers> m_keywords;

    // The packages being loaded, outermost first.
    char m_aszLoading[kMaxDepth][kPathSize] = {};
    int32_t m_iDepth = 0;
};

CPrecacheMgr& GetPrecacheMgr();
