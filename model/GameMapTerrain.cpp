// Painting terrain, the edge and shore tiles, mountain massifs and passes.
#include <algorithm>
#include <vector>

#include "model/GameMap.h"
#include "model/GameMapInternal.h"

using namespace gamemap;

namespace {

// Bits of the edge mask: the four sides, then the diagonals.
constexpr int kN = kSideNorth, kW = kSideWest, kS = kSideSouth, kE = kSideEast;
constexpr int kMaskNW = 16, kMaskNE = 32, kMaskSW = 64, kMaskSE = 128;

struct Step {
    int dx, dy, bit;
};

// The neighbours in the order in which the mask is collected.
const Step kNeighbours[8] = {
    {0, 1, kN}, {-1, 0, kW}, {0, -1, kS}, {1, 0, kE},
    {-1, 1, kMaskNW},   {1, 1, kMaskNE},    {-1, -1, kMaskSW},   {1, -1, kMaskSE},
};

// Passes are included: an open pass still counts as mountain here, although IsPassableCode lets
// units cross it.
bool IsMountainCode(int code) { return code >= kMountain && code <= kMountainSingle; }

// The class of a neighbour; cells off the playable area count as No Land,
// whatever a file left in the border ring.
int ClassOf(const CGameMap& m, int x, int y) {
    return m.IsInside(x, y) ? TerrainClass(m.CodeAt(x, y)) : kNoLand;
}

int CodeOf(const CGameMap& m, int x, int y) { return m.IsInside(x, y) ? m.CodeAt(x, y) : kNoLand; }

// Sets a bit for each neighbour whose class differs from the cell's own. No Land never sets one,
// so terrain meets the map border without an edge tile.
int EdgeMask(const CGameMap& m, int x, int y) {
    const int own = TerrainClass(m.CodeAt(x, y));
    int mask = 0;
    for (const Step& s : kNeighbours) {
        const int cls = ClassOf(m, x + s.dx, y + s.dy);
        if (cls != kNoLand && cls != own) mask |= s.bit;
    }
    // A differing side also marks the two diagonals beside it: north alone gives 1 + 16 + 32 = 49.
    if (mask & kN) mask |= kMaskNW | kMaskNE;
    if (mask & kW) mask |= kMaskNW | kMaskSW;
    if (mask & kS) mask |= kMaskSW | kMaskSE;
    if (mask & kE) mask |= kMaskNE | kMaskSE;
    return mask;
}

// EdgeMask of a cell whose eight neighbours all lie on the playable area,
// read straight from the three columns around it (opening a large map
// computes one for every cell).
int InnerEdgeMask(const CGameMap& m, int x, int y) {
    // Reads the neighbours without a range test, so cells next to the ring must not come here;
    // FixTransitions sends those to EdgeMask.
    const MapCell* w = m.cells[static_cast<size_t>(x - 1 - m.left)].data();
    const MapCell* c = m.cells[static_cast<size_t>(x - m.left)].data();
    const MapCell* e = m.cells[static_cast<size_t>(x + 1 - m.left)].data();
    const int r = m.top - y;  // the row; north is r - 1
    const int own = TerrainClass(c[r].code);
    int mask = 0;
    auto add = [&](const MapCell& n, int bit) {
        const int cls = TerrainClass(n.code);
        if (cls != kNoLand && cls != own) mask |= bit;
    };
    add(c[r - 1], kN);
    add(w[r], kW);
    add(c[r + 1], kS);
    add(e[r], kE);
    add(w[r - 1], kMaskNW);
    add(e[r - 1], kMaskNE);
    add(w[r + 1], kMaskSW);
    add(e[r + 1], kMaskSE);
    if (mask & kN) mask |= kMaskNW | kMaskNE;
    if (mask & kW) mask |= kMaskNW | kMaskSW;
    if (mask & kS) mask |= kMaskSW | kMaskSE;
    if (mask & kE) mask |= kMaskNE | kMaskSE;
    return mask;
}

// Sides of a desert, swamp or forest cell: a side counts when its
// neighbour differs or both diagonals beside it do.
int SidesOfMask(int mask) {
    // Two opposite sides become all four: north and south give mask 245, which holds every
    // diagonal, so west and east count too and the offset is 9. North alone stays one side, offset
    // 5.
    auto both = [mask](int a, int b) { return (mask & a) && (mask & b); };
    int sides = 0;
    if ((mask & kN) || both(kMaskNW, kMaskNE)) sides |= kN;
    if ((mask & kW) || both(kMaskNW, kMaskSW)) sides |= kW;
    if ((mask & kS) || both(kMaskSW, kMaskSE)) sides |= kS;
    if ((mask & kE) || both(kMaskNE, kMaskSE)) sides |= kE;
    return sides;
}

// Directions of the massif table, as the neighbours' bits above.
const int kAllEight = 255;
// Tells where the rest of a massif lies as seen from one tile: from the north-west corner it is
// south, south-east and east. RemoveMassif replaces the answer for a pass, a cell that two massifs
// share.
int MassifNeighbours(int code) {
    switch (code) {
    case kMountain: return kAllEight;
    case kMountainNE: return kMaskSW | kS | kW;
    case kMountainNW:
    case kPassNWSE:
    case kPassNWSEOpen: return kS | kMaskSE | kE;
    case kMountainSE: return kW | kMaskNW | kN;
    case kMountainSW: return kE | kN | kMaskNE;
    case kMountainN: return kMaskSW | kS | kMaskSE | kW | kE;
    case kMountainE: return kMaskSW | kS | kW | kMaskNW | kN;
    case kMountainW: return kS | kMaskSE | kE | kN | kMaskNE;
    case kMountainS: return kW | kE | kMaskNW | kN | kMaskNE;
    case kPassNESW:
    case kPassNESWOpen: return kMaskSW | kS | kW;
    default: return 0;
    }
}

// Massif sizes of the tool kinds 2..5.
bool MassifSize(int kind, int* w, int* h) {
    switch (kind) {
    case kToolMountain2x2: *w = 2; *h = 2; return true;
    case kToolMountain3x2: *w = 3; *h = 2; return true;
    case kToolMountain2x3: *w = 2; *h = 3; return true;
    case kToolMountain3x3: *w = 3; *h = 3; return true;
    }
    return false;
}

bool IsPassFlank(int cls) { return cls == kLand || cls == kDesert || cls == kSwamp || cls == kForest; }

bool OnRing(const CGameMap& m, int x, int y) {
    return ((x == m.left || x == m.right) && m.bottom <= y && y <= m.top) ||
           ((y == m.bottom || y == m.top) && m.left <= x && x <= m.right);
}

// A drawn cell holds no object; should a caller skip CanApplyTool, the
// object goes first so that no record points at a mountain.
void DropObject(CGameMap& m, int x, int y) {
    if (m.CodeAt(x, y) == kCity && !m.RemoveCity(x, y)) m.CellAt(x, y).code = kLand;
    if (m.CodeAt(x, y) == kVillage && !m.RemoveVillage(x, y)) m.CellAt(x, y).code = kLand;
}

// The cells whose terrain one SetCellCode changed, so that it revalidates
// the passes around them only: a whole-map scan per painted cell made random
// land on large maps take hours.
struct ChangedBox {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    bool any = false;
    void Add(int x, int y) {
        if (!any) {
            x1 = x2 = x;
            y1 = y2 = y;
            any = true;
            return;
        }
        x1 = std::min(x1, x);
        x2 = std::max(x2, x);
        y1 = std::min(y1, y);
        y2 = std::max(y2, y);
    }
};
thread_local ChangedBox* g_changed = nullptr;

void NoteChange(int x, int y) {
    if (g_changed) g_changed->Add(x, y);
}

// Closes the open passes of a rectangle that may no longer stay open.
void ClosePassesIn(CGameMap& m, int x1, int y1, int x2, int y2);

void TogglePass(MapCell& cell) {
    switch (cell.code) {
    case kPassNWSE: cell.code = kPassNWSEOpen; break;
    case kPassNESW: cell.code = kPassNESWOpen; break;
    case kPassNWSEOpen: cell.code = kPassNWSE; break;
    case kPassNESWOpen: cell.code = kPassNESW; break;
    }
}

}  // namespace

// Only the low four bits count, so a whole edge mask may be passed; diagonals alone give 0, the
// plain tile.
int EdgeTileOffset(int sides) {
    switch (sides & 15) {
    case 0: return 0;
    case kN | kE: return 1;
    case kN | kW: return 2;
    case kS | kE: return 3;
    case kS | kW: return 4;
    case kN: return 5;
    case kE: return 6;
    case kW: return 7;
    case kS: return 8;
    default: return 9;
    }
}

// Sea is illegal when other terrain touches two opposite sides or more than two sides. The mask is
// written only for playable cells with a code outside 0..3.
int CGameMap::IsIllegalSea(int x, int y, int* mask) const {
    if (!IsInside(x, y)) return 0;
    const int code = CodeAt(x, y);
    if (code >= kNoLand && code <= kLand) return 0;
    const int bits = EdgeMask(*this, x, y);
    if (mask) *mask = bits;
    return code >= kSea && EdgeTileOffset(bits) == 9;
}

int CGameMap::FixTransitions(int x1, int y1, int x2, int y2) {
    // Becomes 0 when an illegal sea cell is found. Such a cell is skipped, not repaired: the
    // caller has to change the terrain and then call again.
    int result = 1;
    // Only playable cells are repaired; clamping first keeps huge bounds cheap.
    x1 = std::max(x1, left + 1);
    x2 = std::min(x2, right - 1);
    y1 = std::max(y1, bottom + 1);
    y2 = std::min(y2, top - 1);
    for (int x = x1; x <= x2; ++x) {
        for (int y = y1; y <= y2; ++y) {
            MapCell& cell = CellAt(x, y);
            if (cell.code < kNoLand || cell.code > kMaxCode) {
                // A damaged code is cleared before anything reads its class.
                ReplaceCellCode(x, y, kNoLand);
                // TerrainClass answers No Land for a damaged code too, so the masks already taken
                // from its neighbours still hold.
                continue;
            }
            if (cell.code <= kLand) continue;
            // As IsIllegalSea decides it, with the mask computed once.
            const bool inner = x > left + 1 && x < right - 1 && y > bottom + 1 && y < top - 1;
            const int mask = inner ? InnerEdgeMask(*this, x, y) : EdgeMask(*this, x, y);
            if (cell.code >= kSea && EdgeTileOffset(mask) == 9) {
                result = 0;
                continue;
            }
            const int cls = TerrainClass(cell.code);
            if (cls == kMountain) continue;
            // Sea looks at its four sides only: other terrain north and east gives 1 + 8 = 9,
            // offset 1, code 49. A desert cell that differs only at north-west and north-east gets
            // side north, offset 5, code 9.
            const int sides = cls == kSea ? (mask & 15) : SidesOfMask(mask);
            if (sides == 0) {
                ReplaceCellCode(x, y, cls);
            } else if (cell.code != cls + EdgeTileOffset(sides)) {
                // The class stays the same, so the neighbours' masks and the pass tests still hold
                // and no change is noted.
                cell.code = cls + EdgeTileOffset(sides);
                areaCountsValid = 0;
            }
        }
    }
    return result;
}

// Turns up to nine cells into sea and removes objects on them. Mountain cells refuse the change in
// ReplaceCellCode, so sea beside a massif can stay illegal.
void CGameMap::WidenSea(int x, int y) {
    // A block with a playable cell has its centre on the map.
    if (x < left || x > right || y < bottom || y > top) return;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (IsInside(x + dx, y + dy)) ReplaceCellCode(x + dx, y + dy, kSea);
}

int CGameMap::ReplaceCellCode(int x, int y, int code) {
    if (!IsInside(x, y) || code < kNoLand || code > kMaxCode) return 0;
    // Cleared at once, because a refusal below can come after the old object has already been
    // removed.
    areaCountsValid = 0;
    MapCell& cell = CellAt(x, y);
    if (cell.code == code) return 1;
    // An object cell without a record (damaged data) simply becomes Land.
    if (cell.code == kCity && !RemoveCity(x, y)) cell.code = kLand;
    if (cell.code == kVillage && !RemoveVillage(x, y)) cell.code = kLand;
    if (code == kCity) {
        if (!IsLand(x, y)) return 0;
        const int c = AddCity(x, y);
        if (c == 0) return 0;
        cell.city = c;
        cell.village = 0;
    } else if (code == kVillage) {
        if (!IsLand(x, y)) return 0;
        const int v = AddVillage(x, y);
        if (v == 0) return 0;
        cell.village = v;
        cell.city = villages[v].ownerCity;
    }
    if (TerrainClass(cell.code) == kMountain) {
        // Sea or forest painted on a mountain is refused; Land takes away the whole massif, not
        // just this cell.
        if (code != kLand) return 0;
        return RemoveMassif(x, y, kLand);
    }
    cell.code = code;
    NoteChange(x, y);
    const int cls = TerrainClass(code);
    if (cls == kNoLand || cls == kSea) {
        cell.city = 0;
        cell.village = 0;
    }
    return 1;
}

// Paints a cell, then settles illegal sea around it, the edge tiles, and last the passes, which
// need the final terrain. A 0 means that the cell was not playable or refused the code; sea that
// could not be settled still gives 1.
int CGameMap::SetCellCode(int x, int y, int code) {
    lastEditX = x;
    lastEditY = y;
    if (!IsInside(x, y)) return 0;
    areaCountsValid = 0;
    ChangedBox changed;
    ChangedBox* const outer = g_changed;
    g_changed = &changed;
    // Puts the outer pointer back on every return; without it g_changed would keep pointing at a
    // box that no longer exists.
    struct Restore {
        ChangedBox* outer;
        ~Restore() { g_changed = outer; }
    } restore{outer};
    changed.Add(x, y);  // a cell painted with its own code still revalidates around it
    if (!ReplaceCellCode(x, y, code)) return 0;
    // The class, not the code: a painted city has class Land, so the repairs around it spread Land
    // and not cities.
    const int k = TerrainClass(code);

    // A sea cell amid land has all four sides set, offset 9. After widening, its centre has no
    // sides and the block's corners have two adjacent ones, which have shore tiles.
    if (IsIllegalSea(x, y, nullptr)) WidenSea(x, y);

    // Repairs the illegal sea cells among the eight neighbours; true when a
    // sweep found none.
    auto sweep = [&](auto&& repair) {
        bool found = false;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx == 0 && dy == 0) continue;
                const int nx = x + dx, ny = y + dy;
                if (!IsInside(nx, ny) || !IsIllegalSea(nx, ny, nullptr)) continue;
                found = true;
                repair(nx, ny);
            }
        }
        return !found;
    };
    bool clean = false;
    // Repairing one neighbour can make another illegal, so sweeps repeat until one finds nothing.
    // The limit ends cases that cannot settle, such as sea held in by mountains.
    for (int i = 0; i < 9 && !clean; ++i) {
        clean = sweep([&](int nx, int ny) {
            if (k == kSea)
                WidenSea(nx, ny);
            else
                ReplaceCellCode(nx, ny, k);
        });
    }
    // Painting the class around did not settle it: take the other side,
    // Land against sea.
    for (int i = 0; i < 9 && !clean; ++i)
        clean = sweep([&](int nx, int ny) { ReplaceCellCode(nx, ny, k == kLand ? kSea : kLand); });

    if (!FixTransitions(x - 2, y - 2, x + 2, y + 2)) {
        for (int i = 0; i < 16; ++i) {
            bool found = false;
            for (int dx = -2; dx <= 2; ++dx) {
                for (int dy = -2; dy <= 2; ++dy) {
                    // Only cells exactly two away are tested. Widening one of them reaches offsets
                    // 1 to 3 from the painted cell, so that cell itself is never overwritten.
                    if (dx != -2 && dx != 2 && dy != -2 && dy != 2) continue;
                    if (IsInside(x + dx, y + dy) && IsIllegalSea(x + dx, y + dy, nullptr)) {
                        found = true;
                        WidenSea(x + dx, y + dy);
                    }
                }
            }
            if (!found) break;
        }
        // Widening changed cells up to three away, and their neighbours four away need new edge
        // tiles as well.
        FixTransitions(x - 4, y - 4, x + 4, y + 4);
    }
    // A pass's test reads only its diagonal neighbours.
    if (passesUnchecked)
        RevalidatePasses();
    else
        ClosePassesIn(*this, changed.x1 - 1, changed.y1 - 1, changed.x2 + 1, changed.y2 + 1);
    return 1;
}

// Walks over one massif, stepping only where the current tile's shape says that it goes on, so
// another massif that merely touches it stays. A start cell that is not mountain changes nothing,
// yet gives 1.
int CGameMap::RemoveMassif(int x0, int y0, int code) {
    if (!IsInside(x0, y0) || code < kNoLand || code > kMaxCode) return 0;
    if (CodeAt(x0, y0) == kMountainSingle) {
        CellAt(x0, y0).code = code;
        NoteChange(x0, y0);
        return 1;
    }
    areaCountsValid = 0;
    const int width = right - left + 1;
    std::vector<char> visited(static_cast<size_t>(width) * (top - bottom + 1), 0);
    auto index = [&](int x, int y) { return static_cast<size_t>(x - left) * (top - bottom + 1) + (top - y); };
    struct Cell2 {
        int x, y;
    };
    std::vector<Cell2> stack;
    stack.push_back({x0, y0});
    // Cells are marked when pushed, so none is stacked twice. Passes depend on this: once turned
    // into a corner they are still mountain, and a second visit would erase that corner.
    visited[index(x0, y0)] = 1;
    while (!stack.empty()) {
        const Cell2 p = stack.back();
        stack.pop_back();
        MapCell& cell = CellAt(p.x, p.y);
        const int before = cell.code;
        if (!IsMountainCode(before)) continue;
        NoteChange(p.x, p.y);
        cell.city = 0;
        cell.village = 0;
        int next = MassifNeighbours(before);
        const int dx = p.x - x0, dy = p.y - y0;
        if (before == kPassNWSE || before == kPassNWSEOpen) {
            // The offset from the start tells which of the two massifs is going. Started at (5, 5)
            // and met at (6, 4), the pass becomes the north-west corner of the south-eastern
            // massif, which remains, and the search turns back north and west. A start on the pass
            // itself removes the south-eastern massif.
            if (dx > 0 || dy < 0) {
                cell.code = kMountainNW;
                next = kN | kMaskNW | kW;
            } else {
                cell.code = kMountainSE;
                next = kS | kMaskSE | kE;
            }
        } else if (before == kPassNESW || before == kPassNESWOpen) {
            // The other diagonal: an offset west or south means that the north-eastern massif is
            // going and the cell stays as the south-western one's corner.
            if (dx < 0 || dy < 0) {
                cell.code = kMountainNE;
                next = kMaskNE | kN | kE;
            } else {
                cell.code = kMountainSW;
                next = kMaskSW | kS | kW;
            }
        } else if (before <= kMountainS) {
            // Codes 34 to 42 only: a single mountain met here keeps its code, and its 0 from
            // MassifNeighbours ends the search there.
            cell.code = code;
        }
        for (const Step& s : kNeighbours) {
            if (!(next & s.bit)) continue;
            const int nx = p.x + s.dx, ny = p.y + s.dy;
            if (!IsInside(nx, ny) || visited[index(nx, ny)] || !IsMountainCode(CodeAt(nx, ny)))
                continue;
            visited[index(nx, ny)] = 1;
            stack.push_back({nx, ny});
        }
    }
    return 1;
}

// For a massif, (x, y) is its north-west cell. ClosePassesIn asks the toggle test about open
// passes, so it must hold for those as well as closed ones.
int CGameMap::CanApplyTool(int kind, int x, int y) const {
    const bool ring = OnRing(*this, x, y);
    if (!IsInside(x, y) && !ring) return 0;
    switch (kind) {
    case kToolMountainSingle:
        return !ring && CodeAt(x, y) == kLand;
    case kToolMoveObject:
        if (ring || !SelectionIsObject()) return 0;
        if (x == selectedX && y == selectedY) return 1;
        return CodeAt(x, y) == kLand;
    case kToolTogglePass: {
        if (ring) return 0;
        const int code = CodeAt(x, y);
        if (code < kPassNWSE || code > kPassNESWOpen) return 0;
        // One diagonal needs mountain at both ends, the other a passable class at both; sea on a
        // flank refuses it. Beside the ring both diagonals end on No Land, so a pass there fails.
        const bool nwse = IsMountainCode(CodeOf(*this, x - 1, y + 1)) &&
                          IsMountainCode(CodeOf(*this, x + 1, y - 1));
        const bool nesw = IsMountainCode(CodeOf(*this, x + 1, y + 1)) &&
                          IsMountainCode(CodeOf(*this, x - 1, y - 1));
        const bool flanksNESW =
            IsPassFlank(ClassOf(*this, x + 1, y + 1)) && IsPassFlank(ClassOf(*this, x - 1, y - 1));
        const bool flanksNWSE =
            IsPassFlank(ClassOf(*this, x - 1, y + 1)) && IsPassFlank(ClassOf(*this, x + 1, y - 1));
        return (nwse && flanksNESW) || (nesw && flanksNWSE);
    }
    default: {
        int w = 0, h = 0;
        if (!MassifSize(kind, &w, &h)) return 0;
        for (int cx = x; cx < x + w; ++cx) {
            for (int cy = y - h + 1; cy <= y; ++cy) {
                // A massif may overlap the ring but not pass it: three columns fit from x = right
                // - 2 and are refused from right - 1.
                if (OnRing(*this, cx, cy)) continue;
                if (!IsInside(cx, cy)) return 0;
                const int code = CodeAt(cx, cy);
                if (IsMountainCode(code)) {
                    const bool west = cx == x, east = cx == x + w - 1;
                    const bool north = cy == y, south = cy == y - h + 1;
                    // A new massif may meet an old one only at opposite corners; ApplyTool turns
                    // that shared cell into a closed pass.
                    const bool fits = (north && west && code == kMountainSE) ||
                                      (north && east && code == kMountainSW) ||
                                      (south && west && code == kMountainNE) ||
                                      (south && east && code == kMountainNW);
                    if (!fits) return 0;
                } else if (code != kNoLand && code != kLand) {
                    return 0;
                }
            }
        }
        return 1;
    }
    }
}

// Does not ask CanApplyTool itself, so a caller that wants its rules kept must do so first. The
// move tool gets 0 here.
int CGameMap::ApplyTool(int kind, int x, int y) {
    int w = 0, h = 0;
    if (kind != kToolMountainSingle && kind != kToolTogglePass && !MassifSize(kind, &w, &h)) return 0;
    if (!IsInside(x, y) && !OnRing(*this, x, y)) return 0;  // nothing of it on the map
    lastEditX = x;
    lastEditY = y;
    if (kind == kToolMountainSingle) {
        if (IsInside(x, y)) {
            DropObject(*this, x, y);
            MapCell& cell = CellAt(x, y);
            cell.code = kMountainSingle;
            cell.city = 0;
            cell.village = 0;
        }
        // The new mountain may stand on the flank of an open pass, which must then close.
        RevalidatePasses();
        areaCountsValid = 0;
        return 1;
    }
    if (kind == kToolTogglePass) {
        if (IsInside(x, y)) TogglePass(CellAt(x, y));
        RevalidatePasses();
        return 1;
    }
    areaCountsValid = 0;
    for (int cx = x; cx < x + w; ++cx) {
        for (int cy = y; cy > y - h; --cy) {
            if (!IsInside(cx, cy) || CodeAt(cx, cy) == kNoLand) continue;
            DropObject(*this, cx, cy);
            MapCell& cell = CellAt(cx, cy);
            const bool west = cx == x, east = cx == x + w - 1;
            const bool north = cy == y, south = cy == y - h + 1;
            const bool corner = (west || east) && (north || south);
            int tile = kMountain;
            if (corner && IsMountainCode(cell.code)) {
                // A two by two massif at (0, 0) on an old south-east corner gives pass 43 there,
                // then 35 at (1, 0), 38 at (0, -1) and 37 at (1, -1).
                tile = (north && west) || (south && east) ? kPassNWSE : kPassNESW;
            } else if (north) {
                tile = west ? kMountainNW : east ? kMountainNE : kMountainN;
            } else if (south) {
                tile = west ? kMountainSW : east ? kMountainSE : kMountainS;
            } else if (west) {
                tile = kMountainW;
            } else if (east) {
                tile = kMountainE;
            }
            cell.code = tile;
            cell.city = 0;
            cell.village = 0;
        }
    }
    RevalidatePasses();
    return 1;
}

namespace {

void ClosePassesIn(CGameMap& m, int x1, int y1, int x2, int y2) {
    // Closes directly rather than through ApplyTool: closing moves neither
    // the last-edit position nor any other pass's test.
    x1 = std::max(x1, m.left + 1);
    x2 = std::min(x2, m.right - 1);
    y1 = std::max(y1, m.bottom + 1);
    y2 = std::min(y2, m.top - 1);
    for (int x = x1; x <= x2; ++x) {
        for (int y = y2; y >= y1; --y) {
            MapCell& cell = m.CellAt(x, y);
            // Open and closed passes are all mountain codes, so closing one cannot change the
            // answer for the next, and the scan order is free.
            if (IsOpenPass(cell.code) && !m.CanApplyTool(kToolTogglePass, x, y))
                TogglePass(cell);
        }
    }
}

}  // namespace

// Scans the whole map. Afterwards SetCellCode checks only around its own changes, until
// passesUnchecked is set again, as Resize does.
void CGameMap::RevalidatePasses() {
    ClosePassesIn(*this, left + 1, bottom + 1, right - 1, top - 1);
    passesUnchecked = 0;
}
