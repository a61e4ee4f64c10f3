/*
 * Builds a zip in memory from a pack's image list with libzip. build() opens an archive on a
 * growing buffer, add_images registers the files, closing the archive writes the zip into the
 * buffer, and read_all copies it out. The order matters: the buffer holds the finished zip only
 * after a successful close.
 */
#include "apps/quarrow_devserver/pack_archive.h"

#include "apps/quarrow_devserver/pack_catalog.h"

#include <zip.h>

#include <cstdio>
#include <memory>

namespace quarrow {

namespace {

// zip_source_free drops one reference and destroys the source only with the last, which lets
// build() share the buffer with the archive.
struct SourceUnref {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceUnref>;

bool is_compressed_format(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "webp";
}

bool add_images(zip_t* archive, const PackInfo& pack) {
  for (const std::string& image : pack.images) {
    const std::string path = pack.folder + "/" + image;
    zip_source_t* file = zip_source_file(archive, path.c_str(), 0, -1);
    if (file == nullptr) return false;
    // On success the archive owns `file`; only a failed add leaves it to be freed here.
    const zip_int64_t index = zip_file_add(archive, image.c_str(), file, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(file);
      return false;
    }
    // Deflating an already compressed image only costs time.
    if (is_compressed_format(image)) {
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
  }
  return true;
}

std::optional<std::string> read_all(zip_source_t* source) {
  if (zip_source_open(source) < 0) return std::nullopt;
  std::optional<std::string> bytes;
  if (zip_source_seek(source, 0, SEEK_END) == 0) {
    const zip_int64_t size = zip_source_tell(source);
    if (size >= 0 && zip_source_seek(source, 0, SEEK_SET) == 0) {
      std::string data(static_cast<std::size_t>(size), '\0');
      const zip_int64_t got = size == 0 ? 0 : zip_source_read(source, data.data(), static_cast<zip_uint64_t>(size));
      // A short read, or the -1 of a failed one, differs from size and gives no value instead of a
      // truncated zip.
      if (got == size) bytes = std::move(data);
    }
  }
  zip_source_close(source);
  return bytes;
}

}  // namespace

std::optional<std::string> PackArchive::build(const PackInfo& pack) {
  zip_error_t error;
  zip_error_init(&error);
  SourcePtr buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  zip_error_fini(&error);
  if (!buffer) return std::nullopt;
  // The archive frees its source on close; the extra reference keeps the finished bytes readable.
  zip_source_keep(buffer.get());
  zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, nullptr);
  if (archive == nullptr) {
    zip_source_free(buffer.get());  // the reference the archive would have taken
    return std::nullopt;
  }
  if (!add_images(archive, pack)) {
    zip_discard(archive);
    return std::nullopt;
  }
  // libzip reads the image files during the close, so an unreadable one can pass add_images and
  // fail here. A failed zip_close leaves the archive open, hence the discard.
  if (zip_close(archive) < 0) {
    zip_discard(archive);
    return std::nullopt;
  }
  return read_all(buffer.get());
}

}  // namespace quarrow
