// Small text helpers shared by the map file reader, writer and the import.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A scanf "%d": blanks skipped, an optional sign, at least one digit.
// Saturates at +-2^62 instead of overflowing. *end (when given) is set just
// past the digits. False when no digit follows.
bool ParseDecimal(const char* text, long long* value, const char** end = nullptr);

// A scanf "%hd": the same, the value truncated to 16 bits.
bool ParseShort(const char* text, int16_t* value, const char** end = nullptr);

// The line starts with `key` and a decimal follows ("KEY=%d" of scanf).
bool ParseKeyValue(std::string_view line, const char* key, long long* value);

// Member text taken apart into lines: a line ends at the next LF (not part
// of it) or at the end of the text, whatever its length. After the last
// line there is none: Next() then answers false and gives an empty line.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool Next(std::string_view* line);
    bool AtEnd() const { return pos_ >= text_.size(); }

private:
    std::string_view text_;
    size_t pos_ = 0;
};
