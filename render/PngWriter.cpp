#include "render/PngWriter.h"

#include "files/SafeFile.h"
#include "model/Messages.h"

#include <png.h>

#include <unistd.h>

#include <csetjmp>
#include <cstdio>

namespace {

void Report(std::vector<std::string>* messages, const std::string& path) {
    const std::string text = "Error in writing png file " + path + "\n";
    if (messages)
        messages->push_back(text);
    else
        ShowMessage(text);
}

// Everything that must survive libpng's jump back to the error point lives
// here, outside the frame that setjmp saves.
struct PngState {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
};

// 1 written, 0 failed, -1 stopped by progress.
int Write(PngState& s, const unsigned char* pixels, int width, int height,
          const PngRowProgress& progress) {
    if (setjmp(png_jmpbuf(s.png))) return 0;
    png_init_io(s.png, s.file);
    const size_t stride = (size_t(3) * size_t(width) + 3) & ~size_t(3);
    s.rows.resize(size_t(height));
    for (int i = 0; i < height; ++i) s.rows[size_t(i)] = const_cast<png_bytep>(pixels + size_t(i) * stride);
    png_set_compression_mem_level(s.png, 9);
    png_set_compression_strategy(s.png, 0);
    png_set_compression_level(s.png, 9);
    png_set_compression_window_bits(s.png, 15);
    png_set_compression_method(s.png, 8);
    png_set_compression_buffer_size(s.png, 32768);
    png_set_filter(s.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(s.png, s.info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_gAMA(s.png, s.info, 0.45455);
    png_set_bgr(s.png);
    png_write_info(s.png, s.info);
    // Row by row, as png_write_image does for a picture without interlace,
    // with a word to the caller between batches.
    for (int i = 0; i < height; ++i) {
        if (progress && (i & 63) == 0 && !progress(i)) return -1;
        png_write_row(s.png, s.rows[size_t(i)]);
    }
    png_write_end(s.png, s.info);
    return 1;
}

}  // namespace

int WritePng(const std::string& path, const unsigned char* pixels, int width, int height,
             std::vector<std::string>* messages, const PngRowProgress& progress) {
    if (path.empty() || !pixels || width <= 0 || height <= 0) return 0;
    PngState s;
    // Written as the map files are: the old picture stays until the new one
    // is complete, and a failed export leaves no partial file.
    CSafeFile out;
    if (out.Open(path) != CSafeFile::kOpened) return 0;
    int fd = dup(out.Descriptor());
    s.file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!s.file) {
        if (fd >= 0) close(fd);
        return 0;
    }
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) {
        png_destroy_write_struct(s.png ? &s.png : nullptr, nullptr);
        std::fclose(s.file);
        return 0;
    }
    int ok = Write(s, pixels, width, height, progress);
    png_destroy_write_struct(&s.png, &s.info);
    if (ok < 0) {
        std::fclose(s.file);
        std::remove(path.c_str());
        return 0;
    }
    // A picture that never reached the disk is a failed export too.
    if (std::fflush(s.file) != 0) ok = 0;
    if (std::fclose(s.file) != 0) ok = 0;
    if (ok && !out.Commit()) ok = 0;
    if (!ok) Report(messages, path);
    return ok;
}
