// The graph of cities whose areas touch, and its greedy colouring for the
// political view: touching cities never share a colour.
#pragma once

#include <cstdint>
#include <vector>

class CCityGraph {
public:
    void Init(int n);
    // 0 unless both lie in 1..n; a pair already linked stays as it is.
    int Link(int a, int b);
    int IsLinked(int a, int b) const;
    // Smallest-last greedy colouring; 0 when its working memory runs out.
    int Colour();
    int GetColour(int i) const;

    int32_t count = 0;
    std::vector<std::vector<int32_t>> links;  // neighbours in the order linked
    std::vector<int32_t> degree;
    std::vector<int32_t> colours;
};
