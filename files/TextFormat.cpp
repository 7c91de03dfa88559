/*
 * Builds strings in two printf passes and takes text apart without copying whole inputs. Both
 * other number parsers go through ParseDecimal and so share its handling of blanks, signs and
 * missing digits.
 */
#include "files/TextFormat.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its list, so the second pass needs one of its own.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // One extra byte for the NUL that vsnprintf writes; the last resize drops it.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&out[0], out.size(), format, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

static bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool ParseDecimal(const char* text, long long* value, const char** end) {
    const char* p = text;
    while (IsBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    const long long limit = 1LL << 62;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Once v reaches the limit it fails this test at each further digit and stays there.
        v = v <= (limit - 9) / 10 ? v * 10 + (*p - '0') : limit;
    }
    *value = negative ? -v : v;
    if (end) *end = p;
    return true;
}

// Keeps the low 16 bits: 65535 gives -1, and a saturated number gives 0.
bool ParseShort(const char* text, int16_t* value, const char** end) {
    long long v;
    if (!ParseDecimal(text, &v, end)) return false;
    *value = static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long long>(v) & 0xffffu));
    return true;
}

bool ParseKeyValue(std::string_view line, const char* key, long long* value) {
    std::string_view k(key);
    if (line.substr(0, k.size()) != k) return false;
    // The line is not NUL-terminated in place; copy the rest.
    std::string rest(line.substr(k.size()));
    return ParseDecimal(rest.c_str(), value);
}

bool LineReader::Next(std::string_view* line) {
    if (pos_ >= text_.size()) {
        *line = std::string_view();
        return false;
    }
    size_t lf = text_.find('\n', pos_);
    if (lf == std::string_view::npos) lf = text_.size();
    *line = text_.substr(pos_, lf - pos_);
    // Without a final LF this lands past the end; "a\n" yields one line, not two.
    pos_ = lf + 1;
    return true;
}
