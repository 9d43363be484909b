// The simulator's save block: the courses' state bytes and earned tiers between the
// "[SIMULATOR: COURSES]" and "[SIMULATOR: END]" markers.
#include <cstring>

#include "game/session/SaveStream.h"
#include "simulator/Simulator.h"

namespace
{
constexpr const char* kStartMarker = "[SIMULATOR: COURSES]";
constexpr const char* kEndMarker = "[SIMULATOR: END]";
constexpr int32_t kEntries = CSimulator::kMaxCourses;

// The bytes between the markers with n courses: four per course, one per empty entry.
constexpr int32_t BodyBytes(int32_t n)
{
    return 4 * n + (kEntries - n);
}

bool IsMarkerAt(const uint8_t* at, const char* text)
{
    char field[CSaveGameStream::kMarkerText];
    CSaveGameStream::FormatMarkerField(field, text);
    return at[0] == CSaveGameStream::kMarkerEdge &&
           at[CSaveGameStream::kMarkerBytes - 1] == CSaveGameStream::kMarkerEdge &&
           std::memcmp(at + 1, field, CSaveGameStream::kMarkerText) == 0;
}
} // namespace

void CSimulator::WriteSave(CSaveGameStream& stream)
{
    stream.WriteMarker("%s", kStartMarker);
    for (int32_t i = 0; i < kEntries; ++i)
    {
        if (i >= m_iCourseCount)
        {
            const uint8_t zero = 0;
            stream.WriteBytes(&zero, 1);
            continue;
        }
        const SSimulatorCourse& course = m_aCourses[i];
        const uint8_t entry[4] = {course.m_uState, uint8_t(course.m_aRewards[0].m_uFlags & 1u),
                                  uint8_t(course.m_aRewards[1].m_uFlags & 1u),
                                  uint8_t(course.m_aRewards[2].m_uFlags & 1u)};
        stream.WriteBytes(entry, 4);
    }
    stream.WriteMarker("%s", kEndMarker);
}

// The block does not store its course count: it is found from where the end marker
// stands, so a save written with another course table is read entry by entry for the
// courses both have, and the blocks after it stay in place.
bool CSimulator::CheckSaveBlock(CSaveGameStream& stream)
{
    m_saved = SSavedProgress();
    if (!stream.ExpectMarker(kStartMarker)) return false;
    int32_t saved = -1;
    for (int32_t n = 0; n <= kEntries && saved < 0; ++n)
    {
        const uint8_t* at = stream.PeekView(BodyBytes(n) + CSaveGameStream::kMarkerBytes);
        if (!at) break;
        if (IsMarkerAt(at + BodyBytes(n), kEndMarker)) saved = n;
    }
    if (saved < 0)
    {
        stream.Fail();
        return false;
    }
    const uint8_t* body = stream.ReadView(BodyBytes(saved));
    if (!body || !stream.ExpectMarker(kEndMarker)) return false;
    m_saved.m_iCount = saved < m_iCourseCount ? saved : m_iCourseCount;
    for (int32_t i = 0; i < m_saved.m_iCount; ++i)
    {
        m_saved.m_auState[i] = body[4 * i];
        for (int32_t t = 0; t < 3; ++t)
            m_saved.m_auTiers[i][t] = uint8_t(body[4 * i + 1 + t] & 1u);
    }
    m_saved.m_bPending = true;
    return true;
}

void CSimulator::ApplyCheckedSave()
{
    if (!m_saved.m_bPending) return;
    for (int32_t i = 0; i < m_saved.m_iCount && i < m_iCourseCount; ++i)
    {
        SSimulatorCourse& course = m_aCourses[i];
        course.m_uState = m_saved.m_auState[i];
        for (int32_t t = 0; t < 3; ++t)
        {
            uint8_t& flags = course.m_aRewards[t].m_uFlags;
            flags = uint8_t((flags & ~SSimulatorReward::kEarned) | m_saved.m_auTiers[i][t]);
        }
    }
    m_saved.m_bPending = false;
}

bool CSimulator::ReadSave(CSaveGameStream& stream)
{
    if (!CheckSaveBlock(stream)) return false;
    ApplyCheckedSave();
    return true;
}
