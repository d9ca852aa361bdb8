#pragma once
// Large fresh buffers in huge pages where the system gives them on request.

#include <cstddef>

namespace vesk::util {

// Asks for huge pages over the whole 2 MiB stretches of [data, data + size), before they are
// first written: a buffer of many MB then faults in a few times instead of once every 4 KiB.
// Nothing happens where the system has no such pages or the buffer is smaller.
void prefer_huge_pages(void* data, std::size_t size);

}  // namespace vesk::util
