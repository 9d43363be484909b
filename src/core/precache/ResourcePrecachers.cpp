// The resource precachers: what each kind of package entry loads, and where.
#include "core/precache/ResourcePrecachers.h"

#include <cstring>
#include <strings.h>

#include "actors/AnimTables.h"
#include "characters/Characters.h"
#include "characters/TalentSystem.h"
#include "combat/nodes/CombatStyles.h"
#include "core/Memory.h"
#include "core/Text.h"
#include "core/data/XmlCache.h"
#include "core/data/XmlbDocument.h"
#include "core/precache/PrecacheMgr.h"
#include "fx/FxManager.h"
#include "game/map/Map.h"
#include "powerups/PowerupAllocation.h"
#include "render/MotionPathCache.h"
#include "render/ResourceCaches.h"
#include "script/ConversationSystem.h"
#include "script/ScriptSystem.h"
#include "ui/hud/Hud.h"

namespace
{
uint32_t g_uCategory = 0;

template <int N> void CopyCut(char (&out)[N], const char* text)
{
    strcpy_Safe(out, text ? text : "", N);
}

void LoadIntoXmlCache(const char* name, uint32_t poolId)
{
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

void IResourcePrecacher::PrecacheElement(const XmlbNode& element) const
{
    char name[kNameSize];
    CopyCut(name, element.FindAttribute("filename"));
    Precache(name);
}

void COtherPackagePrecacher::Precache(const char* name) const
{
    GetPrecacheMgr().LoadPackage(name, GetPrecacheCategory());
}

void CCombatToggle::Precache(const char* value) const
{
    bool on = value && strcmp(value, "on") == 0;
    GetConversationSystem().Notify(!on, false);
    GetMap().SetZoneCombatLocked(!on);
}

void CBigConvMap::Precache(const char* value) const
{
    GetConversationSystem().Notify(value && strcmp(value, "on") == 0, false);
}

void CAnimDBPrecacher::Precache(const char* name) const
{
    GetAnimMotionCache().Load(name, GetPrecacheCategory());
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
    if (!strstr(path, ".shd") && length + 4 < sizeof(path)) memcpy(path + length, ".shd", 5);
    GetIGBInfoCache().Load(path, GetPrecacheCategory());
}
void CShadowPrecacher::Release(uint32_t category) const
{
    GetIGBInfoCache().ReleaseGroup(category);
}

void CTexturePrecacher::Precache(const char* name) const
{
    GetTextureCache().Load(name, GetPrecacheCategory(), true, true);
}
void CTexturePrecacher::PrecacheElement(const XmlbNode& element) const
{
    char name[kNameSize];
    CopyCut(name, element.FindAttribute("filename"));
    const char* filter = element.FindAttribute("filter");
    GetTextureCache().Load(name, GetPrecacheCategory(), !(filter && strcmp(filter, "false") == 0), true);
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

void CScriptPrecacher::Precache(const char* name) const
{
    GetPythonGameInterface().LoadScript(name);
}

void CAutomapPrecacher::Precache(const char* name) const
{
    char path[kNameSize];
    CopyCut(path, MakeResourcePath(nullptr, name, ".zam"));
    GetHud().LoadAutomapData(path);
}

// ---------------------------------------------------------------------------------
// Data files

bool CXmlPrecacher::HandleSpecialFile(const char* name) const
{
    if (!name) return true;
    if (const char* dot = strrchr(name, '.'))
    {
        bool xmlType = strcasecmp(dot + 1, GetXmlCache().GetTextLanguage()) == 0 ||
                       strcasecmp(dot, ".xmlb") == 0 || strcasecmp(dot, ".navb") == 0 ||
                       strcasecmp(dot, ".boyb") == 0;
        if (!xmlType) return true;
    }
    if (strstr(name, "conversations/"))
    {
        char base[256];
        CopyCut(base, StripExtension(strchr(name, '/') + 1));
        GetConversationSystem().LoadFile(base);
        return true;
    }
    return false;
}

void CXmlPrecacher::Precache(const char* name) const
{
    if (!HandleSpecialFile(name)) LoadIntoXmlCache(name, kPoolGame);
}
void CXmlPrecacher::Release(uint32_t category) const
{
    GetXmlCache().ReleaseGroup(category);
}

void CXmlResidentPrecacher::Precache(const char* name) const
{
    if (!HandleSpecialFile(name)) LoadIntoXmlCache(name, GetPrecacheCategory());
}

void CXmlCharacterPrecacher::Precache(const char* name) const
{
    char path[kNameSize];
    CopyCut(path, MakeResourcePath(nullptr, name, ".chrb"));
    GetCharacters().LoadZoneCharacters(path);
}

void CXmlFightstylePrecacher::Precache(const char* name) const
{
    if (HandleSpecialFile(name)) return;
    GetCombatStyles().LoadStyle(GetPrecacheCategory(), StripExtension(name), 0);
}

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

void CXmlTalentsPrecacher::Precache(const char* name) const
{
    if (HandleSpecialFile(name)) return;
    char base[256];
    CopyCut(base, StripExtension(name));
    char file[64];
    CopyCut(file, GetFileNamePart(base));
    LoadIntoXmlCache(base, GetPrecacheCategory());
    if (GetCharacters().FindCharacter(file, -1) > 0)
        GetTalentSystem().LoadForCharacter(file, GetPrecacheCategory());
    else if (strstr(file, "shared_talents"))
        GetTalentSystem().LoadShared();
}
