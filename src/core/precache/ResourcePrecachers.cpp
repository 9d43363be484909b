// The resource precachers: what each kind of package entry loads, and where.
#include "core/precache/ResourcePrecachers.h"

#include <cstring>
#include <strings.h>

#include "Engine/Sound/ResourcePath.h"
#include "actors/AnimTables.h"
#include "characters/Characters.h"
#include "characters/TalentSystem.h"
#include "combat/nodes/CombatStyles.h"
#include "combat/nodes/FightStyle.h"
#include "core/Memory.h"
#include "core/Text.h"
#include "core/data/XmlCache.h"
#include "core/data/XmlbDocument.h"
#include "core/precache/PrecacheMgr.h"
#include "fx/FxManager.h"
#include "fx/FxTemplates.h"
#include "game/map/Map.h"
#include "powerups/PowerupAllocation.h"
#include "render/MotionPathCache.h"
#include "render/ResourceCaches.h"
#include "render/TextureCache.h"
#include "script/ConversationSystem.h"
#include "script/ScriptSystem.h"
#include "ui/hud/Hud.h"

namespace
{
// State shared by the precachers: CPrecacheMgr::LoadPackage sets it before it walks a package, and
// the loads below read it when their entry's turn comes. LoadPackage does not put the old value
// back. A nested package is loaded under the current value, so the outer entries that follow it
// keep their category.
uint32_t g_uCategory = 0;

// N comes from the array itself, so the cut follows the buffer: 127 characters for a name of
// kNameSize. Null becomes "", which lets callers use strlen and strstr on the result unchecked.
template <int N> void CopyCut(char (&out)[N], const char* text)
{
    strcpy_Safe(out, text ? text : "", N);
}

// The entry's "filename" as the precachers read it.
template <int N> void EntryName(const XmlbNode& element, char (&out)[N])
{
    CopyCut(out, element.FindAttribute("filename"));
}

void LoadIntoXmlCache(const char* name, uint32_t poolId)
{
    // Load needs somewhere to put a size; the value is not used here.
    uint32_t size = 0;
    GetXmlCache().Load(name, poolId, size);
}
} // namespace

uint32_t GetPrecacheCategory()
{
    return g_uCategory;
}
void SetPrecacheCategory(uint32_t category)
{
    g_uCategory = category;
}

// List entries come in here and end in the virtual Precache, which a bundle walk calls directly
// with the entry's name. A class that needs nothing but the name overrides Precache alone and
// serves both forms.
void IResourcePrecacher::PrecacheElement(const XmlbNode& element) const
{
    char name[kNameSize];
    CopyCut(name, element.FindAttribute("filename"));
    Precache(name);
}

// Re-enters the manager while the outer walk is still running; its stack of names refuses a
// package that includes itself or nests too deep. Under an open bundle LoadBundle declines, so the
// nested package goes to LoadList. The result is dropped, so a failed nested package does not end
// the outer walk.
void COtherPackagePrecacher::Precache(const char* name) const
{
    GetPrecacheMgr().LoadPackage(name, GetPrecacheCategory());
}

void CCombatToggle::Precache(const char* value) const
{
    // The match is exact: "ON", "" and null all count as off. The text store request takes the
    // opposite of the value, so "on" asks for false here while CBigConvMap asks for true. With
    // both entries in a package, the later one makes the last request.
    bool on = value && strcmp(value, "on") == 0;
    GetConversationSystem().RequestTextStore(!on, false);
    GetMap().SetZoneCombatLocked(!on);
}

void CBigConvMap::Precache(const char* value) const
{
    GetConversationSystem().RequestTextStore(value && strcmp(value, "on") == 0, false);
}

void CAnimDBPrecacher::Precache(const char* name) const
{
    GetAnimMotionCache().Load(name, GetPrecacheCategory());
}
// The motion file, unless the motion cache holds its motions already.
bool CAnimDBPrecacher::ReadAheadFile(const XmlbNode& element, char (&path)[kNameSize]) const
{
    char name[kNameSize];
    EntryName(element, name);
    // The motion cache is asked with the bare name and category that Precache passes, before the
    // folder and extension are added. As ReadAheadReads is 2 for this class, LoadList queues the
    // file even when it belongs to the first entry.
    if (!name[0] || GetAnimMotionCache().HasMotionSet(name, GetPrecacheCategory())) return false;
    CopyCut(path, MakeResourcePath(name, "actors/", ".igb"));
    return true;
}

void CAnimDBPrecacher::Release(uint32_t category) const
{
    GetAnimMotionCache().ReleaseGroup(category);
}

void CIGBPrecacher::Precache(const char* name) const
{
    GetIGBInfoCache().Load(name, GetPrecacheCategory());
}
void CIGBPrecacher::Release(uint32_t category) const
{
    GetIGBInfoCache().ReleaseGroup(category);
}

void CShadowPrecacher::Precache(const char* name) const
{
    char path[kNameSize];
    CopyCut(path, name);
    size_t length = strlen(path);
    // The 5 bytes copied are ".shd" and its terminator. A name of 123 characters still fits, 123 +
    // 4 = 127 plus the zero; one of 124 is passed on without the suffix. A ".shd" anywhere in the
    // name counts as present.
    if (!strstr(path, ".shd") && length + 4 < sizeof(path)) memcpy(path + length, ".shd", 5);
    GetIGBInfoCache().Load(path, GetPrecacheCategory());
}
// Shadows share the info cache with CIGBPrecacher, so unloading a category releases the same group
// through both classes. ReleaseGroup has to accept a category it has just released.
void CShadowPrecacher::Release(uint32_t category) const
{
    GetIGBInfoCache().ReleaseGroup(category);
}

// Reached from bundle entries, which carry a name and no attributes; they get the same true for
// filtering as a list entry without "filter".
void CTexturePrecacher::Precache(const char* name) const
{
    ITexture* texture = nullptr;
    GetTextureCache().Load(texture, name, GetPrecacheCategory(), true, true);
}
// Replaces the base version because Precache has no parameter for the filter setting. Changes to
// the load call belong in both methods.
void CTexturePrecacher::PrecacheElement(const XmlbNode& element) const
{
    char name[kNameSize];
    CopyCut(name, element.FindAttribute("filename"));
    const char* filter = element.FindAttribute("filter");
    ITexture* texture = nullptr;
    GetTextureCache().Load(texture, name, GetPrecacheCategory(), !(filter && strcmp(filter, "false") == 0),
                           true);
}
void CTexturePrecacher::Release(uint32_t category) const
{
    GetTextureCache().ReleaseGroup(category);
}

void CShaderPrecacher::Precache(const char* name) const
{
    GetShaderCache().Load(name, nullptr, GetPrecacheCategory());
}
void CShaderPrecacher::Release(uint32_t category) const
{
    GetShaderCache().ReleaseGroup(category);
}

// For example "cams/intro/path1" becomes "cams/intro", while "cams/intro.igb" and a name without a
// slash stay whole.
void CMotionPathPrecacher::MakeRequestName(const char* name, char (&out)[kNameSize])
{
    CopyCut(out, name);
    if (strstr(out, ".igb")) return;
    if (char* slash = strrchr(out, '/')) *slash = 0;
}
void CMotionPathPrecacher::Precache(const char* name) const
{
    char request[kNameSize];
    MakeRequestName(name, request);
    GetMotionPathCache().Load(request, nullptr, GetPrecacheCategory());
}
void CMotionPathPrecacher::Release(uint32_t category) const
{
    GetMotionPathCache().ReleaseGroup(category);
}

void CFXTemplatePrecacher::Precache(const char* name) const
{
    GetFxManager()->LoadEffectFile(name, GetPrecacheCategory());
}

bool CFXTemplatePrecacher::ReadAheadFile(const XmlbNode& element, char (&path)[kNameSize]) const
{
    char name[kNameSize];
    EntryName(element, name);
    // The loaded check takes the name as the entry gives it, as Precache does; only the path to
    // read gets the folder and extension.
    if (!name[0] || GetFxTemplateManager().IsLoaded(name, GetPrecacheCategory())) return false;
    CopyCut(path, MakeResourcePath(name, "effects/", ".xmlb"));
    return true;
}

// No category is passed on and Release is empty for this class, so unloading a category does not
// reach scripts through it.
void CScriptPrecacher::Precache(const char* name) const
{
    GetPythonGameInterface().LoadScript(name);
}

void CAutomapPrecacher::Precache(const char* name) const
{
    char path[kNameSize];
    CopyCut(path, MakeResourcePath(name, nullptr, ".zam"));
    GetHud().LoadAutomapData(path);
}

// ---------------------------------------------------------------------------------
// Data files

namespace
{
// A data file of the cache's kinds: an extension of the text language, ".xmlb", ".navb"
// or ".boyb", or none at all.
bool IsXmlType(const char* name)
{
    // The last dot of the whole name decides, folders included: "a.b/zone" has the ending
    // "b/zone", not none. The text language is compared from after the dot, the other endings with
    // it, all without regard to letter case.
    const char* dot = strrchr(name, '.');
    return !dot || strcasecmp(dot + 1, GetXmlCache().GetTextLanguage()) == 0 ||
           strcasecmp(dot, ".xmlb") == 0 || strcasecmp(dot, ".navb") == 0 || strcasecmp(dot, ".boyb") == 0;
}

// The data path of a file that a data-file cache load under the pool would read: none when
// the cache holds it. Where the data has a localized variant the load reads that instead,
// and the plain file read ahead goes unused.
bool DataFileToRead(const char* name, uint32_t poolId, char (&path)[IResourcePrecacher::kNameSize])
{
    // The order matters: null and empty names stop before the cache is asked, and path is filled
    // only for a document the cache lacks. Callers must pass the pool their Precache loads under,
    // or the answer describes a different load.
    return name && name[0] && !GetXmlCache().IsLoaded(name, poolId) && xmlb::MakeDataPath(name, path, sizeof(path));
}

} // namespace

// The side-effect-free counterpart of HandleSpecialFile, true exactly where that returns false.
// Change the two together, or read-ahead will name files that Precache does not load as data.
bool CXmlPrecacher::IsPlainDataFile(const char* name)
{
    return name && IsXmlType(name) && !strstr(name, "conversations/");
}

bool CXmlPrecacher::HandleSpecialFile(const char* name) const
{
    // Null counts as handled, which also keeps it from strrchr in IsXmlType.
    if (!name) return true;
    if (!IsXmlType(name)) return true;
    if (strstr(name, "conversations/"))
    {
        char base[256];
        // The strstr match guarantees a '/', so strchr cannot return null here. The cut is at the
        // first slash of the whole name: "conversations/act1/intro.xmlb" hands "act1/intro.xmlb"
        // to StripExtension.
        CopyCut(base, StripExtension(strchr(name, '/') + 1));
        GetConversationSystem().LoadFile(base);
        return true;
    }
    return false;
}

// Loads under the game pool whatever the package's category is, so releasing that category does
// not name these documents unless it is the game pool too.
void CXmlPrecacher::Precache(const char* name) const
{
    if (!HandleSpecialFile(name)) LoadIntoXmlCache(name, kPoolGame);
}
bool CXmlPrecacher::ReadAheadFile(const XmlbNode& element, char (&path)[kNameSize]) const
{
    char name[kNameSize];
    EntryName(element, name);
    return IsPlainDataFile(name) && DataFileToRead(name, kPoolGame, path);
}
// Also covers the documents that the talents and shared animation precachers load under the
// package's category: their own Release is empty, but an unload calls every registered precacher
// with the same category.
void CXmlPrecacher::Release(uint32_t category) const
{
    GetXmlCache().ReleaseGroup(category);
}

// Differs from the base in the pool alone, which ties the document to the package's category and
// lets Release free it with that category.
void CXmlResidentPrecacher::Precache(const char* name) const
{
    if (!HandleSpecialFile(name)) LoadIntoXmlCache(name, GetPrecacheCategory());
}

bool CXmlResidentPrecacher::ReadAheadFile(const XmlbNode& element, char (&path)[kNameSize]) const
{
    char name[kNameSize];
    EntryName(element, name);
    return IsPlainDataFile(name) && DataFileToRead(name, GetPrecacheCategory(), path);
}

// The characters' document is looked for in the data-file cache under the data group 4
// and loaded into it when missing.
bool CXmlCharacterPrecacher::ReadAheadFile(const XmlbNode& element, char (&path)[kNameSize]) const
{
    char name[kNameSize];
    EntryName(element, name);
    char file[kNameSize];
    // Built the same way as in Precache so that the cache is asked for the same document. The
    // result skips IsPlainDataFile, whose fixed endings do not include ".chrb".
    CopyCut(file, MakeResourcePath(name, nullptr, ".chrb"));
    return DataFileToRead(file, 4, path);
}

// Loading the zone's characters then reads the non-player stats, under the same group.
bool CXmlCharacterPrecacher::ReadAheadNextFile(const XmlbNode&, char (&path)[kNameSize]) const
{
    // The entry plays no part: the file is fixed, and the answer turns false once the cache holds
    // it under group 4.
    return DataFileToRead("data/npcstat.xmlb", 4, path);
}

void CXmlCharacterPrecacher::Precache(const char* name) const
{
    char path[kNameSize];
    CopyCut(path, MakeResourcePath(name, nullptr, ".chrb"));
    GetCharacters().LoadZoneCharacters(path);
}

void CXmlFightstylePrecacher::Precache(const char* name) const
{
    if (HandleSpecialFile(name)) return;
    GetCombatStyles().LoadStyle(GetPrecacheCategory(), StripExtension(name), 0);
}

// A style already loaded is kept and its file not read again.
bool CXmlFightstylePrecacher::ReadAheadFile(const XmlbNode& element, char (&path)[kNameSize]) const
{
    char name[kNameSize];
    EntryName(element, name);
    if (!IsPlainDataFile(name)) return false;
    char style[256];
    CopyCut(style, StripExtension(name));
    if (!style[0]) return false;
    // The lookup key is a lower-cased copy in a 64-byte buffer. The path is made from style
    // instead, which keeps its letter case and full length.
    char key[64];
    SafeStrNCopy(key, style, int32_t(sizeof(key)));
    StrLower(key);
    return !GetCombatStyles().FindStyle(key) && xmlb::MakeDataPath(style, path, sizeof(path));
}

// A style read from its file also reads the shared event templates, under the data group
// 4: the first such style reads them into the cache.
bool CXmlFightstylePrecacher::ReadAheadNextFile(const XmlbNode& element, char (&path)[kNameSize]) const
{
    char style[kNameSize];
    // ReadAheadFile is called for its yes or no; the path it writes goes into a scratch buffer and
    // is dropped. When the style is already loaded, path stays untouched.
    return ReadAheadFile(element, style) && DataFileToRead(kSharedEventTemplatesFile, 4, path);
}

// The document is put into the cache under the package's category before LoadActorAnimData runs,
// which is given neither name nor category.
void CXmlSharedAnimsPrecacher::Precache(const char* name) const
{
    if (HandleSpecialFile(name)) return;
    char base[256];
    CopyCut(base, StripExtension(name));
    LoadIntoXmlCache(base, GetPrecacheCategory());
    LoadActorAnimData();
}

void CXmlSharedPowerupsPrecacher::Precache(const char* name) const
{
    GetPowerupAllocation().LoadPowerupFile(name);
}

// The powerup file is looked for in the data-file cache under the data group 4.
bool CXmlSharedPowerupsPrecacher::ReadAheadFile(const XmlbNode& element, char (&path)[kNameSize]) const
{
    char name[kNameSize];
    EntryName(element, name);
    // The name goes in as the entry gives it, with no check of its ending; DataFileToRead itself
    // turns away an empty one.
    return DataFileToRead(name, 4, path);
}

void CXmlTalentsPrecacher::Precache(const char* name) const
{
    if (HandleSpecialFile(name)) return;
    char base[256];
    CopyCut(base, StripExtension(name));
    char file[64];
    // The cache load uses base with its folders, the lookups the file name alone:
    // "data/talents/hero" loads under that name, then searches the characters for "hero".
    CopyCut(file, GetFileNamePart(base));
    LoadIntoXmlCache(base, GetPrecacheCategory());
    // A result of 0 or less counts as no character and falls through to the shared test. That test
    // sees the file name, so a folder called "shared_talents" does not match. A name that fits
    // neither case still gets its cache load.
    if (GetCharacters().FindCharacter(file, -1) > 0)
        GetTalentSystem().LoadForCharacter(file, GetPrecacheCategory());
    else if (strstr(file, "shared_talents"))
        GetTalentSystem().LoadShared();
}
