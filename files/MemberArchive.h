// The member archive inside a map file: one gzip stream holding a format
// line and then named members, each a header line ":name:size:\n" followed
// by exactly size bytes of body. Members are read strictly in the order in
// which they were written; there is no directory.
#pragma once

#include <string>

#include <zlib.h>

// Thrown by ReadArchiveMember after it has shown its message; the map reader
// catches it, so it never leaves the files layer.
struct LoadFailure {};

// Reads the next member, which must be called `name`, and returns its body.
// `path` is used only in messages. On failure shows the message and throws
// LoadFailure.
std::string ReadArchiveMember(gzFile file, const char* name, const std::string& path);

// Writes one member: the header line, then `length` bytes of `text`.
// Returns 1 when zlib accepted every byte, else 0.
int WriteArchiveMember(gzFile file, const char* name, const char* text, int length);
