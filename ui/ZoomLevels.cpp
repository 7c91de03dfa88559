#include "ui/ZoomLevels.h"

#include <algorithm>
#include <iterator>

namespace zoom {

namespace {
constexpr int kLevels[] = {1, 2, 3, 4, 6, 8, 11, 16, 22, 33, 44, 55, 66};
}

int Step(int size, int step) {
    if (step > 0) {
        for (int level : kLevels)
            if (level > size)
                return level;
        return kMax;
    }
    for (auto it = std::rbegin(kLevels); it != std::rend(kLevels); ++it)
        if (*it < size)
            return *it;
    return kMin;
}

int Fit(int width, int height, int columns, int rows) {
    if (columns <= 0 || rows <= 0)
        return kFull;
    return std::clamp(std::min(width / columns, height / rows), kMin, kMax);
}

}  // namespace zoom
