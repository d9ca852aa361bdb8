#pragma once
// Large fresh buffers in huge pages where the system gives them on request.

#include <cstddef>

namespace vesk::util {

// Called once at the start by a program whose allocator maps every block of `threshold` bytes or
// more on its own (a fixed M_MMAP_THRESHOLD). Only such a block is a mapping of its own, which a
// huge-page request can cover without reaching the allocator's heap around it.
void blocks_mapped_from(std::size_t threshold);

// Asks for huge pages over the whole 2 MiB stretches of a block just allocated and not yet
// written: a buffer of many MB then faults in a few times instead of once every 4 KiB. Nothing
// happens for a block below the program's threshold, without one, or without huge pages.
void prefer_huge_pages(void* data, std::size_t size);

}  // namespace vesk::util
