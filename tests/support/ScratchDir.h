// A fresh folder under TMPDIR (or /tmp) for one test, removed with
// everything in it when the object goes.
#pragma once

#include <string>
#include <vector>

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    // The path of `name` inside the folder (nothing is created).
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }
    // The names of the folder's entries, in no particular order.
    std::vector<std::string> Entries() const;

private:
    std::string path_;
};
