/*
 * Loads a PNG file into a Picture through libpng's simplified API: the file is read into memory,
 * its header gives the size, and the pixels are then unpacked as RGBA.
 */
#include <png.h>

#include <cstring>

#include "tools/common/ToolFiles.h"
#include "tools/picwrite/PicWrite.h"

namespace picwrite {

bool ReadPng(const std::string& path, Picture* out, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> bytes;
  if (!ToolReadFile(path, &bytes, error)) return false;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    *error = path + ": not a readable PNG file (" + image.message + ")";
    return false;
  }
  // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from it: 4 bytes a pixel.
  image.format = PNG_FORMAT_RGBA;
  out->width = int(image.width);
  out->height = int(image.height);
  out->rgba.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr)) {
    *error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace picwrite
