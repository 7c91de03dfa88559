#include "files/MapText.h"

#include <algorithm>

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

void FillCodesFromRows(CGameMap& map, const std::vector<std::vector<uint8_t>>& rows) {
    // The text runs by rows and the grid by columns: copied in strips of a
    // few columns, so that both sides stay within a few pages at a time
    // (cell by cell across whole rows, each cell lands on another page).
    constexpr size_t kStrip = 64;
    const size_t columns = map.cells.size();
    for (size_t c0 = 0; c0 < columns; c0 += kStrip) {
        const size_t c1 = std::min(columns, c0 + kStrip);
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::vector<uint8_t>& row = rows[r];
            for (size_t c = c0; c < c1; ++c) {
                MapCell& cell = map.cells[c][r];
                cell.code = row[c];
                cell.city = 0;
                cell.village = 0;
            }
        }
    }
}
