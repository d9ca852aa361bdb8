#pragma once
// Hands the allocator's free pages back to the system.

namespace vesk::util {

// After a large piece of work has freed its memory (the whole item list, read and dropped), the
// allocator keeps the freed pages between the blocks still in use, so the process stays at its
// peak. This returns every whole free page of every arena. Any thread; costs a walk of the free
// lists, a few milliseconds after a large list.
void give_back_free_memory();

}  // namespace vesk::util
