#pragma once
// Tool output sizes with a long tail, as real histories have them: most results a few hundred
// bytes to a few KB, about one in thirty tens to hundreds of KB.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>

namespace vesk::bench {

class ResultSizes {
 public:
  ResultSizes(unsigned seed, std::size_t max_bytes) : rng_(seed), max_(std::max<std::size_t>(max_bytes, 64 * 1024)) {}

  std::size_t next() {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const bool large = unit(rng_) < 1.0 / 30;
    const double low = large ? 32.0 * 1024 : 200.0;
    const double high = large ? static_cast<double>(max_) : 16.0 * 1024;
    // Even in the logarithm: as many results of 200 B-2 KB as of 2-16 KB.
    return static_cast<std::size_t>(std::exp(std::log(low) + unit(rng_) * (std::log(high) - std::log(low))));
  }

  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

 private:
  std::mt19937 rng_;
  std::size_t max_;
};

}  // namespace vesk::bench
