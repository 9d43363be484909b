// The HUD components' behaviour: the timed message (fade, motion, drawing), the hero
// frames' state (tabs, rewards, orders, target panels, slots) and the combo announcement.
#include "ui/hud/HudComponents.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "ai/ActorAIDecision.h"
#include "app/Display.h"
#include "characters/items/InventorySystem.h"
#include "core/MathUtils.h"
#include "entities/World.h"
#include "game/session/GameObject.h"
#include "input/Input.h"
#include "simulator/Simulator.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// Components can be asked for the time before Init or after Shutdown, when there is no owner; the
// game's clock serves then.
float Now(const IHud* owner)
{
    return owner ? const_cast<IHud*>(owner)->GetGameTime() : GetGame()->GetGameTime();
}

float SquaredDistance(const SVec3& a, const SVec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// An exact comparison, since CHudMessage uses the zero vector as the sign for no movement target.
// A message therefore can't be sent to exactly (0, 0, 0) through targetPosition.
bool IsZero(const SVec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// The player slot whose hero plays the actor's character; -1 for none.
int32_t PlayerOfActor(const CActor* actor)
{
    const SCharacterRecord* record = actor ? actor->GetStatRecord() : nullptr;
    return record ? GetGame()->FindPlayerByName(record->m_name.c_str()) : -1;
}
} // namespace

// ---- CHudMessage ----

void CHudMessage::Init(IHud* owner)
{
    m_pOwner = owner;
    m_bActive = false;
}

void CHudMessage::Shutdown(bool)
{
    m_bActive = false;
    m_pOwner = nullptr;
}

void CHudMessage::SetLifetime(float seconds)
{
    // A positive lifetime becomes an end time on the HUD clock; zero or less is stored as it is
    // and means no expiry in Update. SetLifetime(3) at time 100 gives an end time of 103 and a
    // fade start of 102.7.
    endTime = seconds > 0.0f ? seconds + Now(m_pOwner) : seconds;
    fadeStart = endTime - 0.3f;
}

// Moves both times together, so the length of the fade stays the same.
void CHudMessage::ShiftTimes(float dt)
{
    if (!m_bActive) return;
    endTime += dt;
    fadeStart += dt;
}

bool CHudMessage::Update(float now)
{
    if (holdTime > 0.0f)
    {
        if (holdTime < now)
        {
            m_bActive = false;
            return true;
        }
        m_bActive = true;
        holdTime = 0.0f;
    }
    if (m_bActive)
    {
        // Only a positive end time can expire. Before that, a message with kFadeOut fades
        // linearly: with a fade start of 102.7 and an end of 103, fade is 0.5 at 102.85.
        if (endTime > 0.0f && now >= endTime)
        {
            endTime = 0.0f;
            m_bActive = false;
        }
        else if ((flags & kFadeOut) && IsFading(now))
            fade = 1.0f - (now - fadeStart) / (endTime - fadeStart);
    }
    if (m_bActive && !IsZero(targetPosition))
    {
        // The anchor covers a fraction of the remaining way each frame and would not quite arrive,
        // so it snaps once it is within one unit. Clearing the target ends the movement.
        if (SquaredDistance(m_vAnchor, targetPosition) <= 1.0f)
        {
            m_vAnchor = targetPosition;
            targetPosition = {};
        }
        else
        {
            // The share of the remaining way covered this frame: 0.16 for a 0.016 second frame.
            // The clamp makes a frame of 0.1 seconds or longer land on the target without passing
            // it.
            float t = GetGame()->GetFrameTime() * 10.0f;
            t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
            m_vAnchor.x += (targetPosition.x - m_vAnchor.x) * t;
            m_vAnchor.y += (targetPosition.y - m_vAnchor.y) * t;
            m_vAnchor.z += (targetPosition.z - m_vAnchor.z) * t;
        }
    }
    return m_bActive;
}

void CHudMessage::Draw()
{
    if (!m_bActive || !m_pOwner) return;
    // The fade scales the alpha alone; the colour itself is unchanged.
    const float rgba[4] = {colour[0], colour[1], colour[2], colour[3] * fade};
    const CDisplay& display = GetDisplay();
    const int32_t w = layoutWidth > 0 ? layoutWidth : int32_t(display.GetSafeRight() - display.GetSafeLeft());
    // Layout and drawing both work on this copy. Text longer than 255 characters is cut.
    char laid[256];
    snprintf(laid, sizeof(laid), "%s", text);
    CFontMgr& fonts = GetFontMgr();
    const float h = fonts.LayoutText(float(w), laid, font, true, 1.0f);
    float x = m_vAnchor.x, y = m_vAnchor.z;
    if (alignment == 2)
        x += float(w);
    else if (alignment == 1)
    {
        // The height of a single letter stands for one line. Centred text is moved by its height
        // beyond that line, so one line stays at the anchor and three lines shift y by the height
        // of two.
        char one[2] = "A";
        x -= float(w / 2);
        y += h - fonts.LayoutText(float(w), one, font, true, 1.0f);
    }
    if (CTextLayer* layer = m_pOwner->GetTextLayer())
        layer->DrawText(font, int32_t(x), int32_t(y), w, int32_t(h), 1.0f, alignment, rgba, laid);
}

// ---- CHudFrames ----

void CHudFrames::Init(IHud* owner)
{
    m_pOwner = owner;
    // Without an owner the input maps and target displays are left uninitialised.
    if (!owner) return;
    for (int32_t i = 0; i < kHeroes; ++i)
    {
        heroes[i].inputMap.Init(owner);
        targetPanels[i].target.Init(owner);
    }
    ReleaseHeadModels();
}

void CHudFrames::Shutdown(bool)
{
    SetActive(false);
    for (int32_t i = 0; i < kHeroes; ++i)
    {
        heroes[i].inputMap.Shutdown(false);
        targetPanels[i].target.Shutdown(false);
    }
    ReleaseHeadModels();
}

// Each model is detached from the HUD before its release, so the HUD doesn't hold a released
// model. Clearing the pointer makes a second call skip the record, which lets both Init and
// Shutdown call this.
void CHudFrames::ReleaseHeadModels()
{
    for (SHudHeroRecord& hero : heroes)
    {
        if (!hero.headModel) continue;
        if (m_pOwner) m_pOwner->DetachModel(hero.headModel, false);
        ReleaseModel(hero.headModel);
        hero.headModel = nullptr;
        hero.headModelRecord = nullptr;
    }
}

void CHudFrames::SetActive(bool on)
{
    m_bActive = on;
    // Turning the frames off hides the head models; turning them on doesn't show them here.
    if (!on) HideHeadModels();
}

// Clears what the frames display but keeps the head models themselves: they are hidden and their
// record is forgotten, not released.
void CHudFrames::ResetState()
{
    for (int32_t i = 0; i < kHeroes; ++i)
    {
        targetPanels[i].target.SetActive(false);
        SHudHeroRecord& hero = heroes[i];
        hero.headModelRecord = nullptr;
        hero.shownHealth = hero.shownEnergy = 0.0f;
        hero.commandHoldTime = hero.commandTime = 0.0f;
        hero.command = 0;
        hero.specialReadyTime = hero.specialValue = hero.specialValueTime = 0.0f;
        hero.reward = 0;
        hero.rewardTime = 0.0f;
        hero.specialWasReady = false;
    }
    for (SHudCounterTab& tab : tabs)
        tab = SHudCounterTab();
    ResetSlots();
    // Must follow the loop that resets the tabs, because that assignment also wipes the kind,
    // glyph and colour set here.
    InitCounterTabs();
    HideHeadModels();
}

void CHudFrames::ResetSlots()
{
    for (SHudSlot& slot : slots)
        slot = SHudSlot();
    const CDisplay& display = GetDisplay();
    // Slots 10 to 13 start together at the screen's centre line. Current and target are equal, so
    // nothing moves until a target is changed.
    for (int32_t i = 10; i <= 13; ++i)
    {
        const float at[4] = {display.GetScreenCenterX(), 0.0f, display.GetScreenTop() + 100.0f, 0.0f};
        for (int32_t k = 0; k < 4; ++k)
            slots[i].current[k] = slots[i].target[k] = at[k];
    }
    // Slots 18 to 24 wait 200 units to the right of the safe area, from where a new target can
    // bring them in.
    for (int32_t i = 18; i <= 24; ++i)
    {
        const float at[4] = {display.GetSafeRight() + 200.0f, 0.0f, display.GetSafeBottom(), 0.0f};
        for (int32_t k = 0; k < 4; ++k)
            slots[i].current[k] = slots[i].target[k] = at[k];
    }
}

void CHudFrames::InitCounterTabs()
{
    const float* colour = GetMenuMgr().GetColor(0, 1.0f, 1.0f);
    for (int32_t k = 0; k < kTabs; ++k)
    {
        SHudCounterTab& tab = tabs[k];
        for (int32_t c = 0; c < 4; ++c)
            tab.colour[c] = colour ? colour[c] : 1.0f;
        // The kind is the tab's index and picks its value in GetTabValue: 0 the mission timer, 1
        // the score, 2 the primary player's money, and from 3 on the money of player kind - 3.
        tab.kind = uint8_t(k);
        tab.glyph = k == 0 ? 90 : k == 1 ? 92 : 91;
        tab.alignFlags = 0;
        tab.textLine = 0;
    }
}

bool CHudFrames::Update(float now)
{
    IGame& game = *GetGame();
    for (int32_t i = 0; i < kHeroes; ++i)
    {
        SHudHeroRecord& record = heroes[i];
        // The claims are made anew each frame, so a hero who left or passed to AI control doesn't
        // keep its input map's player.
        record.inputMap.player = -1;
        record.taken = false;
        const CActor* hero = GetPlayerHero(i);
        if (hero)
        {
            record.taken = true;
            // An AI-controlled hero still takes its record, but the input map keeps player -1.
            if (!hero->IsAiControlled())
            {
                record.inputMap.player = hero->GetPlayerIndex();
                record.inputMap.Update(now);
            }
        }
        const int32_t player = hero ? hero->GetPlayerIndex() : -1;
        const IController* controller = player >= 0 ? GetInput().GetController(player) : nullptr;
        if (!hero || player < 0 || hero->IsAiControlled() || !controller)
            record.commandHoldTime = 0.0f;
        else if (controller->GetActionMask() & (1u << 13))
            record.commandHoldTime += game.GetFrameTime();
        else
            record.commandHoldTime = 0.0f;
        // AddReward renews rewardTime, so the total disappears three seconds after the latest
        // reward and not the first.
        if (now - record.rewardTime > 3.0f) record.reward = 0;
    }
    // An actor among the player heroes that plays no player's character takes the first
    // record no hero took.
    for (int32_t j = 0; j < kHeroes; ++j)
    {
        // This pass needs the finished taken flags of the loop above; merged with it, an actor
        // could take a record whose own hero comes later.
        const CActor* actor = GetActor(game.GetPlayerHeroName(j));
        if (!actor || PlayerOfActor(actor) >= 0) continue;
        for (SHudHeroRecord& record : heroes)
        {
            if (record.taken) continue;
            record.taken = true;
            // The player is the slot j of the actor, which can differ from the index of the record
            // it was given.
            record.inputMap.player = j;
            record.inputMap.Update(now);
            break;
        }
    }
    BlendSlots();
    return true;
}

void CHudFrames::BlendSlots()
{
    IGame& game = *GetGame();
    float scale = game.GetEffectiveTimeScale();
    // A stopped game has scale 0; using 1 instead avoids dividing by zero.
    if (scale == 0.0f) scale = 1.0f;
    // Takes the time scale out of the frame time, so slow motion doesn't slow the slots: 0.004
    // seconds at scale 0.25 counts as 0.016.
    const float dt = game.GetFrameTime() / scale;
    for (SHudSlot& slot : slots)
        BlendFloatsToward(slot.current, slot.target, 4, slot.target[3], dt);
}

// Reading can also change the slot: once the current position is close to the target or to the
// caller's reference, it jumps to the target. An index out of range gives the zero vector.
SVec3 CHudFrames::GetSlotPosition(int32_t i, const SVec3& reference)
{
    if (i < 0 || i >= kSlots) return {};
    SHudSlot& slot = slots[i];
    const SVec3 current{slot.current[0], slot.current[1], slot.current[2]};
    const SVec3 target{slot.target[0], slot.target[1], slot.target[2]};
    // Compared with squared distances, and growing with the slot's blend rate, its fourth value: a
    // rate of 4 gives 0.04, which is a distance of 0.2.
    const float limit = 0.01f * slot.target[3];
    if (SquaredDistance(current, reference) <= limit || SquaredDistance(current, target) <= limit)
    {
        for (int32_t k = 0; k < 4; ++k)
            slot.current[k] = slot.target[k];
        return target;
    }
    return current;
}

// The basis and maximum are optional outputs. The maximum is written for kind 1 alone, so a caller
// has to preset it for the others.
float CHudFrames::GetTabValue(const SHudCounterTab& tab, float* basis, float* maximum) const
{
    float value = 0.0f;
    switch (tab.kind)
    {
    case 0:
    {
        float remaining = 0.0f;
        GetGameObject().GetMissionTimer(&remaining, nullptr, nullptr);
        value = remaining;
        break;
    }
    case 1:
    {
        // The shown value is the score on top of the score count, and the count by itself is
        // passed out as the maximum.
        const float base = float(GetSimulator().GetScoreCount());
        value = base + float(GetSimulator().GetScore());
        if (maximum) *maximum = base;
        break;
    }
    case 2:
        value = float(GetInventorySystem().GetMoney(
            uint32_t(GetInput().GetPlayerForController(GetInput().GetPrimaryController()))));
        break;
    default:
        value = float(GetInventorySystem().GetMoney(uint32_t(tab.kind - 3)));
        break;
    }
    if (basis)
    {
        // The basis is the gain since startValue but at least 10. StartTabCount divides by it, so
        // it must not be zero.
        const float gain = value - tab.startValue;
        *basis = gain > 10.0f ? gain : 10.0f;
    }
    return value;
}

void CHudFrames::StartTabCount(int32_t k, float amount)
{
    if (k < 0 || k >= kTabs) return;
    SHudCounterTab& tab = tabs[k];
    const float now = Now(m_pOwner);
    // A count still running isn't restarted, so a gain that arrives meanwhile doesn't throw the
    // display back.
    if (tab.countEndTime > 0.0f && tab.countEndTime >= now) return;
    tab.startTime = now;
    // The start value has to be set before the second GetTabValue call, whose basis depends on it.
    // With 150 after a gain of 50, it starts at 100 with basis 50 and lasts one second; a gain of
    // 4 uses basis 10 and lasts 0.4 seconds.
    tab.startValue = GetTabValue(tab, nullptr, nullptr) - amount;
    float basis = 10.0f;
    const float value = GetTabValue(tab, &basis, nullptr);
    tab.countEndTime = now + (value - tab.startValue) / basis;
}

int32_t CHudFrames::FormatTabValue(const SHudCounterTab& tab, char* buffer, int32_t size, float value) const
{
    if (!buffer || size <= 0) return 0;
    int32_t n;
    if (tab.kind == 0)
    {
        // Both parts are cut to whole numbers, so 125.7 gives 2 minutes and 5 seconds, shown as
        // 2:05.
        const int32_t minutes = int32_t(value / 60.0f), seconds = int32_t(std::fmod(value, 60.0f));
        char prefix[8] = {};
        if (minutes < 1) snprintf(prefix, sizeof(prefix), "~%02d", 6);
        n = snprintf(buffer, size_t(size), "%s%2d:%02d", prefix, minutes, seconds);
    }
    else
        n = snprintf(buffer, size_t(size), "%.0f", double(value));
    // snprintf returns the length the full text would have had, so this turns it into the length
    // actually stored: five characters in a buffer of size 4 give 3. An error gives 0.
    return n < 0 ? 0 : n >= size ? size - 1 : n;
}

// For the timer tab this also updates state: while at least one whole second remains, it stores
// the start time and value, and at zero they keep their last values.
bool CHudFrames::IsTabVisible(SHudCounterTab& tab)
{
    if (tab.kind == 0)
    {
        float remaining = 0.0f;
        if (!GetGameObject().GetMissionTimer(&remaining, nullptr, nullptr)) return false;
        const float whole = std::trunc(remaining);
        if (whole > 0.0f)
        {
            tab.startTime = Now(m_pOwner) - 0.5f;
            tab.startValue = whole;
        }
        return true;
    }
    // Outside comic missions the score tab stays hidden until the score count reaches 1. Past this
    // test it needs a start time, like the money tabs.
    if (tab.kind == 1 && !GetSimulator().IsComicMission() && GetSimulator().GetScoreCount() < 1) return false;
    return tab.startTime > 0.0f;
}

void CHudFrames::AddReward(int32_t amount, uint32_t entity)
{
    const float now = Now(m_pOwner);
    // If the handle finds an actor, the reward goes to that player's record alone, and is dropped
    // if the actor plays no player's character. Without an actor, every record gets the full
    // amount.
    if (const CActor* actor = GetActor(entity))
    {
        const int32_t player = PlayerOfActor(actor);
        if (player < 0 || player >= kHeroes) return;
        heroes[player].reward += amount;
        heroes[player].rewardTime = now;
        return;
    }
    for (SHudHeroRecord& hero : heroes)
    {
        hero.reward += amount;
        hero.rewardTime = now;
    }
}

void CHudFrames::SetHeroCommand(int32_t order, uint32_t entity)
{
    const CActor* hero = GetActor(entity);
    // An order without a valid actor goes to the hero of the primary controller's player.
    if (!hero) hero = GetPlayerHero(GetInput().GetPlayerForController(GetInput().GetPrimaryController()));
    if (!hero) return;
    // An actor without a player index is matched by its character instead.
    const int32_t player = hero->GetPlayerIndex() >= 0 ? hero->GetPlayerIndex() : PlayerOfActor(hero);
    if (player < 0 || player >= kHeroes) return;
    heroes[player].command = order;
    heroes[player].commandTime = Now(m_pOwner);
}

void CHudFrames::SetTargetPanel(int32_t i, uint32_t target, uint32_t source)
{
    if (i < 0 || i >= kHeroes) return;
    // A target appears in one panel at a time: the request is refused while another panel shows
    // it, unless that panel's source is found and dead. A target of 0 skips the search and goes
    // straight to SetTarget.
    for (int32_t j = 0; j < kHeroes && target; ++j)
    {
        if (j == i || targetPanels[j].target.GetTarget() != target) continue;
        const CActor* other = GetActor(targetPanels[j].target.GetSource());
        if (!other || !other->IsDead()) return;
    }
    targetPanels[i].target.SetTarget(target, source);
}

void CHudFrames::HideTargetPanels()
{
    for (SHudTargetPanel& panel : targetPanels)
        panel.target.SetActive(false);
}

// Asking for the anchor also marks the input map as wanted and pings it, so this isn't a plain
// getter. If no human-controlled hero has this player index, out is the zero vector; the returned
// reference is out itself.
SVec3& CHudFrames::GetInputMapAnchor(SVec3& out, int32_t player)
{
    out = {};
    for (int32_t i = 0; i < kHeroes; ++i)
    {
        const CActor* hero = GetPlayerHero(i);
        if (!hero || hero->IsAiControlled() || hero->GetPlayerIndex() != player) continue;
        CHudInputMap& map = heroes[i].inputMap;
        map.wanted = 1;
        map.Ping(Now(m_pOwner));
        out = map.m_vAnchor;
        return out;
    }
    return out;
}

void CHudFrames::ShowPowerChoices(const SPowerList* list, uint32_t entity)
{
    const CActor* actor = GetActor(entity);
    if (!actor) return;
    // Matches on the player that Update assigned to each input map, so it depends on Update having
    // run since the heroes last changed.
    for (SHudHeroRecord& hero : heroes)
        if (hero.inputMap.player == actor->GetPlayerIndex()) hero.inputMap.ShowPowerChoices(list);
}
