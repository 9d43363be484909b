// The HUD automap: mode and settings, the model on the automap playfield, the per-frame
// focus, pan and rotation, the marker list and the marker, arrow and player glyphs.
#include "ui/hud/HudAutoMap.h"

#include <cmath>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "app/Display.h"
#include "collision/Query.h"
#include "core/data/Strings.h"
#include "entities/GameEntity.h"
#include "entities/kinds/ZoneLinkEnt.h"
#include "game/camera/Camera.h"
#include "game/session/GameObject.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "online/session/NetPlayManager.h"
#include "render/ModelComponents.h"
#include "render/ModelProcGeometry.h"
#include "ui/hud/AutoMap.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// ClassifyMarker gives the sense-mode glyph to living or undying actors of this team.
constexpr int32_t kEnemyTeam = 30;

// Copies a menu colour into out, falling back to opaque white when the menu manager returns no
// colour, so callers can use the four values without a check.
void MenuRgba(uint32_t id, float (&out)[4])
{
    const float* c = GetMenuMgr().GetColor(id, 1.0f, 1.0f);
    for (int32_t i = 0; i < 4; ++i)
        out[i] = c ? c[i] : 1.0f;
}

// The mode's settings.
void ApplyModeSettings(uint32_t mode)
{
    // Writes go to the shared view, so drawing and the map model see the new mode at once. A mode
    // other than 1 or 2 is stored, but the scale, zoom, position, marker size, alpha and radius
    // keep their former values.
    SAutoMapShared& view = GetAutoMapShared();
    view.mode = mode;
    const CDisplay& display = GetDisplay();
    if (mode == 1)
    {
        view.scale = 0.05f;
        view.zoom = 8;
        view.screenPosition = {display.GetSafeRight() - 48.0f, 0.0f, display.GetHalfHeight() * 0.5f};
        view.markerSize = 20.0f;
        view.alpha = 1.0f;
    }
    else if (mode == 2)
    {
        view.scale = display.IsWidescreen() ? 0.175f : 0.15f;
        view.zoom = 10;
        view.screenPosition = {display.GetScreenCenterX(), 0.0f, display.GetHalfHeight() * 0.5f};
        view.markerSize = 30.0f;
        view.alpha = 0.75f;
    }
    else
        return;
    // The radius is in world units while markerSize and screenPosition are in screen units; scale
    // converts between them. Zoom 8 gives a radius of 7 tiles, zoom 10 one of 9.
    view.radius = float(view.zoom - 1) * CAutomapGenerator::kTileSize;
}

// A character needs a stat record to count. An undying one counts as live even at zero health.
bool IsLiveCharacter(const CActor* actor)
{
    return actor && actor->GetStatRecord() && (actor->IsUndying() || actor->GetHealth() > 0.0f);
}

// The live character hero of the first player slot that has one.
CActor* FocusHero()
{
    for (int32_t i = 0; i < 4; ++i)
        if (CActor* hero = GetPlayerHero(i); IsLiveCharacter(hero)) return hero;
    return nullptr;
}

// The map model drawn with ordinary alpha blending: hidden ground has alpha 0 and the
// map's edge fades out.
void CreateMapModel(CSafePtr<IModel>& model, IProcGeometryGenerator* generator)
{
    // An existing model is kept, so repeated calls don't create a second one; the blend mode is
    // set again either way.
    if (!model) GetMenuMgr().CreateProcModel(model, generator);
    if (IModelAttributes* attributes = model ? model->GetAttributes() : nullptr) attributes->SetBlendMode(0);
}

float LengthXY(const SVec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}
} // namespace

// The model draws from m_generator, which is a member and dies right after this body, so the
// model's generator links are cleared before the model is released.
CHudAutoMap::~CHudAutoMap()
{
    if (m_model)
    {
        ClearProcModelGenerators(m_model);
        ::ReleaseModel(m_model);
    }
}

void CHudAutoMap::Init(IHud* owner)
{
    m_pOwner = owner;
    m_fLastMarkerRefresh = 0.0f;
    // A second Init finds the model already there and reuses it. Without an owner there is no HUD
    // to attach to, so creation is left to SetActive.
    if (owner && !m_model) CreateMapModel(m_model, &m_generator);
    const CDisplay& display = GetDisplay();
    m_vAnchor = {display.GetSafeLeft(), 0.0f, display.GetSafeTop()};
    SetActive(true);
    ApplyModeSettings(1);
    SetActive(true);
}

// Attaches the model to the HUD or detaches it, and does so only when the state changes, so Step
// can call this each frame without attaching twice. The model is created here if an earlier
// ReleaseModel dropped it.
void CHudAutoMap::SetActive(bool on)
{
    // Without loaded map data a request to activate becomes a deactivation, so callers need not
    // test HasData first.
    if (!HasData()) on = false;
    if (on != m_bActive && m_pOwner)
    {
        if (on)
        {
            if (!m_model) CreateMapModel(m_model, &m_generator);
            if (m_model) m_pOwner->AttachModel(m_model, true, true);
        }
        else if (m_model)
            m_pOwner->DetachModel(m_model, true);
    }
    m_bActive = on;
}

void CHudAutoMap::ReleaseModel()
{
    // Detaching comes first, while both the model and the owner are still known; the HUD must not
    // keep a model that is about to be released.
    SetActive(false);
    if (!m_model) return;
    ClearProcModelGenerators(m_model);
    ::ReleaseModel(m_model);
    // The null pointer tells SetActive and CreateMapModel to build a new model next time.
    m_model = nullptr;
}

void CHudAutoMap::Shutdown(bool)
{
    // The model must be detached while m_pOwner is still set, so the owner is cleared further
    // down, after ReleaseModel.
    SetActive(false);
    m_generator.Free();
    ReleaseModel();
    m_pOwner = nullptr;
    m_uRecentre = 1;
}

uint32_t CHudAutoMap::GetMode() const
{
    return GetAutoMapShared().mode;
}

// The mode is stored even when the zone has no map; SetActive then keeps the component inactive,
// and GetMode still returns the chosen mode.
void CHudAutoMap::SetMode(uint32_t mode)
{
    ApplyModeSettings(mode);
    SetActive(mode != 0);
}

void CHudAutoMap::ToggleModeWithFeedback()
{
    uint32_t next = GetMode() + 1;
    // From 0 the next mode is 1. From 1 and from 2 the sum is 2 or 3, and both wrap to 0.
    if (next >= 2) next = 0;
    if (HasData())
        GetMenuMgr().PlayUISound(0);
    else if (m_pOwner)
    {
        // One message, refreshed by every toggle.
        const float colour[4] = {0.8f, 0.8f, 0.8f, 1.0f};
        m_iMessage = m_pOwner->SetMessage(m_iMessage, GetStrings().Get(kNoDataString), 3.0f, colour, 0);
    }
    SetMode(next);
}

void CHudAutoMap::GetView(SVec3& centre, float& rotation) const
{
    const SAutoMapShared& view = GetAutoMapShared();
    centre = view.centre;
    rotation = view.rotation;
}

// Moves the model at once, but the values last only until the next Step with an owner, which sets
// the centre from the hero or camera and the rotation from the camera.
void CHudAutoMap::SetView(const SVec3& centre, float rotation)
{
    SAutoMapShared& view = GetAutoMapShared();
    view.centre = centre;
    view.rotation = rotation;
    PlaceModel();
}

bool CHudAutoMap::LoadData(const char* path)
{
    return m_generator.LoadData(path);
}

// The model stays at the mode's screen position at unit scale and only its angle follows the view.
// The view's centre isn't part of this transform.
void CHudAutoMap::PlaceModel()
{
    IModelTransform* place = m_model ? m_model->GetTransform() : nullptr;
    if (!place) return;
    const SAutoMapShared& view = GetAutoMapShared();
    // The map turns about the depth axis (y of the interface's (x, depth, y)).
    place->SetPositionAnglesScale(view.screenPosition, {0.0f, view.rotation, 0.0f}, 1.0f);
}

// The order of the tests is the priority: an entity that fits several kinds gets the first one.
// RefreshMarkers uses the result as a filter and Draw calls again for the current look. The colour
// is written only when a glyph other than kGlyphNone is returned.
int32_t CHudAutoMap::ClassifyMarker(CEntity* entity, float (&colour)[4], float& sizeFactor)
{
    sizeFactor = 1.0f;
    auto* game = static_cast<CGameEntity*>(AsGameEntity(entity));
    if (!game) return kGlyphNone;
    const uint8_t hint = game->GetHintType();
    CActor* actor = AsActor(entity);
    const bool liveActor = actor && actor->GetHealth() > 0.0f;
    // This test stands before the IsEnabled check, so a living foe is marked even while its entity
    // is disabled.
    if (liveActor && (entity->GetHandle() == AIFocusTarget || hint == 10))
    {
        colour[0] = 1.0f, colour[1] = 0.0f, colour[2] = 0.0f, colour[3] = 1.0f;
        return kGlyphFoe;
    }
    if (!game->IsEnabled()) return kGlyphNone;
    if (hint == 2 || hint == 5)
    {
        MenuRgba(58, colour);
        return kGlyphObjective;
    }
    if (hint == 4)
    {
        MenuRgba(71, colour);
        return kGlyphTalk;
    }
    if (entity->GetFactory() == &CZoneLinkEntity::s_factory || hint == 9)
    {
        MenuRgba(59, colour);
        return kGlyphExit;
    }
    if (game->TestOption(CActionEntity::kOptExtraction))
    {
        MenuRgba(57, colour);
        return kGlyphExtraction;
    }
    if (game->TestOption(CActionEntity::kOptStash))
    {
        MenuRgba(57, colour);
        return kGlyphStash;
    }
    if (GetHud().GetSenseMode() && actor && entity->GetTeam() == kEnemyTeam &&
        (actor->IsUndying() || actor->GetHealth() > 0.0f))
    {
        const float t = GetHud().GetGameTime();
        // Red pulses once a second: 1.0 at the start of each second, 0.75 in the middle and back
        // to 1.0 at the end.
        colour[0] = 0.75f + 0.5f * std::fabs(0.5f - (t - std::floor(t)));
        colour[1] = colour[2] = 0.0f;
        colour[3] = 1.0f;
        sizeFactor = 0.33f;
        return kGlyphSense;
    }
    return kGlyphNone;
}

// Keeps handles instead of pointers, because an entity can disappear before the next refresh; Draw
// looks each handle up again and skips those that no longer resolve.
void CHudAutoMap::RefreshMarkers()
{
    m_iMarkers = 0;
    CStaticQuery* query = CreateQueryOfType(&CGameEntity::s_factory, 0);
    if (!query) return;
    while (CEntity* entity = query->GetFirst())
    {
        // The loop asks for the first entity each time, so each one must be taken out of the query
        // or the loop would not end.
        query->CombineEntity(kQueryRemove, entity->GetHandle());
        float colour[4];
        float size = 1.0f;
        // Once 32 markers are stored, the remaining entities are still drained from the query but
        // not added.
        if (m_iMarkers < kMarkers && ClassifyMarker(entity, colour, size) != kGlyphNone)
            m_auMarkers[m_iMarkers++] = entity->GetHandle();
    }
    ReleaseQuery(query);
}

bool CHudAutoMap::Update(float now)
{
    // The menu controller's pressed and held actions and its right stick; in an online
    // session only this machine's player's controller, since the other machines' players
    // drive controllers here too.
    SAutoMapInput input;
    if (GetNetPlayManager().IsSessionActive())
    {
        const CNetPlayer* local = GetNetPlayManager().GetLocalPlayer(true);
        // With no local player or no gamepad the input keeps its zero defaults, so the map still
        // follows the hero but can't be toggled or panned.
        if (const CController* own = local ? GetInput().GetGamepad(local->GetGameSlot()) : nullptr)
        {
            input.pressed = own->GetPressedMask();
            input.held = own->GetActionMask();
            input.axisX = own->GetAxis(2);
            input.axisY = own->GetAxis(3);
        }
    }
    else
    {
        IMenuMgr& menus = GetMenuMgr();
        input.pressed = menus.GetMenuButtons(false);
        int32_t controller = -1;
        input.held = menus.GetMenuHeldActions(controller, -1);
        input.axisX = menus.GetAxis(2, false, -1);
        input.axisY = menus.GetAxis(3, false, -1);
    }
    input.dt = GetGameObject().GetFrameTime();
    Step(now, input);
    return true;
}

// Runs one frame in a fixed order: marker list, focus, toggle, pan, then centre, rotation and
// model. Draw reads the shared view afterwards, so it must come after this.
void CHudAutoMap::Step(float now, const SAutoMapInput& input)
{
    IHud* hud = m_pOwner;
    // The list is emptied here and not in Draw, because the pan arrows below are noted in the same
    // list before Draw adds the markers and players.
    m_iDrawn = 0;
    if (!hud) return;
    CAutoMap& grid = GetAutoMap();
    SAutoMapShared& view = GetAutoMapShared();
    // The list is rebuilt every half second. The second test catches a clock that has gone back,
    // which would otherwise hold off the refresh until it caught up.
    if (now - m_fLastMarkerRefresh >= 0.5f || now < m_fLastMarkerRefresh)
    {
        m_fLastMarkerRefresh = now;
        RefreshMarkers();
    }
    const uint32_t pressed = input.pressed, held = input.held;
    const float ax = input.axisX, ay = input.axisY;

    CActor* hero = FocusHero();
    if (hero)
        grid.SetViewCenter(hero->GetOrigin());
    else
    {
        grid.SetViewCenter(*GetCamera().GetReferencePoint());
        // With no hero there is no movement to judge, so any pan is eased back to the camera's
        // focus.
        m_uRecentre = 1;
    }
    const bool allowed = hud->IsPlayInputAllowed();
    if (allowed && (pressed & (1u << kToggleAction))) ToggleModeWithFeedback();
    const float dt = input.dt;
    const SVec3 centre = *grid.GetViewCenter();
    SVec3 pan = *grid.GetPanOffset();
    if (!(allowed && (held & (1u << kPanAction))))
    {
        // The squared length is compared, so an offset of about 3.2 units or less is left as it
        // is. It also means panLength below isn't zero.
        if (pan.x * pan.x + pan.y * pan.y + pan.z * pan.z > 10.0f)
        {
            if (hero)
            {
                const SVec3 panned = VecOps::Add(centre, pan);
                const SVec3 toPanned = VecOps::Sub(panned, hero->GetOrigin());
                const SVec3& velocity = hero->GetVelocity();
                const float panLength = VecLength(pan), speed = VecLength(velocity);
                // The pan is dropped when the viewed point lies beyond the map's radius from the
                // hero or the hero stands still. The speed test also keeps zero out of the
                // division below.
                if (VecLength(toPanned) > view.radius || !(speed > 0.0f))
                    m_uRecentre = 1;
                else
                    m_uRecentre = VecOps::Dot(pan, velocity) / (panLength * speed) <= -0.3f ? 1 : 0;
            }
            if (m_uRecentre)
            {
                const float zero[3] = {0.0f, 0.0f, 0.0f};
                float values[3] = {pan.x, pan.y, pan.z};
                BlendFloatsToward(values, zero, 3, 0.3f, dt);
                pan = {values[0], values[1], values[2]};
                grid.SetPanOffset(pan);
            }
        }
    }
    else
    {
        // While the pan action is held, four arrows surround the map centre. Their angles show the
        // glyph convention used throughout: 0 points towards +z, a quarter turn towards +x.
        const SVec3& at = view.screenPosition;
        DrawArrow({at.x, at.y, at.z + 85.0f}, 20.0f, 0.0f, 0.5f);
        DrawArrow({at.x + 85.0f, at.y, at.z}, 20.0f, kPi / 2.0f, 0.5f);
        DrawArrow({at.x, at.y, at.z - 85.0f}, 20.0f, kPi, 0.5f);
        DrawArrow({at.x - 85.0f, at.y, at.z}, 20.0f, -kPi / 2.0f, 0.5f);
        m_uRecentre = 0;
        // Stick movement up to 0.5 on both axes is ignored, so a resting stick doesn't drift the
        // map.
        if (std::fabs(ax) > 0.5f || std::fabs(ay) > 0.5f)
        {
            // PanAndRotate works on a world point, so the offset is added to the centre before the
            // call and taken out again after it. The rotation is a local copy; the view's own
            // angle comes from the camera below.
            SVec3 p = VecOps::Add(centre, pan);
            float rotation = view.rotation;
            grid.PanAndRotate(p, rotation, ax, ay, 0.0f, dt, 2.0f);
            grid.SetPanTime(now - 5.0f);
            pan = VecOps::Sub(p, centre);
            grid.SetPanOffset(pan);
        }
    }
    view.centre = VecOps::Add(centre, pan);
    // Overrides whatever ToggleModeWithFeedback set above: the map is hidden while play input
    // isn't allowed and returns by itself, since the mode is kept.
    SetActive(GetMode() >= 1 && allowed);
    SVec3 forward, right, up;
    GetCamera().GetPosition(forward, right, up);
    // The quarter turn puts the camera's direction at the top of the map: a camera with yaw pi/2
    // gives rotation 0, so world +y points up.
    view.rotation = DirectionToAngles(forward).z - kPi / 2.0f;
    PlaceModel();
    grid.SetRotation(view.rotation);
}

void CHudAutoMap::DrawArrow(const SVec3& at, float size, float angle, float alpha)
{
    if (!m_pOwner) return;
    float colour[4];
    MenuRgba(0, colour);
    colour[3] = alpha;
    const float p[3] = {at.x, at.y, at.z};
    Glyph(p, size, colour, angle, kGlyphArrow);
}

void CHudAutoMap::Glyph(const float (&at)[3], float size, const float (&colour)[4], float angle, int32_t glyph)
{
    if (!m_pOwner) return;
    m_pOwner->DrawGlyphRect(at, size, colour, angle, uint16_t(glyph), 1, -1);
    // Keeps the x and z screen coordinates, as y is depth. The 72 places fit 32 markers with a
    // ping each, four pan arrows and four players; a glyph past that is drawn but not noted.
    if (m_iDrawn < kDrawnGlyphs) m_aDrawn[m_iDrawn++] = {uint16_t(glyph), at[0], at[2]};
}

// Foes, objectives and talks are important: they show on hidden ground too, and turn into an edge
// arrow when they lie off the map. Other markers are simply left out in both cases.
void CHudAutoMap::DrawMarker(CEntity* entity, int32_t glyph, const float (&colour)[4], float sizeFactor, float now)
{
    const SAutoMapShared& view = GetAutoMapShared();
    const bool important = glyph == kGlyphFoe || glyph == kGlyphObjective || glyph == kGlyphTalk;
    const SVec3& position = entity->GetOrigin();
    if (!important && GetAutoMap().IsAreaHidden(position, 240.0f)) return;
    // Turns the world offset by minus the view's rotation and scales it to the screen, with world
    // y becoming screen z. At rotation 0 and scale 0.05, a marker 100 units along x lands 5 units
    // to the right.
    const float c = std::cos(-view.rotation), s = std::sin(-view.rotation);
    const float dx = position.x - view.centre.x, dy = position.y - view.centre.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    const SVec3 offset{(dx * c - dy * s) * view.scale, 0.0f, (dx * s + dy * c) * view.scale};
    float tint[4] = {colour[0], colour[1], colour[2], view.alpha};
    float angle = 0.0f;
    // Changes a yaw, measured from +x, into a glyph angle, measured from the top. A foe facing the
    // same way as the camera has yaw rotation + pi/2, which gives 0, straight up.
    if (glyph == kGlyphFoe) angle = kPi / 2.0f - (entity->GetAngles().z - view.rotation);
    const SVec3& at = view.screenPosition;
    bool inside = false;
    // The corner map is a circle tested in world units; the large map is a rectangle tested in
    // screen units, inset by 8 on each side.
    if (view.mode == 1)
        inside = d < view.radius;
    else
    {
        const CDisplay& display = GetDisplay();
        const float hx = display.GetScreenCenterX() - 8.0f, hy = display.GetHalfHeight() / 2.0f - 8.0f;
        inside = std::fabs(offset.x) <= hx && std::fabs(offset.z) <= hy;
    }
    if (inside)
    {
        const float p[3] = {at.x + offset.x, at.y, at.z + offset.z};
        Glyph(p, view.markerSize * sizeFactor, tint, angle, glyph);
        if (glyph == kGlyphObjective)
        {
            // Each objective pings for one second in five, and the handle staggers them. With
            // handle % 5 = 3 and now = 12.5, phase is 15.5 mod 5 = 0.5, so the ping is twice the
            // marker size with alpha 0.375. It grows as it fades.
            const float phase = std::fmod(float(entity->GetHandle() % 5u) + now, 5.0f);
            if (phase < 1.0f)
            {
                const float a = 0.75f * (1.0f - phase);
                const float grey[4] = {a, a, a, a};
                Glyph(p, view.markerSize * phase * 4.0f * sizeFactor * sizeFactor, grey, 0.0f, kGlyphPing);
            }
        }
        return;
    }
    // The distance test keeps zero out of the division that follows.
    if (!important || !(d > 0.0f)) return;
    const float alpha = d > 1.5f * view.radius ? view.alpha * 0.5f : view.alpha;
    if (view.mode == 1)
    {
        // Shrinks the offset onto the circle: a target two radii away gives k = 0.5. The arrow's
        // angle points outwards along the same direction.
        const float k = view.radius / d;
        const float arrowAngle = kPi / 2.0f - (std::atan2(dy, dx) - view.rotation);
        DrawArrow({at.x + offset.x * k, at.y, at.z + offset.z * k}, view.markerSize, arrowAngle, alpha);
        return;
    }
    // The large map clamps them to its edge.
    const CDisplay& display = GetDisplay();
    const float hx = display.GetScreenCenterX() - 8.0f, hy = display.GetHalfHeight() / 2.0f - 8.0f;
    const float x = offset.x < -hx ? -hx : offset.x > hx ? hx : offset.x;
    const float y = offset.z < -hy ? -hy : offset.z > hy ? hy : offset.z;
    // Which side was overstepped on each axis, -1, 0 or 1; adding 1 gives the table index. A
    // marker outside the rectangle has at least one of them nonzero.
    const int32_t sx = offset.x < -hx ? -1 : offset.x > hx ? 1 : 0;
    const int32_t sy = offset.z < -hy ? -1 : offset.z > hy ? 1 : 0;
    // By [side in x][side in y]: left 0, right -pi, top pi/2, bottom -pi/2, and the corners.
    static constexpr float kEdge[3][3] = {{-kPi / 4.0f, 0.0f, kPi / 4.0f},
                                          {-kPi / 2.0f, 0.0f, kPi / 2.0f},
                                          {-3.0f * kPi / 4.0f, -kPi, 3.0f * kPi / 4.0f}};
    // Subtracting a quarter turn converts the table to the glyph convention: top pi/2 becomes 0,
    // and left 0 becomes -pi/2.
    DrawArrow({at.x + x, at.y, at.z + y}, 16.0f, kEdge[sx + 1][sy + 1] - kPi / 2.0f, alpha);
}

void CHudAutoMap::Draw()
{
    if (GetMode() == 0 || !m_bActive || !m_pOwner) return;
    const SAutoMapShared& view = GetAutoMapShared();
    const float now = m_pOwner->GetGameTime();
    for (int32_t i = 0; i < m_iMarkers; ++i)
    {
        CEntity* entity = GetEntity(m_auMarkers[i]);
        if (!entity) continue;
        float colour[4];
        float size = 1.0f;
        // The list can be half a second old, so the entity is classified again; one that has died
        // or been disabled since may give kGlyphNone and is skipped.
        const int32_t glyph = ClassifyMarker(entity, colour, size);
        if (glyph != kGlyphNone) DrawMarker(entity, glyph, colour, size, now);
    }
    const float c = std::cos(-view.rotation), s = std::sin(-view.rotation);
    for (int32_t player = 0; player < 4; ++player)
    {
        CActor* hero = GetPlayerHero(player);
        if (!IsLiveCharacter(hero)) continue;
        const float dx = hero->GetOrigin().x - view.centre.x, dy = hero->GetOrigin().y - view.centre.y;
        // Heroes beyond the radius get no glyph and no edge arrow, in the large map as well.
        if (LengthXY({dx, dy, 0.0f}) > view.radius) continue;
        float colour[4];
        // Each player slot has its own menu colour, from 14 for slot 0 to 17 for slot 3.
        MenuRgba(uint32_t(14 + player), colour);
        colour[3] = view.alpha;
        const float p[3] = {view.screenPosition.x + (dx * c - dy * s) * view.scale, view.screenPosition.y,
                            view.screenPosition.z + (dx * s + dy * c) * view.scale};
        Glyph(p, view.markerSize, colour, kPi / 2.0f - (hero->GetAngles().z - view.rotation), kGlyphPlayer);
    }
}
