// The peak memory of opening a map of the largest size: the map is made and
// saved here, then each file is opened by a fresh copy of this program
// (`--open FILE`) whose peak resident memory the kernel reports at its end,
// so that nothing the making of the map held counts. The floor is the same
// copy's peak without opening anything (the program and its libraries).
//
//   bench_measure_open [--size N] [--seed S] [--keep DIR] [FILE...]
//
// Without FILE, two maps of N x N (default 4096, the largest the readers
// take; 1000 cities, 3000 villages, every object with its area) are made:
// "generated" with the New Map command's random land, and "mountains" with
// the land cells between the objects' blocks turned into mountain massifs,
// whose two letters a cell make the largest map text. With FILE arguments,
// those files are measured instead. --keep DIR keeps the made maps there.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/MapFile.h"
#include "generate/LandGenerator.h"
#include "generate/Random.h"
#include "model/GameMap.h"
#include "model/MapLimits.h"
#include "model/MapParams.h"
#include "model/Messages.h"

namespace {

class QuietSink : public IMessageSink {
public:
    void ShowMessage(const std::string& text) override { last = text; }
    std::string last;
};

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The child: opens the file (or nothing) and reports what it found.
int OpenOnly(const char* path) {
    QuietSink sink;
    SetMessageSink(&sink);
    if (!path) return 0;
    auto map = LoadFromFile(path);
    if (!map) {
        std::fprintf(stderr, "%s", sink.last.c_str());
        return 1;
    }
    return 0;
}

struct Opened {
    long peakKb = 0;
    double ms = 0;
    int status = -1;
};

Opened MeasureChild(const char* self, const char* path) {
    Opened result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (path)
            execl(self, self, "--open", path, static_cast<char*>(nullptr));
        else
            execl(self, self, "--open-nothing", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        result.peakKb = usage.ru_maxrss;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    result.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return result;
}

// Cities on plain Land in a regular pattern, each with a block of cells
// around it as its area and three villages, each with a smaller block.
void PlaceObjects(CGameMap& map) {
    const int across = 40;  // 40 x 25 = 1000 cities
    const int down = (map.maxCities + across - 1) / across;
    const int stepX = (map.columns - 2) / across, stepY = (map.rows - 2) / down;
    auto landNear = [&](int x, int y, int* fx, int* fy) {
        for (int d = 0; d < 40; ++d)
            for (int dx = -d; dx <= d; ++dx)
                for (int dy = -d; dy <= d; ++dy)
                    if (map.IsInside(x + dx, y + dy) && map.CodeAt(x + dx, y + dy) == kLand) {
                        *fx = x + dx;
                        *fy = y + dy;
                        return true;
                    }
        return false;
    };
    auto claim = [&](int x, int y, int radius) {
        map.SelectObject(x, y);
        for (int dx = -radius; dx <= radius; ++dx)
            for (int dy = -radius; dy <= radius; ++dy)
                if (map.IsPassable(x + dx, y + dy) && map.IsUnowned(x + dx, y + dy)) map.AssignCell(x + dx, y + dy);
    };
    for (int i = 0; i < map.maxCities; ++i) {
        const int cx = map.left + 1 + stepX / 2 + (i % across) * stepX;
        const int cy = map.bottom + 1 + stepY / 2 + (i / across) * stepY;
        int x, y;
        if (!landNear(cx, cy, &x, &y) || map.SetCellCode(x, y, kCity) != 1 || !map.IsCity(x, y)) continue;
        claim(x, y, 4);
        for (int v = 0; v < map.villPerCity && map.villageCount < map.maxVillages; ++v) {
            int vx, vy;
            if (!landNear(x + 12 * (v - 1), y + 12, &vx, &vy)) continue;
            if (map.SetCellCode(vx, vy, kVillage) != 1 || !map.IsVillage(vx, vy)) continue;
            // The village goes to the city whose area it lies next to.
            map.SelectObject(x, y);
            map.AssignCell(vx, vy);
            claim(vx, vy, 2);
        }
    }
    map.ClearSelection();
}

// Every unowned Land cell of a 2 x 2 block becomes mountain: the largest
// text a cell can have.
void AddMountains(CGameMap& map) {
    for (int x = map.left + 1; x + 1 < map.right; x += 2)
        for (int y = map.bottom + 1; y + 1 < map.top; y += 2) {
            bool free = true;
            for (int dx = 0; dx < 2; ++dx)
                for (int dy = 0; dy < 2; ++dy)
                    free = free && map.CodeAt(x + dx, y + dy) == kLand && map.IsUnowned(x + dx, y + dy);
            if (!free) continue;
            map.CellAt(x, y).code = kMountainSW;
            map.CellAt(x + 1, y).code = kMountainSE;
            map.CellAt(x, y + 1).code = kMountainNW;
            map.CellAt(x + 1, y + 1).code = kMountainNE;
        }
}

std::string WriteMapFile(int size, int seed, bool mountains, const std::string& path) {
    CGameMap map = MakeMap({.columns = size, .rows = size, .maxCities = kMaxMapCities, .maxVillages = kMaxMapVillages});
    map.name = "Untitled";
    map.hasName = true;
    SeedRandom(static_cast<double>(seed));
    if (mountains) {
        // All land, so that the mountains can cover the most cells.
        for (int x = map.left + 1; x < map.right; ++x)
            for (int y = map.bottom + 1; y < map.top; ++y) map.CellAt(x, y).code = kLand;
    } else {
        CLandGenerator(map, nullptr).Generate();
    }
    PlaceObjects(map);
    if (mountains) AddMountains(map);
    QuietSink sink;
    IMessageSink* old = SetMessageSink(&sink);
    const int saved = SaveToFile(map, path, 0);
    SetMessageSink(old);
    if (!saved) {
        std::fprintf(stderr, "saving %s failed: %s", path.c_str(), sink.last.c_str());
        std::exit(1);
    }
    std::fprintf(stderr, "%s: %d cities, %d villages\n", path.c_str(), map.cityCount, map.villageCount);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0) return OpenOnly(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--open-nothing") == 0) return OpenOnly(nullptr);

    int size = kMaxMapSide, seed = 1;
    std::string keep;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (std::strcmp(argv[i], "--size") == 0 && more) {
            size = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && more) {
            seed = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--keep") == 0 && more) {
            keep = argv[++i];
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "usage: %s [--size N] [--seed S] [--keep DIR] [FILE...]\n", argv[0]);
            return 2;
        } else {
            files.push_back(argv[i]);
        }
    }
    std::string scratch;
    if (files.empty()) {
        std::string dir = keep;
        if (dir.empty()) {
            const char* tmp = std::getenv("TMPDIR");
            scratch = std::string(tmp && *tmp ? tmp : "/tmp") + "/measure_open.XXXXXX";
            if (!mkdtemp(scratch.data())) {
                std::perror("mkdtemp");
                return 1;
            }
            dir = scratch;
        }
        const std::string tag = std::to_string(size) + "x" + std::to_string(size);
        files.push_back(WriteMapFile(size, seed, false, dir + "/generated-" + tag + ".qv2"));
        files.push_back(WriteMapFile(size, seed, true, dir + "/mountains-" + tag + ".qv2"));
    }

    const std::string self = "/proc/self/exe";
    char exe[4096];
    const ssize_t n = readlink(self.c_str(), exe, sizeof exe - 1);
    if (n <= 0) return 1;
    exe[n] = '\0';

    const Opened floor = MeasureChild(exe, nullptr);
    std::printf("| file | bytes | peak (MB, 10^6 bytes) | above the floor (MB) | time (ms) | opened |\n");
    std::printf("|---|---:|---:|---:|---:|---|\n");
    std::printf("| (nothing) | 0 | %.1f | 0.0 | %.0f | - |\n", floor.peakKb * 1024 / 1e6, floor.ms);
    for (const std::string& file : files) {
        struct stat st{};
        stat(file.c_str(), &st);
        const Opened o = MeasureChild(exe, file.c_str());
        const char* name = std::strrchr(file.c_str(), '/');
        std::printf("| %s | %lld | %.1f | %.1f | %.0f | %s |\n", name ? name + 1 : file.c_str(),
                    static_cast<long long>(st.st_size), o.peakKb * 1024 / 1e6, (o.peakKb - floor.peakKb) * 1024 / 1e6, o.ms,
                    o.status == 0 ? "yes" : "no");
    }
    if (!scratch.empty()) {
        for (const std::string& file : files) std::remove(file.c_str());
        rmdir(scratch.c_str());
    }
    std::printf("\nPeak memory of this process (making the maps): %.1f MB\n", PeakKb() * 1024 / 1e6);
    return 0;
}
