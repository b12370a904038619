#pragma once
// The device-memory query, for both sides of a node: plain declarations, no runtime header.

// True when `bytes` fit in the free device memory (equality fits). A failing query prints
// "Error: cudaMemGetInfo fails, <text> \n" on standard output and answers false, so that the
// caller reports its own lack of memory and fails its compute.
bool gpuMemoryCheck(unsigned long long bytes);

// The rule the check applies: a request fits when it is at most the free memory.
inline bool fitsInFreeMemory(unsigned long long bytes, unsigned long long freeBytes) { return bytes <= freeBytes; }
