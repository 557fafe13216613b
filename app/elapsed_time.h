#pragma once
// The elapsed-time text of a timed step.
#include <cstdint>
#include <string>

// Below 1,000 ms "N ms", below a minute "N sec" (whole seconds), below an
// hour "N min N sec"; an hour or more gives an empty text.
std::wstring FormatElapsedTime(uint32_t milliseconds);
