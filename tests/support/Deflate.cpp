/*
 * Compresses and inflates raw deflate data in memory through zlib, collecting the output in chunks
 * of 16384 bytes. TestDeflater keeps one z_stream for its lifetime, so its pieces must be inflated
 * in the order they were made. TestInflate sets up a stream of its own on each call.
 */
#include "tests/support/Deflate.h"

#include <zlib.h>

struct TestDeflater::State {
  z_stream z{};
};

TestDeflater::TestDeflater() : state_(new State) {
  deflateInit2(&state_->z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
}

TestDeflater::~TestDeflater() {
  deflateEnd(&state_->z);
  delete state_;
}

std::string TestDeflater::Piece(std::string_view bytes) {
  z_stream& z = state_->z;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char chunk[16384];
  do {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    // A filled chunk can leave output pending, so the loop goes on until one has room left.
    deflate(&z, Z_SYNC_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
  } while (z.avail_out == 0);
  return out;
}

std::string TestInflate(std::string_view compressed) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return "";
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  z.avail_in = static_cast<uInt>(compressed.size());
  std::string out;
  char chunk[16384];
  int rc = Z_OK;
  do {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_SYNC_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
  } while (rc == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
  inflateEnd(&z);
  // Data that stops at a sync flush has no final block, so Z_OK is a good end too.
  return rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR ? out : "";
}
