// Writes a picture as an 8-bit RGB PNG: signature, IHDR, gAMA 0.45455, the
// image data (zlib level 9, memory level 9, no row filter) and IEND.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Told the number of rows written every so often; false stops the writing.
using PngRowProgress = std::function<bool(int rowsWritten)>;

// pixels: height rows from the top, each 3 x width bytes in blue, green, red
// order, padded to a multiple of 4 bytes (QImage::Format_BGR888's layout).
// 1 on success; 0 when the file cannot be created or written. A write error
// leaves the old file as it was (and no partial one) and adds "Error in
// writing png file PATH\n" to *messages, or shows it when messages is null.
// A stop asked through progress leaves no file either and answers 0
// without a message.
int WritePng(const std::string& path, const unsigned char* pixels, int width, int height,
             std::vector<std::string>* messages = nullptr, const PngRowProgress& progress = {});
