#include "nntp/Capabilities.h"

#include <gtest/gtest.h>

namespace {

TEST(CapabilitiesTest, ReadsWhatTheConnectionActsOn) {
  ServerCapabilities caps = ParseCapabilities(
      "VERSION 2\r\nIMPLEMENTATION INN 2.7.1\r\nAUTHINFO USER SASL\r\ncompress\tZLIB deflate\r\n"
      "STARTTLS\r\nMODE-READER\r\n");
  EXPECT_TRUE(caps.starttls);
  EXPECT_TRUE(caps.compressDeflate);
  EXPECT_TRUE(caps.modeReader);
}

TEST(CapabilitiesTest, NamesInsideOtherLinesOfferNothing) {
  // Only a line's first word is a capability; DEFLATE counts only as COMPRESS's argument.
  ServerCapabilities caps = ParseCapabilities(
      "IMPLEMENTATION STARTTLS COMPRESS DEFLATE\r\nCOMPRESS ZLIB\r\nDEFLATE\r\n STARTTLSX\r\n"
      "XSTARTTLS\r\n");
  EXPECT_FALSE(caps.starttls);
  EXPECT_FALSE(caps.compressDeflate);
  EXPECT_FALSE(caps.modeReader);
}

TEST(CapabilitiesTest, EmptyAndBrokenAnswersOfferNothing) {
  for (const char* answer : {"", "\r\n", "\n\n", "   \r\n", "STARTTL", "COMPRESS"}) {
    ServerCapabilities caps = ParseCapabilities(answer);
    EXPECT_FALSE(caps.starttls) << answer;
    EXPECT_FALSE(caps.compressDeflate) << answer;
  }
  EXPECT_TRUE(ParseCapabilities("STARTTLS").starttls);  // a last line without its CR LF
}

}  // namespace
