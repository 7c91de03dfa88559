/*
 * Turns one command line into a run of one map command and an exit status. RunCli answers a help
 * request first, then Parse checks the arguments against the table in Shapes and fills an
 * Invocation, or throws a UsageError. Next come the message sink and the random seed, which must
 * both be in place before Run picks the command. Run makes, imports or loads a map, then edits it,
 * reports on it or hands it to a command that saves its own result. Reports go to one stream,
 * messages and errors to the other.
 */
#include "cli/Cli.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <set>

#include "cli/CliCommands.h"
#include "cli/MapEdits.h"
#include "files/MapFile.h"
#include "files/OldFormat.h"
#include "generate/Random.h"
#include "model/EditorRules.h"
#include "model/GameMap.h"
#include "model/MapState.h"
#include "model/Messages.h"

// This text is written by hand beside the table in Shapes, so a new command or option has to be
// added to both. A usage error prints it too, after the reason.
const char* CliUsage() {
    return "usage: qvn2map COMMAND ARGUMENTS [--seed S]\n"
           "\n"
           "  new OUT [--size X Y] [--cities N] [--villages M] [--vill-per-city V]\n"
           "          [--name TEXT] [--random [--one-mass]] [--complete]\n"
           "  edit IN OUT OP...            apply operations, save OUT (OUT '-': no save)\n"
           "  dump IN [OP...]              apply operations, print the model dump\n"
           "  check IN                     Check Map Validity\n"
           "  check-cities IN [--cities-only]\n"
           "  stats cities IN | stats villages IN | stats cells IN\n"
           "  city-areas IN OUT [--method auto|specified|balanced]\n"
           "  place-villages IN OUT\n"
           "  village-areas IN OUT\n"
           "  place-cities IN OUT          place the missing cities\n"
           "  import DIR OUT               import geo.dta and the other old files of DIR\n"
           "  export IN OUT.png [--mini] [--scale N] [--no-border]\n"
           "          [--tileset winter|summer|desert] [--political] [--lines]\n"
           "\n"
           "operations:\n"
           "  paint:X,Y,CODE  tool:KIND,X,Y  select:X,Y  assign:X,Y  move:X,Y  swap:X,Y\n"
           "  remove-areas  resize:CITIES,VILLAGES,LEFT,RIGHT,TOP,BOTTOM  name:TEXT\n"
           "  city-name:I,TEXT  village-name:I,TEXT\n"
           "\n"
           "exit status: 0 success, 1 the command failed, 2 usage error\n";
}

namespace {

// Message boxes become lines on standard error, one per box.
class StreamSink : public IMessageSink {
public:
    // Installing the sink returns the one that was active, and the destructor puts that one back.
    // Sinks must therefore end in the reverse order of their creation.
    explicit StreamSink(std::ostream& err) : err_(err) { previous_ = SetMessageSink(this); }
    ~StreamSink() override { SetMessageSink(previous_); }
    void ShowMessage(const std::string& text) override { err_ << text << "\n"; }

private:
    // Held by reference: the stream must outlive the sink.
    std::ostream& err_;
    IMessageSink* previous_;
};

// Thrown while the command line is examined and caught in RunCli, which turns it into the usage
// exit status. Run is called outside that try block.
struct UsageError {
    std::string reason;
};

// A decimal integer of at most 18 digits (so that it always fits).
bool ParseInteger(const std::string& text, long long* value) {
    if (text.empty()) return false;
    // i is the index of the first digit. A lone sign leaves no digits and is refused, as are 19
    // digits or more; the largest accepted value, 18 nines, stays below the limit of long long, so
    // the loop can't overflow. "-042" gives -42.
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size() || text.size() - i > 18) return false;
    long long v = 0;
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return false;
        v = v * 10 + (text[k] - '0');
    }
    *value = text[0] == '-' ? -v : v;
    // The output is written only on this path; after a refusal the caller's variable is unchanged.
    return true;
}

// The parsed command line.
struct Invocation {
    // For statistics this holds both words, such as "stats cells", the same form as the keys in
    // Shapes.
    std::string command;
    std::vector<std::string> positional;
    std::vector<MapOperation> operations;
    // Keyed by the option with its dashes. An option without values is stored with an empty list,
    // so its presence alone is the answer.
    std::map<std::string, std::vector<std::string>> options;
    bool Has(const std::string& name) const { return options.count(name) != 0; }
    // index picks one of several values: after "--size 60 40", index 1 gives 40. It must be below
    // the option's number of values.
    long long Number(const std::string& name, long long fallback, size_t index = 0) const {
        auto it = options.find(name);
        if (it == options.end()) return fallback;
        long long v = 0;
        // The result needs no test because Parse has already checked the values of the options in
        // kNumericOptions. An option read through here must be in that set, or bad text would
        // quietly become 0.
        ParseInteger(it->second[index], &v);
        return v;
    }
    // Reads the first value, so it may be used only for options that take at least one.
    std::string Text(const std::string& name, const std::string& fallback) const {
        auto it = options.find(name);
        return it == options.end() ? fallback : it->second[0];
    }
};

// What Parse needs to know about a command to tell its options, required arguments and operations
// apart.
struct CommandShape {
    size_t positional;          // required positional arguments
    bool operations;            // further arguments are operations
    // Separates "edit", which needs at least one operation, from "dump", which works with none.
    size_t minOperations;
    std::map<std::string, int> options;  // option -> number of values
};

// Built on the first call and kept for the rest of the run, so references into it stay valid. A
// command must be listed here to get past Parse, and needs a branch in Run as well.
const std::map<std::string, CommandShape>& Shapes() {
    static const std::map<std::string, CommandShape> shapes = {
        {"new",
         {1, false, 0,
          {{"--size", 2}, {"--cities", 1}, {"--villages", 1}, {"--vill-per-city", 1}, {"--name", 1}, {"--random", 0},
           {"--one-mass", 0}, {"--complete", 0}}}},
        {"edit", {2, true, 1, {}}},
        {"dump", {1, true, 0, {}}},
        {"check", {1, false, 0, {}}},
        {"check-cities", {1, false, 0, {{"--cities-only", 0}}}},
        {"stats cities", {1, false, 0, {}}},
        {"stats villages", {1, false, 0, {}}},
        {"stats cells", {1, false, 0, {}}},
        {"city-areas", {2, false, 0, {{"--method", 1}}}},
        {"place-villages", {2, false, 0, {}}},
        {"village-areas", {2, false, 0, {}}},
        {"place-cities", {2, false, 0, {}}},
        {"import", {2, false, 0, {}}},
        {"export",
         {2, false, 0,
          {{"--mini", 0}, {"--scale", 1}, {"--no-border", 0}, {"--tileset", 1}, {"--political", 0}, {"--lines", 0}}}},
    };
    return shapes;
}

// Options whose values are decimal integers.
const std::set<std::string> kNumericOptions = {"--size", "--cities", "--villages", "--vill-per-city", "--scale",
                                               "--seed"};

Invocation Parse(const std::vector<std::string>& args) {
    Invocation inv;
    if (args.empty()) throw UsageError{"no command"};
    size_t next = 1;
    inv.command = args[0];
    // The second word becomes part of the command name, so the three reports are looked up like
    // other commands. A wrong second word ends as an unknown command.
    if (inv.command == "stats") {
        if (args.size() < 2) throw UsageError{"stats needs cities, villages or cells"};
        inv.command = "stats " + args[1];
        next = 2;
    }
    auto shape = Shapes().find(inv.command);
    if (shape == Shapes().end()) throw UsageError{"unknown command '" + inv.command + "'"};
    const CommandShape& s = shape->second;
    for (size_t i = next; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is not an option, which lets "edit IN -" reach the positional arguments.
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            int values;
            // Accepted by each command, which is why it is missing from the table.
            if (arg == "--seed") {
                values = 1;
            } else {
                auto o = s.options.find(arg);
                if (o == s.options.end()) throw UsageError{"unknown option '" + arg + "'"};
                values = o->second;
            }
            // The last value would stand at i + values. For "new out --size 60", i is 2 and 2 + 2
            // reaches the argument count of 4, so the second value is missing.
            if (values > 0 && i + static_cast<size_t>(values) >= args.size())
                throw UsageError{"option " + arg + " needs " + std::to_string(values) + " value(s)"};
            // The values are taken as they stand, even if one begins with two dashes.
            std::vector<std::string> got(args.begin() + static_cast<long>(i) + 1,
                                         args.begin() + static_cast<long>(i) + 1 + values);
            for (const std::string& value : got) {
                long long number;
                if (kNumericOptions.count(arg) && !ParseInteger(value, &number))
                    throw UsageError{"option " + arg + " needs a decimal integer, not '" + value + "'"};
            }
            // got[0] exists here because the table gives this option one value and the count was
            // checked above.
            if (arg == "--method" && got[0] != "auto" && got[0] != "specified" && got[0] != "balanced")
                throw UsageError{"unknown method '" + got[0] + "'"};
            if (arg == "--tileset" && got[0] != "winter" && got[0] != "summer" && got[0] != "desert")
                throw UsageError{"unknown tileset '" + got[0] + "'"};
            // A repeated option replaces the earlier one, so the last one counts.
            inv.options[arg] = got;
            // Steps over the values; the loop's own increment steps over the option.
            i += static_cast<size_t>(values);
        } else if (inv.positional.size() < s.positional) {
            // Required arguments fill up first and only what follows them can be an operation.
            // Options may stand anywhere after the command.
            inv.positional.push_back(arg);
        } else if (s.operations) {
            MapOperation op;
            if (!ParseMapOperation(arg, &op)) throw UsageError{"malformed operation '" + arg + "'"};
            inv.operations.push_back(op);
        } else {
            throw UsageError{"unexpected argument '" + arg + "'"};
        }
    }
    // The counts can be judged only after the last argument. The same goes for --one-mass, which
    // may come before --random.
    if (inv.positional.size() < s.positional) throw UsageError{"missing argument for " + inv.command};
    if (inv.operations.size() < s.minOperations) throw UsageError{inv.command + " needs at least one operation"};
    if (inv.Has("--one-mass") && !inv.Has("--random")) throw UsageError{"--one-mass needs --random"};
    return inv;
}

int Run(const Invocation& inv, std::ostream& out, std::ostream& err) {
    CliContext context{out, err};
    const std::string& c = inv.command;
    if (c == "new") {
        std::unique_ptr<CGameMap> map;
        // The name, the counts and the land options are read only when a size is given; --complete
        // works in both cases.
        if (!inv.Has("--size")) {
            map = MakeStartupMap();
        } else {
            NewMapValues v;
            // The fallback is the value already in the struct, so an option left out keeps the
            // default of NewMapValues.
            v.name = inv.Text("--name", v.name);
            NewMapNumbers& n = v.numbers;
            n.cities = inv.Number("--cities", n.cities);
            n.villages = inv.Number("--villages", n.villages);
            n.villPerCity = inv.Number("--vill-per-city", n.villPerCity);
            n.columns = inv.Number("--size", 0, 0);
            n.rows = inv.Number("--size", 0, 1);
            // The complete map makes its own land.
            v.random = inv.Has("--random") && !inv.Has("--complete");
            v.oneMass = inv.Has("--one-mass");
            map = NewMapFromDialog(v);
            if (!map) return kCliFailed;
        }
        // The completing command saves the map itself, so this path must not save again.
        if (inv.Has("--complete")) return RunCompleteMap(context, *map, inv.positional[0]);
        return SaveLikeFileSave(*map, inv.positional[0]);
    }
    if (c == "import") {
        // The importer gets the directory with its slash: "old" is passed as "old/".
        std::unique_ptr<CGameMap> map = ImportOldFormat(inv.positional[0] + "/");
        if (!map) return kCliFailed;
        return SaveLikeFileSave(*map, inv.positional[1]);
    }

    // The remaining commands all start from a map file named by their first argument.
    std::unique_ptr<CGameMap> map = LoadFromFile(inv.positional[0]);
    if (!map) return kCliFailed;
    if (c == "edit" || c == "dump") {
        // Operations run in the order given, each on the map as the earlier ones left it.
        for (const MapOperation& op : inv.operations) ApplyMapOperation(*map, op, err);
        if (c == "dump") {
            out << DescribeMapState(*map, MapStateDetail::kDump);
            return kCliOk;
        }
        // The operations have been applied by now, so their messages appear though no file is
        // written.
        if (inv.positional[1] == "-") return kCliOk;
        return SaveLikeFileSave(*map, inv.positional[1]);
    }
    if (c == "check") return RunCheck(context, *map, false, 0);
    if (c == "check-cities") return RunCheck(context, *map, true, inv.Has("--cities-only") ? 1 : 0);
    if (c == "stats cells") return RunCellStatistics(context, *map);
    if (c == "stats cities") return RunStatistics(context, *map, false);
    if (c == "stats villages") return RunStatistics(context, *map, true);
    if (c == "city-areas") {
        const std::string method = inv.Has("--method") ? inv.options.at("--method")[0] : "auto";
        // Parse lets only three method names through, so the last case stands for "auto", whether
        // given or left out.
        return RunCityAreas(context, *map, inv.positional[1],
                            method == "specified"  ? CityAreasMethod::kGrowth
                            : method == "balanced" ? CityAreasMethod::kBalanced
                                                   : CityAreasMethod::kAuto);
    }
    if (c == "place-villages") return RunPlaceVillages(context, *map, inv.positional[1]);
    if (c == "village-areas") return RunVillageAreas(context, *map, inv.positional[1]);
    if (c == "place-cities") return RunPlaceCities(context, *map, inv.positional[1]);
    if (c == "export") {
        ExportChoices choices;
        choices.mini = inv.Has("--mini");
        choices.scale = inv.Number("--scale", 6);
        choices.border = !inv.Has("--no-border");
        std::string tileset = inv.Text("--tileset", "winter");
        // "winter", the default, falls through to 1.
        choices.tileset = tileset == "summer" ? 2 : tileset == "desert" ? 3 : 1;
        choices.political = inv.Has("--political");
        choices.lines = inv.Has("--lines");
        choices.mapPath = inv.positional[0];
        return RunExport(context, *map, inv.positional[1], choices);
    }
    // Reached only if a command is in Shapes but has no branch above.
    return kCliUsage;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Looks through all arguments before parsing, so help works even in a line that would
    // otherwise be a usage error.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            out << CliUsage();
            return kCliOk;
        }
    }
    Invocation inv;
    try {
        inv = Parse(args);
        // Thrown inside the try block so that a command this build lacks is reported like other
        // usage errors, before a map is loaded.
        if (!CommandAvailable(inv.command)) throw UsageError{inv.command + " is not available in this build"};
    } catch (const UsageError& e) {
        err << "qvn2map: " << e.reason << "\n" << CliUsage();
        return kCliUsage;
    }
    // Lives until RunCli returns, so it also receives the message shown in the handler for running
    // out of memory.
    StreamSink sink(err);
    if (inv.Has("--seed")) {
        // Seeding once, before the command draws numbers, makes a run with --seed repeatable.
        // Without it the seed comes from StartupSeedNow.
        SeedRandom(static_cast<double>(inv.Number("--seed", 0)));
    } else {
        SeedRandom(static_cast<double>(StartupSeedNow()));
    }
    int status;
    // std::bad_alloc derives from std::exception, so its handler must come first or it would never
    // be reached.
    try {
        status = Run(inv, out, err);
    } catch (const std::bad_alloc&) {
        // A save catches its own; anything else ran out in the command's
        // computation, and nothing was written.
        ShowMessage(kComputationOutOfMemoryMessage);
        status = kCliFailed;
    } catch (const std::exception& e) {
        err << "qvn2map: " << e.what() << "\n";
        status = kCliFailed;
    }
    out.flush();
    err.flush();
    return status;
}
