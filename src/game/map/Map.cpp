// The zone map object: zone names, physical constants, flags and the zone keys.
#include "game/map/Map.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Engine/Sound/SoundSystem.h"
#include "Engine/Sound/SurfaceMaterials.h"
#include "app/Client.h"
#include "app/engine/InputScript.h"
#include "core/Text.h"
#include "core/data/Values.h"
#include "entities/EntityDefinitions.h"
#include "game/SharedConstants.h"
#include "game/map/ZoneLoad.h"
#include "game/session/GameObject.h"
#include "render/Model.h"
#include "render/ModelIGB.h"
#include "render/ModelComponents.h"
#include "render/Playfield.h"
#include "render/ResourceCaches.h"
#include "simulator/Simulator.h"

// Keeps the zone map's names, physics values, skybox and flags. ReadZoneKeys is the centre: it
// gathers the "world" keys into locals that start at defaults, then pushes them through the
// setters into the map and the game object, loading the sound bank and skybox on the way.
// DeriveZoneNames and SetZoneToLoad prepare the names, while DumpZone tears the zone down and
// forgets its name. The state sits in the single CMap that GetMap returns, with a byte of state
// bits and a byte of zone flags that different calls change separately.
void MakeZonePath(char (&out)[256], const char* name)
{
    if (std::strstr(name, "maps/"))
    {
        strcpy_Safe(out, name, int32_t(sizeof(out)));
        return;
    }
    strcpy_Safe(out, "maps/", int32_t(sizeof(out)));
    // The 5 is the length of "maps/". A name of 250 characters fills the buffer exactly with its
    // terminator; a longer one is dropped whole, leaving just "maps/", rather than cut to a wrong
    // path.
    if (std::strlen(name) + 5 < sizeof(out)) std::strcat(out, name);
}

namespace
{
// What an input script's zone lines wait for: the zone that plays and the loads finished.
const char* ProbeZone(uint32_t& loads)
{
    // Written before the activity test, so the caller gets the load count even when the result is
    // null.
    loads = uint32_t(GetZoneLoadRecord().m_iLoaded);
    const CMap& map = GetMap();
    return map.IsZoneActive() ? map.GetCurrentZoneName() : nullptr;
}
} // namespace

// The probe calls GetMap(), whose static object is still being built here, so it must not run
// before this constructor has returned.
CMap::CMap() { Gap::Display::igInputScript::setZoneProbe(ProbeZone); }

void CMap::Init() {}

void CMap::Shutdown()
{
    // The restore, first-mission and combat-lock bits are not in the mask and survive a shutdown.
    m_uState = uint8_t(m_uState & ~(kZoneActive | kSceneLoaded | kFreshStart | kLoadPending));
    m_pSkybox = nullptr;
}

void CMap::SetGravity(const float* v)
{
    if (!v) return;
    for (int i = 0; i < 3; ++i)
        m_vGravity[i] = v[i];
}

void CMap::SetAirFriction(const float* f)
{
    if (f) m_fAirFriction = *f;
}

void CMap::SetMapCellSize(const float* v)
{
    if (!v) return;
    for (int i = 0; i < 3; ++i)
        m_vMapCellSize[i] = v[i];
}

// The result goes both to out and to the return value. A null out gives -1 without looking at the
// level, the same value a running course gives.
int32_t CMap::GetEffectiveLevel(int32_t* out) const
{
    if (!out) return -1;
    // A simulator course sets its own levels: the zone level applies only outside one.
    *out = -1;
    if (!GetSimulator().IsCourseActive()) *out = m_iLevel;
    return *out;
}

float CMap::GetLevelScaledValue() const
{
    float t = float(m_iLevel);
    // The unset level -1 lands here too: 49.5 / 99 = 0.5, the plain average of the two values.
    // Level 33 gives a third of the way from value 6 to value 7.
    if (t < 0.0f || t > 99.0f) t = 49.5f;
    const float f = t * (1.0f / 99.0f);
    return (1.0f - f) * GetValues().GetByIndex(6, nullptr) + f * GetValues().GetByIndex(7, nullptr);
}

// Sets or clears both lock bits, so passing false also lifts a lock set through LockCombat.
// LockCombat alone leaves the zone's own bit untouched.
void CMap::SetZoneCombatLocked(bool on)
{
    SetStateBit(kZoneCombatLocked, on);
    LockCombat(on);
}

bool CMap::IsCombatLocked() const
{
    if (m_uState & kCombatLocked) return true;
    return GetGame()->GetSpecialModeName() == s_hPitfall.value();
}

// Passing false sets the class defaults (-1300 and no friction), not the values of the zone's
// "gravity" and "air_friction" keys. The underwater flag is not changed.
void CMap::ApplyUnderwaterPhysics(bool on)
{
    const float gravity[3] = {0.0f, 0.0f, on ? kUnderwaterGravity : kGravity};
    const float friction = on ? kUnderwaterFriction : 0.0f;
    SetGravity(gravity);
    SetAirFriction(&friction);
}

// True means that a skybox exists; one without a transform is left where it is. The height is
// always set to 0.
bool CMap::SetSkyboxPosition(float x, float y)
{
    if (!m_pSkybox) return false;
    Gap::Math::igMatrix44f place;
    place.makeTranslation({x, y, 0.0f});
    if (IModelTransform* transform = m_pSkybox->GetTransform()) transform->SetMatrix(place);
    return true;
}

void CMap::ReleaseSkybox()
{
    if (!m_pSkybox) return;
    // Detached first, so that the playfield does not hold a model that is being released.
    if (IPlayfield* main = GetGameObject().GetMainPlayfield()) main->DetachModel(m_pSkybox);
    ReleaseModel(m_pSkybox);
}

void CMap::LoadSkybox(const char* name)
{
    LoadingStep(nullptr, false, 0, -1.0f);
    char path[256];
    // The 7 is the length of "skybox/". A name too long to take the prefix is used without it, and
    // snprintf cuts it to the buffer.
    const bool prefixed = strstr(name, "skybox/") || strlen(name) + 7 >= sizeof(path);
    snprintf(path, sizeof(path), "%s%s", prefixed ? "" : "skybox/", name);
    // The same pointer receives the new model, so the old one must leave the playfield before
    // CreateModel.
    ReleaseSkybox();
    CreateModel(m_pSkybox, GetRigidModelPolicy());
    char key[kPoolKeyBufferSize];
    if (!m_pSkybox || FormatPoolKey(12, path, key) < 0 || !m_pSkybox->GetIGB()->Load(key, 0, true)) return;
    if (!m_pSkybox->IsPlaced())
        if (IPlayfield* main = GetGameObject().GetMainPlayfield()) main->AttachModel(m_pSkybox);
    SetSkyboxPosition(0.0f, 0.0f);
}

void CMap::DumpZone(bool fresh, bool singleFrame)
{
    if (!IsZoneActive()) return;
    TearDownZone(fresh, singleFrame);
    // Cleared only after TearDownZone, which therefore still runs with the zone's name in place.
    m_hZoneName = handle_str<0>();
    CSimulator& simulator = GetSimulator();
    simulator.EndCourse();
    if (simulator.GetZoneNameFlag()) m_sCurrentZone.assign("");
}

void CMap::SetZoneToLoad(const char* name)
{
    // Saved before the name is replaced, on the empty path too. Two calls in a row make the first
    // call's name the previous zone.
    m_sPreviousZone.assign(m_hZoneName.c_str());
    if (!name || !name[0])
    {
        m_hZoneName = handle_str<0>();
        return;
    }
    m_hZoneName = handle_str<0>(name);
}

// For "act1/dock/dock1" the path is "maps/act1/dock/dock1", the folder "maps/act1/dock", the
// display name "Dock" and the key candidate "zone_dock1". Without a slash, "dock1" gives an empty
// folder and the display name "Dock1".
const char* CMap::DeriveZoneNames(const char* name)
{
    static char s_acZonePath[256];
    if (!name) name = "";
    MakeZonePath(s_acZonePath, name);

    const char* lastSlash = std::strrchr(name, '/');
    char head[256];
    size_t headLen = lastSlash ? size_t(lastSlash - name) : std::strlen(name);
    if (headLen >= sizeof(head)) headLen = sizeof(head) - 1;
    std::memcpy(head, name, headLen);
    head[headLen] = 0;

    if (lastSlash)
    {
        char folder[256];
        MakeZonePath(folder, head);
        m_sZoneFolder.assign(folder);
    }
    else
        m_sZoneFolder.assign("");

    const char* component = head;
    for (const char* p = head; *p; ++p)
        if (*p == '/' || *p == '\\') component = p + 1;
    char display[64];
    strcpy_Safe(display, component, sizeof(display));
    // The cast keeps bytes above 127 from reaching toupper as negative values, which it does not
    // accept. An empty name stays empty, since the terminator maps to itself.
    display[0] = char(std::toupper(static_cast<unsigned char>(display[0])));
    m_sZoneDisplayName.assign(display);

    // The motion key is kept only when the zone's packages cached a motion set under it.
    const char* file = lastSlash ? lastSlash + 1 : name;
    char key[64];
    std::snprintf(key, sizeof(key), "zone_%s", file);
    m_sZoneMotionKey.assign(GetAnimMotionCache().HasMotionSet(key, 12) ? key : "");
    return s_acZonePath;
}

const char* CMap::ReadZoneKeys(const IEntityDef* world, float* boundsMin, float* boundsMax, float floorHeight)
{
    float killz = floorHeight;
    float cell[3] = {kCellSize, kCellSize, kCellSize};
    bool astral = false, cold = false, underwater = false, startBlack = false, noSave = false, locked = false;
    float gravity[3] = {0.0f, 0.0f, kGravity};
    float friction = 0.0f;
    // Zero stands for no act: below, only a positive act is applied, and not while the restored
    // bit is set.
    int32_t act = 0;
    float party[3] = {0, 0, 0}, boss[3] = {0, 0, 0};
    float partyRadius = 230.0f;
    // These three are members, so they are reset before reading; otherwise a zone without the keys
    // would keep the last zone's values.
    m_iLevel = -1;
    m_sSoundFile.assign("");
    m_sZoneScript.assign("");

    if (world)
    {
        world->GetFloat("killz", killz);
        float v[3];
        for (int corner = 0; corner < 2; ++corner)
        {
            float* bounds = corner == 0 ? boundsMin : boundsMax;
            const SDefKey key = corner == 0 ? SDefKey("extent_min") : SDefKey("extent_max");
            if (world->GetVec3(key, v[0], v[1], v[2]) && bounds)
            {
                bounds[0] = v[0];
                bounds[1] = v[1];
                // A height of 0 counts as not given: an extent of (-500, -500, 0) replaces x and y
                // but keeps the computed z.
                if (v[2] != 0.0f) bounds[2] = v[2];
            }
        }
        world->GetVec3("mapcellsize", cell[0], cell[1], cell[2]);
        world->GetBool("astral", astral);
        world->GetBool("cold", cold);
        world->GetBool("underwater", underwater);
        // Must come before "gravity" and "air_friction" are read, so that a zone's explicit keys
        // win over the underwater values.
        if (underwater)
        {
            gravity[2] = kUnderwaterGravity;
            friction = kUnderwaterFriction;
        }
        world->GetBool("startblack", startBlack);
        world->GetVec3("gravity", gravity[0], gravity[1], gravity[2]);
        world->GetFloat("air_friction", friction);
        world->GetBool("nosave", noSave);
        world->GetInt("level", m_iLevel);
        world->GetInt("act", act);
        m_sZoneScript.assign(world->GetString("zonescript", ""));
        m_sSoundFile.assign(world->GetString("soundfile", ""));
        // The zone's sound bank (a simulator course would load its own; none runs here).
        if (!m_sSoundFile.empty())
        {
            GetSoundSystem()->LoadZoneBank(m_sSoundFile.c_str());
            LoadMaterialSounds(m_sSoundFile.c_str());
            GetClient()->RenderFrame(0);
        }
        world->GetVec3("partylight", party[0], party[1], party[2]);
        world->GetFloat("partylightradius", partyRadius);
        world->GetVec3("boss_partylight", boss[0], boss[1], boss[2]);
        // Read into the same variables after the plain keys, so the "next_gen_" values win where a
        // zone has both.
        world->GetVec3("next_gen_partylight", party[0], party[1], party[2]);
        world->GetFloat("next_gen_partylightradius", partyRadius);
        world->GetVec3("next_gen_boss_partylight", boss[0], boss[1], boss[2]);
        world->GetBool("combatlocked", locked);
        if (const char* skybox = world->GetString("skybox", ""); skybox[0]) LoadSkybox(skybox);
    }

    // Applied even without a world definition, so that the defaults replace whatever the zone
    // before had set.
    SetMapCellSize(cell);
    SetGravity(gravity);
    SetAirFriction(&friction);
    SetAstral(astral);
    SetCold(cold);
    SetUnderwater(underwater);
    SetZoneBit(kStartBlack, startBlack);
    SetNoSave(noSave);
    SetZoneCombatLocked(locked);

    CGame& game = GetGameObject();
    game.SetReviveValue(killz);
    game.SetPartyLightColor(party[0], party[1], party[2], 0.0f);
    game.SetPartyLightRadius(partyRadius);
    game.SetPartyLightRadiusScale(1.0f, 0.0f);
    game.SetBossPartyLightColor(boss[0], boss[1], boss[2]);
    game.ResetLightSmoothing();
    // A simulator course keeps the act that was current.
    if (act > 0 && !IsRestoredFromSave() && !GetSimulator().IsCourseActive()) game.SetCurrentAct(act, false);
    // Points into m_sZoneScript, so the text changes with the next call.
    return m_sZoneScript.c_str();
}

CMap& GetMap()
{
    static CMap s_map;
    return s_map;
}
