// Replacing a file so that a reader never sees it half written and an
// interrupted writer leaves nothing behind.
//
// The new content goes into an unnamed file in the target's folder
// (O_TMPFILE) that gets a name only once it is complete; where the file
// system has no unnamed files, into a hidden ".NAME.XXXXXX" beside the
// target. Either is renamed over the target. The name, while there is one,
// is removed on the catchable signals that end the process, and the next
// save of the same file removes what a killed writer left.
//
// A symbolic link is followed: the file it points to is replaced and the
// link stays. A file that may not be written is refused, not replaced. A
// device or a pipe is written to directly: it is not a file to replace.
#pragma once

#include <string>

class CSafeFile {
public:
    CSafeFile() = default;
    ~CSafeFile();  // abandons an uncommitted file
    CSafeFile(const CSafeFile&) = delete;
    CSafeFile& operator=(const CSafeFile&) = delete;

    enum OpenResult { kOpened, kReadOnly, kCannotCreate };
    // Starts the replacement of `path`.
    OpenResult Open(const std::string& path);
    // The descriptor to write to (valid after kOpened, until Commit or
    // Abandon); the caller never closes it.
    int Descriptor() const { return fd_; }
    // The file written, links followed.
    const std::string& Target() const { return target_; }

    // Flushes the written file to disk, puts it in the target's place and
    // syncs the folder. 1 on success; on failure the target is as it was.
    int Commit();
    // Drops the new file; the target stays as it was.
    void Abandon();

private:
    int fd_ = -1;
    bool unnamed_ = false;
    bool direct_ = false;      // a device or pipe, written in place
    int slot_ = -1;            // signal-cleanup slot while a name exists
    std::string target_;
    std::string folder_;       // with its trailing separator, or empty
    std::string tempPrefix_;   // ".NAME." cut to fit the folder's name limit
    std::string tempName_;     // the named file's path, when there is one
};

// `path` with its chain of symbolic links followed (each relative link read
// from the folder of the link). A dangling link gives the path it names.
std::string FollowLinks(const std::string& path);

// Whether unnamed files are tried at all (true unless a test asks for the
// named-file way that other file systems take).
void UseUnnamedFiles(bool use);

// Both paths name the same existing file (links followed).
bool SameExistingFile(const std::string& a, const std::string& b);
