// The 16-bit percentage code: a value from 0 to 100 (seconds, rates, strengths) kept in
// an unsigned 16-bit word. 65533 stands for exactly 100 and 65535 marks an unset value.
#pragma once
#include <cstdint>

constexpr uint16_t kPercent16Full = 65533;
constexpr uint16_t kPercent16Unset = 65535;

// Exactly 100 as 65533, 0 as 0, any other value as value x 655.34 truncated; values
// outside 0..100 are held to that range first.
uint16_t PackPercent16(float value);
// 0 and 65535 read 0, 65533 reads 100, any other code c reads c x 0.0015259255.
float UnpackPercent16(uint16_t code);
// Like UnpackPercent16, but 65535 is scaled like any other code.
float UnpackPercent16Raw(uint16_t code);
// Like UnpackPercent16, but 65535 reads the given default.
float UnpackPercent16Default(uint16_t code, float unset);
