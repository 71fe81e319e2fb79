/*
 * Runs SplitFromHeader over a table of header forms, comparing name and address exactly, blanks
 * included, and then checks that SplitFromInto cuts overlong parts to fit fixed buffers.
 */
#include "index/FromHeader.h"

#include <gtest/gtest.h>

#include <string>

#include "index/Miniheader.h"

namespace {

struct FromCase {
  const char* value;
  const char* name;
  const char* address;
};

class FromHeaderTest : public ::testing::TestWithParam<FromCase> {};

TEST_P(FromHeaderTest, SplitsNameAndAddress) {
  FromParts parts = SplitFromHeader(GetParam().value);
  EXPECT_EQ(parts.name, GetParam().name);
  EXPECT_EQ(parts.address, GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FromHeaderTest,
    ::testing::Values(FromCase{"Ann Lee <ann@example.com>", "Ann Lee ", "ann@example.com"},
                      FromCase{"\"Ann Lee\" <ann@example.com>", "Ann Lee", "ann@example.com"},
                      FromCase{"ann@example.com (Ann Lee)", "Ann Lee", "ann@example.com "},
                      FromCase{"(Ann Lee) ann@example.com", "Ann Lee", " ann@example.com"},
                      FromCase{"ann@example.com", "ann@example.com", ""},
                      FromCase{"<ann@example.com>", "", "ann@example.com"},
                      FromCase{"Ann Lee>", "Ann Lee", ""},
                      FromCase{"<ann@example.com> Ann", " Ann", "ann@example.com"},
                      FromCase{">", "", ""}, FromCase{"", "", ""}));

// Fields are cut to their capacity; a long name never runs past the author buffer.
TEST(FromHeaderTest, CutsNameAndAddressToTheirBuffers) {
  // Both parts are longer than their buffers; 127 characters and the NUL fill the 128 bytes of
  // `author`.
  std::string name(300, 'n');
  std::string address(300, 'a');
  char author[128];
  char email[kEmailCapacity];
  SplitFromInto(name + " <" + address + ">", author, sizeof author, email, sizeof email);
  EXPECT_EQ(std::string(author), std::string(127, 'n'));
  EXPECT_EQ(std::string(email), std::string(127, 'a'));
}

}  // namespace
