// Drives whole command paths on small maps: the input is a list of lines.
// The first line gives the New Map values "COLUMNS,ROWS,CITIES" (a small
// default map otherwise). Each further line is one of
//   - a command: check, check-cities, check-cities-only, stats-cities,
//     stats-villages, stats-cells, city-areas, place-villages,
//     village-areas (each only when the editor's menu would allow it),
//     save (File Save, then File Open of what was saved);
//   - an operation of `qvn2map edit` ("paint:X,Y,CODE", "resize:...", ...);
//   - otherwise raw bytes: the first picks an edit, the next ones a cell
//     of the map and a value, so that mutated bytes still meet the map.
// The map is saved and reopened at the end. A map that saves must open
// again, and a reopened map must write the same file once more.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/MapEdits.h"
#include "compute/AreaCalculator.h"
#include "compute/CellStatistics.h"
#include "compute/CityAreasCommand.h"
#include "compute/Statistics.h"
#include "compute/Validity.h"
#include "files/MapFile.h"
#include "generate/Random.h"
#include "compute/CommandRules.h"
#include "model/GameMap.h"
#include "model/MapParams.h"
#include "model/Messages.h"

namespace {

// The scratch file lives under $TMPDIR (the brief run points it at a
// directory that it removes afterwards) and goes at exit.
const std::string& TempPath() {
    // Never destroyed, so that the exit handler can still read it.
    static const std::string* path = [] {
        const char* base = std::getenv("TMPDIR");
        auto* name = new std::string(std::string(base && *base ? base : "/tmp") + "/qvn2-fuzz-commands-XXXXXX");
        int fd = mkstemp(name->data());
        if (fd >= 0) close(fd);
        std::atexit([] { unlink(TempPath().c_str()); });
        return name;
    }();
    return *path;
}

std::string FileBytes(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, got);
        std::fclose(f);
    }
    return out;
}

// File Save as the editor does it, then File Open; the map opened replaces
// the one saved.
void SaveAndReopen(std::unique_ptr<CGameMap>& map) {
    const std::string& path = TempPath();
    const int valid = CheckValidity(*map, nullptr);
    if (SaveToFile(*map, path, valid ? 0 : 1) != 1) std::abort();
    std::unique_ptr<CGameMap> back = LoadFromFile(path);
    if (!back) std::abort();  // saved, but it would never open again
    if (SaveToFile(*back, path, 0) != 1) std::abort();
    const std::string bytes = FileBytes(path);
    std::unique_ptr<CGameMap> again = LoadFromFile(path);
    if (!again || SaveToFile(*again, path, 0) != 1 || FileBytes(path) != bytes) std::abort();
    map = std::move(back);
}

// Resizes are kept to maps whose computations stay quick.
constexpr long long kMostCells = 4096;

void RawEdit(CGameMap& m, std::string_view bytes) {
    auto byte = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
    const int x = m.left + static_cast<int>(byte(1) % static_cast<unsigned>(m.columns + 2)) - 1;
    const int y = m.bottom + static_cast<int>(byte(2) % static_cast<unsigned>(m.rows + 2)) - 1;
    const int value = static_cast<int>(byte(3));
    switch (byte(0) % 10) {
        case 0: m.SetCellCode(x, y, value % 57); break;
        case 1: if (m.CanApplyTool(value % 6 + 1, x, y)) m.ApplyTool(value % 6 + 1, x, y); break;
        case 2: m.SelectObject(x, y); break;
        case 3: m.AssignCell(x, y); break;
        case 4: m.MoveObject(x, y); break;
        case 5: m.SwapObject(x, y); break;
        case 6: m.SetCellCode(x, y, kLand); m.SetCellCode(x, y, value & 1 ? kCity : kVillage); break;
        case 7: m.SetCityName(value % (m.maxCities + 1), std::string(bytes.substr(bytes.size() > 4 ? 4 : bytes.size()))); break;
        case 8: m.name = std::string(bytes.substr(1)); break;
        case 9: m.RemoveAllAreas(); break;
    }
}

void Command(std::unique_ptr<CGameMap>& map, const std::string& line) {
    CGameMap& m = *map;
    std::string report;
    const char* error = nullptr;
    if (line == "check") {
        CheckValidity(m, &report);
    } else if (line == "check-cities" || line == "check-cities-only") {
        CheckCityAreas(m, &report, line == "check-cities-only");
    } else if (line == "stats-cells") {
        ComputeCellStatistics(m);
    } else if (line == "stats-cities") {
        if (CommandAllowed(MapCommand::CityStatistics, &m)) CityStatisticsReport(m, &report);
    } else if (line == "stats-villages") {
        if (CommandAllowed(MapCommand::VillageStatistics, &m)) VillageStatisticsReport(m, &report);
    } else if (line == "city-areas") {
        if (CommandAllowed(MapCommand::CityAreas, &m)) {
            CAreaCalculator calc(&m);
            RunCityAreasCommand(calc, &error, nullptr, nullptr);
        }
    } else if (line == "place-villages") {
        if (CommandAllowed(MapCommand::PlaceVillages, &m)) {
            CAreaCalculator calc(&m);
            calc.PlaceVillages(&error, nullptr, nullptr);
        }
    } else if (line == "village-areas") {
        if (CommandAllowed(MapCommand::VillageAreas, &m)) {
            CAreaCalculator calc(&m);
            calc.CalcVillageAreas(&error, nullptr, nullptr);
        }
    } else if (line == "save") {
        SaveAndReopen(map);
    } else {
        MapOperation op;
        if (ParseMapOperation(line, &op)) {
            if (op.kind == MapOperation::kResize) {
                const long long wide = m.columns + op.values[2] + op.values[3];
                const long long high = m.rows + op.values[4] + op.values[5];
                if (wide > kMostCells || high > kMostCells || wide * high > kMostCells) return;
            }
            std::ostringstream refusals;
            ApplyMapOperation(m, op, refusals);
        } else if (!line.empty()) {
            RawEdit(m, line);
        }
    }
    // The tables keep their shape whatever ran (a save has replaced the map).
    const CGameMap& after = *map;
    if (static_cast<int>(after.cities.size()) != after.maxCities + 1 || static_cast<int>(after.villages.size()) != after.maxVillages + 1 ||
        after.cityCount < 0 || after.cityCount > after.maxCities || after.villageCount < 0 || after.villageCount > after.maxVillages ||
        static_cast<int>(after.cells.size()) != after.columns)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetMessageSink(nullptr);
    SeedRandom(1);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t lf = input.find('\n');
    std::string first(input.substr(0, lf));
    std::unique_ptr<CGameMap> map;
    NewMapValues values;
    values.name = "Fuzz";
    NewMapNumbers& n = values.numbers;
    if (std::sscanf(first.c_str(), "%lld,%lld,%lld", &n.columns, &n.rows, &n.cities) == 3 && n.columns >= 1 &&
        n.rows >= 1 && n.columns <= kMostCells && n.rows <= kMostCells && n.columns * n.rows <= kMostCells &&
        n.cities >= -kMostCells && n.cities <= kMostCells) {
        n.villages = n.cities * 3;
        map = NewMapFromDialog(values);
    }
    if (!map) {
        map = NewMap({.columns = 14, .rows = 12, .maxCities = 2, .maxVillages = 6});
        map->name = "Fuzz";
        map->hasName = true;
    }
    int commands = 0;
    while (lf != std::string_view::npos && ++commands <= 200) {
        size_t start = lf + 1;
        lf = input.find('\n', start);
        Command(map, std::string(input.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start)));
    }
    SaveAndReopen(map);
    return 0;
}
