/*
 * Builds HTTP answers in two ways, for content held fixed in memory and for answers made per
 * request. answer_cached picks the gzip or plain form from Accept-Encoding, and answers 304 when
 * If-None-Match names either form's tag. compress_made gzips large JSON or HTML bodies that carry
 * no ETag or encoding yet. Both rely on accepts_gzip and none_match, which split header values at
 * commas and judge each item alone, and on gzip, a one-shot zlib deflate. entity_tag makes the
 * quoted tags the cached forms are named by.
 */
#include "serve/http_cache.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace dialsmith::serve {
namespace {

// Header names are compared case by case as written, so "vary" and "Vary" would count as two
// headers.
void set_header(Response& response, std::string_view name, std::string value) {
  for (Header& header : response.headers) {
    if (header.name == name) {
      header.value = std::move(value);
      return;
    }
  }
  response.headers.push_back({std::string(name), std::move(value)});
}

}  // namespace

void answer_cached(const Request& request, const CachedContent& content, std::string_view cache_control,
                   Response& response) {
  const std::optional<std::string_view> accept = request.header("Accept-Encoding");
  // With no Accept-Encoding header, or with no compressed form, the plain bytes are sent.
  const bool compressed = !content.gzipped.empty() && accept && accepts_gzip(*accept);
  const std::optional<std::string_view> cached = request.header("If-None-Match");
  // A client holding the gzip tag still gets a 304 even when it now sends no Accept-Encoding,
  // since both tags name the same content.
  const bool fresh = cached && (none_match(*cached, content.etag) ||
                                (!content.gzip_etag.empty() && none_match(*cached, content.gzip_etag)));
  if (fresh) {
    response.status = 304;
    response.body.clear();
    // A 304 has no body, so the Content-Type set for the 200 answer is removed; every other header
    // stays.
    std::erase_if(response.headers, [](const Header& h) { return h.name == "Content-Type"; });
  } else {
    response.body = std::string(compressed ? content.gzipped : content.bytes);
    if (compressed) response.headers.push_back({"Content-Encoding", "gzip"});
  }
  set_header(response, "Cache-Control", std::string(cache_control));
  // On a 304 this is the tag of the form this request would have been sent, which may differ from
  // the tag the client named.
  response.headers.push_back({"ETag", std::string(compressed ? content.gzip_etag : content.etag)});
  // Vary is added whenever two forms exist, even for a plain answer, because the choice rested on
  // Accept-Encoding.
  if (!content.gzipped.empty()) response.headers.push_back({"Vary", "Accept-Encoding"});
}

void compress_made(const Request& request, Response& response) {
  constexpr std::size_t kWorthIt = 1024;
  // A body of 1023 bytes is never compressed; one of 1024 bytes may be.
  if (response.body.size() < kWorthIt) return;
  bool made = false;
  for (const Header& header : response.headers) {
    // An ETag marks an answer from answer_cached, which has already chosen its form. Returning
    // here skips the Content-Type check too.
    if (header.name == "Content-Encoding" || header.name == "ETag") return;
    if (header.name == "Content-Type") {
      // The last Content-Type header decides; "application/json; charset=utf-8" passes because
      // only the start is checked.
      made = header.value.starts_with("application/json") || header.value.starts_with("text/html");
    }
  }
  if (!made) return;
  const std::optional<std::string_view> accept = request.header("Accept-Encoding");
  if (!accept || !accepts_gzip(*accept)) return;
  std::optional<std::string> packed = gzip(response.body, GzipEffort::Fast);
  // If zlib fails, the body is sent uncompressed rather than failing the answer.
  if (!packed) return;
  response.body = std::move(*packed);
  response.headers.push_back({"Content-Encoding", "gzip"});
  // This replaces the value of any Vary header already present, so the answer never carries two.
  set_header(response, "Vary", "Accept-Encoding");
}

std::string entity_tag(std::string_view prefix, std::string_view bytes, std::string_view suffix) {
  std::uint64_t hash = 14695981039346656037ull;
  // This is FNV-1a: start from the offset basis, then for each byte xor it in and multiply by the
  // prime, wrapping modulo 2^64.
  for (const unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  char hex[17];
  // The hash is zero-padded to 16 lower-case hex digits, so every tag for a given prefix and
  // suffix has the same length.
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  // Appended piece by piece: "\"" + std::string(...) trips a false
  // -Wrestrict of GCC 12 at -O2.
  std::string tag;
  tag.reserve(prefix.size() + 16 + suffix.size() + 2);
  tag += '"';
  tag += prefix;
  tag += hex;
  tag += suffix;
  tag += '"';
  return tag;
}

std::optional<std::string> gzip(std::string_view data, GzipEffort effort) {
  // Zero-initialising leaves zalloc, zfree and opaque null, so zlib uses its default allocator.
  z_stream stream{};
  const int level = effort == GzipEffort::Fast ? Z_BEST_SPEED : Z_BEST_COMPRESSION;
  // 15 window bits plus 16: a gzip header and trailer instead of zlib's.
  if (deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::nullopt;
  }
  // deflateBound gives the most output this input size can produce, so one deflate call with
  // Z_FINISH fits. The string is shrunk to total_out afterwards.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  // zlib's next_in is not const, but deflate only reads through it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  // deflateEnd frees zlib's state on both the success and the failure paths.
  deflateEnd(&stream);
  // Any result other than Z_STREAM_END means the stream did not finish, and the partial output is
  // discarded.
  if (result != Z_STREAM_END) return std::nullopt;
  return out;
}

bool accepts_gzip(std::string_view value) {
  const auto lower = [](std::string_view text) {
    std::string out(text);
    for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
  };
  const auto trim = [](std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
  };
  // Example: " GZip ;q=0.5, br" yields the item " GZip ;q=0.5", whose coding trims and lowercases
  // to "gzip" and is admitted.
  while (!value.empty()) {
    // With no comma, find returns npos; min clamps it so the item is the whole remainder.
    const std::size_t comma = std::min(value.find(','), value.size());
    const std::string_view item = value.substr(0, comma);
    // Past the last item, comma + 1 is clamped to the size, which empties `value` and ends the
    // loop.
    value.remove_prefix(std::min(comma + 1, value.size()));
    const std::size_t semicolon = std::min(item.find(';'), item.size());
    const std::string coding = lower(trim(item.substr(0, semicolon)));
    if (coding != "gzip" && coding != "x-gzip" && coding != "*") continue;
    bool refused = false;
    // `params` starts at the ';' or is empty when the item has no parameters.
    std::string_view params = item.substr(semicolon);
    while (!params.empty()) {
      params.remove_prefix(1);  // the ';'
      const std::size_t next = std::min(params.find(';'), params.size());
      const std::string param = lower(trim(params.substr(0, next)));
      params.remove_prefix(next);
      // q=0, q=0.0, q=0.000: every digit after "0." is zero.
      if (param.starts_with("q=0") && param.find_first_not_of("0.", 2) == std::string::npos) refused = true;
    }
    // Each item is judged alone, and the first admitted coding decides the result.
    if (!refused) return true;
  }
  return false;
}

bool none_match(std::string_view value, std::string_view etag) {
  while (!value.empty()) {
    const std::size_t comma = std::min(value.find(','), value.size());
    std::string_view tag = value.substr(0, comma);
    value.remove_prefix(std::min(comma + 1, value.size()));
    while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
    while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
    // Spaces are trimmed but tabs are not. Comparison includes the quotes, so `etag` must be
    // quoted.
    if (tag == "*") return true;
    // Removing "W/" makes the weak tag W/"abc" match the etag "abc".
    if (tag.starts_with("W/")) tag.remove_prefix(2);
    if (tag == etag) return true;
  }
  return false;
}

}  // namespace dialsmith::serve
