#pragma once
// Two-dimensional gradient noise on a lattice of period 1024 (a permutation table and unit
// gradients, blended by the s-curve 3t^2 - 2t^3), summed over octaves: each octave doubles the
// frequency and halves the amplitude of the one before. One generator per noise axis; its
// tables depend only on its seed. Plain: the evaluation that kernels call is in
// noiseEvaluation.h.

class RandomSequence;

constexpr int kNoiseLattice = 1024;      // B
constexpr int kNoiseLatticeMask = 1023;  // BM
constexpr int kNoiseTableSize = kNoiseLattice + kNoiseLattice + 2;
constexpr float kNoiseOffset = 4096.0f;  // N, added to each coordinate

struct NoiseGenerator {
    int octaves = 0;    // octaves summed; below 1 the noise is 0
    float freq = 1.0f;  // scales the coordinates
    float amp = 0.0f;   // amplitude of the first octave
    unsigned int seed = 0;
    int p[kNoiseTableSize];
    float g3[kNoiseTableSize][3];
    float g2[kNoiseTableSize][2];
    float g1[kNoiseTableSize];
    bool needsInit = true;  // the tables are built at the first evaluation
};

// Builds p, g1, g2 and g3 from the sequence, which the caller has seeded: gradients in [-1, 1)
// made unit (one drawn without length becomes (1, 0) or (1, 0, 0)), then p shuffled, then the
// first 1026 entries of every table repeated after the first 1024.
void initNoiseTables(NoiseGenerator& generator, RandomSequence& random);

// When the generator needs them and has octaves to sum: a sequence seeded with its seed builds
// its tables, and needsInit is cleared.
void prepareNoiseTables(NoiseGenerator& generator);

// The fractal sum at coords, which are scaled by freq in place (callers pass a fresh pair each
// call); builds the tables on the first evaluation.
float fractalNoise2(NoiseGenerator& generator, float coords[2]);
