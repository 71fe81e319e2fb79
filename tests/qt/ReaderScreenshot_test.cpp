// The reader window on the Qt display with an article posted to INN: a script updates the
// group, opens its thread and the article, and takes a screenshot of the reader
// (build/screenshots/reader.png). The test checks the picture's size against the window's frame,
// that the header names are drawn in their dark red and the quoted lines in their blue, and
// that the decoded subject is what the Subject field holds.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/SettingsFile.h"
#include "tests/support/InnPosting.h"
#include "tests/support/InnServer.h"
#include "tests/support/QtProgramRun.h"

namespace {

using namespace qtprogram;

using ReaderScreenshotTest = QtProgramTest;

// Pixels of `area` whose strongest channel is `channel` (0 red, 2 blue) by far, as the inside
// of glyphs drawn in dark red or blue are, whatever the smoothing at their edges.
int CountTinted(const QImage& image, const QRect& area, int channel) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
    for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
      const int others = channel == 0 ? std::max(c[1], c[2]) : std::max(c[0], c[1]);
      count += c[channel] >= 120 && others <= 60;
    }
  }
  return count;
}

TEST_F(ReaderScreenshotTest, ReaderWindowWithAnArticleFromInn) {
  StartInn();
  const std::string group = NewInnGroupName("shot");
  const std::string make = "timeout 60 " ORVIK_SOURCE_DIR "/tests/support/inn/inn-make-group.sh " +
                           group + " y >/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  PostToInn({"From: =?UTF-8?Q?Ren=C3=A9e_Fischer?= <renee@example.org>\nNewsgroups: " + group +
             "\nSubject: =?UTF-8?Q?Re:_Gr=C3=BC=C3=9Fe_from_the_reading_room?=\n"
             "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"
             "Content-Transfer-Encoding: quoted-printable\n\n"
             "Ann wrote:\n> Has anyone tried the new reader?\n> It fetches an article in one round "
             "trip.\n\nI have, and it reads quoted-printable and RFC 2047 headers too: "
             "na=C3=AFve, caf=C3=A9, Stra=C3=9Fe.\n\n: an older quote style, in blue as well\n\n"
             "-- \nRen=C3=A9e\n"});

  fs::path data = scratch_ / "home" / "orvik";
  fs::create_directories(data);
  SettingsRecord settings;
  settings.NewsServer = "127.0.0.1";
  settings.NewGroupFetch = 3;
  std::ofstream(data / ".orvikConfig", std::ios::binary) << FormatSettingsFile(settings);
  std::ofstream(data / "Subscribed") << "1\n" << group << " y\nQX00.ngf\n";

  fs::path shot = ScreenshotDirectory() / "reader.png";
  std::error_code ignored;
  fs::remove(shot, ignored);
  std::ofstream(scratch_ / "script")
      << "start\nwait 60\nselect Orvik \"Subscribed Groups\" 0\nwait 30\n"
      << "menu Orvik Group \"Update Group\"\nwait 60\n"
      << "invoke Orvik \"Thread View\" 0\nwait 30\nselect Orvik \"Thread View\" 0\n"
      << "invoke Orvik \"Thread View\" 0\nwait 30\n"
      << "echo shot reader\nprint Orvik-Reader\n"
      << "screenshot Orvik-Reader \"" << shot.string() << "\"\n"
      << "close Orvik-Reader\nwait 10\nquit\n";
  ProcessRun run = RunOrvik({"--script", (scratch_ / "script").string()},
                            {"QT_QPA_PLATFORM=offscreen", "HOME=" + (scratch_ / "home").string()},
                            {}, scratch_, 180);
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("text=\"Re: Grüße from the reading room\""), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("na\xc3\xafve, caf\xc3\xa9, Stra\xc3\x9f"
                            "e."),
            std::string::npos)
      << run.output;

  ASSERT_TRUE(fs::exists(shot)) << run.output;
  QImage image(QString::fromStdString(shot.string()));
  ASSERT_FALSE(image.isNull());
  QSize window = FrameSize(run.output, "Orvik-Reader");
  ASSERT_TRUE(window.isValid()) << run.output;
  EXPECT_EQ(image.size(), window);
  // Header names in dark red in the header view at the top; quoted lines in blue in the body
  // view below the fields.
  const QRect headerArea(0, 0, image.width(), 120);
  const QRect bodyArea(0, 156, image.width(), 210);
  EXPECT_GT(CountTinted(image, headerArea, 0), 100);
  EXPECT_GT(CountTinted(image, bodyArea, 2), 100);
  // Nothing of the body is red.
  EXPECT_EQ(CountTinted(image, bodyArea, 0), 0);
}

}  // namespace
