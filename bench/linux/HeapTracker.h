// Counts the bytes the process holds on the heap, and the most it has held
// since the last reset.
#pragma once

#include <cstddef>

size_t HeapInUse();
void ResetHeapPeak();
size_t HeapPeak();
