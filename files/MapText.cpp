#include "files/MapText.h"

#include "model/GameMap.h"

bool GridBoundsValid(long long left, long long right, long long bottom, long long top) {
    // Each coordinate is tested alone first: the readers' numbers go up to
    // +-2^62, whose differences would not fit.
    auto fits = [](long long v) { return v >= -32768 && v <= 32767; };
    if (!fits(left) || !fits(right) || !fits(bottom) || !fits(top)) return false;
    long long columns = right - left + 1;
    long long rows = top - bottom + 1;
    return columns >= 1 && columns <= kMaxGridSide && rows >= 1 && rows <= kMaxGridSide;
}

int CellCodeOfLetter(char letter) {
    switch (letter) {
        case 'G':
        case 'D':  // desert and swamp are kept as Land by the file
        case 'W':
            return kLand;
        case 'F':
            return kForest;
        case 'S':
            return kSea;
        case 'n':
            return kNoLand;
        default:
            return -1;
    }
}

namespace {
// Mountain tiles in the order of their letters "0".."9", then "n", "s".
const int kMountainByLetter[] = {kMountain,  kMountainNW, kMountainN, kMountainNE, kMountainE,      kMountainSE,
                                 kMountainS, kMountainSW, kMountainW, kMountainSingle, kPassNWSE, kPassNESW};
const char kMountainLetters[] = "0123456789ns";
}  // namespace

int MountainCodeOfLetter(char letter) {
    for (int i = 0; i < 12; ++i) {
        if (kMountainLetters[i] == letter) return kMountainByLetter[i];
    }
    return -1;
}

char MountainLetter(int code) {
    for (int i = 0; i < 12; ++i) {
        if (kMountainByLetter[i] == code) return kMountainLetters[i];
    }
    return '0';
}
