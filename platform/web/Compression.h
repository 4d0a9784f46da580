// Compression of answers: whether a client takes gzip (its Accept-Encoding), and gzip itself
// through zlib. Text answers over a kilobyte travel compressed to clients that take it; pictures
// are compressed already and travel as they are.
#pragma once
#pragma GCC visibility push(default)

#include <memory>
#include <string>
#include <string_view>

#include "platform/web/Request.h"

namespace web {

// The zlib level answers are compressed at, chosen by measurement (bench/admin_page_bench prints
// size and time per level for the administration page's answers): levels 1 to 3 take about the
// same time, and from level 4 on the time doubles for a tenth fewer bytes.
inline constexpr int kAnswerCompressionLevel = 3;
// Answers this long or shorter travel as they are: compressing them saves less than it costs.
inline constexpr size_t kCompressAbove = 1024;

// Whether an Accept-Encoding value lets the answer be gzip-compressed: it names gzip or "*"
// with a weight above zero, and does not give gzip the weight zero.
bool AcceptsGzip(std::string_view acceptEncoding);

// Whether answers of this Content-Type are worth compressing: text, JSON and script.
bool IsCompressible(std::string_view contentType);

// `data` as a gzip member at `level` (0 to 9). Raises EWebError when zlib fails.
std::string Gzip(std::string_view data, int level = kAnswerCompressionLevel);

// gzip as a body is written: what it compresses goes to `out` in pieces of up to 32 KB, so an
// answer of any length takes the same memory. Finish ends the gzip member.
class TGzipWriter {
 public:
  explicit TGzipWriter(TBodyWriter out);
  ~TGzipWriter();
  TGzipWriter(const TGzipWriter&) = delete;
  TGzipWriter& operator=(const TGzipWriter&) = delete;

  void Write(std::string_view piece);
  void Finish();

 private:
  struct TState;
  void Deflate(std::string_view piece, int flush);

  TBodyWriter FOut;
  std::unique_ptr<TState> FState;  // zlib's, kept out of this header
};

}  // namespace web

#pragma GCC visibility pop
