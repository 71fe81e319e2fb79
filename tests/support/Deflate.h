// Raw deflate (RFC 1951, as COMPRESS DEFLATE sends it) for test servers that speak compressed.
#pragma once

#include <string>
#include <string_view>

// One deflate stream of a test server: each piece is compressed and flushed, so that the client
// can inflate it whole; later pieces go on the same stream.
class TestDeflater {
 public:
  TestDeflater();
  ~TestDeflater();
  TestDeflater(const TestDeflater&) = delete;
  TestDeflater& operator=(const TestDeflater&) = delete;
  std::string Piece(std::string_view bytes);

 private:
  struct State;
  State* state_;
};

// Inflates a whole raw deflate stream (what a client sent after COMPRESS); empty when broken.
std::string TestInflate(std::string_view compressed);
