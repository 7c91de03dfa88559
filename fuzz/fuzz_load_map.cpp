// Feeds arbitrary bytes to the map file reader as a file on disk (the reader
// takes plain files as well as gzip streams).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/MapFile.h"
#include "model/GameMap.h"

namespace {
// One scratch file per process under $TMPDIR (the brief run points it at a
// directory that it removes afterwards); removed again at exit.
const std::string& TempPath() {
    // Never destroyed, so that the exit handler can still read it.
    static const std::string* path = [] {
        const char* base = std::getenv("TMPDIR");
        auto* name = new std::string(std::string(base && *base ? base : "/tmp") + "/qvn2-fuzz-map-XXXXXX");
        int fd = mkstemp(name->data());
        if (fd >= 0) close(fd);
        std::atexit([] { unlink(TempPath().c_str()); });
        return name;
    }();
    return *path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = TempPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    std::unique_ptr<CGameMap> map = LoadFromFile(path);
    if (map) {
        // A map that reads must also write and read back.
        if (SaveToFile(*map, path, 1) != 1) std::abort();
        if (!LoadFromFile(path)) std::abort();
    }
    return 0;
}
