// The light entity: keys and styles, the description it adds to the zone's light table,
// switching, moving and the state after a load.
#include "entities/kinds/LightEnt.h"

#include <cmath>

#include "core/Random.h"
#include "core/Text.h"
#include "entities/EntityDefinitions.h"
#include "render/ZoneExtension.h"

// Keeps one light in the zone's tables in step with its entity. The constructor reads the keys
// into members and bits, OnSpawned builds a description from them and adds a table entry, and
// PushLight rewrites that entry after a switch or a move. m_iLightId ties the two together: while
// it is -1 there is no entry, and PushLight and the destructor leave the tables alone. The kOn bit
// and the toggle flag have to agree, because a load rebuilds the first from the second.
CEntityFactory<CLightEntity, CGameEntity> CLightEntity::s_factory("lightent", "gameent");

namespace
{
const SNameValue g_aLightStyles[] = {
    {"constant", 0},
    {"flicker", 1},
    {"pulse", 2},
    {"flicker_fire", 3},
    {"flicker_fire_small", 4},
    {"flicker_fire_tiny", 5},
    {"flicker_fire_hay", 6},
    {nullptr, 0},
};
} // namespace

void LightDescriptionToZoneLight(const SLightDescription& d, SZoneLight& out)
{
    // A gameplay light: kind 0, fading in and out over a second, identity light matrix.
    out = {};
    out.iKind = 0;
    out.fFadeTime = 1.0f;
    out.vPosition = d.m_vPosition;
    out.vColor[0] = d.m_afColour[0];
    out.vColor[1] = d.m_afColour[1];
    out.vColor[2] = d.m_afColour[2];
    // The intensity travels as the fourth colour component, and the falloff uses the z term alone;
    // the other terms stay zero from the clearing above.
    out.vColor[3] = d.m_fIntensity;
    out.vAttenuation.z = d.m_fAttenuation;
    out.bEnabled = d.m_bOn ? 1 : 0;
}

CLightEntity::CLightEntity(uint32_t handle, const char* name, IEntityDef* def, const SVec3& origin,
                           const SVec3& angles)
    : CGameEntity(handle, name, def, origin, angles), m_iLightId(-1), m_fRadius(200.0f), m_fFlickerOn(0.0f),
      m_fFlickerOff(0.0f), m_fFlickerRandom(0.0f), m_afColour{1.0f, 1.0f, 1.0f}, m_fIntensity(1.0f),
      m_uStyle(0), m_uLightBits(kOn), m_description()
{
    if (def) ReadDefinition(def);
}

CLightEntity::~CLightEntity()
{
    if (m_iLightId >= 0)
    {
        // kNoShadow chose between the point and the omni table when the entry was added, so it
        // must not change while an id is held.
        if (m_uLightBits & kNoShadow)
            GetZoneExtension().RemovePointLight(m_iLightId);
        else
            GetZoneExtension().RemoveOmniLight(m_iLightId);
    }
    m_iLightId = -1;
}

void CLightEntity::ReadDefinition(IEntityDef* def)
{
    SetFlag(kFlagSmartEnt, def->GetBoolDefault("smartent", true));
    def->GetFloat("lightradius", m_fRadius);
    def->GetVec3("lightcolor", m_afColour[0], m_afColour[1], m_afColour[2]);
    m_fIntensity = 1.0f;
    def->GetFloat("flickeron", m_fFlickerOn);
    def->GetFloat("flickeroff", m_fFlickerOff);
    def->GetFloat("flickerrandom", m_fFlickerRandom);
    auto bit = [this](uint8_t b, bool on)
    { m_uLightBits = uint8_t(on ? (m_uLightBits | b) : (m_uLightBits & ~b)); };
    bit(kFlickerFire, def->GetBoolDefault("flickerfire", (m_uLightBits & kFlickerFire) != 0));
    bit(kPulse, def->GetBoolDefault("pulse", (m_uLightBits & kPulse) != 0));
    // Timings alone select style 1, but a known lightstyle name read afterwards wins: flickeron
    // 0.5 with lightstyle "pulse" ends as style 2.
    if (m_fFlickerOn != 0.0f || m_fFlickerOff != 0.0f || m_fFlickerRandom != 0.0f) m_uStyle = 1;
    int32_t style = 0;
    if (LookupValueByName(g_aLightStyles, def->GetString("lightstyle", nullptr), style))
        m_uStyle = uint8_t(style);
    bit(kNoShadow, def->GetBoolDefault("noshadow", false));
    bit(kPrevGenOnly, def->GetBoolDefault("prevgenonly", false));
    bit(kOn, !def->GetBoolDefault("startoff", false));
    SetFlag(kFlagToggleState, (m_uLightBits & kOn) != 0);
}

SLightDescription CLightEntity::BuildDescription() const
{
    SLightDescription d;
    const bool timed = m_fFlickerOn != 0.0f || m_fFlickerOff != 0.0f || m_fFlickerRandom != 0.0f;
    d.m_uStyle = m_uStyle == 7 ? 0 : m_uStyle;
    if (d.m_uStyle != 0 && timed)
    {
        d.m_fOffTime = m_fFlickerOff;
        d.m_fOnTime = m_fFlickerOn;
        d.m_fRandomTime = m_fFlickerRandom;
    }
    // These two bits override the style chosen above. With timings, pulse gives 2 and wins over
    // flickerfire, which gives 3; without timings the light is steady, style 0.
    if (m_uLightBits & (kFlickerFire | kPulse))
    {
        if (timed)
        {
            d.m_fOffTime = m_fFlickerOff;
            d.m_fOnTime = m_fFlickerOn;
            d.m_fRandomTime = m_fFlickerRandom;
            if (m_uLightBits & kPulse)
            {
                d.m_uStyle = 2;
                // Rolled once per description: flickeron 0.5 and flickerrandom 0.2 give an on time
                // between 0.5 and 0.7.
                d.m_fOnTime += RandomFloatRange(0.0f, m_fFlickerRandom, false);
            }
            else
                d.m_uStyle = 3;
        }
        else
            d.m_uStyle = 0;
    }
    for (int32_t i = 0; i < 3; ++i)
        d.m_afColour[i] = m_afColour[i];
    d.m_fIntensity = m_fIntensity;
    d.m_vPosition = m_vOrigin;
    // A radius below 1 would divide by 0 (or blow the attenuation up): at least 1.
    const float radius = m_fRadius < 1.0f ? 1.0f : m_fRadius;
    // The default radius of 200 gives 1 / (200 * 0.5 * 200) = 0.00005.
    d.m_fAttenuation = 1.0f / (radius * 0.5f * radius);
    d.m_bOn = (m_uLightBits & kOn) != 0;
    const float r = m_afColour[0], g = m_afColour[1], b = m_afColour[2];
    // Brighter colours reach farther: white at radius 200 comes to about 447. The 0.0001 keeps the
    // sum above zero for black.
    d.m_fReach =
        std::sqrt(std::sqrt((r * r + 0.0001f + g * g + b * b) * (1.0f / 3.0f)) / (d.m_fAttenuation * 0.1f));
    return d;
}

void CLightEntity::OnSpawned()
{
    CGameEntity::OnSpawned();
    if (m_iLightId >= 0) return;
    m_description = BuildDescription();
    // Such a light keeps its description but gets no table entry, so its id stays -1.
    if (m_uLightBits & kPrevGenOnly) return;
    SZoneLight light;
    LightDescriptionToZoneLight(m_description, light);
    IZoneExtension& zone = GetZoneExtension();
    m_iLightId = (m_uLightBits & kNoShadow) ? zone.AddPointLight(light) : zone.AddOmniLight(light);
}

void CLightEntity::PushLight()
{
    if (m_iLightId < 0) return;
    // Only the switch and the position are refreshed; rebuilding the whole description would roll
    // a pulse's random on time again.
    m_description.m_bOn = (m_uLightBits & kOn) != 0;
    m_description.m_vPosition = m_vOrigin;
    SZoneLight light;
    LightDescriptionToZoneLight(m_description, light);
    if (m_uLightBits & kNoShadow)
        GetZoneExtension().SetPointLight(m_iLightId, light);
    else
        GetZoneExtension().SetOmniLight(m_iLightId, light);
}

bool CLightEntity::Act(CEntity* activator, bool silent, CEntity* cause)
{
    if (!CGameEntity::Act(activator, silent, cause)) return false;
    m_uLightBits ^= kOn;
    // Written after the base act, so the flag follows kOn whatever the base did to it.
    SetFlag(kFlagToggleState, (m_uLightBits & kOn) != 0);
    PushLight();
    return true;
}

bool CLightEntity::LoadState(const EntityStateRecord& record)
{
    // The base call must come first, as it restores the toggle flag read below. For a light saved
    // on, kOn is cleared here and the act sets it again.
    if (!CGameEntity::LoadState(record)) return false;
    // The act inverts the bit back to the restored toggle state and pushes it.
    m_uLightBits = uint8_t(TestFlag(kFlagToggleState) ? (m_uLightBits & ~kOn) : (m_uLightBits | kOn));
    Act(this, true, nullptr);
    return true;
}

void CLightEntity::SetOrigin(const SVec3& origin)
{
    // PushLight copies m_vOrigin, so the base has to store the new place first.
    CGameEntity::SetOrigin(origin);
    PushLight();
}
