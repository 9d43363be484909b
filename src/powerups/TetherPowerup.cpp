// The tether powerup.
#include "powerups/TetherPowerup.h"

#include <cmath>
#include <cstdlib>

#include "actors/Actor.h"
#include "game/session/Game.h"
#include "powerups/EntityPowerups.h"
#include "powerups/PowerupCarriers.h"
#include "powerups/PowerupParse.h"
#include "powerups/PowerupTrigger.h"
#include "powerups/StatCache.h"

using namespace powerup_carriers;

namespace
{
// The attachments of this definition are always made by its own attached class.
CAPTethered* Tether(const TAttachedRef& attached)
{
    // The cast is unchecked, so pass only attachments made from this definition. An invalid
    // reference gives null, which both callers test for.
    return attached.IsValid() ? static_cast<CAPTethered*>(attached.Get()) : nullptr;
}
} // namespace

CPUTethered::CPUTethered()
{
    EnableTrigger(kPowerupActivate);
    EnableTrigger(kPowerupDeactivate);
    EnableTrigger(kPowerupThink);
}

bool CPUTethered::ParseKey(const char* key, const char* value)
{
    if (!powerup_parse::KeyIs(key, "tether_length")) return CPowerup::ParseKey(key, value);
    // A null value is read as empty text. That and text without a leading number both give 0,
    // which is a working length: it holds the carrier at the point itself.
    const long length = std::strtol(value ? value : "", nullptr, 10);
    // Clamped before narrowing, so 40000 becomes 32767 instead of wrapping to a negative length.
    m_sTetherLength = int16_t(length < INT16_MIN ? INT16_MIN : length > INT16_MAX ? INT16_MAX : length);
    return true;
}

void CPUTethered::CopyFrom(IPowerup& other)
{
    // A source of another powerup type leaves the length alone; the base copy below still runs.
    if (CPUTethered* source = PowerupCast<CPUTethered>(other); source && source != this)
        m_sTetherLength = source->m_sTetherLength;
    CPowerup::CopyFrom(other);
}

void CPUTethered::OnActivate(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    CAPTethered* tether = Tether(attached);
    if (!carrier || !tether) return;
    if (carrier->GetFreshStatCache().stateFlags & StatCache::kStateNoGrab)
    {
        // An actor that cannot be grabbed cannot be tethered either.
        RemovePowerupsByDef(carrier, tether->GetDefinition(), true);
        return;
    }
    // The point is kept on the attachment, not here, because this definition holds only the shared
    // length.
    tether->SetTetherPoint(carrier->GetOrigin());
    // Only a zero length goes on to the idle node and the tethered state; with any other length
    // the carrier keeps its current state.
    if (m_sTetherLength != 0) return;
    carrier->TryEnterNode(carrier->FindNode("idle"), -1, -1.0f, 0, false, false, 0);
    carrier->SetState(CActor::kSTethered, true);
}

void CPUTethered::OnDeactivate(const TAttachedRef& attached)
{
    if (CActor* carrier = CarrierActor(attached)) carrier->SetState(CActor::kSTethered, false);
}

void CPUTethered::Update(const TAttachedRef& attached)
{
    CActor* carrier = CarrierActor(attached);
    CAPTethered* tether = Tether(attached);
    if (!carrier || !tether) return;
    const SVec3 at = carrier->GetOrigin();
    const SVec3& point = tether->GetTetherPoint();
    const SVec3 d = {at.x - point.x, at.y - point.y, at.z - point.z};
    const float length = float(m_sTetherLength);
    const float distanceSquared = d.x * d.x + d.y * d.y + d.z * d.z;
    // Comparing squares avoids a root while the carrier is in range. Getting past this line means
    // the distance is above zero, so the division below has a nonzero divisor.
    if (!(distanceSquared > length * length)) return;
    // The way back onto the sphere of the tether's length.
    const float scale = length / std::sqrt(distanceSquared);
    // With length 100 and the carrier 200 along x from the point, scale is 0.5 and c.x is -100,
    // half the way back.
    const SVec3 c = {d.x * scale + point.x - at.x, d.y * scale + point.y - at.y, d.z * scale + point.z - at.z};
    if (!(c.x * c.x + c.y * c.y + c.z * c.z > kMinPullSquared)) return;
    carrier->PhysicsMove({c.x, c.y, d.z < 0.0f ? d.z : 0.0f}, GetGame()->GetFrameTime());
}
