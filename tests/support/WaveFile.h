// What the sound output's wave-file device wrote: a 16-bit PCM WAV file read back as
// interleaved samples, and the level of one tone in a stretch of it.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sndpack/SoundPack.h"

struct SWave
{
    uint32_t m_uRate = 0;
    uint32_t m_uChannels = 0;
    std::vector<int16_t> m_samples; // interleaved

    size_t Frames() const { return m_uChannels ? m_samples.size() / m_uChannels : 0; }
};

// False when the file is missing or not 16-bit PCM. A file whose writer did not close it
// (its sizes still 0) is read up to its end.
inline bool ReadWave(const std::string& path, SWave& out)
{
    std::vector<uint8_t> bytes;
    if (!sndpack::ReadBytes(path, bytes) || bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    size_t at = 12;
    bool format = false;
    while (bytes.size() - at >= 8)
    {
        const uint32_t size = sndpack::GetU32(bytes.data() + at + 4);
        const uint8_t* body = bytes.data() + at + 8;
        const size_t left = bytes.size() - at - 8;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && left >= 16)
        {
            out.m_uChannels = sndpack::GetU16(body + 2);
            out.m_uRate = sndpack::GetU32(body + 4);
            format = sndpack::GetU16(body + 14) == 16 && out.m_uChannels > 0;
        }
        else if (std::memcmp(bytes.data() + at, "data", 4) == 0)
        {
            const size_t n = (size == 0 || size > left ? left : size) / 2;
            out.m_samples.resize(n);
            for (size_t i = 0; i < n; ++i)
                out.m_samples[i] = int16_t(sndpack::GetU16(body + 2 * i));
            return format;
        }
        if (size > left) return false;
        at += 8 + size + (size & 1);
    }
    return false;
}

// The amplitude (0 to 1) of the tone in one channel between the two times (seconds).
inline double ToneLevel(const SWave& wave, uint32_t channel, double hz, double from, double to)
{
    if (!wave.m_uRate || channel >= wave.m_uChannels) return 0.0;
    size_t first = size_t(from * wave.m_uRate), last = size_t(to * wave.m_uRate);
    if (last > wave.Frames()) last = wave.Frames();
    if (first >= last) return 0.0;
    double re = 0.0, im = 0.0;
    for (size_t f = first; f < last; ++f)
    {
        const double phase = 2.0 * M_PI * hz * double(f) / wave.m_uRate;
        const double v = wave.m_samples[f * wave.m_uChannels + channel] / 32768.0;
        re += v * std::cos(phase);
        im += v * std::sin(phase);
    }
    return 2.0 * std::sqrt(re * re + im * im) / double(last - first);
}

// When the file first carries sound (seconds; its length when it never does).
inline double Onset(const SWave& wave, double threshold = 0.01)
{
    const int32_t above = int32_t(threshold * 32768.0);
    for (size_t i = 0; i < wave.m_samples.size(); ++i)
        if (std::abs(int32_t(wave.m_samples[i])) > above) return double(i / wave.m_uChannels) / wave.m_uRate;
    return wave.m_uRate ? double(wave.Frames()) / wave.m_uRate : 0.0;
}

// The largest sample (0 to 1) of the whole file.
inline double PeakLevel(const SWave& wave)
{
    int32_t peak = 0;
    for (int16_t s : wave.m_samples)
        peak = std::max(peak, std::abs(int32_t(s)));
    return peak / 32768.0;
}
