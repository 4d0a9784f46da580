// gzip through zlib, and the reading of Accept-Encoding.
#include "platform/web/Compression.h"

// Buffers zlib only reads are const.
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <memory>

#include "platform/rtl/Strings.h"
#include "platform/web/Request.h"
#include "platform/web/WebError.h"

namespace web {
namespace {

// The weight of one coding of an Accept-Encoding list ("gzip;q=0.5"); 1 without a weight. A
// weight is a number from 0 to 1, so any digit but 0 before or after the point makes it positive.
bool HasWeight(std::string_view parameters) {
  while (!parameters.empty()) {
    const size_t semicolon = parameters.find(';');
    const std::string_view parameter = TrimBlanks(parameters.substr(0, semicolon));
    parameters =
        semicolon == std::string_view::npos ? std::string_view() : parameters.substr(semicolon + 1);
    if (parameter.size() >= 2 && (parameter[0] == 'q' || parameter[0] == 'Q') &&
        parameter[1] == '=') {
      const std::string_view value = parameter.substr(2);
      return value.find_first_of("123456789") != std::string_view::npos;
    }
  }
  return true;
}

// Smallest zlib window and hash table that still cover `size` bytes: a short answer does not
// pay for clearing the tables of a long one.
int WindowBits(size_t size) {
  int bits = 9;
  while (bits < 15 && (size_t{1} << bits) < size) {
    ++bits;
  }
  return bits;
}

// 16 more window bits ask for the gzip wrapper.
void StartGzip(z_stream& stream, int level, int bits) {
  if (deflateInit2(&stream, level, Z_DEFLATED, bits + 16, std::max(1, bits - 7),
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw EWebError("The answer could not be compressed");
  }
}

}  // namespace

bool AcceptsGzip(std::string_view acceptEncoding) {
  bool gzip = false;
  bool gzipRefused = false;
  bool any = false;
  while (!acceptEncoding.empty()) {
    const size_t comma = acceptEncoding.find(',');
    const std::string_view entry = acceptEncoding.substr(0, comma);
    acceptEncoding =
        comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
    const size_t semicolon = entry.find(';');
    const std::string_view coding = TrimBlanks(entry.substr(0, semicolon));
    const bool weighted = HasWeight(semicolon == std::string_view::npos ? std::string_view()
                                                                        : entry.substr(semicolon));
    if (rtl::SameText(coding, "gzip") || rtl::SameText(coding, "x-gzip")) {
      gzip = gzip || weighted;
      gzipRefused = gzipRefused || !weighted;
    } else if (coding == "*") {
      any = any || weighted;
    }
  }
  return !gzipRefused && (gzip || any);
}

bool IsCompressible(std::string_view contentType) {
  const std::string type = rtl::LowerCase(TrimBlanks(contentType.substr(0, contentType.find(';'))));
  return type.rfind("text/", 0) == 0 || type == "application/json" ||
         type == "application/javascript";
}

std::string Gzip(std::string_view data, int level) {
  z_stream stream{};
  StartGzip(stream, level, WindowBits(data.size()));
  const std::unique_ptr<z_stream, int (*)(z_streamp)> end(&stream, deflateEnd);
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<const Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
    throw EWebError("The answer could not be compressed");
  }
  out.resize(stream.total_out);
  return out;
}

struct TGzipWriter::TState {
  z_stream Stream{};
  TState() { StartGzip(Stream, kAnswerCompressionLevel, 15); }
  ~TState() { deflateEnd(&Stream); }
  TState(const TState&) = delete;
  TState& operator=(const TState&) = delete;
};

TGzipWriter::TGzipWriter(TBodyWriter out) : FOut(std::move(out)), FState(new TState) {}

TGzipWriter::~TGzipWriter() = default;

void TGzipWriter::Write(std::string_view piece) {
  Deflate(piece, Z_NO_FLUSH);
}

void TGzipWriter::Finish() {
  Deflate({}, Z_FINISH);
}

void TGzipWriter::Deflate(std::string_view piece, int flush) {
  constexpr size_t kOutPiece = 32 * 1024;
  z_stream& stream = FState->Stream;
  stream.next_in = reinterpret_cast<const Bytef*>(piece.data());
  stream.avail_in = static_cast<uInt>(piece.size());
  std::string out(kOutPiece, '\0');
  int status = Z_OK;
  do {
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    status = deflate(&stream, flush);
    if (status == Z_STREAM_ERROR) {
      throw EWebError("The answer could not be compressed");
    }
    if (const size_t made = out.size() - stream.avail_out; made > 0) {
      FOut(std::string_view(out.data(), made));
    }
  } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
}

}  // namespace web
