// Random numbers from a seedable generator with 15-bit results.
#pragma once

constexpr int SL_RAND_MAX = 32767;

void SlRandSeed();
void SlRandSetSeed(unsigned seed);
// The next raw value, 0..SL_RAND_MAX.
int SlRand();

// [0, n) for n > 0; 0 for n of 0 or 1.
int SlRandInt(int n);
// [lo, hi) for lo < hi.
int SlRandIntRange(int lo, int hi);
float SlRandFloat(float x);
float SlRandFloatRange(float lo, float hi);
double SlRandDouble(double x);
double SlRandDoubleRange(double lo, double hi);
// Sum of three uniform values: bell-shaped around the middle of [lo, hi).
float SlRandBell(float lo, float hi);
