// The party light: one light of the zone's light table that the game object moves every
// frame, over the boss while a boss colour is set, on the speaker of a conversation, or
// over the party, probing for a ceiling and trailing its target smoothly.
#include <algorithm>
#include <cmath>

#include "collision/CollisionHit.h"
#include "collision/Query.h"
#include "core/Clock.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "game/players/Multiplayer.h"
#include "game/session/GameObject.h"
#include "render/ZoneExtension.h"
#include "script/ConversationSystem.h"

namespace
{
constexpr float kLightHeight = 80.0f;
constexpr float kSpeakerRadius = 130.0f;
constexpr float kSpeakerHeight = 2.0f;
constexpr float kProbeFloor = 32.0f;
constexpr float kCeilingClearance = 28.0f;
constexpr float kOffsetLength = 10.0f;

float LengthSquared(const SVec3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}
bool ColorSet(const CGame::SColor& c)
{
    // Alpha does not count. A single channel of 0.2 gives 0.04 and is set, while 0.05 gives 0.0025
    // and counts as no colour.
    return c.r * c.r + c.g * c.g + c.b * c.b > 0.01f;
}
SVec3 Lerp3(const SVec3& a, const SVec3& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The first hit of a box swept from a to b against everything but actors, projectiles,
// pickups and entities of type bit 1; false when nothing is in the way.
bool ProbeSegment(const SVec3& a, const SVec3& b, SVec3& hitPoint)
{
    // Looked up once, at the first probe, so these factories must be registered before then.
    static IEntityFactory* const s_removed[] = {FindRegisteredFactory("actor"),
                                                FindRegisteredFactory("guidedprojectileent"),
                                                FindRegisteredFactory("inventoryent")};
    CStaticQuery* query = CreateQueryAll(0);
    if (!query) return false;
    for (IEntityFactory* type : s_removed)
        query->CombineType(kQueryRemove, type);
    query->CombineTypeBits(kQueryRemove, 1);
    query->TraceSegment(a, b, {10.0f, 10.0f, 10.0f});
    const SCollisionHit* hit = query->GetFirstHit();
    // The position is copied out before the query is released. Without a hit, hitPoint keeps what
    // the caller had in it.
    if (hit) hitPoint = hit->m_vPosition;
    ReleaseQuery(query);
    return hit != nullptr;
}
} // namespace

void CGame::ResetPickTargets()
{
    // The cached probe is dropped even when there is no light to remove.
    m_partyLight.bProbed = false;
    if (m_partyLight.iIndex < 0) return;
    GetZoneExtension().RemoveOmniLight(m_partyLight.iIndex);
    m_partyLight.uFlags &= uint8_t(~1u);
    // A negative index makes the next PlacePartyLight add a new light; the on flag is cleared
    // above so that it gets switched on again.
    m_partyLight.iIndex = -1;
}

void CGame::UpdatePartyLight()
{
    const float scale = m_fRadiusScale;
    // The boss comes first, then a conversation's speaker, then the party. A set boss colour
    // without a living entity to light falls through to the other two.
    if (ColorSet(m_bossColor) && (GetEntity(m_uBossLightEntity) || GetEntity(m_uDefaultTarget)))
    {
        const uint32_t entity = GetEntity(m_uBossLightEntity) ? m_uBossLightEntity : m_uDefaultTarget;
        LightAtEntity(entity, m_bossColor, m_fPartyRadius * scale, kLightHeight);
        return;
    }
    // Without a party colour the light is left as it stands, not switched off, and a speaker is
    // not lit either.
    if (!ColorSet(m_partyColor)) return;

    if (const uint32_t speaker = *GetConversationSystem().GetCameraTarget())
    {
        LightAtEntity(speaker, {1.0f, 1.0f, 1.0f, 1.0f}, kSpeakerRadius, kSpeakerHeight);
        ResetLightSmoothing();
        return;
    }

    // Over the party: its centre, facing where the lead hero faces.
    SVec3 centre = {0.0f, 0.0f, 0.0f};
    SVec3 facing = {0.0f, 0.0f, 0.0f};
    int32_t heroes = 0;
    for (int32_t i = 0; i < m_iHeroCount; ++i)
    {
        const CEntity* hero = GetEntity(m_auHeroes[i]);
        if (!hero) continue;
        // The first hero found in the list gives the facing. Just its z angle is used, so a hero
        // looking up or down does not tilt the offset.
        if (heroes == 0) facing = {0.0f, 0.0f, hero->GetAngles().z};
        centre.x += hero->GetOrigin().x;
        centre.y += hero->GetOrigin().y;
        centre.z += hero->GetOrigin().z;
        ++heroes;
    }
    if (heroes > 0) centre = {centre.x / float(heroes), centre.y / float(heroes), centre.z / float(heroes)};
    const SVec3 direction = AnglesToDirection(facing);
    const SVec3 offset = {direction.x * kOffsetLength, direction.y * kOffsetLength,
                          direction.z * kOffsetLength};
    int32_t players = GetMultiplayer().GetActivePlayerCount();
    // At least one player is assumed, since zero would shrink the factor below to 0.65.
    if (players < 1) players = 1;
    // Each further player widens the light by 0.35 of the base: one player gives 1.0, four give
    // 2.05.
    const float radius = (1.0f + 0.35f * float(players - 1)) * m_fPartyRadius * scale;
    // With no hero there is no party to light: nothing to probe for.
    PlacePartyLight(centre, offset, m_partyColor, true, radius, kLightHeight, heroes > 0);
}

// Places the light beside one entity, without a ceiling probe. If the handle names no entity the
// offset stays zero, and PlacePartyLight then leaves the light where it was instead of moving it
// to the world's origin.
void CGame::LightAtEntity(uint32_t handle, const SColor& color, float radius, float height)
{
    SVec3 position = {0.0f, 0.0f, 0.0f}, offset = {0.0f, 0.0f, 0.0f};
    if (const CEntity* entity = GetEntity(handle))
    {
        position = entity->GetOrigin();
        const SVec3 direction = AnglesToDirection(entity->GetAngles());
        offset = {direction.x * kOffsetLength, direction.y * kOffsetLength, direction.z * kOffsetLength};
    }
    PlacePartyLight(position, offset, color, true, radius, height, false);
    // The trail kept for the party is reset, as the light has been somewhere else in the meantime.
    ResetLightSmoothing();
}

void CGame::PlacePartyLight(const SVec3& centre, const SVec3& offset, const SColor& color, bool on,
                            float radius, float height, bool probe)
{
    IZoneExtension& zone = GetZoneExtension();
    SZoneLight record = {};
    if (m_partyLight.iIndex < 0)
    {
        record.fFadeTime = 1.0f;
        m_partyLight.iIndex = zone.AddOmniLight(record);
        // When no light could be added the index stays negative, so the next call tries again.
        if (m_partyLight.iIndex < 0) return;
    }
    if (!on)
    {
        if ((m_partyLight.uFlags & 1u) && zone.GetOmniLight(m_partyLight.iIndex, record))
        {
            record.bEnabled = 0;
            zone.SetOmniLight(m_partyLight.iIndex, record);
        }
        m_partyLight.uFlags &= uint8_t(~1u);
        return;
    }

    // The record is read back first, so the fields not written below keep their values. A zero
    // offset skips the move.
    if (LengthSquared(offset) > 0.0f && zone.GetOmniLight(m_partyLight.iIndex, record))
    {
        // At 30 frames a second the offset covers a tenth of the remaining way per frame. The
        // clamp keeps a frame longer than a third of a second from overshooting.
        const float follow = std::clamp(m_fFrameTime * 3.0f, 0.0f, 1.0f);
        SVec3 position;
        if (probe)
        {
            SVec3 point = ProbePartyLightPoint(centre, height);
            SVec3 trailOffset = offset;
            // Changes all three arguments in place: offset is const and so goes in as a copy, and
            // the altered radius feeds the attenuation below.
            SmoothPartyLight(radius, point, trailOffset);
            m_partyLight.vSmoothedOffset = Lerp3(m_partyLight.vSmoothedOffset, trailOffset, follow);
            const SVec3& o = m_partyLight.vSmoothedOffset;
            // The probed point already includes the height, unlike the centre in the other branch.
            position = {point.x + o.x, point.y + o.y, point.z + o.z};
        }
        else
        {
            m_partyLight.vSmoothedOffset = Lerp3(m_partyLight.vSmoothedOffset, offset, follow);
            const SVec3& o = m_partyLight.vSmoothedOffset;
            position = {centre.x + o.x, centre.y + o.y, centre.z + o.z + height};
        }
        record.vPosition = position;
        record.vColor[0] = color.r;
        record.vColor[1] = color.g;
        record.vColor[2] = color.b;
        record.vColor[3] = color.a;
        // The quadratic term is derived from the radius: 100 gives 1 / 5000, or 0.0002. A radius
        // of zero or less gives 0 instead of dividing by zero.
        record.vAttenuation.z = radius > 0.0f ? 1.0f / (0.5f * radius * radius) : 0.0f;
        record.bEnabled = 1;
        zone.SetOmniLight(m_partyLight.iIndex, record);
    }
    // Runs even when the move was skipped, so a light that was off comes on at its stored
    // position. The flag is set only once the record could be read, otherwise the next call tries
    // again.
    if (!(m_partyLight.uFlags & 1u) && zone.GetOmniLight(m_partyLight.iIndex, record))
    {
        record.bEnabled = 1;
        zone.SetOmniLight(m_partyLight.iIndex, record);
        m_partyLight.uFlags |= 1u;
    }
}

SVec3 CGame::ProbePartyLightPoint(const SVec3& centre, float height)
{
    SPartyLight& light = m_partyLight;
    // The comparison is exact, so a party at rest costs no sweeps. A change overhead goes
    // unnoticed until the centre or height changes or ResetPickTargets drops the cache.
    if (light.bProbed && light.vProbedCentre.x == centre.x && light.vProbedCentre.y == centre.y &&
        light.vProbedCentre.z == centre.z && light.fProbedHeight == height)
        return light.vProbedPoint;

    const SVec3 top = {centre.x, centre.y, centre.z + height};
    const SVec3 low = {centre.x, centre.y, centre.z + kProbeFloor};
    SVec3 point = top;
    SVec3 first, second;
    if (ProbeSegment(centre, top, first))
    {
        // A hit more than 28 above the centre becomes the light's place. A lower one may be a
        // small obstacle, so the way is swept again from the top down.
        if (first.z - centre.z > kCeilingClearance)
            point = first;
        else if (!ProbeSegment(top, centre, second))
            point = top;
        else
        {
            const float above = second.z - centre.z;
            // With height 80, a downward hit 50 above the centre is used. One at 75 exceeds 0.9 of
            // the height, and one at 20 is under the clearance, so both fall back to the low point
            // 32 above the centre.
            point = (above > kCeilingClearance && above < 0.9f * height) ? second : low;
        }
    }
    light.bProbed = true;
    light.vProbedCentre = centre;
    light.fProbedHeight = height;
    light.vProbedPoint = point;
    return point;
}

void CGame::SmoothPartyLight(float& radius, SVec3& position, SVec3& offset)
{
    const float now = GetClock().GetGameSeconds();
    const SVec3& last = m_partyLight.vLastPosition;
    const SVec3 apart = {position.x - last.x, position.y - last.y, position.z - last.z};
    // Blending needs a previous placement less than 0.1 seconds old and nearer than the radius.
    // Otherwise, as after a pause or a teleport, the light jumps straight to its target.
    if (m_fSmoothingMark > 0.0f && now - m_fSmoothingMark < 0.1f && LengthSquared(apart) < radius * radius)
    {
        // k is the share of the old state that remains, about 0.93 for a sixtieth of a second and
        // 0.01 for a full second. The power of elapsed time makes the trailing speed independent
        // of the frame rate.
        const float k = std::pow(0.01f, now - m_fSmoothingMark);
        position = {position.x - k * apart.x, position.y - k * apart.y, position.z - k * apart.z};
        const SVec3& lastOffset = m_partyLight.vLastOffset;
        offset = {offset.x - k * (offset.x - lastOffset.x), offset.y - k * (offset.y - lastOffset.y),
                  offset.z - k * (offset.z - lastOffset.z)};
        radius -= k * (radius - m_partyLight.fLastRadius);
    }
    // The blended values are stored, not the targets, so the next frame continues from where the
    // light is. This must follow the blend, because last and lastOffset refer to these same
    // fields.
    m_partyLight.vLastPosition = position;
    m_partyLight.vLastOffset = offset;
    m_partyLight.fLastRadius = radius;
    m_fSmoothingMark = now;
}
