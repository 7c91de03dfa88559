#include <gtest/gtest.h>

#include <climits>

#include "generate/Random.h"

TEST(Random, SequenceFromSeed) {
    SeedRandom(0);
    EXPECT_DOUBLE_EQ(NextRandom(), 13.0 / 4294967296.0);
    EXPECT_DOUBLE_EQ(NextRandom(), 897910.0 / 4294967296.0);
}

TEST(Random, SeedIsReducedModulo2To32) {
    SeedRandom(4294967296.0 + 5);
    double a = NextRandom();
    SeedRandom(5);
    EXPECT_DOUBLE_EQ(a, NextRandom());
    EXPECT_DOUBLE_EQ(a, (69069.0 * 5 + 13) / 4294967296.0);
    // A negative seed keeps the low 32 bits of its two's complement.
    SeedRandom(-1);
    EXPECT_DOUBLE_EQ(NextRandom(), static_cast<double>(uint32_t(69069u * 0xffffffffu + 13u)) / 4294967296.0);
}

TEST(Random, RangeStaysInsideAndAdvances) {
    SeedRandom(0);
    EXPECT_EQ(RandomRange(0, 0), 0);
    EXPECT_EQ(RandomRange(0, 0), 0);
    // Two calls advanced the state: the third value is the third of the sequence.
    SeedRandom(0);
    NextRandom();
    NextRandom();
    double third = NextRandom();
    SeedRandom(0);
    RandomRange(0, 0);
    RandomRange(0, 0);
    EXPECT_EQ(RandomRange(0, 999), static_cast<int>(third * 1000));
    SeedRandom(12345);
    for (int i = 0; i < 1000; ++i) {
        int v = RandomRange(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 4);
    }
}

TEST(Random, RangeOverTheWholeIntRange) {
    // This seed makes the next state 0xffffffff, the largest fraction below 1.
    SeedRandom(3986349498.0);
    EXPECT_EQ(RandomRange(INT_MIN, INT_MAX), INT_MAX);
    SeedRandom(3986349498.0);
    EXPECT_EQ(RandomRange(-5, 5), 5);
}
