/*
 * Encodes an RGBA buffer through libpng and lets it take its final name only once it is complete.
 * WriteRgbaPng checks the buffer, opens a uniquely named file beside the target, hands the stream
 * to WriteStream and renames the file after a good close. WriteStream's row reads rest on that
 * check of the size.
 */
#include "png_file.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace {

// libpng's calls on an open stream; false once libpng has given up.
bool WriteStream(std::FILE* file, const RgbaPicture& picture) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // With no error handler given, libpng reports a fatal error by jumping back here, so this must
  // come before the calls below. Neither pointer changes after it, so both can still be freed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    // Rows lie without padding: at width 32, row 2 starts at byte 2 * 32 * 4 = 256.
    png_write_row(png, &picture.rgba[static_cast<size_t>(y) * static_cast<size_t>(picture.width) * 4]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteRgbaPng(const std::string& hostPath, const RgbaPicture& picture, std::string& error) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgba.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4) {
    error = "no picture to write";
    return false;
  }
  std::string temporary = hostPath + ".XXXXXX";
  int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) {
    error = hostPath + ": cannot be written";
    return false;
  }
  std::FILE* file = ::fdopen(descriptor, "wb");
  if (!file) {
    ::close(descriptor);
    ::unlink(temporary.c_str());
    error = hostPath + ": cannot be written";
    return false;
  }
  // mkstemp makes the file for its owner alone; a picture is for everyone to read.
  ::fchmod(descriptor, 0644);
  bool written = WriteStream(file, picture);
  // The earlier result stands last, so the flush runs even after libpng has failed; likewise the
  // close below, which also frees the descriptor.
  written = std::fflush(file) == 0 && !std::ferror(file) && written;
  written = std::fclose(file) == 0 && written;
  if (!written || ::rename(temporary.c_str(), hostPath.c_str()) != 0) {
    ::unlink(temporary.c_str());
    error = hostPath + ": cannot be written";
    return false;
  }
  return true;
}
