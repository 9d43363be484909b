// The precache manager: the keyword and category tables, package lists in their bundle
// and list forms, keep-alive frames between entries, and category release.
#include "core/precache/PrecacheMgr.h"

#include <cstring>
#include <new>

#include "app/Client.h"
#include "core/Report.h"
#include "core/Text.h"
#include "core/data/XmlbDocument.h"
#include "core/files/ArchiveReadAhead.h"
#include "core/files/FileBundleMgr.h"
#include "core/files/FileMgr.h"
#include "game/map/Map.h"
#include "online/Notifications.h"
#include "render/MotionPathCache.h"
#include "render/ResourceCaches.h"
#include "render/TextureCache.h"

namespace
{
void KeepAlive()
{
    GetClient()->RenderFrame(0);
}

// The zone map's per-step update: a keep-alive frame, input, and a second frame.
void LoadingStep()
{
    GetMap().LoadingStep(nullptr, false, 0, -1.0f);
}

// Appends the piece only while the path stays under the buffer's size.
template <int N> void AppendPiece(char (&path)[N], const char* piece)
{
    size_t length = strlen(path), add = strlen(piece);
    if (length + add < size_t(N)) memcpy(path + length, piece, add + 1);
}
} // namespace

CPrecacheMgr& GetPrecacheMgr()
{
    static CPrecacheMgr s_manager;
    return s_manager;
}

CPrecacheMgr::CPrecacheMgr()
{
    AddCategory("system", kPoolSystem);
    AddCategory("permanent", kPoolPermanent);
    AddCategory("hero0", kPoolHero0);
    AddCategory("hero1", kPoolHero1);
    AddCategory("hero2", kPoolHero2);
    AddCategory("hero3", kPoolHero3);
    AddCategory("zone", kPoolZone);
    AddCategory("menu", kPoolMenu);

    // The caches behind the precachers exist before the manager, so they outlive it.
    GetAnimMotionCache();
    GetIGBInfoCache();
    GetIGBSharingCache();
    GetTextureCache();
    GetShaderCache();
    GetMotionPathCache();

    RegisterPrecacher<COtherPackagePrecacher>("pkg");
    RegisterPrecacher<CCategoryBeginPrecacher>("begin_category");
    RegisterPrecacher<CCategoryEndPrecacher>("end_category");
    RegisterPrecacher<CCombatToggle>("combat_is");
    RegisterPrecacher<CBigConvMap>("bigconvmap");
    RegisterPrecacher<CAnimDBPrecacher>("actorskin");
    RegisterPrecacher<CAnimDBPrecacher>("actoranimdb");
    RegisterPrecacher<CIGBPrecacher>("model");
    RegisterPrecacher<CTexturePrecacher>("texture");
    RegisterPrecacher<CFXTemplatePrecacher>("effect");
    RegisterPrecacher<CMotionPathPrecacher>("motionpath");
    RegisterPrecacher<CXmlPrecacher>("xml");
    RegisterPrecacher<CXmlPrecacher>("nav");
    RegisterPrecacher<CXmlPrecacher>("boy");
    RegisterPrecacher<CXmlZonePrecacher>("zonexml");
    RegisterPrecacher<CXmlTalentsPrecacher>("xml_talents");
    RegisterPrecacher<CXmlSharedAnimsPrecacher>("xml_shared_anims");
    RegisterPrecacher<CXmlSharedPowerupsPrecacher>("shared_powerups");
    RegisterPrecacher<CXmlFightstylePrecacher>("fightstyle");
    RegisterPrecacher<CXmlFightstylePrecacher>("fightstyle_xml");
    RegisterPrecacher<CXmlResidentPrecacher>("xml_resident");
    RegisterPrecacher<CXmlCharacterPrecacher>("characters");
    RegisterPrecacher<CAutomapPrecacher>("zam");
    RegisterPrecacher<CScriptPrecacher>("script");
    RegisterPrecacher<CShaderPrecacher>("shaders");
    RegisterPrecacher<CShadowPrecacher>("shadow");
}

CPrecacheMgr::~CPrecacheMgr()
{
    for (int32_t i = 0; i < kPrecachers; ++i)
        if (m_uInUse & (1u << i))
            std::launder(reinterpret_cast<IResourcePrecacher*>(m_aStorage[i]))->~IResourcePrecacher();
}

template <class T> void CPrecacheMgr::RegisterPrecacher(const char* keyword)
{
    static_assert(sizeof(T) <= sizeof(IResourcePrecacher) && alignof(T) <= alignof(IResourcePrecacher),
                  "precachers carry nothing but their class");
    if (FindPrecacher(keyword) || m_iCount >= kPrecachers) return;
    handle_str<0> key(keyword);
    if (key.empty() || m_keywords.full()) return;
    int32_t slot = m_iCount;
    IResourcePrecacher* precacher = new (m_aStorage[slot]) T();
    m_uInUse |= 1u << slot;
    ++m_iCount;
    m_keywords.insert(key, precacher);
}

void CPrecacheMgr::AddCategory(const char* name, EMemoryPoolID poolId)
{
    uint32_t existing = 0;
    if (FindCategory(name, existing) || m_categories.full()) return;
    handle_str<0> key(name);
    if (!key.empty()) m_categories.insert(key, poolId);
}

const IResourcePrecacher* CPrecacheMgr::FindPrecacher(const char* keyword) const
{
    // A name that was never interned is no keyword; looking it up adds nothing to the pool.
    handle_str<0> key = handle_str<0>::Find(keyword);
    if (key.empty()) return nullptr;
    uint32_t at = m_keywords.find(key);
    return at == quib::null_index ? nullptr : m_keywords.value(at);
}

bool CPrecacheMgr::FindCategory(const char* name, uint32_t& poolId) const
{
    handle_str<0> key = handle_str<0>::Find(name);
    uint32_t at = key.empty() ? quib::null_index : m_categories.find(key);
    if (at == quib::null_index) return false;
    poolId = m_categories.value(at);
    return true;
}

void CPrecacheMgr::MakeListPath(const char* name, char (&out)[kPathSize])
{
    out[0] = 0;
    if (!name) return;
    if (strncmp(name, "packages", 8) != 0) AppendPiece(out, "packages/");
    AppendPiece(out, name);
    AppendPiece(out, ".pkgb");
}

void CPrecacheMgr::MakeBundlePath(const char* name, char (&out)[kPathSize])
{
    out[0] = 0;
    if (!name) return;
    AppendPiece(out, "packages/");
    AppendPiece(out, name);
    AppendPiece(out, ".fb");
}

bool CPrecacheMgr::PackageExists(const char* name)
{
    if (!name || !name[0]) return false;
    char path[kPathSize];
    IFileMgr& files = GetFileMgr(true);
    // Bundles open only from the bundle archive (the file manager's zip mode).
    MakeBundlePath(name, path);
    if (files.UseZips() && files.FileExists(path)) return true;
    MakeListPath(name, path);
    return files.FileExists(path);
}

bool CPrecacheMgr::PushLoading(const char* name)
{
    for (int32_t i = 0; i < m_iDepth; ++i)
    {
        if (GetFileMgr(true).PathsEqual(m_aszLoading[i], name))
        {
            ReportError("CPrecacheMgr::LoadPackage(): \"%s\" includes itself; refused\n", name);
            return false;
        }
    }
    if (m_iDepth >= kMaxDepth)
    {
        ReportError("CPrecacheMgr::LoadPackage(): \"%s\" nested more than %d deep; refused\n", name,
                    int(kMaxDepth));
        return false;
    }
    strcpy_Safe(m_aszLoading[m_iDepth++], name, kPathSize);
    return true;
}

bool CPrecacheMgr::LoadPackage(const char* name, uint32_t category)
{
    SetPrecacheCategory(category);
    if (!name || !name[0])
    {
        ReportError("CPrecacheMgr::LoadPackage(): no package name\n");
        return false;
    }
    if (!PushLoading(name)) return false;
    bool loaded = LoadBundle(name) || LoadList(name);
    --m_iDepth;
    return loaded;
}

bool CPrecacheMgr::LoadPackageGlobal(const char* name, uint32_t category)
{
    return GetPrecacheMgr().LoadPackage(name, category);
}

bool CPrecacheMgr::LoadBundle(const char* name)
{
    IFileMgr& direct = GetFileMgr(true);
    // While a bundle is open every read is its current entry: a second bundle would take
    // over the stream of the first.
    if (direct.IsBundleOpen()) return false;
    char path[kPathSize];
    MakeBundlePath(name, path);
    GetFileBundleMgr();
    if (!direct.OpenBundle(path)) return false;
    char entry[CFileBundleMgr::kNameSize];
    char keyword[CFileBundleMgr::kKeywordSize];
    while (direct.IsBundleOpen())
    {
        int32_t size = GetFileMgr(false).NextBundleEntry(entry, keyword);
        if (size < 0) break;
        const IResourcePrecacher* precacher = FindPrecacher(keyword);
        if (!precacher || (size == 0 && !precacher->IsToggle())) continue;
        LoadingStep();
        precacher->Precache(entry);
    }
    return true;
}

bool CPrecacheMgr::LoadList(const char* name)
{
    // The list's files are looked for with one look at the base folder.
    Gap::Core::igDiskLookScope look;
    KeepAlive();
    char path[kPathSize];
    MakeListPath(name, path);
    XmlbDocument document;
    if (!document.Load(path, false, kPoolGame, false))
    {
        ReportError("CPrecacheMgr::LoadPackage(): package \"%s\" not found or unreadable (%s)\n", name,
                    document.GetLoadError());
        return false;
    }
    KeepAlive();
    const XmlbNode* root = document.GetRoot("packagedef");
    if (!root)
    {
        ReportError("CPrecacheMgr::LoadPackage(): \"%s\" is no package list\n", path);
        return false;
    }
    // The files the entries will read are read ahead on the worker, in list order, while
    // the entries before them are precached. The first entry precached reads its file as
    // soon as the queueing ends, before a worker could have read it: a file read once is
    // read there as usual, which spares waking a worker for a list of one file and waiting
    // for one that has just begun it. The precachers found are kept for the walk.
    const IResourcePrecacher* found[kListedPrecachers];
    int32_t listed = 0;
    bool first = true;
    const int32_t batch = BeginArchiveReadAhead();
    for (const XmlbNode* entry = root->GetFirstChild(); entry; entry = entry->GetNextSibling())
    {
        const char* keyword = entry->GetName();
        const IResourcePrecacher* precacher = keyword && keyword[0] ? FindPrecacher(keyword) : nullptr;
        if (listed < kListedPrecachers) found[listed++] = precacher;
        const bool readAtOnce = first && precacher && precacher->ReadAheadReads() == 1;
        if (precacher) first = false;
        char file[IResourcePrecacher::kNameSize];
        SFolderArchiveEntry archived;
        if (precacher && !readAtOnce && precacher->ReadAheadFile(*entry, file) &&
            FindArchivedFileEntry(file, archived))
            QueueArchiveReadAheads(batch, archived, kReadAheadOnce, precacher->ReadAheadReads());
        if (precacher && precacher->ReadAheadNextFile(*entry, file) && FindArchivedFileEntry(file, archived))
            QueueArchiveReadAhead(batch, archived);
    }
    int32_t at = 0;
    for (const XmlbNode* entry = root->GetFirstChild(); entry; entry = entry->GetNextSibling(), ++at)
    {
        GetX64Notifications().Update();
        KeepAlive();
        const char* keyword = entry->GetName();
        const IResourcePrecacher* precacher =
            at < listed ? found[at] : keyword && keyword[0] ? FindPrecacher(keyword) : nullptr;
        if (!precacher) continue;
        LoadingStep();
        precacher->PrecacheElement(*entry);
        KeepAlive();
    }
    EndArchiveReadAhead(batch);
    return true;
}

void CPrecacheMgr::UnloadCategory(uint32_t category, bool flag)
{
    UnloadCategoryAt(category, flag, 0);
}

void CPrecacheMgr::UnloadCategoryAt(uint32_t category, bool flag, int32_t depth)
{
    GetIGBSharingCache().ReleaseLine(category);
    for (int32_t i = 0; i < kPrecachers; ++i)
        if (m_uInUse & (1u << i))
            std::launder(reinterpret_cast<const IResourcePrecacher*>(m_aStorage[i]))->Release(category);
    GetAnimMotionCache().FreeAll();
    GetMemory().ReleasePool(category);
    // An alias id names another pool: that pool is unloaded the same way.
    uint32_t chained = GetMemory().MapPoolAlias(category);
    if (chained != category && depth < 2) UnloadCategoryAt(chained, flag, depth + 1);
}
