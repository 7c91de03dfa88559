// Helpers for the file tests: reading and writing gzip files by hand.
#pragma once

#include <zlib.h>

#include <fstream>
#include <string>

inline void WriteGz(const std::string& path, const std::string& content) {
    gzFile f = gzopen(path.c_str(), "wb");
    if (!content.empty()) gzwrite(f, content.data(), static_cast<unsigned>(content.size()));
    gzclose(f);
}

inline void WritePlain(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// gzread copies a file without a gzip header through unchanged, so this also reads what WritePlain
// wrote. A path that cannot be opened gives an empty string.
inline std::string ReadGz(const std::string& path) {
    gzFile f = gzopen(path.c_str(), "rb");
    std::string out;
    if (!f) return out;
    char buf[4096];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    gzclose(f);
    return out;
}

// The size counts the body only, not the newline that ends the header: Member("a", "xy\n") gives
// ":a:3:\nxy\n".
inline std::string Member(const std::string& name, const std::string& body) {
    return ":" + name + ":" + std::to_string(body.size()) + ":\n" + body;
}
