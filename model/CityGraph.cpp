// Colouring of touching city areas.
#include "model/CityGraph.h"

#include <algorithm>
#include <new>

#include "model/GameMap.h"

// Gives cities whose areas touch different small colour numbers. CGameMap::ColourCities drives it:
// Init sizes the tables for the largest city number, a scan over the cells links neighbouring
// owners, Colour works on the finished links, and the results are copied into the city records.
// Init must come first and every link before Colour. The tables hold one entry more than the count
// because cities are numbered from 1 and entry 0 stays unused.
void CCityGraph::Init(int n) {
    count = n > 0 ? n : 0;
    links.assign(count + 1, {});
    degree.assign(count + 1, 0);
    colours.assign(count + 1, 0);
}

int CCityGraph::Link(int a, int b) {
    if (a < 1 || a > count || b < 1 || b > count) return 0;
    // A long border reports the same pair many times; a second entry would inflate both degrees
    // and so change the removal order.
    if (IsLinked(a, b)) return 1;
    links[a].push_back(b);
    links[b].push_back(a);
    ++degree[a];
    ++degree[b];
    return 1;
}

int CCityGraph::IsLinked(int a, int b) const {
    if (a < 1 || a > count || b < 1 || b > count) return 0;
    const auto& list = links[a];
    return std::find(list.begin(), list.end(), b) != list.end();
}

int CCityGraph::Colour() {
    try {
        const int n = count;
        std::vector<int32_t> work(degree);
        std::vector<char> removed(n + 1, 0);
        std::vector<int32_t> order;
        order.reserve(n);
        // Smallest last: repeatedly take the city of least remaining degree.
        for (int step = 0; step < n; ++step) {
            // The strict comparison below makes the lowest number win among equal degrees, so the
            // same links always give the same colours.
            int best = 0, bound = n;
            for (int i = 1; i <= n; ++i) {
                if (!removed[i] && work[i] < bound) {
                    best = i;
                    bound = work[i];
                }
            }
            if (best == 0) break;  // cannot happen: a degree is always below n
            removed[best] = 1;
            for (int other : links[best]) --work[other];
            order.push_back(best);
        }
        std::vector<int32_t> result(n + 1, 0);
        // Colours go out in reverse removal order, so a city meets only the neighbours that were
        // still present when it was taken out. Three cities that all touch are removed as 1, 2, 3;
        // then 3 gets colour 1, 2 gets 2 and 1 gets 3.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const int v = *it;
            removed[v] = 0;
            int c = 1;
            bool conflict = true;
            while (conflict && c <= n) {
                conflict = false;
                // The neighbour list is scanned again from its start after each raise of c, since
                // a neighbour already passed may hold the new colour.
                for (int other : links[v]) {
                    if (!removed[other] && result[other] == c) {
                        ++c;
                        conflict = true;
                        break;
                    }
                }
            }
            result[v] = c <= n ? c : 0;
        }
        // The member is replaced only here, so running out of memory earlier leaves the previous
        // colours in place.
        colours.swap(result);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int CCityGraph::GetColour(int i) const {
    if (i < 1 || i > count || i >= static_cast<int>(colours.size())) return 0;
    return colours[i];
}

int CGameMap::ColourCities() {
    try {
        CCityGraph graph;
        graph.Init(maxCities);
        for (int x = left + 1; x < right; ++x) {
            for (int y = bottom + 1; y < top; ++y) {
                const int o = GetOwnerCity(x, y);
                const int oE = GetOwnerCity(x + 1, y);
                const int oN = GetOwnerCity(x, y + 1);
                const int oNE = GetOwnerCity(x + 1, y + 1);
                // The east and north cells touch across a corner, so this pair is linked before
                // the test that skips an unowned cell.
                if (oE != 0 && oN != 0 && oE != oN) graph.Link(oE, oN);
                if (o == 0) continue;
                for (int other : {oE, oN, oNE})
                    if (other != 0 && other != o) graph.Link(o, other);
            }
        }
        if (!graph.Colour()) return 0;
        for (int i = 1; i <= maxCities && i < static_cast<int>(cities.size()); ++i)
            cities[i].colour = graph.GetColour(i);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int CGameMap::GetCityColour(int i, int* colour) const {
    if (i < 1 || i > cityCount || i >= static_cast<int>(cities.size())) return 0;
    if (colour) *colour = cities[i].colour;
    return 1;
}
