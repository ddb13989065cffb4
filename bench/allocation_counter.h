// What a benchmark's own code and the libraries it calls hold through
// operator new, and the most they held since a mark: the memory figures of
// the benchmarks that link allocation_counter.cpp. Blocks taken with malloc
// directly (Qt's string and array data) and over-aligned ones are not seen.
#pragma once

#include <cstddef>

namespace tavro::bench {

// Bytes held now, as the allocator rounds them.
std::size_t BytesHeld();
// Starts a new peak at what is held now.
void MarkPeak();
// The most held at any moment since the last MarkPeak.
std::size_t PeakSinceMark();

}  // namespace tavro::bench
