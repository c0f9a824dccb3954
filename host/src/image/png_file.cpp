// PNG through libspng.
#include "host/src/image/png_file.h"

#include <spng.h>

#include <cstdio>
#include <memory>

#include "host/src/core/host_error.h"

namespace dvrview {

namespace {

// Converts between Picture and PNG files through libspng. Writing encodes the whole image in
// memory and opens the file only after that has succeeded, so a failed encoding leaves an existing
// file as it was. Reading decodes from the open file and answers each failure with nullopt, where
// writing throws. Contexts and files sit in unique_ptr, so early returns and throws release them.
struct ContextFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// unique_ptr skips its deleter for a null pointer, so a failed fopen does not lead to
// fclose(nullptr).
struct FileClose {
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileClose>;

}  // namespace

void WritePng(const Picture& picture, const std::filesystem::path& path) {
  // The pixel count must match the dimensions, because the header is made from width and height
  // while the encoder is given rgb.size().
  if (picture.empty() || picture.rgb.size() != size_t(picture.width) * size_t(picture.height) * 3) {
    throw HostError("no picture to write to " + path.string());
  }
  Context context(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!context) throw HostError("out of memory for " + path.string());
  // Without this option there is no internal buffer for spng_get_png_buffer to hand over below.
  spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr header{};
  header.width = static_cast<uint32_t>(picture.width);
  header.height = static_cast<uint32_t>(picture.height);
  header.bit_depth = 8;
  header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  int error = spng_set_ihdr(context.get(), &header);
  if (error == 0) {
    error = spng_encode_image(context.get(), picture.rgb.data(), picture.rgb.size(), SPNG_FMT_PNG,
                              SPNG_ENCODE_FINALIZE);
  }
  if (error != 0) throw HostError("cannot encode " + path.string() + ": " + spng_strerror(error));
  size_t size = 0;
  // libspng passes ownership of the buffer to the caller, and it comes from malloc, hence
  // std::free.
  std::unique_ptr<void, decltype(&std::free)> encoded(spng_get_png_buffer(context.get(), &size, &error), &std::free);
  if (!encoded) throw HostError("cannot encode " + path.string() + ": " + spng_strerror(error));
  File file(std::fopen(path.c_str(), "wb"));
  // fflush brings out write errors that stdio still holds back; the result of fclose in the
  // deleter is not looked at.
  if (!file || std::fwrite(encoded.get(), 1, size, file.get()) != size || std::fflush(file.get()) != 0) {
    throw HostError("cannot write " + path.string());
  }
}

std::optional<Picture> ReadPng(const std::filesystem::path& path) {
  // Declared before the context, so it is closed after the context that reads from it is freed.
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  Context context(spng_ctx_new(0));
  if (!context || spng_set_png_file(context.get(), file.get()) != 0) return std::nullopt;
  spng_ihdr header{};
  if (spng_get_ihdr(context.get(), &header) != 0) return std::nullopt;
  size_t size = 0;
  // For RGB8 this is width * height * 3, whatever colour type and bit depth the file itself has.
  if (spng_decoded_image_size(context.get(), SPNG_FMT_RGB8, &size) != 0) return std::nullopt;
  Picture picture;
  picture.width = static_cast<int>(header.width);
  picture.height = static_cast<int>(header.height);
  picture.rgb.resize(size);
  if (spng_decode_image(context.get(), picture.rgb.data(), size, SPNG_FMT_RGB8, 0) != 0) return std::nullopt;
  return picture;
}

}  // namespace dvrview
