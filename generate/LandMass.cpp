/*
 * Labels the connected pieces of passable land by flood fill. Passability is first read into a
 * flat array, then a scan in storage order starts a fill at each passable cell that has no label
 * yet.
 */
#include "generate/LandMass.h"

#include "model/GameMap.h"

LandMasses FindLandMasses(const CGameMap& map) {
    LandMasses m;
    m.columns = map.columns;
    m.rows = map.rows;
    // The entry for mass 0 makes the first real mass number 1, and gives largest something to be
    // compared with before any land is found.
    m.size.assign(1, 0);
    if (m.columns < 1 || m.rows < 1) return m;
    const int rows = m.rows;
    m.label.assign(static_cast<size_t>(m.columns) * rows, 0);
    std::vector<char> passable(m.label.size(), 0);
    for (int c = 1; c + 1 < m.columns; ++c)
        for (int r = 1; r + 1 < rows; ++r)
            passable[static_cast<size_t>(c) * rows + r] = map.IsPassable(map.left + c, map.top - r) ? 1 : 0;

    std::vector<int32_t> stack;
    for (size_t start = 0; start < m.label.size(); ++start) {
        if (!passable[start] || m.label[start]) continue;
        const int32_t mass = static_cast<int32_t>(m.size.size());
        int32_t cells = 0;
        m.label[start] = mass;
        stack.assign(1, static_cast<int32_t>(start));
        while (!stack.empty()) {
            const int32_t i = stack.back();
            stack.pop_back();
            ++cells;
            const int c = i / rows, r = i % rows;
            // The ring around the playable area is never passable, so the
            // neighbours of a passable cell are always stored cells.
            for (int dc = -1; dc <= 1; ++dc)
                for (int dr = -1; dr <= 1; ++dr) {
                    // The centre cell needs no exception, since it already has its label. With 10
                    // rows, cell 34 is column 3, row 4, and dc = 1, dr = -1 gives 43.
                    const size_t n = static_cast<size_t>(c + dc) * rows + (r + dr);
                    if (passable[n] && !m.label[n]) {
                        // Labelled when pushed, not when popped, so a cell enters the stack once
                        // and is counted once.
                        m.label[n] = mass;
                        stack.push_back(static_cast<int32_t>(n));
                    }
                }
        }
        m.size.push_back(cells);
        if (cells > m.size[static_cast<size_t>(m.largest)]) m.largest = mass;
    }
    return m;
}
