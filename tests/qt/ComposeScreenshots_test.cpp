// The composition and mailer windows on the Qt display, opened from the reader window on an
// article posted to INN: a follow-up that quotes it, with an answer typed below the quote, is
// photographed (build/screenshots/compose-follow-up.png) and posted, and INN then serves it in
// the group with the answered article's Message-ID in its References; the reader's Email answer
// is photographed in the mailer (build/screenshots/compose-mailer.png) and closed unsent. The
// pictures are checked against the windows' frames and for a white body view with dark text.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "config/SettingsFile.h"
#include "tests/support/InnPosting.h"
#include "tests/support/InnServer.h"
#include "tests/support/QtProgramRun.h"

namespace {

using namespace qtprogram;

using ComposeScreenshotsTest = QtProgramTest;

// Pixels of `area` dark enough to be text.
int CountDark(const QImage& image, const QRect& area) {
  int dark = 0;
  QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) dark += qGray(image.pixel(x, y)) < 96;
  }
  return dark;
}

// The picture at `shot` is of the size of the frame printed for `title`, and the body view
// inside `body` is mostly white with text on it.
void ExpectWindowPicture(const fs::path& shot, const std::string& output, const std::string& title,
                         const QRect& body) {
  ASSERT_TRUE(fs::exists(shot)) << output;
  QImage image(QString::fromStdString(shot.string()));
  ASSERT_FALSE(image.isNull());
  QSize window = FrameSize(output, title);
  ASSERT_TRUE(window.isValid()) << output;
  EXPECT_EQ(image.size(), window);
  EXPECT_GT(CountPixels(image, body, qRgb(255, 255, 255)), body.width() * body.height() / 2);
  EXPECT_GT(CountDark(image, body), 300);
}

TEST_F(ComposeScreenshotsTest, FollowUpIsPostedAndTheMailerAnswersTheArticle) {
  // The follow-up's Message-ID is made of its second and the From line, which no other test
  // posts with; a repeated run waits for a second of its own (at most one second).
  static std::time_t lastRun = 0;
  for (int i = 0; i < 60 && std::time(nullptr) == lastRun; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  StartInn();
  static int runs = 0;
  const std::string group = NewInnGroupName("compose" + std::to_string(++runs));
  const std::string make = "timeout 60 " ORVIK_SOURCE_DIR "/tests/support/inn/inn-make-group.sh " +
                           group + " y >/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  PostToInn({"From: Bob Reader <bob@example.org>\nNewsgroups: " + group +
             "\nSubject: Night trains across the Alps\n\n"
             "Has anyone taken the night train from Zurich to Vienna lately?\n"
             "I wonder whether the sleeper cars still have the old compartments.\n"});

  fs::path data = scratch_ / "home" / "orvik";
  fs::create_directories(data);
  SettingsRecord settings;
  settings.NewsServer = "127.0.0.1";
  settings.NewGroupFetch = 3;
  settings.FromLine = "Ann Poster <ann@example.net>";
  settings.RealName = "Ann Poster";
  settings.EmailAddress = "ann@example.net";
  settings.Organization = "Orvik Tests";
  std::ofstream(data / ".orvikConfig", std::ios::binary) << FormatSettingsFile(settings);
  std::ofstream(data / "Subscribed") << "1\n" << group << " y\nQX00.ngf\n";

  const fs::path poster = ScreenshotDirectory() / "compose-follow-up.png";
  const fs::path mailer = ScreenshotDirectory() / "compose-mailer.png";
  std::error_code ignored;
  fs::remove(poster, ignored);
  fs::remove(mailer, ignored);
  const std::string answer =
      "Bob Reader wrote:\\n\\n"
      ">Has anyone taken the night train from Zurich to Vienna lately?\\n\\n"
      "Yes, last month. The new sleepers have pods and a shower in every\\n"
      "car; the old compartments are gone, but the breakfast is better.\\n\\n"
      "Ann";
  std::ofstream(scratch_ / "script")
      << "start\nwait 60\nselect Orvik \"Subscribed Groups\" 0\nwait 30\n"
      << "menu Orvik Group \"Update Group\"\nwait 60\n"
      << "invoke Orvik \"Thread View\" 0\nwait 30\nselect Orvik \"Thread View\" 0\n"
      << "invoke Orvik \"Thread View\" 0\nwait 30\n"
      << "click Orvik-Reader FButton\nwait 30\n"
      << "echo quoted\nprint Orvk-Poster\n"
      << "type Orvk-Poster Body \"" << answer << "\"\n"
      << "echo typed\nprint Orvk-Poster\n"
      << "screenshot Orvk-Poster \"" << poster.string() << "\"\n"
      << "click Orvk-Poster FButton\nwait 60\n"
      << "echo posted\nwindows\nalerts\n"
      << "click Orvik-Reader MButton\nwait 30\n"
      << "echo mailer\nprint Orvik-Mailer\n"
      << "screenshot Orvik-Mailer \"" << mailer.string() << "\"\n"
      << "close Orvik-Mailer\nwait 10\nclose Orvik-Reader\nwait 10\nquit\n";
  ProcessRun run = RunOrvik({"--script", (scratch_ / "script").string()},
                            {"QT_QPA_PLATFORM=offscreen", "HOME=" + (scratch_ / "home").string()},
                            {}, scratch_, 240);
  lastRun = std::time(nullptr);
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;

  const size_t quoted = run.output.find("quoted\n");
  const size_t typed = run.output.find("typed\n");
  const size_t posted = run.output.find("posted\n");
  const size_t mail = run.output.find("mailer\n");
  ASSERT_TRUE(quoted != std::string::npos && typed != std::string::npos &&
              posted != std::string::npos && mail != std::string::npos)
      << run.output;
  // The follow-up window quotes the article and answers its subject and group.
  const std::string before = run.output.substr(quoted, typed - quoted);
  EXPECT_NE(before.find(">Has anyone taken the night train"), std::string::npos) << before;
  EXPECT_NE(before.find("text=\"Re: Night trains across the Alps\""), std::string::npos) << before;
  EXPECT_NE(before.find("text=\"" + group + "\""), std::string::npos) << before;
  EXPECT_NE(run.output.substr(typed, posted - typed).find("the breakfast is better"),
            std::string::npos);
  // Posted: the composition window is gone, no alert waits, and the reader is back.
  const std::string after = run.output.substr(posted, mail - posted);
  EXPECT_EQ(after.find("Orvk-Poster"), std::string::npos) << after;
  EXPECT_NE(after.find("window \"Orvik-Reader\""), std::string::npos) << after;
  EXPECT_EQ(after.find("hidden"), std::string::npos) << after;
  // The mailer answers the article's author with the quote.
  const std::string mailed = run.output.substr(mail);
  EXPECT_NE(mailed.find("bob@example.org"), std::string::npos) << mailed;
  EXPECT_NE(mailed.find(">Has anyone taken the night train"), std::string::npos) << mailed;

  // INN serves the follow-up in the group, answering the article.
  std::string rootID, references;
  int answers = 0;
  for (const std::string& line : InnOverview(group)) {
    const std::vector<std::string> fields = OverviewFields(line);
    ASSERT_GT(fields.size(), 5u) << line;
    if (fields[1] == "Night trains across the Alps") rootID = fields[4];
    if (fields[1] == "Re: Night trains across the Alps") {
      ++answers;
      EXPECT_NE(fields[2].find("ann@example.net"), std::string::npos) << line;
      references = fields[5];
    }
  }
  EXPECT_EQ(answers, 1) << run.output;
  ASSERT_FALSE(rootID.empty());
  EXPECT_EQ(references, rootID);
  EXPECT_FALSE(fs::exists(data / "NewArticle"));
  const std::string sent = ReadFile(data / "sent" / "qxSent-0");
  EXPECT_NE(sent.find("\r\n\r\nBob Reader wrote:\r\n\r\n>Has anyone taken the night train"),
            std::string::npos)
      << sent;

  // The body views of both windows, below their header fields.
  ExpectWindowPicture(poster, run.output, "Orvk-Poster", QRect(12, 90, 540, 120));
  ExpectWindowPicture(mailer, run.output, "Orvik-Mailer", QRect(12, 66, 540, 120));
}

}  // namespace
