#include "generate/Random.h"

#include <cmath>
#include <cstdint>

namespace {
uint32_t g_state = 0;
const double kModulus = 4294967296.0;
}

void SeedRandom(double s) {
    double reduced = s - kModulus * std::trunc(s / kModulus);
    // A negative seed reduces to a negative value; go through a signed 64-bit
    // integer so that its low 32 bits are kept without undefined conversion.
    if (!std::isfinite(reduced)) reduced = 0;
    g_state = static_cast<uint32_t>(static_cast<int64_t>(reduced));
}

double NextRandom() {
    g_state = 69069u * g_state + 13u;
    return g_state / kModulus;
}

int RandomRange(int lo, int hi) {
    double r = NextRandom();
    // Add in double precision: the offset alone can exceed int for a range
    // that spans most of int, while lo + offset never leaves [lo, hi].
    return static_cast<int>(lo + std::floor(r * (static_cast<double>(hi) - lo + 1)));
}
