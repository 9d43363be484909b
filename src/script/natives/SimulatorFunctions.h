// What the training-room functions tell the other machines of a network menu flow: the
// last course notice sent (message 80 at the end of a course, 81 at the end of a comic
// mission) with its flag byte, and how many were sent.
#pragma once
#include <cstdint>

struct SSimulatorNetNotice
{
    uint8_t m_uId = 0;
    uint8_t m_uFlag = 0;
    int32_t m_iCount = 0;
};

const SSimulatorNetNotice& GetSimulatorNetNotice();
