// A transportation problem solved as a min-cost flow: sources with a fixed
// number of units each, sinks that take at most one unit each, and arcs
// from a source to a sink with a cost per unit. The solver is LEMON's
// network simplex; this header keeps its types out of every other file
// (LEMON's headers only compile as C++17).
#pragma once

#include <cstdint>
#include <vector>

struct TransportArc {
    int32_t source = 0;
    int32_t sink = 0;
    int64_t cost = 0;
};

struct TransportSolution {
    // Per arc, in the order given: 1 when the arc carries its unit.
    std::vector<uint8_t> used;
    // Node potentials of the optimum (dual values). A missing arc (s, t)
    // would improve the solution exactly when
    //   cost(s, t) + sourcePotential[s] - sinkPotential[t] < 0.
    std::vector<int64_t> sourcePotential;
    std::vector<int64_t> sinkPotential;
};

enum class TransportResult { kOptimal, kInfeasible };

// Sends supply[s] units out of every source s, each sink taking at most one
// unit, at least total cost. arcs must be sorted by source. Infeasible when
// the arcs cannot carry every source's supply.
// With sinkCapacity, sink t takes up to sinkCapacity[t] units, and so may
// each arc into it.
TransportResult SolveTransport(const std::vector<int64_t>& supply, int32_t sinks,
                               const std::vector<TransportArc>& arcs, TransportSolution* solution,
                               const std::vector<int32_t>* sinkCapacity = nullptr);
