#include "sim/src/media/row_cached_jpeg.h"

#include <cstring>

namespace dvrsim {

namespace {

constexpr int kBlockRows = 16;  // the height of a row of 4:2:0 blocks

struct Scan {
  size_t tablesStart = 0;    // after the start marker (and a comment right after it)
  size_t scanStart = 0;      // the scan header's marker
  size_t scanHeaderEnd = 0;  // where the entropy-coded data begins
  size_t dataEnd = 0;        // the end-of-image marker
};

// Finds a JPEG's scan header and the end of its coded data.
bool FindScan(std::string_view jpeg, Scan& scan) {
  if (jpeg.size() < 4 || static_cast<uint8_t>(jpeg[0]) != 0xFF || static_cast<uint8_t>(jpeg[1]) != 0xD8) return false;
  size_t at = 2;
  scan.tablesStart = 2;
  while (at + 4 <= jpeg.size()) {
    if (static_cast<uint8_t>(jpeg[at]) != 0xFF) return false;
    const uint8_t marker = static_cast<uint8_t>(jpeg[at + 1]);
    const size_t length = (static_cast<uint8_t>(jpeg[at + 2]) << 8) | static_cast<uint8_t>(jpeg[at + 3]);
    if (marker == 0xFE && at == 2) scan.tablesStart = at + 2 + length;  // a comment of ours is no table
    if (marker == 0xDA) {
      scan.scanStart = at;
      scan.scanHeaderEnd = at + 2 + length;
      if (jpeg.size() < scan.scanHeaderEnd + 2 ||
          static_cast<uint8_t>(jpeg[jpeg.size() - 2]) != 0xFF || static_cast<uint8_t>(jpeg[jpeg.size() - 1]) != 0xD9) {
        return false;
      }
      scan.dataEnd = jpeg.size() - 2;
      return true;
    }
    at += 2 + length;
  }
  return false;
}

// The bytes of a JPEG between its start and its scan header that are tables
// (quantisation and Huffman), for comparing two encodings.
std::string TablesOf(std::string_view jpeg, const Scan& scan) {
  std::string tables;
  size_t at = scan.tablesStart;
  while (at + 4 <= scan.scanHeaderEnd) {
    const uint8_t marker = static_cast<uint8_t>(jpeg[at + 1]);
    const size_t length = (static_cast<uint8_t>(jpeg[at + 2]) << 8) | static_cast<uint8_t>(jpeg[at + 3]);
    if (marker == 0xDB || marker == 0xC4) tables.append(jpeg.substr(at, 2 + length));
    at += 2 + length;
  }
  return tables;
}

bool RowsDiffer(const YuvPicture& a, const YuvPicture& b, int row) {
  const size_t luma = size_t(a.width) * kBlockRows, chroma = size_t(a.width / 2) * (kBlockRows / 2);
  const size_t y = size_t(row) * luma, c = size_t(row) * chroma;
  return std::memcmp(&a.y[y], &b.y[y], luma) != 0 || std::memcmp(&a.u[c], &b.u[c], chroma) != 0 ||
         std::memcmp(&a.v[c], &b.v[c], chroma) != 0;
}

}  // namespace

RowCachedJpeg::RowCachedJpeg(int width, int height, int quality)
    : width_(width),
      height_(height),
      rows_(height / kBlockRows),
      encoder_(quality),
      coded_(static_cast<size_t>(rows_)),
      strip_(width, kBlockRows),
      previous_(width, height) {}

// The header of the whole picture, with a restart interval of one row of
// blocks, and a check that a row coded alone uses the same tables.
bool RowCachedJpeg::Prepare(const YuvPicture& picture) {
  const std::string whole = encoder_.Encode(picture, "");
  Scan scan;
  if (whole.empty() || !FindScan(whole, scan) || !CodeRow(picture, 0)) return false;
  const std::string strip = encoder_.Encode(strip_, "");
  Scan stripScan;
  if (!FindScan(strip, stripScan) || TablesOf(strip, stripScan) != TablesOf(whole, scan)) return false;
  // Everything up to the scan header, then the restart interval, then the scan header.
  const size_t sos = scan.scanStart;
  const int interval = width_ / kBlockRows;  // blocks of 16 x 16 in a row
  header_ = whole.substr(scan.tablesStart, sos - scan.tablesStart);
  header_ += std::string("\xFF\xDD\x00\x04", 4);
  header_.push_back(static_cast<char>(interval >> 8));
  header_.push_back(static_cast<char>(interval & 0xFF));
  header_ += whole.substr(sos, scan.scanHeaderEnd - sos);
  for (int row = 0; row < rows_; ++row) {
    if (!CodeRow(picture, row)) return false;
  }
  previous_ = picture;
  return true;
}

bool RowCachedJpeg::CodeRow(const YuvPicture& picture, int row) {
  const size_t luma = size_t(width_) * kBlockRows, chroma = size_t(width_ / 2) * (kBlockRows / 2);
  std::memcpy(strip_.y.data(), &picture.y[size_t(row) * luma], luma);
  std::memcpy(strip_.u.data(), &picture.u[size_t(row) * chroma], chroma);
  std::memcpy(strip_.v.data(), &picture.v[size_t(row) * chroma], chroma);
  const std::string strip = encoder_.Encode(strip_, "");
  Scan scan;
  if (!FindScan(strip, scan)) return false;
  coded_[static_cast<size_t>(row)] = strip.substr(scan.scanHeaderEnd, scan.dataEnd - scan.scanHeaderEnd);
  return true;
}

std::string RowCachedJpeg::Encode(const YuvPicture& picture, std::string_view comment) {
  if (picture.width != width_ || picture.height != height_) return {};
  rowsCoded_ = 0;
  if (!prepared_) {
    if (!Prepare(picture)) return encoder_.Encode(picture, comment);  // every picture coded whole
    prepared_ = true;
    rowsCoded_ = rows_;
  } else {
    for (int row = 0; row < rows_; ++row) {
      if (!RowsDiffer(picture, previous_, row)) continue;
      if (!CodeRow(picture, row)) return {};
      ++rowsCoded_;
    }
    previous_.y = picture.y;
    previous_.u = picture.u;
    previous_.v = picture.v;
  }
  std::string out = "\xFF\xD8" + CommentSegment(comment) + header_;
  for (int row = 0; row < rows_; ++row) {
    out += coded_[static_cast<size_t>(row)];
    if (row + 1 < rows_) {
      out.push_back('\xFF');
      out.push_back(static_cast<char>(0xD0 + row % 8));
    }
  }
  out += "\xFF\xD9";
  return out;
}

}  // namespace dvrsim
