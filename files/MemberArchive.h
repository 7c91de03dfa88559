// The member archive inside a map file: one gzip stream holding a format
// line and then named members, each a header line ":name:size:\n" followed
// by exactly size bytes of body. Members are read strictly in the order in
// which they were written; there is no directory.
#pragma once

#include <string>
#include <string_view>

#include <zlib.h>

// Thrown by ReadArchiveMember after it has shown its message; the map reader
// catches it, so it never leaves the files layer.
struct LoadFailure {};

// Reads the next member, which must be called `name`, and returns its body.
// `path` is used only in messages. A body larger than `limit` bytes is
// refused before any of it is read, with `tooLarge` as the message. On
// failure shows the message and throws LoadFailure.
std::string ReadArchiveMember(gzFile file, const char* name, const std::string& path, long long limit,
                              const std::string& tooLarge);

// The same for a member whose lines are taken one at a time: `take` gets
// each line without its LF, in order, holding only a piece of the body in
// memory. The text ends at its first NUL (the rest is read and ignored).
template <typename Take>
void ReadArchiveMemberLines(gzFile file, const char* name, const std::string& path, long long limit,
                            const std::string& tooLarge, Take take);

// ---- Implementation of the template --------------------------------------

// Reads the header of the next member, checks its name and its size against
// `limit`; returns the size.
long long ReadMemberHeader(gzFile file, const char* name, const std::string& path, long long limit,
                           const std::string& tooLarge);
// Reads the next `want` bytes of the member's body into `buffer`; fails
// with the member's message when the stream ends first.
void ReadMemberBytes(gzFile file, const char* name, const std::string& path, char* buffer, unsigned want);

template <typename Take>
void ReadArchiveMemberLines(gzFile file, const char* name, const std::string& path, long long limit,
                            const std::string& tooLarge, Take take) {
    long long left = ReadMemberHeader(file, name, path, limit, tooLarge);
    std::string piece;  // the unfinished line of the previous chunk, then a chunk
    bool ended = false;  // a NUL was met
    constexpr unsigned kChunk = 1u << 20;
    while (left > 0) {
        unsigned chunk = left > kChunk ? kChunk : static_cast<unsigned>(left);
        size_t old = piece.size();
        piece.resize(old + chunk);
        ReadMemberBytes(file, name, path, &piece[old], chunk);
        left -= chunk;
        if (ended) {
            piece.clear();
            continue;
        }
        size_t nul = piece.find('\0', old);
        if (nul != std::string::npos) {
            piece.resize(nul);
            ended = true;
        }
        size_t start = 0;
        for (size_t lf; (lf = piece.find('\n', start)) != std::string::npos; start = lf + 1)
            take(std::string_view(piece).substr(start, lf - start));
        piece.erase(0, start);
        if (ended) {
            if (!piece.empty()) take(std::string_view(piece));
            piece.clear();
        }
    }
    if (!piece.empty()) take(std::string_view(piece));
}

// Writes one member: the header line, then `length` bytes of `text`.
// Returns 1 when zlib accepted every byte, else 0.
int WriteArchiveMember(gzFile file, const char* name, const char* text, int length);
