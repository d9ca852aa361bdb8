// Edge feedback for libFuzzer from g++'s -fsanitize-coverage=trace-pc: each call site's address is
// hashed into a table of 8-bit counters that libFuzzer reads as inline counters. (g++ has no
// trace-pc-guard; libFuzzer's own trace-pc handler only reports that the mode is unsupported, so
// the build weakens that symbol in a private copy of the library.) Built without instrumentation.

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t kSlots = 1 << 18;
alignas(64) std::uint8_t counters[kSlots];

}  // namespace

extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* stop);

__attribute__((constructor)) static void register_counters() {
  __sanitizer_cov_8bit_counters_init(counters, counters + kSlots);
}

extern "C" __attribute__((no_sanitize_address)) void __sanitizer_cov_trace_pc() {
  const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  ++counters[(pc ^ (pc >> 18)) & (kSlots - 1)];
}

// g++ also traces floating-point comparisons, which libFuzzer does not take.
extern "C" void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" void __sanitizer_cov_trace_cmpd(double, double) {}
