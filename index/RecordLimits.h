// Bounds on what the server may send for one article's headers or one overview answer.
#pragma once

#include <cstddef>

// One HEAD answer: far beyond any real article's headers.
inline constexpr size_t kMaxHeadAnswerBytes = size_t{4} << 20;
// One XOVER answer of at most 115 articles: a real one is some tens of kilobytes.
inline constexpr size_t kMaxOverviewAnswerBytes = size_t{32} << 20;
