// Helpers for the file tests: a collecting message sink, a scratch
// directory, and reading and writing gzip files by hand.
#pragma once

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/Messages.h"

// Takes over the message sink while it lives and puts the previous one back at the end, so nested
// collectors must be destroyed in reverse order of creation, as block scope does.
class CollectMessages : public IMessageSink {
public:
    CollectMessages() { previous_ = SetMessageSink(this); }
    ~CollectMessages() override { SetMessageSink(previous_); }
    void ShowMessage(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;

private:
    IMessageSink* previous_;
};

class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp writes the final name over the six X characters, so it needs a writable buffer,
        // not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "qvn2-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }
    // Names come in no fixed order; compare the whole list just when one entry is expected.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
        return names;
    }

private:
    std::string path_;
};

inline void WriteGz(const std::string& path, const std::string& content) {
    gzFile f = gzopen(path.c_str(), "wb");
    if (!content.empty()) gzwrite(f, content.data(), static_cast<unsigned>(content.size()));
    gzclose(f);
}

inline void WritePlain(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// gzread passes uncompressed files through unchanged, so this reads both kinds. A missing file
// gives an empty string.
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

// The size counts the body alone: geo with the body abc becomes :geo:3:, a line end and abc.
inline std::string Member(const std::string& name, const std::string& body) {
    return ":" + name + ":" + std::to_string(body.size()) + ":\n" + body;
}
