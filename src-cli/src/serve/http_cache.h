// Answers for content that stays the same while the server runs (the page's
// files, the colour scheme catalogue): compressed when the client takes
// gzip, and 304 Not Modified when the client already holds the bytes it
// names in If-None-Match. Each representation has its own ETag, and both
// are accepted as a match, since the bytes behind them are the same.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "serve/http/http_types.h"

namespace dialsmith::serve {

struct CachedContent {
  std::string_view bytes;
  std::string_view gzipped;    // empty: there is no compressed form
  std::string_view etag;       // quoted, names `bytes`
  std::string_view gzip_etag;  // quoted, names `gzipped`
};

// Turns `response` (a 200 answer made with the content's type and the
// server's usual headers) into the answer to `request`: the body in the
// representation the client takes, with ETag, Vary, Content-Encoding and
// `cache_control`; or a 304 without a body when If-None-Match names it.
void answer_cached(const Request& request, const CachedContent& content, std::string_view cache_control,
                   Response& response);

// Compresses an answer made for its request, JSON or HTML, of at least a
// kilobyte (the document: 200 settings make 190 KB of it, 27 KB compressed;
// the page that holds it) when the request takes gzip and the answer is not
// compressed yet. Any other answer stays as it is. Made for each answer, so
// zlib's fastest level: 2 ms for those 190 KB, where its smallest output
// (21 KB) takes 13 ms, which the page would wait for on every load and
// every write.
void compress_made(const Request& request, Response& response);

// A quoted entity tag: `prefix`, then a fingerprint of the bytes (FNV-1a 64,
// not a security measure), then `suffix`.
std::string entity_tag(std::string_view prefix, std::string_view bytes, std::string_view suffix = {});

// How hard gzip() works: Fast for an answer made per request, Small for
// bytes compressed once and sent many times.
enum class GzipEffort { Fast, Small };

// The bytes as gzip data (RFC 1952), or nullopt when zlib fails.
std::optional<std::string> gzip(std::string_view data, GzipEffort effort);

// Whether an Accept-Encoding value admits gzip: a "gzip", "x-gzip" or "*"
// coding whose q is not zero ("gzip;q=0" refuses it).
bool accepts_gzip(std::string_view value);

// Whether an If-None-Match value names `etag` (weakly compared) or is "*".
bool none_match(std::string_view value, std::string_view etag);

}  // namespace dialsmith::serve
