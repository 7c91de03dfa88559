// Feeds arbitrary bytes to the old-format import. The input is split at
// each "@@FILE@@" into geo.dta, city.dta, village.dta, cityarea.dta and
// villarea.dta, in that order; files that the input does not reach are left
// out, so that the missing-file paths are explored too.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/MapFile.h"
#include "files/OldFormat.h"
#include "model/GameMap.h"

namespace {
const char* const kNames[] = {"geo.dta", "city.dta", "village.dta", "cityarea.dta", "villarea.dta"};

// The five files live in a directory of their own under $TMPDIR (the brief
// run points it at a directory that it removes afterwards).
const std::string& TempDir() {
    // Never destroyed, so that the exit handler can still read it.
    static const std::string& dir = *new std::string([] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/qvn2-fuzz-old-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        // The five files and the saved map go with the directory at exit.
        if (made) std::atexit([] {
            for (const char* name : {"geo.dta", "city.dta", "village.dta", "cityarea.dta", "villarea.dta", "out.qv2"})
                unlink((TempDir() + name).c_str());
            rmdir(TempDir().c_str());
        });
        return std::string(made ? made : "/tmp") + "/";
    }());
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = TempDir();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view separator = "@@FILE@@";
    size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        std::string path = dir + kNames[i];
        if (start > input.size()) {
            unlink(path.c_str());
            continue;
        }
        size_t end = input.find(separator, start);
        if (end == std::string_view::npos) end = input.size();
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 0;
        std::fwrite(input.data() + start, 1, end - start, f);
        std::fclose(f);
        start = end == input.size() ? input.size() + 1 : end + separator.size();
    }
    std::unique_ptr<CGameMap> map = ImportOldFormat(dir);
    if (map) {
        // An imported map must save in the editor's format and read back.
        std::string out = dir + "out.qv2";
        if (SaveToFile(*map, out, 1) != 1) std::abort();
        if (!LoadFromFile(out)) std::abort();
    }
    return 0;
}
