#include "files/MemberArchive.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "files/TextFormat.h"
#include "model/Messages.h"

namespace {

// ":%[^:]:%d:" without the scanf pitfalls: the name is one or more bytes up
// to the next colon, the size a signed decimal (blanks before it allowed);
// whatever follows the digits is not looked at. Sizes beyond the int range
// saturate, so they fail as "larger than the stream" rather than wrapping.
bool ParseHeader(const char* line, std::string* name, long long* size) {
    if (line[0] != ':') return false;
    const char* p = line + 1;
    const char* colon = std::strchr(p, ':');
    if (!colon || colon == p) return false;
    name->assign(p, colon - p);
    return ParseDecimal(colon + 1, size);
}

}  // namespace

long long ReadMemberHeader(gzFile file, const char* name, const std::string& path, long long limit,
                           const std::string& tooLarge) {
    char line[300];
    if (!gzgets(file, line, sizeof line)) {
        ShowMessage(Format("Error reading map %s.\n", path.c_str()));
        throw LoadFailure();
    }
    std::string found;
    long long size = 0;
    if (!ParseHeader(line, &found, &size) || size < 0) {
        // A negative size has no meaning; refuse it before allocating anything.
        ShowMessage(Format("Bad header string %s in file %s.\n", line, path.c_str()));
        throw LoadFailure();
    }
    if (found != name) {
        ShowMessage(Format("Bad header string %s in file %s.\nNeed %s", line, path.c_str(), name));
        throw LoadFailure();
    }
    if (size > limit) {
        ShowMessage(tooLarge);
        throw LoadFailure();
    }
    return size;
}

void ReadMemberBytes(gzFile file, const char* name, const std::string& path, char* buffer, unsigned want) {
    int got = gzread(file, buffer, want);
    if (got < static_cast<int>(want)) {
        ShowMessage(Format("Error read archive member %s in file %s.\nNeed %s", name, path.c_str(), name));
        throw LoadFailure();
    }
}

std::string ReadArchiveMember(gzFile file, const char* name, const std::string& path, long long limit,
                              const std::string& tooLarge) {
    long long size = ReadMemberHeader(file, name, path, limit, tooLarge);
    // Read in pieces so that a header claiming more than the stream holds
    // costs no more memory than the data actually there.
    std::string body;
    while (static_cast<long long>(body.size()) < size) {
        long long want = size - static_cast<long long>(body.size());
        unsigned chunk = want > (1 << 20) ? (1u << 20) : static_cast<unsigned>(want);
        size_t old = body.size();
        body.resize(old + chunk);
        ReadMemberBytes(file, name, path, &body[old], chunk);
    }
    return body;
}

int WriteArchiveMember(gzFile file, const char* name, const char* text, int length) {
    if (length < 0) return 0;
    if (gzprintf(file, ":%s:%d:\n", name, length) <= 0) return 0;
    if (length == 0) return 1;
    return gzwrite(file, text, static_cast<unsigned>(length)) == length ? 1 : 0;
}
