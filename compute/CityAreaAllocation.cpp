// The city allocation: a greedy growth from the candidate lists, with forced
// cells, restarts and a growing spread radius.
//
// The growth visits its queue of unassigned cells pass after pass. The queue
// only ever loses cells and keeps its cyclic order, so it is held as the scan
// order array plus a head position, and two bit sets over that array find
// the next cell that a pass would act on: the cells with at most one open
// candidate for the certain pass, the cells whose score is within the
// threshold for the contested pass. A pass then costs what it assigns plus a
// word per 64 cells, not a look at every cell, and the assignments come out
// in exactly the order of a pass that walks every cell. The threshold only
// changes between contested passes; the second set is then made anew from
// the scores.
//
// Within an attempt a list entry is fixed exactly when its city is full
// (every attempt starts with all flags clear, and a filled city is fixed in
// every list). So the fast run leaves the flags alone and reads "open" from
// the city states; each queued cell watches the first two open cities of its
// list, the only ones its score depends on, and a filled city refreshes its
// watchers alone. The flags are written once at the end.
#include "compute/CityAreaAllocation.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compute/AreaScores.h"
#include "compute/CityAreasMessages.h"
#include "compute/CityAreasScratch.h"
#include "compute/OutOfMemory.h"

namespace {

void SetError(const char** error, const char* text) {
    if (error) *error = text;
}

// The allocation's running counts: the cities not yet full, the cells
// assigned so far (every city's own cell included).
struct CityCounts {
    int32_t openCities = 0;
    int32_t assignedCells = 0;
};

bool IsOwnCityCell(const CAreaCalculator& calc, int32_t index) {
    const int c = calc.nodes[index].city;
    if (c < 1 || c >= static_cast<int>(calc.cityStates.size())) return false;
    const ObjectState& s = calc.cityStates[c];
    return !s.absent && calc.NodeIndex(s.column, s.row) == index;
}

bool CityOpen(const CAreaCalculator& calc, int key) {
    return key < 1 || key >= static_cast<int>(calc.cityStates.size()) || calc.cityStates[key].open;
}

// The first two open entries of a list, open meaning "city not full".
struct OpenPair {
    int seen = 0;  // open entries found, at most 2
    int k1 = 0, d1 = 0, k2 = 0, d2 = 0;
};

OpenPair FirstTwoOpen(const CAreaCalculator& calc, const CandidateList& list) {
    OpenPair r;
    for (int e = 0; e < list.count && r.seen < 2; ++e) {
        const Candidate& c = list.entries[e];
        if (!CityOpen(calc, c.key)) continue;
        if (r.seen++ == 0) {
            r.k1 = c.key;
            r.d1 = c.dist;
        } else {
            r.k2 = c.key;
            r.d2 = c.dist;
        }
    }
    return r;
}

// The allocation's writes to the map: SelectObject of the city, then
// AssignCell of the cell, for every cell assigned in every attempt. On a map
// whose cities stand where their numbers say, such a write sets the cell's
// owner whatever the cell held, so that a cell ends as its last write left
// it and the selection as the last write's city. The writes are then held
// back, each cell's last one kept, and made once when the allocation ends:
// the map reads exactly as after writing them all. Elsewhere (a damaged
// map) every write goes to the map at once.
class CMapWrites {
public:
    void Begin(CAreaCalculator& calc) {
        const CGameMap& map = *calc.map;
        held = true;
        for (int c = 1; c <= calc.cityCount && c < static_cast<int>(calc.cityStates.size()); ++c) {
            const ObjectState& s = calc.cityStates[c];
            const int x = calc.CellX(s.column), y = calc.CellY(s.row);
            if (s.absent || !map.IsCity(x, y) || c >= static_cast<int>(map.cities.size()) ||
                map.CellAt(x, y).city != c || map.cities[c].x != x || map.cities[c].y != y)
                held = false;
        }
        last.assign(calc.nodes.StoredCount(), 0);
        cells.clear();
        lastCity = 0;
    }
    void Write(CAreaCalculator& calc, int c, int32_t slot, int column, int row) {
        if (!held) {
            Apply(calc, c, column, row);
            return;
        }
        if (last[static_cast<size_t>(slot)] == 0) cells.push_back(slot);
        last[static_cast<size_t>(slot)] = static_cast<int16_t>(c);
        lastCity = c;
    }
    void Flush(CAreaCalculator& calc) {
        for (int32_t slot : cells) {
            const int32_t index = calc.nodes.CellOf(slot);
            Apply(calc, last[static_cast<size_t>(slot)], index / calc.rows, index % calc.rows);
            last[static_cast<size_t>(slot)] = 0;
        }
        cells.clear();
        if (lastCity) {
            const ObjectState& s = calc.cityStates[lastCity];
            calc.map->SelectObject(calc.CellX(s.column), calc.CellY(s.row));
        }
        lastCity = 0;
    }

private:
    static void Apply(CAreaCalculator& calc, int c, int column, int row) {
        const ObjectState& s = calc.cityStates[c];
        calc.map->SelectObject(calc.CellX(s.column), calc.CellY(s.row));
        calc.map->AssignCell(calc.CellX(column), calc.CellY(row));
    }

    bool held = false;
    std::vector<int16_t> last;  // per slot: the city of its last write, 0 none
    std::vector<int32_t> cells;  // the slots written, in the order of their first write
    int lastCity = 0;
};

// A cell assigned to city c without touching any list (the flags follow the
// states) and without the node: the city's count and the map.
int CountCityCell(CAreaCalculator& calc, CityCounts& counts, CMapWrites& writes, int c, int32_t slot, int column,
                  int row) {
    ++counts.assignedCells;
    ObjectState& state = calc.cityStates[c];
    ++state.assigned;
    int filled = 0;
    if (state.assigned == calc.CityQuota()) {
        state.open = 0;
        --counts.openCities;
        filled = 1;
    }
    writes.Write(calc, c, slot, column, row);
    return filled;
}

// A cell assigned to city c, its node included, without touching any list.
int AssignCityCell(CAreaCalculator& calc, CityCounts& counts, CMapWrites& writes, int c, int32_t index, int column,
                   int row) {
    AreaNode& node = calc.nodes[index];
    node.city = static_cast<int16_t>(c);
    node.subArea = 0;
    return CountCityCell(calc, counts, writes, c, calc.nodes.Slot(static_cast<size_t>(index)), column, row);
}

// CommitMarked over lists whose flags all stand clear, reading "open" from
// the city states as the fixed flags would give it.
//
// marked holds the marked cells in scan order: the cells that the first walk
// of CommitMarked takes (a cell is marked from the attempt that forces it out
// until the next reset). Its second walk clears every unmarked cell but the
// cities' own ones (with all set there are no marked cells: all is set only
// right after a reset), and it finds them clear already: a reset clears every
// cell, the commit writes only the marked ones, and the growth writes the
// nodes of the cells it assigns only when no other attempt follows (see
// CCityGrowth::Run). So that walk is left out.
int CommitMarkedFast(CAreaCalculator& calc, CityCounts& counts, CMapWrites& writes, int all,
                     const std::vector<int32_t>& marked) {
    counts.assignedCells = calc.cityCount;  // every city holds its own cell
    int completed = 0;
    if (!all) {
        for (int32_t index : marked) {
            AreaNode& node = calc.nodes[index];
            int c = node.city;
            if (c <= 0) return 0;
            if (completed && !calc.cityStates[c].open) {
                const OpenPair open = FirstTwoOpen(calc, node.candidates);
                if (open.seen == 0) return 0;
                c = open.k1;
                node.city = static_cast<int16_t>(c);
            }
            if (AssignCityCell(calc, counts, writes, c, index, index / calc.rows, index % calc.rows)) completed = 1;
        }
    }
    return 1;
}

// The flags that the plain run leaves: fixed exactly for the full cities.
void WriteFlags(CAreaCalculator& calc) {
    for (int32_t index : PassableNodes(calc)) {
        CandidateList& list = calc.nodes[index].candidates;
        list.openCount = list.count;
        for (int e = 0; e < list.count; ++e) {
            list.entries[e].fixed = CityOpen(calc, list.entries[e].key) ? 0 : 1;
            list.openCount -= list.entries[e].fixed;
        }
    }
}

// A set of queue positions as bits: "first member in [lo, hi)" costs a word
// per 64 positions passed.
class CPositionSet {
public:
    void Reset(int n) { words.assign((static_cast<size_t>(n) + 63) / 64, 0); }
    void Put(int i, bool on) {
        uint64_t& w = words[i >> 6];
        const int b = i & 63;
        w = (w & ~(uint64_t{1} << b)) | (uint64_t{on} << b);
    }
    // The members become the positions whose value is within the limit;
    // values holds 64 per word. With SSE2 sixteen values at a time are
    // compared, narrowed to bytes and gathered by a byte mask; otherwise the
    // flags are taken a word at a time as bytes and gathered eight at a time
    // by a multiplication (byte k, 0 or 1, lands on bit 56 + k).
    void Fill(const std::vector<int32_t>& values, int32_t limit) {
#if defined(__SSE2__)
        const __m128i bound = _mm_set1_epi32(limit);
        for (size_t w = 0; w < words.size(); ++w) {
            const int32_t* v = values.data() + w * 64;
            uint64_t bits = 0;
            for (int g = 0; g < 4; ++g) {
                auto above = [&](int k) {
                    return _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 16 * g + 4 * k)), bound);
                };
                const __m128i bytes =
                    _mm_packs_epi16(_mm_packs_epi32(above(0), above(1)), _mm_packs_epi32(above(2), above(3)));
                const auto over = static_cast<uint32_t>(_mm_movemask_epi8(bytes));
                bits |= uint64_t{~over & 0xFFFFu} << (16 * g);
            }
            words[w] = bits;
        }
#else
        for (size_t w = 0; w < words.size(); ++w) {
            const int32_t* v = values.data() + w * 64;
            uint8_t flag[64];
            for (int k = 0; k < 64; ++k) flag[k] = v[k] <= limit;
            uint64_t bits = 0;
            if constexpr (std::endian::native == std::endian::little) {
                for (int g = 0; g < 8; ++g) {
                    uint64_t eight;
                    std::memcpy(&eight, flag + 8 * g, 8);
                    bits |= ((eight * 0x0102040810204080ULL) >> 56) << (8 * g);
                }
            } else {
                for (int k = 0; k < 64; ++k) bits |= uint64_t{flag[k]} << k;
            }
            words[w] = bits;
        }
#endif
    }
    size_t Capacity() const { return words.size() * 64; }
    int FindFirst(int lo, int hi) const {
        if (lo >= hi) return -1;
        size_t w = static_cast<size_t>(lo) >> 6;
        const size_t last = static_cast<size_t>(hi - 1) >> 6;
        uint64_t bits = words[w] & (~uint64_t{0} << (lo & 63));
        while (bits == 0) {
            if (++w > last) return -1;
            bits = words[w];
        }
        const int i = static_cast<int>(w * 64) + std::countr_zero(bits);
        return i < hi ? i : -1;
    }

private:
    std::vector<uint64_t> words;
};

// One attempt's growth over the queue Q.
//
// The growth keeps what it reads in small arrays of its own instead of the
// nodes (a node is several cache lines, mostly its list):
// - owner: node.city of every node, by slot (CAreaNodes);
// - open: the open state of each city, index 0 open like the keys outside
//   the table (as CityOpen reads them);
// - heads: the first two entries of each passable node's list, which are its
//   first two open cities as long as both are open;
// - one record per queued cell with its position, its first two open cities
//   and its score.
// The records, owners and open states are made by Build and follow every
// assignment of the attempt.
//
// Consecutive attempts differ little, and Build starts from the last one
// unless the cells were reset in between (Forget). Between two attempts
// only these cells change: the cells forced out, which are marked now; the
// cells the growth assigned, which are clear again (their nodes were never
// written, see Run); and the marked cells, which CommitMarkedFast assigns.
// So the new Q is the old one without the cells forced out (the marked ones
// and the cities' own cells stay outside), the owners change only at the
// cells grown and marked, and the lists do not change at all.
//
// So Build keeps the state it made for the last attempt (the start) and
// makes the next one from it: the cells forced out leave Q, the scores of
// the cells beside a marked cell whose owner changed follow that owner, and
// the cells that watch a city the commit filled look again. The cells that
// left Q keep their records, dead, until the cells are reset: the order of
// the live ones, and so every pass, stays that of a Q made anew.
class CCityGrowth {
public:
    CCityGrowth(CAreaCalculator& c, CityCounts& n, CMapWrites& w) : calc(c), counts(n), writes(w) {}

    // A run of the allocation begins: its reports, and the cells to assign
    // (for the percentage); the next Build reads everything from the grid.
    void Begin(ProgressCallback p, void* u, int64_t total) {
        progress = p;
        userData = u;
        totalCells = total;
        Forget();
    }

    // 1: the attempt ended (restart pending or every city full); 0: Q ran
    // empty while a city was open. marked: the marked cells in scan order.
    int Run(std::vector<int32_t>& forced, const std::vector<int32_t>& marked, int retries,
            bool& restart);
    // The cells were reset and the lists spread anew: the next Build reads
    // everything from the grid.
    void Forget() {
        fromGrid = true;
        grown.clear();
    }
    // The attempts of the round that runs from here are kept, so that a
    // round that repeats it can give their progress reports again.
    void StartRound(int retryCount) {
        roundAttempts.clear();
        roundStart = retryCount;
    }
    // The kept round's reports, as a round starting at retryCount gives them.
    void RepeatRound(int retryCount) const {
        if (!progress) return;
        for (const Attempt& a : roundAttempts)
            for (int32_t k = 0; k < a.assigned; ++k)
                progress(userData, a.retries - roundStart + retryCount, Percent(a.assignedBefore + k));
    }

private:
    static constexpr int32_t kNone = INT32_MAX;
    enum : uint8_t { kQueued, kAssigned, kForcedOut };

    struct Queued {
        int32_t index;      // storage index
        int32_t slot;
        int32_t column, row;
        // Slots of the side neighbours, from the node steps: 0 (owner -1,
        // never queued) where not passable. Queued cells are passable, so
        // all four lie in the grid.
        int32_t side[4];
    };
    // What an attempt changes of a record.
    struct Look {
        int16_t firstKey;   // first open city, 0 when none
        int16_t secondKey;  // second open city
        int8_t openSeen;    // open cities in its list, at most 2
        int8_t openFrom;    // entries before it were closed at the last look
        uint8_t state;      // kQueued while in Q
    };
    // What Build makes for an attempt and the attempt changes.
    struct State {
        std::vector<Look> look;         // per record
        std::vector<int32_t> score;     // contested score; kNone outside Q or with
                                        // fewer than 2 open cities (padded to 64)
        CPositionSet certain;           // queued cells with at most one open city
        std::vector<uint8_t> open;      // city -> 1 while it takes cells
        std::vector<std::vector<int32_t>> watchers;  // city -> positions watching it
        int alive = 0;                  // records in Q
    };
    struct Head {
        int32_t d1, d2;
        int16_t k1, k2;
        int8_t count;  // entries, at most 2
    };

    void Build(const std::vector<int32_t>& marked);
    void BuildFromGrid();
    void LookAtAll();
    bool FollowCommit(const std::vector<int32_t>& marked);
    int Grow(std::vector<int32_t>& forced, bool& restart);
    void SetScore(int pos, int32_t v) {
        work.score[pos] = v;
        admitted.Put(pos, v <= admitLimit);
    }
    void Refresh(int pos, int from);
    void Take(int pos, int seen, int k1, int d1, int k2, int d2, int first);
    void Remove(int pos, uint8_t state);
    int Assign(int pos, int c);
    int CertainPass(std::vector<int32_t>& forced, bool& restart);
    int ContestedPass(int32_t threshold, bool& assignedAny);
    int32_t MinScore() const {
        int32_t m = kNone;
        for (int32_t v : work.score) m = std::min(m, v);
        return m;
    }
    bool IsOpen(int key) const {
        return static_cast<unsigned>(key) >= work.open.size() || work.open[key] != 0;
    }
    // An attempt reports before each cell it assigns, and every cell it
    // assigns adds one to the count: its reports follow from the count it
    // started at and the cells it assigned.
    struct Attempt {
        int32_t retries, assignedBefore, assigned;
    };

    int Percent(int64_t assigned) const {
        return static_cast<int>(totalCells ? assigned * 100 / totalCells : 0);
    }
    void Report() {
        if (!progress) return;
        progress(userData, retries, Percent(counts.assignedCells));
    }

    CAreaCalculator& calc;
    CityCounts& counts;
    CMapWrites& writes;
    ProgressCallback progress = nullptr;
    void* userData = nullptr;
    int64_t totalCells = 0;
    int retries = 0;
    std::vector<Attempt> roundAttempts;
    int roundStart = 0;

    std::vector<Queued> cell;       // Q in scan order, and the cells that left it since the reset
    std::vector<int32_t> posOf;     // slot -> position of its record, -1 none
    std::vector<int16_t> owner;     // slot -> node.city
    std::vector<Head> heads;        // slot -> first two list entries
    std::vector<int32_t> grown;     // slots of the cells assigned by the attempt
    State work;                     // the attempt's
    State start;                    // as Build made it for the attempt
    CPositionSet admitted;          // queued cells with score <= admitLimit
    int32_t admitLimit = INT32_MIN;
    bool fromGrid = true;
    int head = 0;
    int alive = 0;
};

void CCityGrowth::Build(const std::vector<int32_t>& marked) {
    const size_t slotCount = calc.nodes.StoredCount();
    if (owner.size() != slotCount) {
        owner.assign(slotCount, -1);  // nodes that are not passable stay so
        posOf.assign(slotCount, -1);
        heads.assign(slotCount, Head{});
        fromGrid = true;
    }
    for (int32_t slot : grown) owner[slot] = 0;  // as their nodes still are
    grown.clear();
    if (fromGrid) {
        BuildFromGrid();
        LookAtAll();
    } else if (!FollowCommit(marked)) {
        LookAtAll();
    }
    admitted.Reset(static_cast<int>(cell.size()));
    admitLimit = INT32_MIN;  // no score is this low: the first pass sets it
    head = 0;
    start = work;
}

// Q and the owners as the grid holds them.
void CCityGrowth::BuildFromGrid() {
    for (const Queued& q : cell) posOf[q.slot] = -1;
    cell.clear();
    // The passable cells come in ascending index order, so the column
    // follows from a running bound instead of a division.
    int column = 0, columnStart = 0;
    for (int32_t index : PassableNodes(calc)) {
        while (index >= columnStart + calc.rows) {
            ++column;
            columnStart += calc.rows;
        }
        const int32_t slot = calc.nodes.Slot(index);
        const AreaNode& node = calc.nodes.Stored()[slot];
        owner[slot] = node.city;
        const CandidateList& list = node.candidates;
        Head& h = heads[slot];
        h.count = static_cast<int8_t>(std::min<int>(list.count, 2));
        h.k1 = h.count > 0 ? list.entries[0].key : 0;
        h.d1 = h.count > 0 ? list.entries[0].dist : 0;
        h.k2 = h.count > 1 ? list.entries[1].key : 0;
        h.d2 = h.count > 1 ? list.entries[1].dist : 0;
        if (node.mark == 0 && !IsOwnCityCell(calc, index)) {
            Queued q{};
            q.index = index;
            q.slot = slot;
            q.column = column;
            q.row = index - columnStart;
            const int32_t* next = calc.nodes.StepsOf(slot);
            for (int k = 0; k < 4; ++k) q.side[k] = next[kSideSteps[k]];
            posOf[slot] = static_cast<int32_t>(cell.size());
            cell.push_back(q);
        }
    }
    fromGrid = false;
    work.look.assign(cell.size(), Look{0, 0, 0, 0, kQueued});
}

// Every record in Q looks at its list afresh, the open states read from the
// cities.
void CCityGrowth::LookAtAll() {
    work.open.assign(calc.cityStates.size(), 1);
    for (size_t c = 1; c < work.open.size(); ++c) work.open[c] = calc.cityStates[c].open != 0;
    const int n = static_cast<int>(cell.size());
    work.watchers.resize(calc.cityStates.size());
    for (auto& w : work.watchers) w.clear();
    work.certain.Reset(n);
    admitted.Reset(n);
    admitLimit = INT32_MIN;
    work.score.assign(admitted.Capacity(), kNone);  // kNone after the last cell too
    work.alive = 0;
    for (int pos = 0; pos < n; ++pos) {
        Look& l = work.look[pos];
        if (l.state != kQueued) continue;
        l = Look{0, 0, 0, 0, kQueued};
        ++work.alive;
        // While the first two entries are open they are the first two open
        // ones, and the scan of the list is not needed.
        const Head& h = heads[cell[pos].slot];
        if ((h.count < 1 || IsOpen(h.k1)) && (h.count < 2 || IsOpen(h.k2)))
            Take(pos, h.count, h.k1, h.d1, h.k2, h.d2, 0);
        else
            Refresh(pos, 0);
    }
}

// The last attempt's start made into this one's, as the commit changed the
// cells: false where a city is open again that was full (a fresh look is
// needed then).
bool CCityGrowth::FollowCommit(const std::vector<int32_t>& marked) {
    std::swap(work, start);  // start is made anew from work at the end of Build
    std::vector<uint8_t>& open = work.open;
    // The cells marked since: out of Q. Then every marked cell whose owner
    // changed changes the scores of the queued cells beside it whose first
    // city it was or is.
    for (int32_t index : marked) {
        const int32_t slot = calc.nodes.Slot(index);
        const int p = posOf[slot];
        if (p >= 0 && work.look[p].state == kQueued) {
            work.look[p].state = kForcedOut;
            work.certain.Put(p, false);
            work.score[p] = kNone;
            --work.alive;
        }
    }
    for (int32_t index : marked) {
        const int32_t slot = calc.nodes.Slot(index);
        const int16_t now = calc.nodes.Stored()[slot].city;
        const int16_t was = owner[slot];
        if (now == was) continue;
        owner[slot] = now;
        const int32_t* next = calc.nodes.StepsOf(slot);
        for (int k = 0; k < 4; ++k) {
            const int p = posOf[next[kSideSteps[k]]];
            if (p < 0 || work.score[p] == kNone) continue;  // outside Q, or no contest
            const int first = work.look[p].firstKey;
            if (first == -1) continue;
            if (first == was) work.score[p] += area_scores::kCityNeighbourWeight;
            if (first == now) work.score[p] -= area_scores::kCityNeighbourWeight;
        }
    }
    for (size_t c = 1; c < open.size(); ++c)
        if (open[c] == 0 && calc.cityStates[c].open != 0) return false;
    // The cities the commit filled: their watchers look again.
    for (size_t c = 1; c < open.size(); ++c) {
        if (open[c] == 0 || calc.cityStates[c].open != 0) continue;
        open[c] = 0;
        std::vector<int32_t>& watching = work.watchers[c];
        for (size_t k = 0; k < watching.size(); ++k) {
            const int p = watching[k];
            const Look& w = work.look[p];
            if (w.state == kQueued && (w.firstKey == static_cast<int>(c) || w.secondKey == static_cast<int>(c)))
                Refresh(p, w.openFrom);
        }
        watching.clear();
    }
    return true;
}

// Takes the cell's first two open cities and its score afresh. The scan of
// the list starts at `from`: every entry before it must be closed, which
// holds for the first open entry of an earlier look in the same attempt
// (cities only fill during an attempt).
void CCityGrowth::Refresh(int pos, int from) {
    const CandidateList& list = calc.nodes.Stored()[cell[pos].slot].candidates;
    int seen = 0, k1 = 0, d1 = 0, k2 = 0, d2 = 0;
    int first = list.count;
    for (int e = from; e < list.count; ++e) {
        const Candidate& c = list.entries[e];
        if (!IsOpen(c.key)) continue;
        if (seen++ == 0) {
            k1 = c.key;
            d1 = c.dist;
            first = e;
        } else {
            k2 = c.key;
            d2 = c.dist;
            break;
        }
    }
    Take(pos, seen, k1, d1, k2, d2, first);
}

// Records the first two open cities (seen of them, the first at entry
// `first`) and the score they give.
void CCityGrowth::Take(int pos, int seen, int k1, int d1, int k2, int d2, int first) {
    const Queued& q = cell[pos];
    Look& l = work.look[pos];
    l.openSeen = static_cast<int8_t>(seen);
    l.openFrom = static_cast<int8_t>(first);
    work.certain.Put(pos, seen <= 1);
    std::vector<std::vector<int32_t>>& watchers = work.watchers;
    if (k1 != l.firstKey && k1 > 0 && k1 < static_cast<int>(watchers.size()))
        watchers[k1].push_back(pos);
    if (k2 != l.secondKey && k2 > 0 && k2 < static_cast<int>(watchers.size()))
        watchers[k2].push_back(pos);
    l.firstKey = static_cast<int16_t>(k1);
    l.secondKey = static_cast<int16_t>(k2);
    if (seen < 2) {
        SetScore(pos, kNone);
    } else {
        // OwnedNeighbours(k1, column, row) over owner: side neighbours in
        // the grid whose city is k1, -1 never counting.
        const int16_t* o = owner.data();
        const int v = k1 == -1 ? 0
                               : (o[q.side[0]] == k1) + (o[q.side[1]] == k1) + (o[q.side[2]] == k1) +
                                     (o[q.side[3]] == k1);
        SetScore(pos, area_scores::kNearWeight * d1 - area_scores::kCityNeighbourWeight * v - d2);
    }
}

void CCityGrowth::Remove(int pos, uint8_t state) {
    work.certain.Put(pos, false);
    SetScore(pos, kNone);
    work.look[pos].state = state;
    --work.alive;
}

// Assigns the queued cell at pos to c; updates the queued cells whose score
// this changes: side neighbours that count c's cells (one more each), and,
// when c fills up, the queued cells that watch c.
int CCityGrowth::Assign(int pos, int c) {
    const Queued& q = cell[pos];
    Remove(pos, kAssigned);
    owner[q.slot] = static_cast<int16_t>(c);
    grown.push_back(q.slot);
    const int filled = CountCityCell(calc, counts, writes, c, q.slot, q.column, q.row);
    if (filled) work.open[c] = 0;
    for (int32_t side : q.side) {
        const int p = posOf[side];
        if (p < 0) continue;
        if (work.look[p].firstKey != c || work.score[p] == kNone) continue;  // no contest, or out of Q
        SetScore(p, work.score[p] - area_scores::kCityNeighbourWeight);
    }
    if (filled && c < static_cast<int>(work.watchers.size())) {
        // A refresh only adds watchers of open cities, never of c.
        std::vector<int32_t>& watching = work.watchers[c];
        for (size_t k = 0; k < watching.size(); ++k) {
            const int p = watching[k];
            const Look& w = work.look[p];
            if (w.state == kQueued && (w.firstKey == c || w.secondKey == c)) Refresh(p, w.openFrom);
        }
        watching.clear();
    }
    return filled;
}

int CCityGrowth::CertainPass(std::vector<int32_t>& forced, bool& restart) {
    int filled = 0;
    const int n = static_cast<int>(cell.size());
    const int ranges[2][2] = {{head, n}, {0, head}};
    for (const auto& range : ranges) {
        for (int from = range[0];;) {
            const int pos = work.certain.FindFirst(from, range[1]);
            if (pos < 0) break;
            from = pos + 1;
            if (work.look[pos].openSeen == 0) {
                forced.push_back(cell[pos].index);
                Remove(pos, kForcedOut);
                restart = true;
                continue;
            }
            Report();
            if (Assign(pos, work.look[pos].firstKey)) filled = 1;
        }
    }
    return filled;
}

int CCityGrowth::ContestedPass(int32_t threshold, bool& assignedAny) {
    assignedAny = false;
    const int n = static_cast<int>(cell.size());
    if (threshold != admitLimit) {
        admitLimit = threshold;
        admitted.Fill(work.score, threshold);
    }
    const int ranges[2][2] = {{head, n}, {0, head}};
    for (const auto& range : ranges) {
        for (int from = range[0];;) {
            const int pos = admitted.FindFirst(from, range[1]);
            if (pos < 0) break;
            from = pos + 1;
            Report();
            assignedAny = true;
            if (Assign(pos, work.look[pos].firstKey)) {
                head = pos + 1 < n ? pos + 1 : 0;
                return 1;
            }
        }
    }
    return 0;
}

int CCityGrowth::Run(std::vector<int32_t>& forced, const std::vector<int32_t>& marked,
                     int retryCount, bool& restart) {
    retries = retryCount;
    Build(marked);
    const int32_t assignedBefore = counts.assignedCells;
    const int result = Grow(forced, restart);
    if (progress)
        roundAttempts.push_back(Attempt{retries, assignedBefore, static_cast<int32_t>(grown.size())});
    // Nothing reads the nodes of the cells assigned here before the next
    // commit clears them again, so they are written only when no attempt
    // follows: every city full, or the end for a land too small.
    if (!restart) {
        for (int32_t slot : grown) {
            AreaNode& node = calc.nodes.Stored()[slot];
            node.city = owner[slot];
            node.subArea = 0;
        }
    }
    return result;
}

int CCityGrowth::Grow(std::vector<int32_t>& forced, bool& restart) {
    int32_t threshold = area_scores::kFirstThreshold;
    for (;;) {
        if (counts.openCities == 0 || restart) return 1;
        if (work.alive == 0) return 0;
        // Certain passes: cells with a single open candidate.
        for (;;) {
            const int filled = CertainPass(forced, restart);
            if (!filled || restart || counts.openCities == 0) break;
            if (work.alive == 0) return 0;
        }
        if (restart || counts.openCities == 0) continue;
        // Contested passes, each admitting cells up to the threshold.
        for (;;) {
            if (work.alive == 0) return 0;
            bool assignedAny = false;
            if (ContestedPass(threshold, assignedAny)) break;
            // The best score of a pass that assigned cells is at most the
            // threshold; one that assigned none saw every score unchanged.
            const int32_t best = assignedAny ? threshold : std::min<int32_t>(int32_t{area_scores::kNoScore}, MinScore());
            threshold = std::max(threshold, best) + area_scores::kThresholdStep;
        }
    }
}

// A print of every candidate list (two independent 64-bit hashes): equal
// prints after two spreads mean the wider spread found nothing new.
struct ListsPrint {
    uint64_t a = 0, b = 0;
    bool operator==(const ListsPrint&) const = default;
};

ListsPrint PrintLists(CAreaCalculator& calc) {
    ListsPrint p{0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full};
    auto mix = [&p](uint64_t v) {
        p.a = (p.a ^ v) * 0x100000001b3ull;
        uint64_t z = p.b + v + 0x9e3779b97f4a7c15ull;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        p.b = z ^ (z >> 31);
    };
    for (int32_t index : PassableNodes(calc)) {
        const CandidateList& list = calc.nodes[index].candidates;
        mix(static_cast<uint64_t>(static_cast<uint32_t>(index)) << 32 |
            static_cast<uint32_t>(static_cast<uint16_t>(list.count)) << 16 |
            static_cast<uint16_t>(list.openCount));
        for (int e = 0; e < list.count; ++e) {
            const Candidate& c = list.entries[e];
            mix(static_cast<uint64_t>(static_cast<uint32_t>(c.dist)) << 32 |
                static_cast<uint32_t>(static_cast<uint16_t>(c.key)) << 8 | c.fixed);
        }
    }
    return p;
}

// Every city open again with its own cell.
void ResetCityStates(CAreaCalculator& calc, CityCounts& counts) {
    counts.openCities = calc.cityCount;
    for (int c = 1; c <= calc.cityCount && c < static_cast<int>(calc.cityStates.size()); ++c) {
        calc.cityStates[c].assigned = 1;  // its own cell
        calc.cityStates[c].open = 1;
    }
}

// Every cell unowned and unmarked with an empty list, but the cities' own.
void ResetCells(CAreaCalculator& calc, CityCounts& counts) {
    counts.assignedCells = 0;
    for (int32_t index : PassableNodes(calc)) {
        AreaNode& node = calc.nodes[index];
        node.candidates.Clear();
        node.mark = 0;
        node.subArea = 0;
        node.city = 0;
    }
    // A city's own cell always stays with its city.
    for (int c = 1; c <= calc.cityCount && c < static_cast<int>(calc.cityStates.size()); ++c) {
        const ObjectState& s = calc.cityStates[c];
        if (s.absent || !calc.InGrid(s.column, s.row)) continue;
        AreaNode& node = calc.Node(s.column, s.row);
        if (node.city != -1) node.city = static_cast<int16_t>(c);
    }
}

}  // namespace

// What one allocation keeps for its run: the counts, the growth's tables, the
// cells forced out (stack) and the marked ones.
struct CCityAreaAllocation::Scratch {
    explicit Scratch(CAreaCalculator& calc) : growth(calc, counts, writes) {}

    CityCounts counts;
    CMapWrites writes;
    CCityGrowth growth;
    std::vector<int32_t> stack;
    std::vector<int32_t> marked;  // the marked cells in scan order
};

CCityAreaAllocation::CCityAreaAllocation(CAreaCalculator& calculator) : calc(calculator) {}

CCityAreaAllocation::~CCityAreaAllocation() = default;

int CCityAreaAllocation::Compute(const char** error, ProgressCallback progress, void* userData, int retryBudget) {
    int result = 0;
    try {
        result = GuardMemory(error, kInternal, [&] { return Run(error, progress, userData, retryBudget); });
    } catch (...) {
        SetError(error, kInternal);
    }
    // What the attempts wrote, success or not, as the map would hold it.
    if (scratch) scratch->writes.Flush(calc);
    return result;
}

int CCityAreaAllocation::Run(const char** error, ProgressCallback progress, void* userData, int retryBudget) {
    CGameMap& map = *calc.map;
    if (map.cityCount != map.maxCities) {
        SetError(error, kNotFull);
        return 0;
    }
    if (!calc.CheckConnected()) {
        SetError(error, kNotConnected);
        return 0;
    }
    const int64_t total = static_cast<int64_t>(map.villageCount) * map.areaPerVill +
                          static_cast<int64_t>(map.cityCount) * map.areaPerCity;
    const int quota = calc.CityQuota();
    const int64_t radiusLimit = int64_t{141} * quota + area_scores::kRadiusSlack;
    if (!scratch) scratch = std::make_unique<Scratch>(calc);  // inside the memory guard
    CityCounts& counts = scratch->counts;
    counts = CityCounts{};
    scratch->writes.Begin(calc);

    ResetCityStates(calc, counts);
    ResetCells(calc, counts);
    int radius = 0;
    if (!FindCoverRadiusFast(calc, &radius)) {
        SetError(error, kNoRadius);
        return 0;
    }
    ResetCells(calc, counts);
    SpreadAllCitiesFast(calc, radius);

    const std::vector<int32_t>& passable = PassableNodes(calc);
    std::vector<int32_t>& stack = scratch->stack;
    auto fillOutside = [&]() {
        stack.clear();
        for (int32_t index : passable) {
            if (calc.nodes[index].component != calc.mainComponent) stack.push_back(index);
        }
    };
    fillOutside();
    int retries = 0;
    bool restart = true;
    CCityGrowth& growth = scratch->growth;
    growth.Begin(progress, userData, total);
    growth.StartRound(retries);
    std::vector<int32_t>& marked = scratch->marked;
    marked.clear();
    // A round of attempts runs from one spread to the next. Each round
    // starts from the same reset state and reads nothing but the lists and
    // the map, so a round whose lists print as the last round's repeats it
    // exactly: the same attempts, the same map writes (which then change
    // nothing), the same failed commit. Such rounds are counted, not run,
    // but for one that the retry budget or the radius limit would end; their
    // progress reports are the last round's, retold.
    ListsPrint lastPrint = PrintLists(calc);
    int roundStart = 0;
    while (restart) {
        restart = false;
        int all = 1;
        if (!stack.empty()) {
            if (++retries > retryBudget && retryBudget > 0) {
                SetError(error, kNoAreas);
                return 0;
            }
            for (int32_t index : stack) {
                AreaNode& node = calc.nodes[index];
                node.mark = 1;
                node.city = static_cast<int16_t>(node.candidates.FirstOpen(1));
            }
            const auto old = static_cast<std::ptrdiff_t>(marked.size());
            marked.insert(marked.end(), stack.begin(), stack.end());
            std::sort(marked.begin() + old, marked.end());
            std::inplace_merge(marked.begin(), marked.begin() + old, marked.end());
            stack.clear();
            all = 0;
        }
        ResetCityStates(calc, counts);
        if (!CommitMarkedFast(calc, counts, scratch->writes, all, marked)) {
            radius += area_scores::kRadiusStep;
            if (radius > radiusLimit) {
                SetError(error, kNoAreas);
                return 0;
            }
            ResetCityStates(calc, counts);
            ResetCells(calc, counts);
            SpreadAllCitiesFast(calc, radius);
            marked.clear();
            growth.Forget();
            if (++retries > retryBudget && retryBudget > 0) {
                SetError(error, kNoAreas);
                return 0;
            }
            ListsPrint print = PrintLists(calc);
            while (print == lastPrint) {
                const int length = retries - roundStart;  // the last round's retries, its closing one included
                if (retryBudget > 0 && static_cast<int64_t>(retries) + length > retryBudget) break;
                if (radius + area_scores::kRadiusStep > radiusLimit) break;
                growth.RepeatRound(retries);
                roundStart = retries;
                retries += length;
                radius += area_scores::kRadiusStep;
                ResetCells(calc, counts);
                SpreadAllCitiesFast(calc, radius);
                print = PrintLists(calc);
            }
            lastPrint = print;
            roundStart = retries;
            growth.StartRound(retries);
            fillOutside();
            restart = true;
            continue;
        }
        if (!growth.Run(stack, marked, retries, restart)) {
            SetError(error, kTooSmall);
            return 0;
        }
    }
    WriteFlags(calc);
    calc.finalRadius = radius;
    return 1;
}

int CAreaCalculator::CalcCityAreas(const char** error, ProgressCallback progress, void* userData,
                                   int retryBudget) {
    return CCityAreaAllocation(*this).Compute(error, progress, userData, retryBudget);
}
