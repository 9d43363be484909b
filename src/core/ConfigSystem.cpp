// The two settings sets over the engine's settings registry.
#include "core/ConfigSystem.h"
#include "core/Memory.h"

#include <cstdio>
#include <cstring>

namespace
{
// Shared by both settings sets and read only inside Open, so a change affects later Open calls,
// not a set already loaded.
char g_searchFolder[256] = "";

// Cuts text to size - 1 characters and always terminates it; a null text gives an empty string.
void CopyText(char* out, int size, const char* text)
{
    if (!out || size < 1)
        return;
    snprintf(out, size_t(size), "%s", text ? text : "");
}
} // namespace

void SetConfigSearchFolder(const char* folder) { CopyText(g_searchFolder, sizeof(g_searchFolder), folder); }

CConfigSystem::~CConfigSystem() { m_registry = nullptr; }

void CConfigSystem::Open(const char* name, uint64_t argument)
{
    m_uArgument = argument;
    // Created even for a set that reads no file, because the getters give out their defaults only
    // while a registry exists. A second Open without Close keeps the same registry.
    if (!m_registry)
        m_registry = CreateInGamePool<Gap::Core::igRegistry>(kPoolPermanent);
    if (!ReadsFile())
    {
        m_bDefaultsUsed = true;
        return;
    }
    if (!name || !*name)
        return;
    // Keeps the bare name, without the folder or ".ini".
    CopyText(m_szFileName, sizeof(m_szFileName), name);
    char path[512];
    int written;
    if (g_searchFolder[0])
        written = snprintf(path, sizeof(path), "%s/%s.ini", g_searchFolder, name);
    else
        written = snprintf(path, sizeof(path), "%s.ini", name);
    // A path that did not fit is cut and could name another file, so it counts as a failed read
    // and is not loaded. The registry stays, so the getters still answer with defaults.
    if (written < 0 || size_t(written) >= sizeof(path) || !m_registry || !m_registry->load(path))
    {
        ReadFailed();
        m_bDefaultsUsed = true;
    }
}

// After this the getters return false and leave their outputs untouched until Open creates a new
// registry.
void CConfigSystem::Close()
{
    Save("output");
    m_registry = nullptr;
}

void CConfigSystem::Flush() { Save("output"); }

// Settings are never written back.
void CConfigSystem::Save(const char*) {}

// Callers test m_registry first, as it is used here unchecked. The section goes back to them so
// that the typed read need not search for the group again. Once set, m_bDefaultsUsed stays set,
// even over Close and Open.
const char* CConfigSystem::Find(const char* group, const char* name, int& section)
{
    section = m_registry->findSection(group);
    const char* value = section >= 0 ? m_registry->getValue(section, name) : nullptr;
    if (!value)
        m_bDefaultsUsed = true;
    return value;
}

bool CConfigSystem::Vec(const char* group, const char* name, float* out, const float* def, int count)
{
    if (!m_registry)
        return false;
    int section;
    // A value that is present but does not parse as count numbers is treated like a missing one.
    if (Find(group, name, section) && m_registry->getVector(section, name, out, count))
        return true;
    m_bDefaultsUsed = true;
    // Writes all count components, so out never mixes file and default values. Without a default
    // they become zero.
    for (int i = 0; i < count; ++i)
        out[i] = def ? def[i] : 0.0f;
    return false;
}

bool CConfigSystem::GetVec4(const char* group, const char* name, float out[4], const float def[4])
{
    return Vec(group, name, out, def, 4);
}

bool CConfigSystem::GetVec3(const char* group, const char* name, float out[3], const float def[3])
{
    return Vec(group, name, out, def, 3);
}

// One typed read: the registry's parse of the value, else the default.
template <class T, class Parse>
bool CConfigSystem::Typed(const char* group, const char* name, T& out, T def, Parse parse)
{
    // With no registry not even the default is written, so a caller that may read before Open must
    // set out itself.
    if (!m_registry)
        return false;
    int section;
    if (Find(group, name, section) && parse(*m_registry, section, name, out))
        return true;
    m_bDefaultsUsed = true;
    out = def;
    return false;
}

bool CConfigSystem::GetFloat(const char* group, const char* name, float& out, float def)
{
    return Typed(group, name, out, def, [](const Gap::Core::igRegistry& r, int s, const char* n, float& o) {
        return r.getFloat(s, n, o);
    });
}

bool CConfigSystem::GetInt(const char* group, const char* name, int32_t& out, int32_t def)
{
    return Typed(group, name, out, def, [](const Gap::Core::igRegistry& r, int s, const char* n, int32_t& o) {
        return r.getInt(s, n, o);
    });
}

bool CConfigSystem::GetBool(const char* group, const char* name, uint8_t& out, uint8_t def)
{
    return Typed(group, name, out, def, [](const Gap::Core::igRegistry& r, int s, const char* n, uint8_t& o) {
        // The registry parses into a bool while the setting is a byte, so the result is converted
        // to 1 or 0.
        bool value;
        if (!r.getBool(s, n, value))
            return false;
        o = value ? 1 : 0;
        return true;
    });
}

bool CConfigSystem::GetString(const char* group, const char* name, char* out, int size, const char* def)
{
    if (!m_registry)
        return false;
    int section;
    const char* value = Find(group, name, section);
    CopyText(out, size, value ? value : def);
    // False tells the caller that out holds the default; a value cut to fit size still returns
    // true.
    return value != nullptr;
}

CConfigSystem& GetConfigSystem()
{
    static CConfigSystem system;
    return system;
}

// A separate object with its own registry, so it needs its own Open.
CBuildConfigSystem& GetBuildConfigSystem()
{
    static CBuildConfigSystem system;
    return system;
}
