// Built as C++17 on its own (see CMakeLists.txt): LEMON 1.3's allocators
// do not compile under C++20.
#include "compute/TransportSolver.h"

#include <lemon/network_simplex.h>
#include <lemon/static_graph.h>

#include <utility>

TransportResult SolveTransport(const std::vector<int64_t>& supply, int32_t sinks,
                               const std::vector<TransportArc>& arcs, TransportSolution* solution,
                               const std::vector<int32_t>* sinkCapacity) {
    using Graph = lemon::StaticDigraph;
    const int sources = static_cast<int>(supply.size());
    // Sources are nodes 0..sources-1, sinks follow them.
    std::vector<std::pair<int, int>> list;
    list.reserve(arcs.size());
    for (const TransportArc& a : arcs) list.emplace_back(a.source, sources + a.sink);
    Graph graph;
    graph.build(sources + sinks, list.begin(), list.end());
    list.clear();
    list.shrink_to_fit();

    Graph::ArcMap<int64_t> cost(graph);
    Graph::ArcMap<int32_t> capacity(graph, 1);
    Graph::NodeMap<int32_t> nodeSupply(graph);
    for (int i = 0; i < static_cast<int>(arcs.size()); ++i) cost[graph.arc(i)] = arcs[i].cost;
    if (sinkCapacity)
        for (int i = 0; i < static_cast<int>(arcs.size()); ++i) capacity[graph.arc(i)] = (*sinkCapacity)[arcs[i].sink];
    for (int s = 0; s < sources; ++s) nodeSupply[graph.node(s)] = static_cast<int32_t>(supply[s]);
    // A sink absorbs at most its capacity: with "greater or equal" supplies
    // a supply of minus the capacity means exactly that.
    for (int t = 0; t < sinks; ++t) nodeSupply[graph.node(sources + t)] = sinkCapacity ? -(*sinkCapacity)[t] : -1;

    lemon::NetworkSimplex<Graph, int32_t, int64_t> simplex(graph);
    simplex.costMap(cost).upperMap(capacity).supplyMap(nodeSupply).supplyType(
        lemon::NetworkSimplex<Graph, int32_t, int64_t>::GEQ);
    if (simplex.run() != lemon::NetworkSimplex<Graph, int32_t, int64_t>::OPTIMAL)
        return TransportResult::kInfeasible;

    solution->used.assign(arcs.size(), 0);
    for (int i = 0; i < static_cast<int>(arcs.size()); ++i)
        solution->used[i] = simplex.flow(graph.arc(i)) > 0 ? 1 : 0;
    solution->sourcePotential.resize(sources);
    solution->sinkPotential.resize(sinks);
    for (int s = 0; s < sources; ++s) solution->sourcePotential[s] = simplex.potential(graph.node(s));
    for (int t = 0; t < sinks; ++t) solution->sinkPotential[t] = simplex.potential(graph.node(sources + t));
    return TransportResult::kOptimal;
}
