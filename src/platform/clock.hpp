#pragma once
// Wall time, injectable for tests.

#include <chrono>
#include <cstdint>

namespace vesk::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since 1970-01-01 UTC; 0 for a clock set before 1970.
  virtual std::int64_t now_ms() = 0;
  // Precise wall time, for idle periods.
  virtual std::chrono::system_clock::time_point now() = 0;
};

class SystemClock final : public Clock {
 public:
  std::int64_t now_ms() override;
  std::chrono::system_clock::time_point now() override { return std::chrono::system_clock::now(); }
};

// Milliseconds since the epoch of a time point, 0 before 1970 (floor division).
std::int64_t to_unix_ms(std::chrono::system_clock::time_point t);

}  // namespace vesk::platform
