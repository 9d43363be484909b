// Reading and playing the input script of a headless run.
#include "app/engine/InputScript.h"

#include "app/engine/InputContext.h"
#include "os/Os.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Gap
{
namespace Display
{
namespace
{
// A script word and the code it stands for. Codes must not be negative, because Find returns -1
// for an unknown word.
struct SName
{
    const char* m_name;
    int32_t m_code;
};

// Pad buttons by the engine pad's signal numbers.
constexpr SName kPadButtons[] = {
    {"dpad_up", igInputDevice::kSignalLeftPadUp},   {"dpad_dn", igInputDevice::kSignalLeftPadDown},
    {"dpad_lf", igInputDevice::kSignalLeftPadLeft}, {"dpad_rt", igInputDevice::kSignalLeftPadRight},
    {"y", igInputDevice::kSignalRightPadUp},        {"a", igInputDevice::kSignalRightPadDown},
    {"x", igInputDevice::kSignalRightPadLeft},      {"b", igInputDevice::kSignalRightPadRight},
    {"lb", igInputDevice::kSignalLeftTrigger1},     {"rb", igInputDevice::kSignalRightTrigger1},
    {"ls", igInputDevice::kSignalLeftStickDown},    {"rs", igInputDevice::kSignalRightStickDown},
    {"start", igInputDevice::kSignalStart},         {"back", igInputDevice::kSignalSelect},
};
// Sticks and triggers, which take a value from -1 to 1.
constexpr SName kPadAxes[] = {
    {"lx", igInputDevice::kSignalLeftStickX},   {"ly", igInputDevice::kSignalLeftStickY},
    {"rx", igInputDevice::kSignalRightStickX},  {"ry", igInputDevice::kSignalRightStickY},
    {"lt", igInputDevice::kSignalLeftTrigger2}, {"rt", igInputDevice::kSignalRightTrigger2},
};
// Keys by the engine keyboard's key codes (letters and digits by their character).
constexpr SName kKeys[] = {
    {"space", 32}, {"escape", 27}, {"tab", 9},     {"enter", 13},  {"backspace", 8}, {"up", 129},
    {"down", 131}, {"left", 128},  {"right", 130}, {"shift", 200}, {"ctrl", 202},    {"alt", 204},
};
// These codes index kDown and kUp in apply, so the three tables must keep the same order.
constexpr SName kMouseButtons[] = {{"left", 0}, {"middle", 1}, {"right", 2}};

// The array's length comes from its type, so a table can grow without a count to update. The match
// is exact and tells upper case from lower.
template <size_t N> int32_t Find(const SName (&names)[N], const char* name)
{
    for (const SName& entry : names)
        if (strcmp(entry.m_name, name) == 0) return entry.m_code;
    return -1;
}

// Single characters are settled first, so "f" alone is the letter key while "f5" is a function
// key. "a" gives 65, "7" gives 55 and "f5" gives 144 + 5 - 1 = 148. A word such as "f13" falls
// through to the table and ends as -1.
int32_t KeyCode(const char* name)
{
    if (name[0] && !name[1])
    {
        if (name[0] >= 'a' && name[0] <= 'z') return name[0] - 'a' + 'A';
        if (name[0] >= '0' && name[0] <= '9') return name[0];
    }
    if (name[0] == 'f' && name[1])
    {
        char* end = nullptr;
        const long n = strtol(name + 1, &end, 10);
        if (end && !*end && n >= 1 && n <= 12) return int32_t(144 + n - 1);
    }
    return Find(kKeys, name);
}

// The virtual key a window system sends for an engine key code; -1 for none.
int32_t VirtualKeyOf(int32_t keyCode)
{
    // The lowest virtual key wins when several map to the same engine code.
    for (int32_t key = 0; key < igKeyboardInputDevice::kKeyCount; ++key)
        if (igKeyboardInputDevice::keyCodeOf(key) == keyCode) return key;
    return -1;
}

// Accepts a word only when the whole of it is one finite number: "0.5x", "nan" and a value too
// large for a double are refused. errno is cleared first because strtod sets it on a range error
// but does not reset it on success.
bool ReadNumber(const char* text, double& out)
{
    if (!text) return false;
    char* end = nullptr;
    errno = 0;
    out = strtod(text, &end);
    return end != text && end && !*end && errno == 0 && std::isfinite(out);
}

// A double holds every 32-bit integer exactly, so nothing is lost on the way. "1e3" reads as 1000
// and "2.5" is refused. The range is tested before the cast, which could not represent a value
// outside int32_t.
bool ReadInt(const char* text, int32_t low, int32_t high, int32_t& out)
{
    double value = 0.0;
    if (!ReadNumber(text, value) || value != std::floor(value) || value < low || value > high) return false;
    out = int32_t(value);
    return true;
}

// Compares the text and not a number, so "1.0" and "01" are refused. A missing word arrives as
// null and fails too.
bool ReadSwitch(const char* text, float& out)
{
    if (!text || (strcmp(text, "0") != 0 && strcmp(text, "1") != 0)) return false;
    out = text[0] == '1' ? 1.0f : 0.0f;
    return true;
}
} // namespace

igInputScript& igGetInputScript()
{
    static igInputScript s_script;
    return s_script;
}

// Also resets the reading position of followed input, the zone names and the clock's shift, so
// nothing of an earlier script reaches the next one.
void igInputScript::clear()
{
    m_count = m_next = 0;
    m_loaded = m_following = false;
    m_lines = m_partialLength = 0;
    m_error[0] = 0;
    m_zoneNameCount = 0;
    m_syncScan = 0;
    m_shift = 0;
    m_syncedLoads = 0;
}

bool igInputScript::fail(int32_t line, const char* what)
{
    snprintf(m_error, sizeof(m_error), "line %d: %s", int(line), what);
    m_count = m_next = 0;
    m_loaded = m_following = false;
    return false;
}

bool igInputScript::load(const char* path)
{
    clear();
    if (!path) return fail(0, "no file");
    if (strcmp(path, "-") == 0)
    {
        // Standard input is read without waiting, a frame at a time.
        const int flags = fcntl(0, F_GETFL);
        // The flags already set are kept and O_NONBLOCK is added. Without it the read in follow
        // would hold up the frame whenever the writer pauses.
        if (flags < 0 || fcntl(0, F_SETFL, flags | O_NONBLOCK) != 0)
            return fail(0, "standard input cannot be read");
        // Loaded with no events yet; follow brings them in as apply is called.
        m_following = m_loaded = true;
        return true;
    }
    // Only a regular file is opened (a FIFO or a device would block the start).
    static char s_text[kMaxFileSize];
    size_t length = 0;
    const os::EUserFile result = os::ReadUserFile(path, s_text, sizeof(s_text), length);
    if (result != os::EUserFile::kOk)
    {
        // Written here and not through fail, as the message has a path and no line number. The
        // clear above has already left the script unloaded.
        snprintf(m_error, sizeof(m_error), "cannot read \"%s\" as an input script: %s", path,
                 os::DescribeUserFile(result));
        return false;
    }
    return parse(s_text, int32_t(length));
}

// Lines are numbered from 1 and blank ones count, so messages match what an editor shows. A last
// line without a newline is taken as well, and an empty text loads as a script without events.
bool igInputScript::parse(const char* text, int32_t length)
{
    clear();
    if (!text || length < 0) return fail(0, "no text");
    int32_t number = 0;
    for (int32_t at = 0; at < length;)
    {
        ++number;
        int32_t end = at;
        while (end < length && text[end] != '\n')
            ++end;
        const int32_t size = end - at;
        if (!takeLine(text + at, size, number)) return false;
        at = end + 1;
    }
    // apply stops at the first event that is not due, so the array must be in frame order. The
    // sort is stable because lines of one frame must keep their written order: a press and release
    // both at frame 10 would otherwise be able to swap.
    std::stable_sort(m_events, m_events + m_count,
                     [](const Event& a, const Event& b) { return a.m_frame < b.m_frame; });
    m_loaded = true;
    return true;
}

// Cuts the line up in place with strtok, so it needs a writable, terminated copy, which takeLine
// supplies. The event is built locally and appended at the end, once every check has passed.
bool igInputScript::parseLine(char* line, int32_t number)
{
    if (char* comment = strchr(line, '#')) *comment = 0;
    char* words[6] = {};
    int32_t n = 0;
    for (char* word = strtok(line, " \t\r"); word; word = strtok(nullptr, " \t\r"))
    {
        if (n == 6) return fail(number, "too many words");
        words[n++] = word;
    }
    // A blank line, or one holding only a comment, is accepted and adds no event.
    if (n == 0) return true;
    // Three is the length of a zone line, the shortest form; each device checks its own exact
    // count below.
    if (n < 3) return fail(number, "expected FRAME DEVICE CONTROL VALUE");
    if (m_count == kMaxEvents) return fail(number, "too many events");
    Event event = {};
    int32_t frame = 0;
    // The upper limit keeps the frame within int32_t, which ReadInt returns.
    if (!ReadInt(words[0], 0, 0x7FFFFFFF, frame))
        return fail(number, "the frame is not a whole number from 0");
    event.m_frame = uint32_t(frame);
    const char* device = words[1];
    const char* control = words[2];
    // The test for the end after the digit refuses words such as "pad10". For a bare "pad" the
    // digit test meets the terminator and fails first.
    if (strncmp(device, "pad", 3) == 0 && device[3] >= '0' && device[3] <= '3' && !device[4])
    {
        if (n != 4) return fail(number, "a pad control takes one value");
        event.m_device = kPad;
        event.m_pad = uint8_t(device[3] - '0');
        // For "connected" this stays -1 and is stored as the control, which apply does not read
        // for a connection event.
        int32_t signal = Find(kPadAxes, control);
        if (strcmp(control, "connected") == 0)
        {
            if (!ReadSwitch(words[3], event.m_value)) return fail(number, "a pad is connected 1 or 0");
            event.m_device = kPadConnection;
        }
        else if (signal >= 0)
        {
            double value = 0.0;
            if (!ReadNumber(words[3], value) || value < -1.0 || value > 1.0)
                return fail(number, "a stick or trigger value lies from -1 to 1");
            event.m_value = float(value);
        }
        else
        {
            signal = Find(kPadButtons, control);
            if (signal < 0) return fail(number, "unknown pad control");
            if (!ReadSwitch(words[3], event.m_value)) return fail(number, "a button is 1 or 0");
        }
        event.m_control = int16_t(signal);
    }
    else if (strcmp(device, "key") == 0)
    {
        if (n != 4) return fail(number, "a key takes one value");
        const int32_t code = KeyCode(control);
        if (code < 0) return fail(number, "unknown key");
        if (!ReadSwitch(words[3], event.m_value)) return fail(number, "a key is 1 or 0");
        event.m_device = kKey;
        event.m_control = int16_t(code);
    }
    else if (strcmp(device, "mouse") == 0)
    {
        if (strcmp(control, "move") == 0)
        {
            if (n != 5 || !ReadInt(words[3], -32768, 32767, event.m_x) ||
                !ReadInt(words[4], -32768, 32767, event.m_y))
                return fail(number, "a mouse move takes X and Y in window pixels");
            event.m_device = kMouseMove;
        }
        else if (strcmp(control, "wheel") == 0)
        {
            // The limit matters to apply, which multiplies the steps by kWheelDelta and packs the
            // product into 16 bits.
            int32_t steps = 0;
            if (n != 4 || !ReadInt(words[3], -100, 100, steps))
                return fail(number, "the wheel takes -100 to 100 steps");
            event.m_device = kMouseWheel;
            event.m_value = float(steps);
        }
        else
        {
            const int32_t button = Find(kMouseButtons, control);
            if (button < 0) return fail(number, "unknown mouse control");
            if (n != 4 || !ReadSwitch(words[3], event.m_value))
                return fail(number, "a mouse button is 1 or 0");
            event.m_device = kMouseButton;
            event.m_control = int16_t(button);
        }
    }
    else if (strcmp(device, "zone") == 0)
    {
        if (n != 3) return fail(number, "a zone line takes the zone's name");
        const size_t size = strlen(control);
        // A name of exactly kMaxZoneName characters is refused too, since its terminator needs the
        // last place.
        if (size >= size_t(kMaxZoneName)) return fail(number, "the zone's name is too long");
        int32_t index = 0;
        // Each distinct name is stored once and the event keeps its index, so ten lines for one
        // zone use one slot. When the search ends at m_zoneNameCount, the name is new.
        while (index < m_zoneNameCount && strcmp(m_zoneNames[index], control) != 0)
            ++index;
        if (index == m_zoneNameCount)
        {
            if (m_zoneNameCount == kMaxZoneNames) return fail(number, "too many zone names");
            memcpy(m_zoneNames[m_zoneNameCount++], control, size + 1);
        }
        event.m_device = kZoneSync;
        event.m_control = int16_t(index);
    }
    else
        return fail(number, "unknown device (pad0..pad3, key, mouse, zone)");
    m_events[m_count++] = event;
    return true;
}

// The size limit leaves room for the terminator in the local copy. A zero byte is refused because
// the string functions would silently stop there and ignore the rest of the line.
bool igInputScript::takeLine(const char* text, int32_t size, int32_t number)
{
    if (size >= kMaxLine) return fail(number, "line too long");
    if (memchr(text, 0, size_t(size))) return fail(number, "a zero byte");
    char line[kMaxLine];
    memcpy(line, text, size_t(size));
    line[size] = 0;
    return parseLine(line, number);
}

// Reads until nothing is waiting and keeps an unfinished line in m_partial for a later call. If
// "12 key a" arrives now and " 1" with its newline next frame, they join into one line. A line
// counts only once its newline has come.
bool igInputScript::follow()
{
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(0, buffer, sizeof(buffer));
        if (got <= 0) return true; // nothing more yet, or the writer closed its end
        for (ssize_t i = 0; i < got; ++i)
        {
            if (buffer[i] != '\n')
            {
                // m_lines counts finished lines, so the one still being gathered is m_lines + 1.
                if (m_partialLength >= kMaxLine) return fail(m_lines + 1, "line too long");
                m_partial[m_partialLength++] = buffer[i];
                continue;
            }
            const int32_t length = m_partialLength;
            m_partialLength = 0;
            // The events array is a window: what was applied makes room for what comes.
            if (m_count == kMaxEvents && m_next > 0)
            {
                // Only the events from m_next on are still to be played, so they move to the
                // front. The regions can overlap, hence memmove.
                memmove(m_events, m_events + m_next, sizeof(Event) * size_t(m_count - m_next));
                m_count -= m_next;
                // The zone search position points into the same array and must move with it: with
                // m_next at 10, a position of 14 becomes 4. One that lay behind m_next starts
                // again at 0.
                m_syncScan = m_syncScan > m_next ? m_syncScan - m_next : 0;
                m_next = 0;
            }
            if (m_count == kMaxEvents) return fail(m_lines + 1, "too many events waiting");
            // A blank or comment line adds no event; the frame check that follows then looks at an
            // older pair, which is already in order.
            if (!takeLine(m_partial, length, ++m_lines)) return false;
            // A line comes after the ones before it, whatever its frame says.
            if (m_count > 1 && m_events[m_count - 1].m_frame < m_events[m_count - 2].m_frame)
                m_events[m_count - 1].m_frame = m_events[m_count - 2].m_frame;
        }
    }
}

// Returns the place of the next unmet zone line, or m_count when there is none. An unmet line
// holds the search where it is, so the same place comes back each frame until apply marks it as
// met.
int32_t igInputScript::nextZoneSync()
{
    // The search goes on from where it stopped, so each event is looked at once in a run.
    if (m_syncScan < m_next) m_syncScan = m_next;
    while (m_syncScan < m_count && m_events[m_syncScan].m_device != kZoneSync)
        ++m_syncScan;
    return m_syncScan;
}

// Plays the events due at this frame. A false result means that the followed input held a bad
// line; the reason is then in m_error.
bool igInputScript::apply(uint32_t frame, igInputContext& context)
{
    if (m_following && !follow()) return false;
    // The zone the next zone line waits for arrived when a load finished since the last
    // line was met and that zone plays: the clock stands at that line's frame from now.
    const int32_t sync = nextZoneSync();
    // Without a probe no zone line is met, and playback waits at the first one it reaches.
    if (sync < m_count && s_zoneProbe)
    {
        uint32_t loads = 0;
        const char* zone = s_zoneProbe(loads);
        // Comparing the load count keeps one load from meeting two lines: two lines in a row for
        // the same zone need that zone to load twice.
        if (loads != m_syncedLoads && zone && strcmp(zone, m_zoneNames[m_events[sync].m_control]) == 0)
        {
            // A line written for frame 300 and met at running frame 1200 gives a shift of -900,
            // hence the signed 64-bit type. If the zone arrives early, the clock jumps ahead and
            // the events before the line fall due at once.
            m_shift = int64_t(m_events[sync].m_frame) - int64_t(frame);
            m_syncedLoads = loads;
            // The changed kind lets nextZoneSync go past this line and the switch below step over
            // it.
            m_events[sync].m_device = kZoneSyncMet;
        }
    }
    igWin32MouseInputDevice* mouse = context.getMouse();
    igWindowBackend* backend = igGetWindowBackend();
    // Followed standard input: the lines that arrived since the last frame all stand at
    // once, so a press and its release written a moment apart would cancel out in one
    // frame when the game runs slowly. A control changes once a frame; its next change
    // waits for the next frame, so every press is seen held.
    Event changed[16];
    int32_t changedCount = 0;
    // m_next lasts from call to call, so an event is applied once. Events of frames that were
    // skipped are caught up here in order.
    for (; m_next < m_count && int64_t(m_events[m_next].m_frame) <= getClock(frame); ++m_next)
    {
        const Event& event = m_events[m_next];
        // Moves, wheel steps and pad connections are not held back, and neither is anything from a
        // script loaded as a file, whose frames are taken as written.
        if (m_following &&
            (event.m_device == kPad || event.m_device == kKey || event.m_device == kMouseButton))
        {
            bool again = false;
            for (int32_t i = 0; i < changedCount && !again; ++i)
                again = changed[i].m_device == event.m_device && changed[i].m_pad == event.m_pad &&
                        changed[i].m_control == event.m_control;
            // Leaving the loop keeps m_next on this event, so it is the first one tried next
            // frame. Later events wait behind it even when they concern other controls, which
            // keeps the written order. Sixteen changed controls in one frame end the loop in the
            // same way.
            if (again || changedCount == int32_t(sizeof(changed) / sizeof(changed[0]))) break;
            changed[changedCount++] = event;
        }
        switch (event.m_device)
        {
        case kZoneSync:
            // Not arrived yet: the clock waits at this line.
            m_shift = int64_t(event.m_frame) - int64_t(frame);
            // m_next stays on the line, so the next call comes back here and sets the shift anew.
            // Events behind it wait even if they carry the same frame.
            return true;
        case kZoneSyncMet:
            break;
        case kPad:
            // In a real window the pad plays through its virtual controller.
            if (igSetScriptPadSignal(event.m_pad, event.m_control, event.m_value)) break;
            // Reached when the pad has no virtual controller. The signal holds its value until
            // another line changes it.
            if (igInputDevice* pad = igGetNullInputBackend().getPad(event.m_pad))
                pad->setSignal(event.m_control, event.m_value);
            break;
        case kPadConnection:
            // Goes to the null pads alone; igInputContext::open keeps those in use for a script
            // that plugs pads in and out.
            igGetNullInputBackend().setPadConnected(event.m_pad, event.m_value != 0.0f);
            break;
        case kKey:
            // In a real window the key arrives as the window system's key event.
            if (backend->pushKey(VirtualKeyOf(event.m_control), event.m_value != 0.0f)) break;
            // The context's keyboard takes the engine key code as it stands, whereas the window
            // backend needs the virtual key.
            if (context.getKeyboard()) context.getKeyboard()->setKey(event.m_control, event.m_value != 0.0f);
            break;
        case kMouseMove:
        case kMouseButton:
        case kMouseWheel:
        {
            // In a real window the mouse arrives as the window system's events.
            if (event.m_device == kMouseMove ? backend->pushMouseMove(event.m_x, event.m_y)
                : event.m_device == kMouseWheel
                    ? backend->pushMouseWheel(int32_t(event.m_value))
                    : backend->pushMouseButton(event.m_control, event.m_value != 0.0f))
                break;
            if (!mouse) break;
            // The mouse takes what a window would send it, focus first.
            if (!mouse->hasFocus()) mouse->handleMessage(kMsgSetFocus, 0, 0);
            // Button and wheel lines carry no position, so their messages use the one the mouse
            // last received. A script sets the place with a move line before the click.
            const int64_t at =
                igMakePointParam(int32_t(mouse->getMessageSignal(igWin32MouseInputDevice::kSignalMouseX)),
                                 int32_t(mouse->getMessageSignal(igWin32MouseInputDevice::kSignalMouseY)));
            if (event.m_device == kMouseMove)
                mouse->handleMessage(kMsgMouseMove, 0, igMakePointParam(event.m_x, event.m_y));
            else if (event.m_device == kMouseWheel)
                mouse->handleMessage(kMsgMouseWheel,
                                     uint64_t(uint16_t(int16_t(event.m_value * float(kWheelDelta)))) << 16,
                                     at);
            else
            {
                static constexpr uint32_t kDown[3] = {kMsgLButtonDown, kMsgMButtonDown, kMsgRButtonDown};
                static constexpr uint32_t kUp[3] = {kMsgLButtonUp, kMsgMButtonUp, kMsgRButtonUp};
                // m_control is 0 to 2 here, as parseLine takes it from kMouseButtons, so it fits
                // both tables.
                mouse->handleMessage(event.m_value != 0.0f ? kDown[event.m_control] : kUp[event.m_control], 0,
                                     at);
            }
            break;
        }
        }
    }
    return true;
}
} // namespace Display
} // namespace Gap
