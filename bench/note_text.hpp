#pragma once
// Note text of realistic length over a vocabulary of a few thousand invented words with a long
// tail, so a query term occurs in a few percent of the notes rather than in all of them.

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace vesk::bench {

// The words a search benchmark looks for; with `topics`, about one word in 150 is one of them.
inline constexpr const char* kTopics[] = {"budget", "meeting", "kitchen"};

inline std::string note_text(std::mt19937& rng, int min_words, int spread, bool topics = false) {
  static const std::vector<std::string> vocabulary = [] {
    std::vector<std::string> v;
    const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "to", "vi", "de", "po", "qua", "zen"};
    for (const char* a : syllables)
      for (const char* b : syllables)
        for (const char* c : syllables) v.push_back(std::string(a) + b + c);
    return v;
  }();
  std::geometric_distribution<int> rank(0.01);
  std::string text;
  const int n = min_words + static_cast<int>(rng() % spread);
  for (int i = 0; i < n; ++i) {
    if (topics && rng() % 150 == 0) text += kTopics[rng() % 3];
    else text += vocabulary[std::min<std::size_t>(rank(rng), vocabulary.size() - 1)];
    text += i % 12 == 11 ? ".\n" : " ";
  }
  return text;
}

}  // namespace vesk::bench
