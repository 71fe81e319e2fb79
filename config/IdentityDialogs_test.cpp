// The identity and options dialogs as a user drives them: what reaches the settings file, and
// what is refused without reaching the settings record.
#include <gtest/gtest.h>

#include <string>

#include "config/BeUserConfig.h"
#include "config/SettingsFile.h"
#include "tests/support/ProgramHarness.h"

namespace {

TEST(ComposeFromLineTest, AcceptsAndRefuses) {
  struct Case {
    std::string name, address;
    bool munge;
    bool accepted;
    std::string from;
  } cases[] = {
      {"Abc", "", false, true, "Abc <>"},
      {"", "", false, false, ""},
      {"", "", true, false, ""},
      {"Ann", "ann@example.org", true, true, "Ann <ann@example.org.invalid>"},
      {"Ann", "ann@example.org", false, true, "Ann <ann@example.org>"},
      {"Ann\r\nNewsgroups: alt.spam", "a@x", false, false, ""},
      {"Ann\rNewsgroups: alt.spam", "a@x", false, false, ""},  // a bare CR, no LF
      {"Ann", std::string("a@x\0y", 5), false, false, ""},
      // 79 + 44 + 3 = 126 fits; one more and the address would be cut.
      {std::string(79, 'n'), std::string(44, 'a'), false, true,
       std::string(79, 'n') + " <" + std::string(44, 'a') + ">"},
      {std::string(79, 'n'), std::string(45, 'a'), true, false, ""},
  };
  for (const Case& c : cases) {
    // The starting text shows that a refusal leaves the output alone; the checks below also want a
    // reason exactly when the line is refused.
    std::string from = "unchanged", reason;
    EXPECT_EQ(ComposeFromLine(c.name, c.address, c.munge, &from, &reason), c.accepted) << c.name;
    EXPECT_EQ(from, c.accepted ? c.from : "unchanged");
    EXPECT_EQ(reason.empty(), c.accepted);
  }
}

// Runs the program through scripted user steps. Settings go in as a file before the start and come
// out by parsing the file again, so the tests see what was written to disk and not what the
// session holds in memory.
class SettingsDialogTest : public ::testing::Test {
 protected:
  // The file has to be in place before the program starts. A failed ASSERT_TRUE leaves only this
  // helper, not the test that called it.
  void Start(const SettingsRecord& settings) {
    program_.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
    ASSERT_TRUE(program_.Start());
  }
  void TearDown() override { EXPECT_TRUE(program_.Quit()); }
  std::string File() { return program_.ReadDataFile(".orvikConfig"); }
  SettingsRecord Saved() { return ParseSettingsFile(File()); }
  // Opens the identity dialog and then runs the steps. Both dialogs have the window title "User",
  // so the scripts close one before they open the other.
  std::string User(const std::string& steps) {
    return program_.Run("menu Orvik Config \"User ID info\"\n" + steps);
  }

  ProgramHarness program_;
};

TEST_F(SettingsDialogTest, IdentityIsComposedIntoTheFromLine) {
  Start(SettingsRecord{});
  // The address field was created with an empty name, so the script addresses it as "".
  std::string out = User(
      "type User UserID Ann\ntype User \"\" ann@example.org\n"
      "click User IsValid\ntype User Org \"Example Org\"\nclick User AButton\nwindows\n");
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  EXPECT_EQ(out.find("window \"User\""), std::string::npos) << out;
  const SettingsRecord saved = Saved();
  EXPECT_EQ(saved.FromLine, "Ann <ann@example.org.invalid>");
  EXPECT_TRUE(saved.MungeAddress);
  EXPECT_EQ(saved.Organization, "Example Org");
  EXPECT_EQ(saved.RealName, "Ann");
  EXPECT_EQ(saved.EmailAddress, "ann@example.org");
}

// Refused values stay out of the record: a later Apply of another dialog writes the old ones.
TEST_F(SettingsDialogTest, RefusedIdentityKeepsTheRecordAndTheDialogOpen) {
  SettingsRecord settings;
  settings.RealName = "Old";
  settings.EmailAddress = "old@example.org";
  settings.FromLine = "Old <old@example.org>";
  Start(settings);
  // One case for each kind of refusal: name and address both empty, a line break in the name, and
  // a line break in the organization. In the last, the old name and address are still valid, so
  // the refusal comes from the organization check.
  const char* refusals[] = {
      "type User UserID \"\"\ntype User \"\" \"\"\n",
      "type User UserID \"Evil\\r\\nNewsgroups: alt.spam\"\n",
      "type User Org \"Line\\nbreak\"\n",
  };
  for (const char* steps : refusals) {
    std::string out = User(std::string(steps) + "click User AButton\nprint User\n");
    EXPECT_NE(out.find("window \"User\""), std::string::npos) << steps << out;
    EXPECT_EQ(out.find("stringview \"Problem\" text=\"\""), std::string::npos) << out;
    // Cancel closes the dialog, so the next round starts with fields filled from the record again.
    program_.Run("click User CButton\n");
  }
  // Applying the other dialog writes the whole record, which would bring to light a refused value
  // that had slipped into it.
  program_.Run("menu Orvik Config \"General Options\"\nclick User AButton\n");
  const SettingsRecord saved = Saved();
  EXPECT_EQ(saved.FromLine, "Old <old@example.org>");
  EXPECT_EQ(saved.RealName, "Old");
  EXPECT_EQ(saved.EmailAddress, "old@example.org");
  EXPECT_EQ(saved.Organization, "");
}

// Each dialog switches spoiling off on opening when no address is stored. Cancel writes no file,
// so the options dialog is applied afterwards to get the record onto disk.
TEST_F(SettingsDialogTest, EmptyStoredAddressClearsSpoilingEvenOnCancel) {
  SettingsRecord settings;
  settings.RealName = "Ann";
  settings.MungeAddress = true;
  Start(settings);
  User("click User CButton\n");
  program_.Run("menu Orvik Config \"General Options\"\nclick User AButton\n");
  EXPECT_FALSE(Saved().MungeAddress);
}

TEST_F(SettingsDialogTest, OptionsKeepTheirValuesAndDefaultResetsThem) {
  SettingsRecord settings;
  settings.NoCount = true;
  settings.SaveSent = false;
  settings.NewGroupFetch = 3;
  Start(settings);
  // Applying without a click must give back the same record: the fetch choice 3 comes from the
  // value stored at opening, and SaveSent is inverted once for its box and once back.
  program_.Run("menu Orvik Config \"General Options\"\nclick User AButton\n");
  EXPECT_EQ(Saved(), settings);

  // Default, then Cancel: nothing changes.
  program_.Run("menu Orvik Config \"General Options\"\nclick User DButton\nclick User CButton\n");
  EXPECT_EQ(Saved(), settings);

  // Default, then Apply: every option off, ask before a new group; the flags byte is 8.
  program_.Run("menu Orvik Config \"General Options\"\nclick User DButton\nclick User AButton\n");
  // The default record has the same values that the Default button sets, including fetch choice 1
  // and sent articles saved.
  EXPECT_EQ(Saved(), SettingsRecord{});
  EXPECT_EQ(File().substr(0, 3), std::string("\n\x08\n"));
}

TEST_F(SettingsDialogTest, RadioButtonsShowAndSetTheNewGroupFetch) {
  SettingsRecord settings;
  settings.NewGroupFetch = 2;
  Start(settings);
  std::string out = program_.Run("menu Orvik Config \"General Options\"\nprint User\n");
  EXPECT_NE(out.find("label=\"Fetch only last 500 articles.\" value=1"), std::string::npos) << out;
  EXPECT_NE(out.find("label=\"Prompt for new group fetch options.\" value=0"), std::string::npos);
  // The three radio buttons share the name "ngroup", so the script picks one by the label after
  // the "@". Its click sends the message that sets the choice to 3; the click on FastR turns on a
  // box that began off.
  program_.Run("click User \"ngroup@Fetch all articles in new group.\"\nclick User FastR\n"
               "click User AButton\n");
  EXPECT_EQ(Saved().NewGroupFetch, 3);
  EXPECT_TRUE(Saved().NoCount);
}

}  // namespace
