/*
 * Loads uncompressed movies, a fixed header followed by 4-byte pixels frame after frame, and plays
 * them by elapsed time. The codec reads a file into a static buffer, checks the header and copies
 * the whole image into the movie info, which then serves frames straight from its own bytes. The
 * player holds one movie at a time and its update turns seconds into a frame index. A movie
 * advances only when the player is started, the info is open and its state is IG_MOVIE_PLAY.
 * Failures leave a message and the error state in the info.
 */
#include "gap/Movie.h"

#include <cstdio>
#include <cstring>

#include "gap/File.h"

namespace Gap
{
namespace
{
// Builds the value byte by byte, low byte first, so neither alignment nor the machine's byte order
// matters. The bytes 80 02 00 00 give 640.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void WriteU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
bool Fail(char* error, size_t size, const char* message)
{
    if (error && size) snprintf(error, size, "%s", message);
    return false;
}
} // namespace

// Fills out only when every check has passed, so a refused file leaves the caller's header as it
// was. A rate of 0 is accepted here and handled by the player's update.
bool igReadMovieHeader(const uint8_t* data, size_t size, igMovieHeader& out, char* error, size_t errorSize)
{
    if (!data || size < igMovieHeader::kSize)
        return Fail(error, errorSize, "the movie file is shorter than its header");
    if (std::memcmp(data, igMovieHeader::kMagic, 8) != 0) return Fail(error, errorSize, "not a movie file");
    igMovieHeader h;
    h.m_width = ReadU32(data + 8);
    h.m_height = ReadU32(data + 12);
    h.m_rate = ReadU32(data + 16);
    h.m_divisor = ReadU32(data + 20);
    h.m_frameCount = ReadU32(data + 24);
    if (h.m_width == 0 || h.m_height == 0 || h.m_width > igMovieHeader::kMaxSide ||
        h.m_height > igMovieHeader::kMaxSide)
        return Fail(error, errorSize, "the movie's picture size is out of range");
    if (h.m_divisor == 0) return Fail(error, errorSize, "the movie's rate divisor is 0");
    if (h.m_frameCount == 0 || h.m_frameCount > igMovieHeader::kMaxFrames)
        return Fail(error, errorSize, "the movie's frame count is out of range");
    // The length must match exactly: a 4 by 2 picture has 32 bytes a frame, so 3 frames need 96
    // bytes after the header. getFramePixels() relies on this to stay inside the image.
    const uint64_t frame = uint64_t(h.m_width) * h.m_height * 4u;
    if (uint64_t(size - igMovieHeader::kSize) != frame * h.m_frameCount)
        return Fail(error, errorSize, "the movie's frames do not match the file's length");
    out = h;
    return true;
}

void igWriteMovieHeader(const igMovieHeader& header, uint8_t* out)
{
    std::memcpy(out, igMovieHeader::kMagic, 8);
    WriteU32(out + 8, header.m_width);
    WriteU32(out + 12, header.m_height);
    WriteU32(out + 16, header.m_rate);
    WriteU32(out + 20, header.m_divisor);
    WriteU32(out + 24, header.m_frameCount);
}

// The pointer leads into the movie's own bytes, so a later open overwrites what it shows.
const uint8_t* igMovieInfo::getFramePixels() const
{
    if (!m_bOpen) return nullptr;
    const size_t frame = size_t(m_header.m_width) * m_header.m_height * 4u;
    return m_bytes + igMovieHeader::kSize + frame * m_frame;
}

// The path, volume and loop setting are kept, so the same info can be opened again.
void igMovieInfo::reset()
{
    m_header = igMovieHeader();
    m_bOpen = false;
    m_frame = 0;
    m_elapsed = 0.0;
    m_size = 0;
    m_error[0] = 0;
    _state = IG_MOVIE_PAUSE;
}

bool igBinkMovieCodec::s_openByPath = false;

bool igBinkMovieCodec::openFromMemory(igMovieInfo& info, const uint8_t* data, size_t size)
{
    // Closed first, so that a failed open cannot go on showing the previous movie.
    info.m_bOpen = false;
    if (size > igMovieInfo::kMaxBytes)
    {
        snprintf(info.m_error, sizeof(info.m_error), "the movie file is too large");
        info._state = IG_MOVIE_ERROR;
        return false;
    }
    if (!igReadMovieHeader(data, size, info.m_header, info.m_error, sizeof(info.m_error)))
    {
        info._state = IG_MOVIE_ERROR;
        return false;
    }
    std::memcpy(info.m_bytes, data, size);
    info.m_size = size;
    info.m_frame = 0;
    info.m_elapsed = 0.0;
    info.m_bOpen = true;
    return true;
}

bool igBinkMovieCodec::open(igMovieInfo& info)
{
    info.m_bOpen = false;
    igSmartPointer<Core::igFile> file(Core::igFileContext::get().instantiateFile(nullptr));
    if (!file || !file->open(info._path, "rb"))
    {
        snprintf(info.m_error, sizeof(info.m_error), "cannot open the movie file");
        info._state = IG_MOVIE_ERROR;
        return false;
    }
    // Read in order up to one byte past the largest movie, so that a longer file is told.
    static uint8_t s_image[igMovieInfo::kMaxBytes + 1];
    const int64_t got = file->read(s_image, 1, sizeof(s_image));
    file->close();
    if (got < 0)
    {
        snprintf(info.m_error, sizeof(info.m_error), "cannot read the movie file");
        info._state = IG_MOVIE_ERROR;
        return false;
    }
    // A file cut short is not noticed by the read itself; the header's length check refuses it.
    return openFromMemory(info, s_image, size_t(got));
}

bool igMoviePlayer::addMovie(igMovieInfo* info)
{
    // A second movie is refused until the first is removed. A movie that is already open, for
    // example from memory, is not read again.
    if (!info || m_pMovie) return false;
    if (!info->m_bOpen && !igBinkMovieCodec::open(*info)) return false;
    m_pMovie = info;
    // The sound layer takes the movie's sound at this volume.
    m_audioVolume = info->_audioVolume;
    return true;
}

void igMoviePlayer::removeMovie(igMovieInfo* info)
{
    if (info && info == m_pMovie) m_pMovie = nullptr;
}

void igMoviePlayer::removeAllMovies()
{
    m_pMovie = nullptr;
    m_bStarted = false;
}

void igMoviePlayer::update(double seconds)
{
    ++m_updates;
    igMovieInfo* movie = m_pMovie;
    if (!m_bStarted || !movie || !movie->m_bOpen || movie->_state != IG_MOVIE_PLAY) return;
    const igMovieHeader& h = movie->m_header;
    // A movie without a frame rate has no timing: it ends at once.
    if (h.m_rate == 0)
    {
        movie->_state = IG_MOVIE_ENDED;
        return;
    }
    // A negative or NaN step counts as no time, so playback never runs backwards.
    movie->m_elapsed += seconds > 0.0 ? seconds : 0.0;
    // Seconds per frame: rate 4 and divisor 1 give 0.25.
    const double perFrame = double(h.m_divisor) / double(h.m_rate);
    uint64_t frame = uint64_t(movie->m_elapsed / perFrame);
    if (frame >= h.m_frameCount)
    {
        if (movie->_loop)
        {
            // Takes off whole passes only and keeps the remainder, so looping does not drift. With
            // 10 frames of 0.25 s, 5.3 s is frame 21: two passes, 5.0 s, come off, leaving 0.3 s
            // and frame 1.
            movie->m_elapsed -= perFrame * h.m_frameCount * double(frame / h.m_frameCount);
            frame %= h.m_frameCount;
        }
        else
        {
            // The last picture stays up after the end.
            movie->m_frame = h.m_frameCount - 1;
            movie->_state = IG_MOVIE_ENDED;
            return;
        }
    }
    movie->m_frame = uint32_t(frame);
}
} // namespace Gap
