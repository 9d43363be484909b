// The engine layer's movie area: the movie file format of this engine (a header with the
// picture size, frame rate, rate divisor and frame count, then the frames as RGBA bytes),
// its reader, the movie description a player plays, the codec that opens a described file
// and the player that advances its movies once a frame. Nothing is drawn: the current
// frame's bytes are readable.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Gap
{
// The movie states.
enum IG_MOVIE_STATE : int32_t
{
    IG_MOVIE_PLAY = 0,
    IG_MOVIE_PAUSE = 1,
    IG_MOVIE_ENDED = 2,
    IG_MOVIE_ERROR = 3,
};

// The file: "QZMOVIE1", then five little-endian 32-bit words (width, height, frame rate,
// rate divisor, frame count), then frame count frames of width * height * 4 bytes.
struct igMovieHeader
{
    static constexpr char kMagic[9] = "QZMOVIE1";
    static constexpr size_t kSize = 28;
    static constexpr uint32_t kMaxSide = 1024;
    static constexpr uint32_t kMaxFrames = 100000;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_rate = 0;
    uint32_t m_divisor = 1;
    uint32_t m_frameCount = 0;
};

// Reads a whole movie file image: false with a message naming the fault for a damaged
// image (short, wrong magic, sizes out of range, a divisor of 0, frames that do not match
// the file's length). On success the frames start at data + kSize.
bool igReadMovieHeader(const uint8_t* data, size_t size, igMovieHeader& out, char* error, size_t errorSize);
// Writes the header into 28 bytes.
void igWriteMovieHeader(const igMovieHeader& header, uint8_t* out);

// A movie to play: what to open and how, filled in by the caller; the codec fills in the
// picture and the state.
class igMovieInfo
{
  public:
    static constexpr size_t kPathSize = 256;
    static constexpr size_t kMaxBytes = size_t(1) << 20;

    char m_name[kPathSize] = {};
    char _path[kPathSize] = {};
    char _codecType[32] = {};
    uint32_t _bitrate = 0;
    int32_t _minificationFilter = 0;
    int32_t _magnificationFilter = 0;
    int32_t _loop = 0;
    int32_t _audioChannel = 0;
    int32_t _audioType = 0;
    int32_t _audioVolume = 0;
    float _depth = 0.0f;
    int32_t _state = IG_MOVIE_PAUSE;
    // What the codec read.
    igMovieHeader m_header;
    bool m_bOpen = false;
    uint32_t m_frame = 0; // the frame shown
    double m_elapsed = 0.0;
    char m_error[128] = {};

    uint32_t _width() const { return m_header.m_width; }
    uint32_t _height() const { return m_header.m_height; }
    // The bytes of the frame shown; null while none is open.
    const uint8_t* getFramePixels() const;
    void reset();

  private:
    friend class igBinkMovieCodec;
    uint8_t m_bytes[kMaxBytes] = {};
    size_t m_size = 0;
};

// The codec: opens the file of a description's _path through the engine's file objects
// (so the game's archives serve it) and reads it into the description.
class igBinkMovieCodec
{
  public:
    // The switch that opens the file by the path exactly as passed.
    static void setOpenByPath(bool on) { s_openByPath = on; }
    static bool getOpenByPath() { return s_openByPath; }
    static bool open(igMovieInfo& info);
    // Reads a file image already in memory.
    static bool openFromMemory(igMovieInfo& info, const uint8_t* data, size_t size);

  private:
    static bool s_openByPath;
};

// The player: one movie at a time, opened when added, advanced by the seconds of each
// update at its frame rate over its divisor; at the last frame it ends, or starts again
// when it loops.
class igMoviePlayer
{
  public:
    void* _window = nullptr;
    bool addMovie(igMovieInfo* info);
    void removeMovie(igMovieInfo* info);
    void removeAllMovies();
    void startMovies() { m_bStarted = true; }
    void update(double seconds);
    igMovieInfo* getMovie() const { return m_pMovie; }
    // The audio volume handed to the sound layer for the movie's sound (recorded).
    int32_t getAudioVolume() const { return m_audioVolume; }
    int32_t getUpdateCount() const { return m_updates; }

  private:
    igMovieInfo* m_pMovie = nullptr;
    bool m_bStarted = false;
    int32_t m_audioVolume = 0;
    int32_t m_updates = 0;
};
} // namespace Gap
