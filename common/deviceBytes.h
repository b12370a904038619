#pragma once
// The device bytes that shared device steps take while they run, beside the tables a node makes
// itself, for both sides of a node: the memory checks of a compute add them in. They follow the
// backend the node is built for (GPU_BACKEND_CUDA), as the steps themselves do.

// What uploadVectorsAsFloats or copyTableToVectors (common/vectorTables.h) takes for `count`
// vectors beside the float table: on the cuda backend the vectors' doubles (24 bytes a vector,
// whatever the number of components) staged on the device, and on both backends the int that
// flags a value that is not finite. Nothing for no vectors.
constexpr unsigned long long vectorTransferBytes(unsigned long long count) {
#if defined(GPU_BACKEND_CUDA)
    return count == 0 ? 0 : 24 * count + 4;
#else
    // The conversion reads and writes the arrays' own storage.
    return count == 0 ? 0 : 4;
#endif
}

// What a sort of `count` keys of keyBytes each, carrying values of valueBytes each (0 for keys
// alone), takes as scratch: a copy of the keys and one of the values on both backends, and on the
// cuda backend the radix sort's counters and alignment too, at most a byte per key and 64 KB.
constexpr unsigned long long sortScratchBytes(unsigned long long count, unsigned long long keyBytes,
                                              unsigned long long valueBytes = 0) {
    if (count == 0) return 0;
#if defined(GPU_BACKEND_CUDA)
    const auto rounded = [](unsigned long long bytes) { return (bytes + 127) / 128 * 128; };
    return rounded(keyBytes * count) + rounded(valueBytes * count) + count + (64ull << 10);
#else
    return (keyBytes + valueBytes) * count;
#endif
}
