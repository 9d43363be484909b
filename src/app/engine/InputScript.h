// The input script of a headless run: pad buttons and sticks, keys, mouse moves and
// clicks, each at a frame number, played into the null input devices before each
// frame's input poll; in a real window the keys and the mouse go through the window
// system's event queue instead, as a player's do. One event a line, "#" starts a comment:
//   FRAME pad0..pad3 BUTTON 1|0      a b x y lb rb lt rt ls rs start back
//                                    dpad_up dpad_dn dpad_lf dpad_rt
//   FRAME pad0..pad3 AXIS VALUE      lx ly rx ry lt rt, VALUE from -1 to 1
//   FRAME pad0..pad3 connected 1|0   the pad plugged in or pulled out
//   FRAME key NAME 1|0               a..z 0..9 space escape tab enter backspace
//                                    up down left right shift ctrl alt f1..f12
//   FRAME mouse move X Y             window pixels
//   FRAME mouse left|middle|right 1|0, FRAME mouse wheel STEPS
//   FRAME zone NAME                  FRAME is the first frame the zone NAME plays after a
//                                    load: the script's clock stands at FRAME until a load
//                                    brings that zone, and a load that comes sooner brings
//                                    the clock on to FRAME at once. A zone's presses then
//                                    keep their place after its load however long the
//                                    play before it took.
// A value holds until changed. The path "-" follows standard input instead: lines are
// read as they arrive, and one whose frame has passed applies at once.
#pragma once
#include <cstdint>

namespace Gap
{
namespace Display
{
class igInputContext;

class igInputScript
{
  public:
    // A whole campaign played by presses holds some ten thousand events.
    static constexpr int32_t kMaxEvents = 16384;
    static constexpr int32_t kMaxFileSize = 1 << 20;
    static constexpr int32_t kMaxLine = 256;
    static constexpr int32_t kMaxError = 160;
    static constexpr int32_t kMaxZoneNames = 64;
    static constexpr int32_t kMaxZoneName = 48;

    // What the game tells the script of its zone: the name of the zone that plays ("" or
    // null while none does), and in loads the count of zone loads finished so far.
    using ZoneProbe = const char* (*)(uint32_t& loads);

    enum Device : uint8_t
    {
        kPad,
        kKey,
        kMouseMove,
        kMouseButton,
        kMouseWheel,
        kPadConnection,
        kZoneSync,
        kZoneSyncMet, // a zone line whose zone has arrived
    };
    struct Event
    {
        uint32_t m_frame;
        Device m_device;
        uint8_t m_pad;
        int16_t m_control; // pad signal, key code, mouse button (0 left, 1 middle, 2 right) or zone name
        float m_value;
        int32_t m_x, m_y;
    };

    // Reads and checks a whole script; false (nothing kept) with the reason in
    // getError() for an unreadable file or a line that does not parse. "-" follows
    // standard input.
    bool load(const char* path);
    // Parses a script text (load's check, without the file).
    bool parse(const char* text, int32_t length);
    const char* getError() const { return m_error; }
    int32_t getEventCount() const { return m_count; }
    const Event& getEvent(int32_t index) const { return m_events[index]; }
    bool isLoaded() const { return m_loaded; }
    // Whether the script plays pads: one of its lines does, or it follows standard input,
    // whose lines are not known yet.
    bool drivesPads() const
    {
        if (m_following) return true;
        for (int32_t i = 0; i < m_count; ++i)
            if (m_events[i].m_device == kPad || m_events[i].m_device == kPadConnection) return true;
        return false;
    }

    // Whether every pad the script plays is known from the start and stays plugged in: no
    // line plugs one in or out and the script does not follow standard input.
    bool playsFixedPads() const
    {
        if (m_following) return false;
        for (int32_t i = 0; i < m_count; ++i)
            if (m_events[i].m_device == kPadConnection) return false;
        return true;
    }

    // Applies every event of frames up to this one that is not applied yet (following
    // standard input, the lines that arrived first). False once a followed line did not
    // parse (the reason in getError()).
    bool apply(uint32_t frame, igInputContext& context);
    void clear();
    // The game's zone, which the zone lines of every script wait for (one game a process);
    // without a probe a zone line holds the clock for ever.
    static void setZoneProbe(ZoneProbe probe) { s_zoneProbe = probe; }
    // The script's clock at a frame: the frame less the time its zone lines waited, or more
    // when a load came early.
    int64_t getClock(uint32_t frame) const { return int64_t(frame) + m_shift; }
    // The frames the zone lines have held the script back so far (less when loads came early).
    int64_t getDelay() const { return -m_shift; }

  private:
    bool parseLine(char* line, int32_t number);
    // One line of SIZE bytes (no newline) checked for its length and bytes, then parsed.
    bool takeLine(const char* text, int32_t size, int32_t number);
    bool fail(int32_t line, const char* what);
    // The complete lines standard input holds so far, as events.
    bool follow();
    // The index of the first zone line at or after m_next, m_count when none.
    int32_t nextZoneSync();

    Event m_events[kMaxEvents] = {};
    int32_t m_count = 0;
    int32_t m_next = 0;
    bool m_loaded = false;
    bool m_following = false;
    int32_t m_lines = 0;         // lines read from standard input so far
    int32_t m_partialLength = 0; // the start of a line still arriving
    char m_partial[kMaxLine] = {};
    char m_error[kMaxError] = {};
    char m_zoneNames[kMaxZoneNames][kMaxZoneName] = {};
    int32_t m_zoneNameCount = 0;
    static inline ZoneProbe s_zoneProbe = nullptr;
    int32_t m_syncScan = 0;       // where the search for the next zone line stopped
    int64_t m_shift = 0;          // the clock less the frame
    uint32_t m_syncedLoads = 0;   // the zone loads counted when the last zone line was met
};

// The script of this run (empty unless the entry loaded one).
igInputScript& igGetInputScript();
} // namespace Display
} // namespace Gap
