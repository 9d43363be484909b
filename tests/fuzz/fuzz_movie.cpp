// Fuzz target of the movie file reader: any bytes are either refused with a message or
// opened, and an opened movie plays to its end without reading past its frames.
#include <cstddef>
#include <cstdint>

#include "gap/Movie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto* s_info = new Gap::igMovieInfo();
    s_info->reset();
    if (!Gap::igBinkMovieCodec::openFromMemory(*s_info, data, size))
    {
        if (!s_info->m_error[0]) __builtin_trap();
        return 0;
    }
    Gap::igMoviePlayer player;
    if (!player.addMovie(s_info)) __builtin_trap();
    player.startMovies();
    s_info->_state = Gap::IG_MOVIE_PLAY;
    const size_t frame = size_t(s_info->_width()) * s_info->_height() * 4u;
    volatile uint8_t sink = 0;
    for (int i = 0; i < 64 && s_info->_state == Gap::IG_MOVIE_PLAY; ++i)
    {
        player.update(0.25);
        const uint8_t* pixels = s_info->getFramePixels();
        if (!pixels || s_info->m_frame >= s_info->m_header.m_frameCount) __builtin_trap();
        sink = sink + pixels[frame - 1];
    }
    player.removeMovie(s_info);
    return 0;
}
