#pragma once
// Fresh memory made ready on several threads at once. A large block written once (the copy of a
// whole document a replace all takes) costs more in the system's giving of its pages (a fault
// per page, zeroed) than in the writing itself; those faults run side by side on other
// processors when helper threads touch the pages beside the caller.
#include <cstddef>
#include <functional>

// Touches every page of the Bytes at P (a block just taken from the heap, not yet written) on
// the calling thread and up to Helpers more, and returns once all of them are touched. A block
// below kFreshPagesLeast is left alone: a thread's start would outweigh the faults it takes.
// What the pages hold afterwards is not to be relied on: the caller writes them. Helpers that cannot
// start leave the work to the caller.
constexpr size_t kFreshPagesLeast = size_t(8) << 20;
void TouchFreshPages(void* P, size_t Bytes, int Helpers = 3);

// Runs Work on the calling thread and on up to Helpers more beside it, and returns once every
// one of them is done (Work shares its steps out among them itself). Helpers that cannot start
// leave their share to the others.
void BesideHelpers(const std::function<void()>& Work, int Helpers);
