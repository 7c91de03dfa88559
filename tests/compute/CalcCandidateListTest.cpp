/*
 * Checks the fixed-capacity list of keys ordered by distance. Show turns a whole list into one
 * line of text, so a single comparison covers order, distances, fixed flags and the open count.
 * The first test replays short scripts of operations, and another runs OfferNew beside a simple
 * vector model and compares after each key. The rest probe a full list, the open-entry queries and
 * large distances. Each test builds its own lists, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compute/AreaCalculator.h"

namespace {

// "key:dist" per entry, "*" after a fixed one, then "| open N".
std::string Show(const CandidateList& list) {
    std::string s;
    for (int i = 0; i < list.count; ++i) {
        s += std::to_string(list.entries[i].key) + ":" + std::to_string(list.entries[i].dist);
        if (list.entries[i].fixed) s += "*";
        s += " ";
    }
    return s + "| open " + std::to_string(list.openCount);
}

struct Op {
    char kind;  // 'o' Offer, 'f' Fix, 'r' RemoveKeys(a, b)
    int a, b;
    // Offer gives 1 for a key the list does not hold and 0 for a known one, whether or not its
    // distance improves; Fix gives 1 when the key is found.
    int result;  // expected result of Offer / Fix (ignored for r)
};

struct ListCase {
    const char* name;
    std::vector<Op> ops;
    std::string expected;
};

}  // namespace

TEST(CalcCandidateList, OperationsKeepOrderAndCounts) {
    // In the moving case key 7 drops from 400 to 150 and lands behind 2:150 but ahead of 3:200, so
    // an improved entry also queues after its equals.
    const std::vector<ListCase> cases = {
        {"ascending insert, equal distances in arrival order",
         {{'o', 5, 300, 1}, {'o', 2, 100, 1}, {'o', 9, 300, 1}, {'o', 4, 300, 1}},
         "2:100 5:300 9:300 4:300 | open 4"},
        {"a known key at a larger or equal distance changes nothing",
         {{'o', 7, 200, 1}, {'o', 7, 300, 0}, {'o', 7, 200, 0}},
         "7:200 | open 1"},
        {"a known key at a smaller distance moves before every farther entry",
         {{'o', 1, 100, 1}, {'o', 2, 150, 1}, {'o', 3, 200, 1}, {'o', 7, 400, 1},
          {'o', 7, 150, 0}},
         "1:100 2:150 7:150 3:200 | open 4"},
        {"a moved entry takes its fixed flag along",
         {{'o', 1, 100, 1}, {'o', 2, 500, 1}, {'f', 2, 0, 1}, {'o', 2, 50, 0}},
         "2:50* 1:100 | open 1"},
        {"fix counts each flag once, unknown keys are not found",
         {{'o', 1, 100, 1}, {'o', 2, 200, 1}, {'f', 1, 0, 1}, {'f', 1, 0, 1}, {'f', 8, 0, 0}},
         "1:100* 2:200 | open 1"},
        {"remove keys keeps the order and recounts open entries as all",
         {{'o', 1, 100, 1}, {'o', 4, 150, 1}, {'o', 2, 200, 1}, {'o', 3, 250, 1},
          {'f', 4, 0, 1}, {'r', 2, 3, 0}},
         "1:100 4:150* | open 2"},
    };
    for (const ListCase& c : cases) {
        CandidateList list;
        for (const Op& op : c.ops) {
            if (op.kind == 'o') {
                EXPECT_EQ(op.result, list.Offer(op.a, op.b)) << c.name;
            } else if (op.kind == 'f') {
                EXPECT_EQ(op.result, list.Fix(op.a)) << c.name;
            } else {
                // After the last script's fix, 3 of 4 entries are open; removing keys 2 and 3
                // leaves one open and one fixed entry, yet the open count reads 2, because the
                // recount takes in fixed entries.
                list.RemoveKeys(op.a, op.b);
            }
        }
        EXPECT_EQ(c.expected, Show(list)) << c.name;
    }
}

TEST(CalcCandidateList, FullListDropsFarOffersAndLosesItsLastEntry) {
    CandidateList list;
    // Keys 1 to 23 get distances 101 to 123 and key 24 gets 900, which fills the list and leaves a
    // gap before the last entry for a later offer to land in.
    for (int k = 1; k <= 24; ++k) ASSERT_EQ(1, list.Offer(k, k == 24 ? 900 : 100 + k));
    list.Fix(3);
    ASSERT_EQ(23, list.openCount);

    // The 1 says only that the key was unknown, not that it was stored, so Find has to confirm the
    // drop.
    EXPECT_EQ(1, list.Offer(30, 950));  // no room behind the farthest: dropped
    EXPECT_EQ(24, list.count);
    EXPECT_EQ(0, list.Find(30, nullptr));

    EXPECT_EQ(1, list.Offer(31, 400));  // enters; the entry at 900 is lost
    EXPECT_EQ(24, list.count);
    // The newcomer adds one open entry and the lost one takes one away: 23 + 1 - 1.
    EXPECT_EQ(23, list.openCount);
    EXPECT_EQ(0, list.Find(24, nullptr));
    int d = 0;
    EXPECT_EQ(1, list.Find(31, &d));
    EXPECT_EQ(400, d);
    EXPECT_EQ(31, list.entries[23].key);
}

// The searches that know a key is new enter it with OfferNew. Against a
// plain model of a list: the 24 nearest so far, equal distances in arrival
// order; an entry that a newcomer pushes off a full list takes one open
// count along, fixed or not, as Offer's does.
TEST(CalcCandidateList, OfferNewKeepsTheNearestInArrivalOrder) {
    struct Sequence {
        const char* name;
        int step;      // distance of key k: (k * step) % modulo, many ties
        int modulo;
        int fixEvery;  // fix every n-th key after offering it (0: none)
    };
    // The last row steps down by 242, as 99991 % 777 is 535: keys 1 to 4 get 535, 293, 51 and 586,
    // so many newcomers enter near the front.
    const Sequence sequences[] = {
        {"ascending, no ties", 7, 100000, 0},
        {"few distinct distances", 37, 5, 0},
        {"scattered, fixed entries pushed off full lists", 7919, 1000, 3},
        {"descending runs", 99991, 777, 2},
    };
    for (const Sequence& q : sequences) {
        CandidateList list;
        std::vector<Candidate> model;
        int open = 0;
        for (int k = 1; k <= 80; ++k) {
            const int dist = (k * q.step) % q.modulo;
            // Stops at the first strictly farther entry, which puts a newcomer behind its equals.
            size_t p = 0;
            while (p < model.size() && model[p].dist <= dist) ++p;
            // At p = 24 a full list's entries are all as near or nearer, so the key stays out.
            const bool enters = p < static_cast<size_t>(CandidateList::kCapacity);
            if (enters) {
                Candidate c;
                c.key = static_cast<int16_t>(k);
                c.dist = dist;
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(p), c);
                ++open;
                if (model.size() > static_cast<size_t>(CandidateList::kCapacity)) {
                    model.pop_back();
                    --open;
                }
            }
            // Unlike Offer on a full list, OfferNew returns 0 for a key that finds no room.
            EXPECT_EQ(enters ? 1 : 0, list.OfferNew(k, dist)) << q.name << " key " << k;
            if (q.fixEvery && k % q.fixEvery == 0) {
                const int found = list.Fix(k);
                EXPECT_EQ(enters ? 1 : 0, found) << q.name << " key " << k;
                for (Candidate& c : model) {
                    if (c.key == k) {
                        c.fixed = 1;
                        // No check of the flag is needed, since each key is offered once and fixed
                        // at most once.
                        --open;
                    }
                }
            }
            std::string expected;
            for (const Candidate& c : model)
                expected += std::to_string(c.key) + ":" + std::to_string(c.dist) + (c.fixed ? "* " : " ");
            expected += "| open " + std::to_string(open);
            ASSERT_EQ(expected, Show(list)) << q.name << " after key " << k;
        }
    }
}

TEST(CalcCandidateList, FirstAndSecondOpenSkipFixedUnlessAsked) {
    CandidateList list;
    // 0 means that no entry qualifies, so a key of 0 could not be told apart from it.
    EXPECT_EQ(0, list.FirstOpen(0));
    EXPECT_EQ(0, list.FirstOpen(1));
    list.Offer(4, 100);
    list.Offer(6, 200);
    list.Offer(8, 300);
    int key = 0, dist = 0;
    EXPECT_EQ(4, list.FirstOpen(0));
    ASSERT_EQ(1, list.SecondOpen(&key, &dist, 0));
    EXPECT_EQ(6, key);
    EXPECT_EQ(200, dist);

    list.Fix(4);
    EXPECT_EQ(6, list.FirstOpen(0));
    EXPECT_EQ(4, list.FirstOpen(1));
    ASSERT_EQ(1, list.SecondOpen(&key, &dist, 0));
    EXPECT_EQ(8, key);
    // With 1 the fixed key 4 counts as first, which makes 6 the second; with 0 the open entries
    // are 6 and 8.
    ASSERT_EQ(1, list.SecondOpen(&key, &dist, 1));
    EXPECT_EQ(6, key);

    list.Fix(6);
    EXPECT_EQ(0, list.SecondOpen(&key, &dist, 0));
    list.Fix(8);
    EXPECT_EQ(0, list.FirstOpen(0));
    EXPECT_EQ(4, list.FirstOpen(1));
}

TEST(CalcCandidateList, DistancesBeyondSixteenBitsFit) {
    CandidateList list;
    // Cut to an unsigned 16-bit value, 70000 would become 4464 and sort ahead of 40000.
    list.Offer(1, 70000);
    list.Offer(2, 40000);
    int d = 0;
    ASSERT_EQ(1, list.Find(1, &d));
    EXPECT_EQ(70000, d);
    EXPECT_EQ(2, list.FirstOpen(0));
}
