// The windows for managing groups and the small tools on the Qt display: the groups control
// window with a group found and two subscribed, the kill control window with kill records and
// filter expressions, and the spell checker stopped at an unknown word of an e-mail with its
// suggestions. The pictures go to the build directory's screenshots as groups-control.png,
// kill-control.png and spell-checker.png; each test checks that the picture is of the window's
// size and that its lists show their rows (dark text on white, the selected row highlighted).
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/QtProgramRun.h"

namespace {

using namespace qtprogram;

// How many pixels of `area` are dark (text).
int DarkPixels(const QImage& image, const QRect& area) {
  int dark = 0;
  for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
    for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
      dark += qGray(image.pixel(x, y)) < 96;
    }
  }
  return dark;
}

// The frame "L,T,R,B" of the view named `name` in the printed window, as a rectangle.
QRect ViewFrame(const std::string& output, const std::string& name) {
  const size_t at = output.find("\"" + name + "\"");
  if (at == std::string::npos) return {};
  const size_t frame = output.find("frame=", at);
  int l = 0, t = 0, r = 0, b = 0;
  if (frame == std::string::npos ||
      std::sscanf(output.c_str() + frame, "frame=%d,%d,%d,%d", &l, &t, &r, &b) != 4) {
    return {};
  }
  return QRect(QPoint(l, t), QPoint(r, b));
}

class GroupToolsScreenshotTest : public QtProgramTest {
 protected:
  void WriteDataFile(const std::string& name, const std::string& text) {
    fs::create_directories(scratch_ / "home" / "orvik");
    std::ofstream(scratch_ / "home" / "orvik" / name) << text;
  }
  // Runs `steps`, then prints and shoots the window `title` into `file`; the picture.
  QImage Shoot(const std::string& steps, const std::string& title, const std::string& file) {
    shot_ = ScreenshotDirectory() / file;
    std::error_code ignored;
    fs::remove(shot_, ignored);
    std::ofstream(scratch_ / "script")
        << "start\nwait 10\n"
        << steps << "wait 10\nprint \"" << title << "\"\nscreenshot \"" << title << "\" \""
        << shot_.string() << "\"\nquit\n";
    run_ = RunOrvik({"--script", (scratch_ / "script").string()},
                    {"QT_QPA_PLATFORM=offscreen", "HOME=" + (scratch_ / "home").string()}, {},
                    scratch_, 120);
    EXPECT_FALSE(run_.timedOut) << run_.output;
    EXPECT_EQ(run_.exitStatus, 0) << run_.errors;
    EXPECT_EQ(run_.output.find("error:"), std::string::npos) << run_.output;
    EXPECT_TRUE(fs::exists(shot_)) << run_.output;
    QImage image(QString::fromStdString(shot_.string()));
    EXPECT_FALSE(image.isNull());
    if (!image.isNull()) {
      EXPECT_EQ(image.size(), FrameSize(run_.output, title)) << run_.output;
    }
    return image;
  }
  // The list `name` of the picture: white mostly, with the dark text of its rows.
  void ExpectListRows(const QImage& image, const std::string& name, int minDark) {
    QRect list = ViewFrame(run_.output, name).adjusted(2, 2, -2, -2);
    ASSERT_TRUE(list.isValid()) << run_.output;
    EXPECT_GT(DarkPixels(image, list), minDark) << name;
    EXPECT_GT(CountPixels(image, list, qRgb(255, 255, 255)), list.width() * list.height() / 3)
        << name;
  }

  fs::path shot_;
  ProcessRun run_;
};

TEST_F(GroupToolsScreenshotTest, GroupsControlWithAGroupFound) {
  static const char* const groups[] = {
      "alt.comp.os.misc y",
      "alt.folklore.computers y",
      "comp.lang.c y",
      "comp.lang.c++ y",
      "comp.os.linux.advocacy y",
      "comp.os.linux.misc y",
      "comp.os.linux.networking y",
      "comp.std.c y",
      "de.comp.os.unix.linux.misc y",
      "news.announce.newgroups m",
      "news.software.readers y",
      "rec.arts.books y",
      "rec.bicycles.tech y",
      "sci.crypt y",
      "sci.math y",
      "uk.tech.broadband y",
  };
  std::string list = "260307 090500\n";
  for (const char* group : groups) list += std::string(group) + "\n";
  WriteDataFile("NewsGroups", list + "16 Groups listed.");
  WriteDataFile("Subscribed", "2\ncomp.lang.c y\nQX00.ngf\nnews.software.readers y\nQX01.ngf\n");
  QImage image = Shoot(
      "menu Orvik Config \"Groups control\"\nwait 30\ntype Config Findgroup Linux.Misc\n"
      "click Config FButton\n",
      "Config", "groups-control.png");
  ASSERT_FALSE(image.isNull());
  EXPECT_NE(run_.output.find("list \"All Groups\" rows=16 selection=5"), std::string::npos)
      << run_.output;
  ExpectListRows(image, "All Groups", 300);
  ExpectListRows(image, "Sub'd Groups", 60);
}

TEST_F(GroupToolsScreenshotTest, KillControlWithKillsAndFilters) {
  WriteDataFile("Killfile",
                "spammer@example.com\n000000\n1\nBob Smith <bob@example.net>\n991210\n0\n"
                "troll@example.org\n000000\n1\n");
  WriteDataFile("Filterfile", "MAKE MONEY FAST\nRe: Re: Re: Re:\n");
  QImage image =
      Shoot("menu Orvik Pest-Control \"Killfile Control\"\nwait 10\nselect Config KillFile 1\n",
            "Config", "kill-control.png");
  ASSERT_FALSE(image.isNull());
  EXPECT_NE(run_.output.find("list \"KillFile\" rows=3 selection=1"), std::string::npos)
      << run_.output;
  EXPECT_NE(run_.output.find("list \"KillFilter\" rows=2"), std::string::npos) << run_.output;
  ExpectListRows(image, "KillFilter", 60);
}

TEST_F(GroupToolsScreenshotTest, SpellCheckerAtAnUnknownWord) {
  WriteDataFile("lexicon", "The\nThen\nTen\nThey\nHe\nDog\nDogs\nBarks\nAt\nNight\nNow\n");
  QImage image = Shoot(
      "menu Orvik Ctrl \"New Email\"\nwait 10\n"
      "type Orvik-Mailer Body \"teh dogs barks at night\"\nclick Orvik-Mailer PButton\nwait 10\n",
      "Orvik-spellcheck", "spell-checker.png");
  ASSERT_FALSE(image.isNull());
  EXPECT_NE(run_.output.find("textcontrol \"QWord\" label=\"Query\" text=\"teh\""),
            std::string::npos)
      << run_.output;
  ExpectListRows(image, "Body", 60);
}

}  // namespace
