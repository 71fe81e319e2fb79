/*
 * Checks how a message stores and returns its named fields: by name, type and index, with an error
 * status when a lookup or an add does not fit. Each test builds its own BMessage, so no looper is
 * needed and the tests can run in any order. Adds that later checks build on are mostly wrapped in
 * ASSERT_EQ, which ends the test at the first failure, while EXPECT_EQ notes a failure and carries
 * on.
 */
#include "platform/app/Message.h"

#include <gtest/gtest.h>

#include "platform/app/AppDefs.h"

namespace {

TEST(MessageTest, FourCharacterCodesAreBigEndian) {
  // The first character takes the top byte: 'M' is 0x4D, 'g' 0x67, 'e' 0x65 and 't' 0x74.
  EXPECT_EQ(FourCharCode("Mget"), 0x4D676574u);
  BMessage message(FourCharCode("Mget"));
  EXPECT_EQ(message.what, 0x4D676574u);
}

TEST(MessageTest, FieldsKeepTheirValuesByType) {
  BMessage message(FourCharCode("test"));
  entry_ref ref("/tmp/some file");
  int marker = 0;
  ASSERT_EQ(message.AddInt32("count", -7), B_OK);
  // Bit 40 lies outside 32 bits, so a value cut to an int32_t on the way would come back as 0. The
  // int64_t operand makes the shift itself 64 bits wide.
  ASSERT_EQ(message.AddInt64("when", int64_t{1} << 40), B_OK);
  ASSERT_EQ(message.AddBool("flag", true), B_OK);
  // 0.5 has an exact binary form, which is why the check below can compare with plain equality.
  ASSERT_EQ(message.AddFloat("ratio", 0.5f), B_OK);
  ASSERT_EQ(message.AddString("name", "alt.test"), B_OK);
  ASSERT_EQ(message.AddRef("refs", &ref), B_OK);
  ASSERT_EQ(message.AddPointer("source", &marker), B_OK);
  EXPECT_EQ(message.CountFields(), 7);

  int32_t count = 0;
  int64_t when = 0;
  bool flag = false;
  float ratio = 0;
  std::string name;
  const char* nameChars = nullptr;
  entry_ref found;
  void* pointer = nullptr;
  EXPECT_EQ(message.FindInt32("count", &count), B_OK);
  EXPECT_EQ(count, -7);
  EXPECT_EQ(message.FindInt64("when", &when), B_OK);
  EXPECT_EQ(when, int64_t{1} << 40);
  EXPECT_EQ(message.FindBool("flag", &flag), B_OK);
  EXPECT_TRUE(flag);
  EXPECT_EQ(message.FindFloat("ratio", &ratio), B_OK);
  EXPECT_EQ(ratio, 0.5f);
  EXPECT_EQ(message.FindString("name", &name), B_OK);
  EXPECT_EQ(name, "alt.test");
  EXPECT_EQ(message.FindString("name", &nameChars), B_OK);
  // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
  EXPECT_STREQ(nameChars, "alt.test");
  EXPECT_EQ(message.FindRef("refs", &found), B_OK);
  EXPECT_EQ(found.path, "/tmp/some file");
  EXPECT_EQ(message.FindPointer("source", &pointer), B_OK);
  EXPECT_EQ(pointer, &marker);
}

TEST(MessageTest, AFieldHoldsSeveralValuesOfOneType) {
  BMessage message;
  for (int32_t value : {10, 20, 30}) ASSERT_EQ(message.AddInt32("index", value), B_OK);
  EXPECT_EQ(message.CountValues("index"), 3);
  EXPECT_EQ(message.CountFields(), 1);
  int32_t value = 0;
  // Indexes count from 0: of the values 10, 20 and 30, index 2 is the last, 3 is just past the end
  // and -1 is below the start.
  EXPECT_EQ(message.FindInt32("index", 2, &value), B_OK);
  EXPECT_EQ(value, 30);
  EXPECT_EQ(message.FindInt32("index", 3, &value), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(message.FindInt32("index", -1, &value), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(value, 30) << "a failed find leaves the output alone";
  // A value of another type does not join the field.
  EXPECT_EQ(message.AddString("index", "forty"), B_BAD_VALUE);
  EXPECT_EQ(message.CountValues("index"), 3);
}

TEST(MessageTest, MissingFieldsAndWrongTypesAreNotFound) {
  BMessage message;
  message.AddString("text", "hello");
  // Starts at 5 rather than 0, so the later check can tell an untouched output from one that was
  // cleared.
  int32_t number = 5;
  bool flag = false;
  entry_ref ref;
  std::string text;
  EXPECT_EQ(message.FindInt32("missing", &number), B_ENTRY_NOT_FOUND);
  // The field exists but holds a string; a wrong type gives the same status as a missing name.
  EXPECT_EQ(message.FindInt32("text", &number), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(message.FindBool("text", &flag), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(message.FindRef("text", &ref), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(message.FindString(nullptr, &text), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(message.GetInt32("text", -1), -1);
  EXPECT_EQ(message.GetBool("missing", true), true);
  EXPECT_EQ(message.GetString("missing", "fallback"), "fallback");
  EXPECT_EQ(message.GetString("text"), "hello");
  EXPECT_FALSE(message.HasField("missing"));
  // Adding reports a null argument as B_BAD_VALUE, whereas finding with a null name above is
  // simply not found.
  EXPECT_EQ(message.AddRef("refs", nullptr), B_BAD_VALUE);
  EXPECT_EQ(message.AddInt32(nullptr, 1), B_BAD_VALUE);
}

TEST(MessageTest, CopiesAreIndependentAndFieldsCanBeRemoved) {
  BMessage original(FourCharCode("orig"));
  original.AddString("group", "comp.lang.c");
  original.AddInt32("row", 4);
  BMessage copy(original);
  // The copy already holds 4 in "row", so it now has two values there while the original keeps
  // one.
  copy.AddInt32("row", 5);
  EXPECT_EQ(original.CountValues("row"), 1);
  EXPECT_EQ(copy.CountValues("row"), 2);
  EXPECT_EQ(copy.what, original.what);

  EXPECT_EQ(copy.RemoveName("group"), B_OK);
  EXPECT_EQ(copy.RemoveName("group"), B_ENTRY_NOT_FOUND);
  EXPECT_FALSE(copy.HasField("group"));
  EXPECT_TRUE(original.HasField("group"));
  copy.MakeEmpty();
  EXPECT_EQ(copy.CountFields(), 0);
}

}  // namespace
