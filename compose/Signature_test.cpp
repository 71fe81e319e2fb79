#include "compose/Signature.h"

#include <gtest/gtest.h>

#include "platform/storage/ScratchDirectory.h"
#include "tests/support/PlantedFile.h"

namespace {

TEST(SignatureTest, CutRule) {
  struct Case {
    const char* text;
    const char* cut;
  } cases[] = {
      {"1\n2\n3\n4\n5\n6\n", "1\n2\n3\n4\n5\n"},
      {"one\ntwo", "one\n"},
      {"single", "single"},
      {"1\n2\n3\n4\n5\nsix", "1\n2\n3\n4\n5\n"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CutSignature(c.text), c.cut) << c.text;
}

// The part after the last LF is dropped, so "Ann\n" is kept: one LF + 2 = 3 lines. A lone "Ann"
// has no LF and counts 0 + 2.
TEST(SignatureTest, BlockAndLineCount) {
  SignatureBlock b = MakeSignatureBlock("Ann\nhttps://example.org");
  EXPECT_EQ(b.text, "\n--\nAnn\n");
  EXPECT_EQ(b.lines, 3);
  b = MakeSignatureBlock("Ann");
  EXPECT_EQ(b.text, "\n--\nAnn");
  EXPECT_EQ(b.lines, 2);
}

// The x's and the LF together are 400 bytes in the first file and 401 in the second, which gives
// the same empty block as a missing file.
TEST(SignatureTest, FileOf400BytesIsUsedAnd401IsNot) {
  ScratchDirectory dir;
  const std::string path = dir.Sub("Sigfile");
  ASSERT_TRUE(dir.Write("Sigfile", std::string(399, 'x') + "\n"));
  EXPECT_EQ(LoadSignatureBlock(path).lines, 3);
  ASSERT_TRUE(dir.Write("Sigfile", std::string(400, 'x') + "\n"));
  EXPECT_EQ(LoadSignatureBlock(path).lines, 0);
  EXPECT_EQ(LoadSignatureBlock(dir.Sub("missing")).lines, 0);
}

TEST(SignatureTest, SaveCutsAtACharacterAndKeepsTheOldFileForAnEmptyText) {
  ScratchDirectory dir;
  const std::string path = dir.Sub("Sigfile");
  std::string err;
  ASSERT_TRUE(SaveSignatureFile(path, "one\ntwo", &err)) << err;
  std::string stored;
  ASSERT_TRUE(ReadSignatureFile(path, &stored));
  EXPECT_EQ(stored, "one\n");
  ASSERT_TRUE(SaveSignatureFile(path, "", &err));
  ASSERT_TRUE(ReadSignatureFile(path, &stored));
  EXPECT_EQ(stored, "one\n");
  // 399 ASCII bytes and a two-byte character: the character would cross 400 and goes whole.
  ASSERT_TRUE(SaveSignatureFile(path, std::string(399, 'x') + "é", &err));
  ASSERT_TRUE(ReadSignatureFile(path, &stored));
  EXPECT_EQ(stored, std::string(399, 'x'));
}

// A Sigfile that is a link (to a file of someone else's choosing) or a pipe is not read: the
// signature is taken only from a plain file of the data directory.
TEST(SignatureTest, SigfileThatIsNoPlainFileIsNotRead) {
  for (Planted kind : {Planted::kLink, Planted::kPipe, Planted::kDirectory}) {
    ScratchDirectory dir;
    PlantedFile planted(dir.Sub("Sigfile"), kind, "Not mine\n");
    ASSERT_TRUE(planted.Ok()) << PlantedName(kind);
    std::string stored = "old";
    EXPECT_FALSE(ReadSignatureFile(dir.Sub("Sigfile"), &stored)) << PlantedName(kind);
    EXPECT_EQ(LoadSignatureBlock(dir.Sub("Sigfile")).lines, 0) << PlantedName(kind);
  }
}

}  // namespace
