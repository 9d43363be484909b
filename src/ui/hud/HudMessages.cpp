// The HUD's timed entries: the message pool, the button-hint pool and the floating
// numbers and texts (score popups and damage numbers), with their reuse rules.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "actors/Actor.h"
#include "app/Display.h"
#include "core/Text.h"
#include "core/data/Strings.h"
#include "game/camera/Camera.h"
#include "game/options/Options.h"
#include "game/session/GameObject.h"
#include "ui/hud/FontMgr.h"
#include "ui/hud/Hud.h"
#include "ui/menus/MenuMgr.h"

namespace
{
// Manages three pools of timed HUD entries: messages, button hints and floating popups. A full
// pool can give up an old entry for a new one, each by its own rule. Messages and hints are known
// to callers by an id, found by walking the pool, with 0 for none. Popups have no id:
// AddScorePopup and ShowDamageNumber fill them, and DrawScorePopups ages, removes, stacks and
// draws them, so they expire only when it runs.
bool FloatingNumbersOn()
{
    return GetOptions().GetSwitch(COptions::kDisplayDamage);
}

// Cuts the text to 19 characters and the ending zero; null gives an empty text.
void CopyText(char (&out)[20], const char* text)
{
    snprintf(out, sizeof(out), "%s", text ? text : "");
}
} // namespace

// ---- Messages ----

int32_t CHud::FindMessageIndex(int32_t id) const
{
    // 0 is the id of no message, so it must not match an entry whose id was never set.
    if (id == 0) return -1;
    for (int32_t i = m_messages.First(); i >= 0; i = m_messages.Next(i))
        if (m_messages[i].id == id) return i;
    return -1;
}

const CHudMessage* CHud::FindMessage(int32_t id) const
{
    const int32_t i = FindMessageIndex(id);
    return i >= 0 ? &m_messages[i] : nullptr;
}

const CHudMessage* CHud::GetMessageAt(int32_t n) const
{
    // n counts down along the pool's own order. A negative n never reaches 0 and ends in null,
    // like one past the end.
    for (int32_t i = m_messages.First(); i >= 0; i = m_messages.Next(i), --n)
        if (n == 0) return &m_messages[i];
    return nullptr;
}

const CHudMessage* CHud::FindMessageByText(const char* text) const
{
    // Compares with the text as SetMessage stored it, so a message of type 3 has to be asked for
    // in capitals. Null finds nothing.
    for (int32_t i = m_messages.First(); i >= 0 && text; i = m_messages.Next(i))
        if (std::strcmp(m_messages[i].text, text) == 0) return &m_messages[i];
    return nullptr;
}

const char* CHud::GetNewestMessageText() const
{
    // Looks up the last id given out: once that message is gone the result is empty, even if older
    // ones are still in the pool.
    const CHudMessage* message = FindMessage(m_iLastMessageId);
    return message ? message->text : "";
}

int32_t CHud::AddMessage(const char* text, float lifetime, const float* colour, uint32_t type)
{
    int32_t index = m_messages.Add();
    if (index < 0)
    {
        // Full: the message of the same type that ends first makes room.
        float earliest = GetGameTime() + 1000.0f;
        // Only messages of the same type can be pushed out, and only those ending within 1000 s.
        // If there is none, the new message is dropped and 0 returned.
        for (int32_t i = m_messages.First(); i >= 0; i = m_messages.Next(i))
            if (m_messages[i].type == type && m_messages[i].endTime < earliest)
            {
                earliest = m_messages[i].endTime;
                index = i;
            }
        if (index < 0) return 0;
        m_messages[index] = CHudMessage();
    }
    CHudMessage& message = m_messages[index];
    message.Init(this);
    // Ids start at 1, because 0 means no message.
    m_iLastMessageId = m_iLastMessageId + 1 < 1 ? 1 : m_iLastMessageId + 1;
    message.id = m_iLastMessageId;
    // The id has to be stored before this call: SetMessage looks it up and calls back here when it
    // is not found.
    return SetMessage(message.id, text, lifetime, colour, type);
}

int32_t CHud::SetMessage(int32_t id, const char* text, float lifetime, const float* colour, uint32_t type)
{
    const int32_t index = FindMessageIndex(id);
    // An unknown or expired id makes a new message under a new id, so callers must keep the
    // returned value rather than the one they passed.
    if (index < 0) return AddMessage(text, lifetime, colour, type);
    CHudMessage& message = m_messages[index];
    snprintf(message.text, sizeof(message.text), "%s", text ? text : "");
    // Both steps work on the stored copy, after it has been cut to the buffer's size, and leave
    // the caller's text alone.
    if (type == 3) StrUpper(message.text);
    if (type == 4) GetFontMgr().LayoutText(300.0f, message.text, 0, true, 1.0f);
    for (int32_t c = 0; c < 4; ++c)
        message.colour[c] = colour ? colour[c] : 1.0f;
    message.fade = 1.0f;
    message.type = uint8_t(type);
    // Clears any earlier hold, which is why ShowUniqueMessage sets its own only after the message
    // exists.
    message.holdTime = 0.0f;
    message.SetLifetime(lifetime);
    message.SetActive(true);
    return id;
}

int32_t CHud::ShowUniqueMessage(const char* text, float hold, float lifetime, const float* colour,
                                uint32_t type)
{
    int32_t index = -1;
    // A message already showing this text is reused: only its hold is renewed, while its colour,
    // type and lifetime stay. Null text skips the search and makes a new, empty message.
    for (int32_t i = m_messages.First(); i >= 0 && text; i = m_messages.Next(i))
        if (m_messages[i].id != 0 && std::strcmp(m_messages[i].text, text) == 0) index = i;
    if (index < 0)
    {
        const int32_t id = AddMessage(text, lifetime, colour, type);
        // The pool was full and no message of this type could make room.
        if (id == 0) return 0;
        index = FindMessageIndex(id);
    }
    m_messages[index].holdTime = GetGameTime() + hold;
    return m_messages[index].id;
}

bool CHud::GetMessageText(int32_t id, char* buffer, int32_t size)
{
    const int32_t index = FindMessageIndex(id);
    // On failure the buffer is left untouched.
    if (index < 0 || !buffer || size <= 0) return false;
    snprintf(buffer, size_t(size), "%s", m_messages[index].text);
    return true;
}

// ---- Button hints ----

int32_t CHud::FindEventIndex(int32_t id) const
{
    if (id == 0) return -1;
    for (int32_t i = m_events.First(); i >= 0; i = m_events.Next(i))
        if (m_events[i].id == id) return i;
    return -1;
}

const CHudEvent* CHud::FindEvent(int32_t id) const
{
    const int32_t i = FindEventIndex(id);
    return i >= 0 ? &m_events[i] : nullptr;
}

int32_t CHud::ShowButtonHint(uint32_t type, float duration, const uint32_t* params)
{
    int32_t index = m_events.Add();
    if (index < 0)
    {
        float earliest = GetGameTime() + 1000.0f;
        // Unlike messages, a hint of whatever type can be pushed out.
        for (int32_t i = m_events.First(); i >= 0; i = m_events.Next(i))
            if (m_events[i].endTime < earliest)
            {
                earliest = m_events[i].endTime;
                index = i;
            }
        // If no hint ends within 1000 s, the first one goes, so a full pool still takes the new
        // hint.
        if (index < 0) index = m_events.First();
        m_events[index] = CHudEvent();
    }
    CHudEvent& event = m_events[index];
    event.Init(this);
    event.type = type;
    if (params) std::memcpy(event.params, params, sizeof(event.params));
    m_iLastEventId = m_iLastEventId + 1 < 1 ? 1 : m_iLastEventId + 1;
    event.id = m_iLastEventId;
    // Sets the end time and activates the hint; it finds the entry by the id stored just above.
    UpdateButtonHint(event.id, duration, params);
    return event.id;
}

int32_t CHud::UpdateButtonHint(int32_t id, float duration, const uint32_t* params)
{
    const int32_t index = FindEventIndex(id);
    if (index < 0) return 0;
    // A duration of 0 takes the hint away, and the returned 0 tells the caller that its id is no
    // longer valid.
    if (duration == 0.0f)
    {
        m_events.Remove(index);
        return 0;
    }
    CHudEvent& event = m_events[index];
    // A positive duration becomes a moment on the game clock: 3 at time 10 ends at 13. A negative
    // one is stored as it is, not as a moment. Null params keep the earlier ones.
    event.endTime = duration > 0.0f ? GetGameTime() + duration : duration;
    if (params) std::memcpy(event.params, params, sizeof(event.params));
    event.SetActive(true);
    return id;
}

// ---- Popups ----

const SHudPopup* CHud::GetPopupAt(int32_t n) const
{
    for (int32_t i = m_popups.First(); i >= 0; i = m_popups.Next(i), --n)
        if (n == 0) return &m_popups[i];
    return nullptr;
}

int32_t CHud::AllocScorePopup()
{
    int32_t index = m_popups.Add();
    if (index >= 0) return index;
    // The pool is full: the popup with the least life left is removed and its place taken. On a
    // tie the first in the list goes.
    int32_t least = -1;
    for (int32_t i = m_popups.First(); i >= 0; i = m_popups.Next(i))
        if (least < 0 || m_popups[i].lifeLeft < m_popups[least].lifeLeft) least = i;
    m_popups.Remove(least);
    return m_popups.Add();
}

// Rounds away from zero, so a small hit never reads 0: 0.3 gives 1 and 12.2 gives 13. A negative
// amount is shown with a plus, so -12.2 gives +13. Exactly 0 gives an empty text.
void FormatPopupAmount(char (&out)[20], float amount)
{
    if (amount > 0.0f && amount < 1.0f)
        snprintf(out, sizeof(out), "1");
    else if (amount < 0.0f && amount > -1.0f)
        snprintf(out, sizeof(out), "+1");
    else if (amount == 0.0f)
        out[0] = 0;
    else if (amount >= 1.0f)
        snprintf(out, sizeof(out), "%d", int32_t(std::ceil(amount)));
    else
        snprintf(out, sizeof(out), "+%d", int32_t(std::ceil(-amount)));
}

bool CHud::AddScorePopup(const char* text, const float (&position)[3], const float (&colour)[3],
                         float lifetime, bool force)
{
    // Returns true even when nothing is shown, so the result does not tell whether a popup was
    // made.
    if (!FloatingNumbersOn() && !force) return true;
    const int32_t index = AllocScorePopup();
    if (index < 0) return true;
    SHudPopup& popup = m_popups[index];
    CopyText(popup.text, text);
    // Target 0 keeps a later damage number on a real target from being added to this popup.
    popup.target = 0;
    popup.worldPos = {position[0], position[1], position[2]};
    popup.startHeight = position[2];
    for (int32_t c = 0; c < 3; ++c)
        popup.colour[c] = colour[c];
    popup.amount = 0.0f;
    popup.pulse = 0.0f;
    popup.lifeTotal = popup.lifeLeft = lifetime;
    return true;
}

void CHud::ShowDamageNumber(float amount, uint32_t target, uint32_t source, bool alternate, bool critical,
                            uint32_t typeMask, bool flag1, bool textOnly)
{
    if (!FloatingNumbersOn() || amount == 0.0f) return;
    const CActor* targetActor = GetActor(target);
    const CActor* sourceActor = GetActor(source);
    const bool targetIsPlayer = targetActor && !targetActor->IsAiControlled();
    // Shown when the target or the source is an actor not run by the AI. A number from an AI
    // source on another target needs IsVorkanActive; one without a source actor is hidden unless
    // the target counts.
    bool shown = targetIsPlayer;
    if (sourceActor && !sourceActor->IsAiControlled())
        shown = true;
    else if (sourceActor && GetGame()->IsVorkanActive())
        shown = true;
    if (!shown) return;
    const float now = GetGameTime();
    for (int32_t i = m_popups.First(); i >= 0; i = m_popups.Next(i))
    {
        SHudPopup& popup = m_popups[i];
        // Only a popup made at the same game time, for the same target and with the same alternate
        // flag, takes up this hit. The exact comparison works because both values come from the
        // same clock.
        if (popup.createdAt != now || popup.target != target || ((popup.flags & 1) != 0) != alternate)
            continue;
        // A text popup is already there and wins over later numbers and texts of that moment.
        if (popup.flags & 4) return;
        if (!textOnly)
        {
            if (critical)
            {
                popup.colour[0] = popup.colour[1] = 1.0f;
                popup.colour[2] = 0.5f;
                popup.pulse = 0.25f;
            }
            // Hits are summed before rounding: 12.2 and 5.1 read 18, not 13 + 6 = 19. The life
            // starts afresh.
            popup.amount += amount;
            popup.lifeTotal = popup.lifeLeft = 0.5f;
            FormatPopupAmount(popup.text, popup.amount);
            return;
        }
        // A text replaces the number of the same moment. The loop has to end here, as the removed
        // entry can no longer lead to the next one.
        m_popups.Remove(i);
        break;
    }
    const int32_t index = AllocScorePopup();
    if (index < 0) return;
    SHudPopup& popup = m_popups[index];
    // Bit 0 separates the alternate numbers in the search above, and bit 2 marks a text that later
    // hits must not overwrite.
    popup.flags = uint8_t((alternate ? 1 : 0) | (flag1 ? 2 : 0) | (textOnly ? 4 : 0));
    popup.amount = amount;
    bool typeColour = true;
    if (textOnly && !alternate)
    {
        CopyText(popup.text, GetStrings().Get(140));
        // Gives the text the pulse of a critical hit and, with no type colour, its pale yellow.
        critical = true;
        typeColour = false;
    }
    else
        FormatPopupAmount(popup.text, amount);
    popup.target = target;
    SVec3 at = targetActor ? targetActor->GetOrigin() : SVec3{};
    if (!targetActor)
        if (CEntity* entity = GetEntity(target)) at = entity->GetOrigin();
    // 25 units above the origin of the actor, or else of the entity; with neither, above the
    // world's zero point.
    at.z += 25.0f;
    popup.worldPos = at;
    popup.startHeight = at.z;
    popup.createdAt = now;
    uint32_t colourId = 0;
    if (typeColour)
    {
        // The first matching group wins, whatever other bits are set: 0x1001 has a bit in the low
        // byte and takes colour 22, not 24.
        if (typeMask & 0x000000FFu)
            colourId = 22;
        else if (typeMask & 0x0000F000u)
            colourId = 24;
        else if (typeMask & 0x00000F00u)
            colourId = 23;
        else if (typeMask & 0x00FF0000u)
            colourId = 26;
        else if (typeMask & 0x0F000000u)
            colourId = 25;
    }
    auto set = [&](float r, float g, float b)
    {
        popup.colour[0] = r;
        popup.colour[1] = g;
        popup.colour[2] = b;
    };
    // A type colour comes before the choice by sign, critical or alternate. A critical hit still
    // gets its pulse at the end.
    if (colourId)
    {
        const float* c = GetMenuMgr().GetColor(colourId, 1.0f, 1.0f);
        set(c ? c[0] : 1.0f, c ? c[1] : 1.0f, c ? c[2] : 1.0f);
    }
    else if (!alternate && amount >= 0.0f)
    {
        if (critical)
            set(1.0f, 1.0f, 0.5f);
        else if (targetActor && targetActor->IsAiControlled())
            set(0.8f, 0.7f, 0.7f);
        else
            set(0.8f, 0.3f, 0.3f);
    }
    else if (!alternate)
    {
        FormatPopupAmount(popup.text, amount);
        set(0.4f, 0.9f, 0.4f);
    }
    else if (amount < 0.0f)
        set(0.6f, 0.6f, 0.9f);
    else
        set(0.4f, 0.4f, 0.9f);
    popup.lifeTotal = popup.lifeLeft = 0.5f;
    if (critical) popup.pulse = 0.25f;
}

void CHud::DrawScorePopups(float dt)
{
    // Stacking moves the copies only, so the popups in the pool keep the positions projected from
    // the world.
    SHudPopup copies[kPopups];
    int32_t count = 0;
    const CDisplay& display = GetDisplay();
    const float halfW = display.GetHalfWidth() / 2.0f, halfH = display.GetHalfHeight() / 2.0f;
    CFontMgr& fonts = GetFontMgr();
    for (int32_t i = m_popups.First(); i >= 0;)
    {
        // Taken before a possible Remove, after which i can no longer be followed.
        const int32_t next = m_popups.Next(i);
        SHudPopup& popup = m_popups[i];
        popup.lifeLeft -= dt;
        // Removing a popup without a total life also keeps the fade below from dividing by zero.
        if (popup.lifeLeft <= 0.0f || popup.lifeTotal <= 0.0f)
        {
            m_popups.Remove(i);
            i = next;
            continue;
        }
        // Rises 10 world units per second, so a damage number climbs about 5 in its half second.
        popup.worldPos.z += 10.0f * dt;
        SVec3 screen{};
        GetCamera().WorldToScreen(screen, popup.worldPos, nullptr);
        // Moves the origin from the corner to the middle of the area that DrawText is given.
        popup.screenPos = {screen.x - halfW, screen.y, screen.z - halfH};
        popup.textWidth = fonts.MeasureText(popup.text, 1.0f, 0);
        if (count < kPopups) copies[count++] = popup;
        // Lowered after the copy is taken, so the first frame is drawn with the full pulse.
        if (popup.pulse > 0.0f) popup.pulse = popup.pulse - dt > 0.0f ? popup.pulse - dt : 0.0f;
        i = next;
    }
    // Sorted by 10-unit column, then by height (insertion sort over at most 16 copies).
    auto column = [](const SHudPopup& p) { return int32_t(p.screenPos.x * 0.1f); };
    for (int32_t i = 1; i < count; ++i)
        for (int32_t j = i; j > 0; --j)
        {
            const SHudPopup& a = copies[j - 1];
            const SHudPopup& b = copies[j];
            const bool after =
                column(a) > column(b) || (column(a) == column(b) && a.screenPos.z > b.screenPos.z);
            if (!after) break;
            const SHudPopup swap = copies[j - 1];
            copies[j - 1] = copies[j];
            copies[j] = swap;
        }
    // The spacing is in the HUD's virtual units: font pixels times the vertical font-pixel factor.
    const float d =
        float(int32_t(0.7f * fonts.MeasureTextHeight(0, 1.0f) * display.GetUIScaleToReferenceY()));
    // Relies on the sort: neighbours in a column are adjacent with z rising. Going from the last
    // to the first, each keeps at least d below the next. With d = 10, heights 50, 55 and 58
    // become 38, 48 and 58.
    for (int32_t i = count - 2; i >= 0; --i)
        if (column(copies[i]) == column(copies[i + 1]) &&
            copies[i + 1].screenPos.z - d < copies[i].screenPos.z)
            copies[i].screenPos.z = copies[i + 1].screenPos.z - d;
    for (int32_t i = 0; i < count; ++i)
    {
        const SHudPopup& p = copies[i];
        // Opaque until the last quarter of its life, then fading evenly: with a life of 0.5 s,
        // 0.0625 s left gives an alpha of 0.5.
        float a = p.lifeLeft / (0.25f * p.lifeTotal);
        a = a < 0.0f ? 0.0f : a > 1.0f ? 1.0f : a;
        float rgba[4] = {p.colour[0], p.colour[1], p.colour[2], a};
        if (p.pulse > 0.0f)
        {
            // A sawtooth that runs five times a second. From 0.25 the weight starts at 0.25, falls
            // to 0 at 0.2, jumps to nearly 1 and falls again. At the start a red of 1 becomes 1 +
            // 7 * 0.25 = 2.75, so values above 1 are meant to reach DrawText.
            const float t = std::fmod(p.pulse * 5.0f, 1.0f);
            const float flash[3] = {8.0f, 1.0f, 1.0f};
            for (int32_t c = 0; c < 3; ++c)
                rgba[c] += (flash[c] - rgba[c]) * t;
        }
        m_textLayer.DrawText(0, int32_t(p.screenPos.x), int32_t(p.screenPos.z),
                             int32_t(display.GetHalfWidth()), int32_t(display.GetHalfHeight()), 1.0f, 9, rgba,
                             p.text);
    }
}
