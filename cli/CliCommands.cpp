/*
 * Carries out the map commands of the command line and turns their results into exit statuses. The
 * commands that change a map share one path: test whether the command is allowed, compute, show a
 * message, and save only after success. Those that only report write to the context's output
 * stream and save nothing. Error texts are copied out of a calculator before it is destroyed, and
 * saving goes through SaveLikeFileSave, which checks the map's validity first.
 */
#include "cli/CliCommands.h"

#include <new>

#include "cli/ExitStatus.h"
#include "cli/MapEdits.h"
#include "compute/AreaCalculator.h"
#include "compute/CellStatistics.h"
#include "compute/CityAreasCommand.h"
#include "compute/Statistics.h"
#include "compute/Validity.h"
#include "compute/VillageAreasCommand.h"
#include "files/MapFile.h"
#include "generate/CompleteMap.h"
#include "generate/PlaceCities.h"
#include "compute/CommandRules.h"
#include "model/EditorRules.h"
#include "model/GameMap.h"
#include "model/Messages.h"

namespace {

// The editor's menu greys the command out for this map.
int NotAvailable(CliContext& c) {
    c.err << "not available for this map\n";
    return kCliFailed;
}

}  // namespace

bool CommandAvailable(const std::string& command) {
#ifndef QVN2_HAVE_RENDER
    // RunCli asks this before it loads anything, so the command ends as a usage error.
    if (command == "export") return false;
#else
    (void)command;
#endif
    return true;
}

// Returns the exit status for the whole command, so callers can pass it straight on.
int SaveLikeFileSave(CGameMap& map, const std::string& path) {
    // As the editor's save: running out of memory keeps the old file and
    // says so (the writer says it for its own part).
    int saved = 0;
    // The block covers the validity check as well as the writing, since either can run out of
    // memory.
    try {
        const int valid = CheckValidity(map, nullptr);
        // An invalid map is still saved; the last argument only tells the writer about it, 0 for
        // valid and 1 for invalid.
        saved = SaveToFile(map, path, valid ? 0 : 1);
    } catch (const std::bad_alloc&) {
        ShowMessage(SaveOutOfMemoryMessage(path));
        return kCliFailed;
    }
    if (!saved) {
        ShowMessage("Error save map");
        return kCliFailed;
    }
    return kCliOk;
}

int RunCheck(CliContext& c, CGameMap& map, bool cityAreas, int citiesOnly) {
    std::string report;
    // citiesOnly matters only for the city areas check; the full check ignores it.
    int valid = cityAreas ? CheckCityAreas(map, &report, citiesOnly) : CheckValidity(map, &report);
    // The report is printed whatever the verdict, which a script can read from the exit status.
    c.out << report;
    return valid ? kCliOk : kCliFailed;
}

int RunCellStatistics(CliContext& c, CGameMap& map) {
    CellStatistics stats = ComputeCellStatistics(map);
    for (int row = 0; row < kCellStatRows; ++row) {
        // Rows without text are left out, so a reader of the key=value lines must not count on a
        // fixed number of them.
        if (stats.texts[row].empty()) continue;
        c.out << CellStatisticsKey(row) << "=" << stats.texts[row] << "\n";
    }
    return kCliOk;
}

int RunStatistics(CliContext& c, CGameMap& map, bool villages) {
    // City and village statistics are separate commands with separate rules, so one may be refused
    // where the other is allowed.
    if (!CommandAllowed(villages ? MapCommand::VillageStatistics : MapCommand::CityStatistics, &map))
        return NotAvailable(c);
    std::string shown;
    // The same string receives the report on success and the error text on failure; ok decides
    // which stream it goes to.
    int ok = villages ? VillageStatisticsReport(map, &shown) : CityStatisticsReport(map, &shown);
    if (!ok) {
        ShowMessage(shown);
        return kCliFailed;
    }
    c.out << shown;
    return kCliOk;
}

// The computations' ending as the editor shows it: the success box and a
// save, or the computation's error text and nothing saved.
int FinishComputation(int ok, const char* error, const char* success, CGameMap& map, const std::string& outPath) {
    if (!ok) {
        // The callers here pass c_str() of a string, which is never null; the fallback covers a
        // caller that passes the error pointer directly.
        ShowMessage(error ? error : "");
        return kCliFailed;
    }
    // Shown before the save, so a failed save prints the success line first and its own error
    // after it.
    ShowMessage(success);
    return SaveLikeFileSave(map, outPath);
}

int RunCityAreas(CliContext& c, CGameMap& map, const std::string& outPath, CityAreasMethod method) {
    if (!CommandAllowed(MapCommand::CityAreas, &map)) return NotAvailable(c);
    const char* error = nullptr;
    std::string message;
    int ok;
    {
        // The block ends the calculator's life before the map is checked and saved.
        CAreaCalculator calc(&map);
        ok = RunCityAreasCommand(calc, &error, nullptr, nullptr, nullptr, nullptr, method);
        // The text may live in the calculator.
        if (!ok) message = error ? error : "";
    }
    return FinishComputation(ok, message.c_str(), "Dependencies Calculated", map, outPath);
}

int RunPlaceVillages(CliContext& c, CGameMap& map, const std::string& outPath) {
    if (!CommandAllowed(MapCommand::PlaceVillages, &map)) return NotAvailable(c);
    const char* error = nullptr;
    std::string message;
    int ok;
    {
        // Same pattern as in RunCityAreas: compute in a block, keep the text, then finish.
        CAreaCalculator calc(&map);
        ok = calc.PlaceVillages(&error, nullptr, nullptr);
        // The text may live in the calculator (errorText), gone after this block.
        if (!ok) message = error ? error : "";
    }
    return FinishComputation(ok, message.c_str(), "Villages are placed", map, outPath);
}

int RunVillageAreas(CliContext& c, CGameMap& map, const std::string& outPath) {
    if (!CommandAllowed(MapCommand::VillageAreas, &map)) return NotAvailable(c);
    const char* error = nullptr;
    std::string message;
    int ok;
    {
        CAreaCalculator calc(&map);
        ok = RunVillageAreasCommand(calc, &error, nullptr, nullptr);
        // The text may live in the calculator (errorText), gone after this block.
        if (!ok) message = error ? error : "";
    }
    return FinishComputation(ok, message.c_str(), "Village Areas Calculated", map, outPath);
}

int RunPlaceCities(CliContext& c, CGameMap& map, const std::string& outPath) {
    if (!CommandAllowed(MapCommand::PlaceCities, &map)) return NotAvailable(c);
    std::string message;
    // The message is a string owned here, so there is no calculator to outlive and no copy to
    // make.
    if (!PlaceCities(map, &message)) {
        ShowMessage(message);
        return kCliFailed;
    }
    ShowMessage(kCitiesPlaced);
    return SaveLikeFileSave(map, outPath);
}

int RunCompleteMap(CliContext& c, CGameMap& map, const std::string& outPath) {
    std::string message, report;
    int failed = 0;
    // failed tells which step stopped the work. The report is printed only if that was the final
    // check; other failures show just the message. Success goes straight to the save without a
    // message of its own.
    if (!CompleteMap(map, CompleteMapCallbacks{}, &message, &failed, &report)) {
        if (failed == kCompleteCheck) c.out << report;
        ShowMessage(message);
        return kCliFailed;
    }
    return SaveLikeFileSave(map, outPath);
}

#ifndef QVN2_HAVE_RENDER
// Run refers to this function in each build, so one without rendering still needs a definition to
// link.
int RunExport(CliContext&, CGameMap&, const std::string&, const ExportChoices&) { return kCliUsage; }
#endif
