// The program-wide random number source: one linear congruential generator,
// seeded once at start-up (or by --seed in the command-line tool).
#pragma once

void SeedRandom(double s);
double NextRandom();
int RandomRange(int lo, int hi);
