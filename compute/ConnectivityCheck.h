// The land connectivity that the validity check reads (Rules 0, 0.2 and
// 0.3): which objects share a land component and which owned cells are cut
// off from their city. It answers as CAreaCalculator's CheckConnected,
// MarkConnectedCells and IsDetachedCell do on a fresh calculator, but keeps
// under a byte per cell and three bytes per passable cell instead of the
// calculator's nodes with their candidate lists, which the check never
// reads.
#pragma once

#include <cstdint>
#include <vector>

class CGameMap;

// The set bits of each byte value.
struct ByteBitCounts {
    uint8_t count[256];
    constexpr ByteBitCounts() : count{} {
        for (int b = 1; b < 256; ++b) count[b] = static_cast<uint8_t>(count[b >> 1] + (b & 1));
    }
};
inline constexpr ByteBitCounts kByteBits{};

class CConnectivityCheck {
public:
    explicit CConnectivityCheck(const CGameMap& map);

    // 1 when every city and village stands in one land component.
    int CheckConnected();
    // Marks the cells that each city reaches inside its own area, and every
    // passable cell outside the main component. After CheckConnected.
    void MarkConnectedCells();
    // A passable, owned cell that MarkConnectedCells left unmarked.
    int IsDetachedCell(int column, int row) const;

private:
    enum : uint8_t { kOwned = 1, kMain = 2, kMark = 4, kVisited = 8 };
    struct Position {
        int32_t column = 0, row = 0;
        bool absent = true;
    };

    bool InGrid(int column, int row) const { return column >= 0 && column < columns_ && row >= 0 && row < rows_; }
    int32_t Index(int column, int row) const { return column * rows_ + row; }
    bool Passable(int32_t index) const { return (passable_[static_cast<size_t>(index) >> 3] >> (index & 7)) & 1; }
    bool Passable(int column, int row) const { return Passable(Index(column, row)); }
    // A passable cell's place among the passable cells in scan order: the
    // count before its byte of bits and the bits below it there, from a
    // table (a count of the bits of a word costs a library call or a dozen
    // steps on the baseline instruction set, and the floods ask it of every
    // neighbour).
    int32_t Land(int32_t index) const {
        const size_t byte = static_cast<size_t>(index) >> 3;
        return landBefore_[byte] + kByteBits.count[passable_[byte] & ((1u << (index & 7)) - 1)];
    }
    // The labelling scan; `merge` on the first run, which also records the
    // objects' labels, off on the second, which only reads the classes.
    void Scan(bool merge);
    void FloodFrom(int column, int row, int city);

    const CGameMap& map_;
    int32_t columns_ = 0, rows_ = 0;
    std::vector<uint8_t> passable_;     // a bit per cell, by storage index
    std::vector<int32_t> landBefore_;   // per byte of passable_: the passable cells before it
    std::vector<int16_t> city_;   // per passable cell (Land): the owner city, 0 for none
    std::vector<uint8_t> flags_;  // per passable cell: the bits above
    std::vector<Position> cities_, villages_;  // [0] unused
    std::vector<int32_t> parent_;  // label classes, by their smallest label
    std::vector<int32_t> objectLabel_;  // cities then villages; 0: none
    int32_t mainRoot_ = -1;        // class of the main component; -1: none
    std::vector<int32_t> queue_;   // storage indices
};
