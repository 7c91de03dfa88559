// Random land for a new map: a smooth random height field, flooded from the
// bottom until the land left over is what the map's cities and villages need,
// then corrected cell by cell. Every change goes through SetCellCode, so the
// shores come out legal.
#pragma once

#include <cstdint>
#include <ostream>

class CGameMap;

class CMapGenerator {
public:
    // map is not owned; log may be null (no trace).
    CMapGenerator(CGameMap& map, std::ostream* log);
    virtual ~CMapGenerator() = default;
    CMapGenerator(const CMapGenerator&) = delete;
    CMapGenerator& operator=(const CMapGenerator&) = delete;

    // 1 when the map ends with the land it needs, 0 otherwise.
    virtual int Generate() = 0;

    int32_t SeaCells() const { return seaCells; }

protected:
    CGameMap& map;
    std::ostream* log;
    // Before the run: playable cells that must become sea; after the sea
    // step: land still to be removed (negative: land still to be added).
    int32_t seaCells;
};

class CLandGenerator : public CMapGenerator {
public:
    // oneMass: after the flooding, instead of the cell-by-cell correction,
    // keep only the largest land mass and grow it back along its coast to
    // the required land (GrowOneMass); the answer then also says that the
    // land is one mass.
    CLandGenerator(CGameMap& map, std::ostream* log, bool oneMass = false)
        : CMapGenerator(map, log), oneMass(oneMass) {}
    int Generate() override;

private:
    int Run();
    bool oneMass;
    void Trace(const char* format, ...);
};
