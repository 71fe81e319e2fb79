// Windows made larger on the Qt display: the reader, resized to 900x700 with a long article from
// INN, shows more lines of its body; the main window, made wider, gives its thread list's
// subject column the width it gained, so that a subject cut at the first size shows whole. The
// pictures go to the build directory's screenshots (reader-resized.png, main-resized.png).
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/SettingsFile.h"
#include "tests/support/GroupFiles.h"
#include "tests/support/InnPosting.h"
#include "tests/support/InnServer.h"
#include "tests/support/QtProgramRun.h"

namespace {

using namespace qtprogram;

// The text between the line `from` and the line `to` (or the end) of the script's output.
std::string Section(const std::string& output, const std::string& from, const std::string& to) {
  size_t start = output.find(from + "\n");
  if (start == std::string::npos) return "";
  size_t end = to.empty() ? std::string::npos : output.find(to + "\n", start);
  return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The frame `print` gives the control `kind "name"` in `section`, edges inclusive.
QRect ControlFrame(const std::string& section, const std::string& kind, const std::string& name) {
  size_t at = section.find(kind + " \"" + name + "\"");
  if (at == std::string::npos) return QRect();
  size_t frame = section.find("frame=", at);
  float l = 0, t = 0, r = 0, b = 0;
  if (frame == std::string::npos ||
      std::sscanf(section.c_str() + frame, "frame=%f,%f,%f,%f", &l, &t, &r, &b) != 4) {
    return QRect();
  }
  return QRect(QPoint(static_cast<int>(l), static_cast<int>(t)),
               QPoint(static_cast<int>(r), static_cast<int>(b)));
}

// The lines of text drawn in `area`: bands of pixel rows with ink (anything not white), each
// band one line.
int TextLines(const QImage& image, const QRect& area) {
  int lines = 0;
  bool inked = false;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    bool row = false;
    for (int x = inside.left(); x <= inside.right() && !row; ++x) {
      row = (image.pixel(x, y) & 0xffffff) != 0xffffff;
    }
    if (row && !inked) ++lines;
    inked = row;
  }
  return lines;
}

class WindowSizesTest : public QtProgramTest {
 protected:
  fs::path DataDirectory() {
    fs::path data = scratch_ / "home" / "orvik";
    fs::create_directories(data);
    return data;
  }
  // Runs `script` on the offscreen Qt display, checks that it ran through, and gives the part of
  // its output from the line "shot NAME" on for each name of `shots`, in turn.
  std::vector<std::string> RunShots(const std::string& script,
                                    const std::vector<std::string>& shots, int seconds) {
    std::ofstream(scratch_ / "script") << script;
    ProcessRun run = RunOrvik({"--script", (scratch_ / "script").string()},
                              {"QT_QPA_PLATFORM=offscreen", "HOME=" + (scratch_ / "home").string()},
                              {}, scratch_, seconds);
    EXPECT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;
    std::vector<std::string> sections;
    for (size_t i = 0; i < shots.size(); ++i) {
      sections.push_back(Section(run.output, "shot " + shots[i],
                                 i + 1 < shots.size() ? "shot " + shots[i + 1] : ""));
    }
    return sections;
  }
};

TEST_F(WindowSizesTest, TheReaderResizedTo900x700ShowsMoreOfTheBody) {
  StartInn();
  const std::string group = NewInnGroupName("size");
  const std::string make = "timeout 60 " ORVIK_SOURCE_DIR "/tests/support/inn/inn-make-group.sh " +
                           group + " y >/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  std::string body =
      "Ann wrote:\n> Is there a way to read a long article without scrolling all the time?\n"
      "> The reader showed me about fifteen lines of it.\n\n"
      "Make the window larger: drag its corner, and the body takes all the room it gains.\n"
      "The header view and the subject field widen with it, and the buttons keep to the\n"
      "bottom edge. The size and the place are remembered for the next run.\n\n";
  for (int i = 1; i <= 40; ++i) {
    body +=
        "Line " + std::to_string(i) + " of the notes on reading at the speed of the keyboard.\n";
  }
  body += "\n-- \nBob\n";
  PostToInn({"From: Bob Reader <bob@example.org>\nNewsgroups: " + group +
             "\nSubject: Re: A larger reader window\n\n" + body});

  fs::path data = DataDirectory();
  SettingsRecord settings;
  settings.NewsServer = "127.0.0.1";
  settings.NewGroupFetch = 3;
  std::ofstream(data / ".orvikConfig", std::ios::binary) << FormatSettingsFile(settings);
  std::ofstream(data / "Subscribed") << "1\n" << group << " y\nQX00.ngf\n";

  fs::path first = scratch_ / "reader-first.png";
  fs::path resized = ScreenshotDirectory() / "reader-resized.png";
  std::error_code ignored;
  fs::remove(resized, ignored);
  const std::vector<std::string> shots =
      RunShots(std::string() + "start\nwait 60\nselect Orvik \"Subscribed Groups\" 0\nwait 30\n" +
                   "menu Orvik Group \"Update Group\"\nwait 60\n" +
                   "invoke Orvik \"Thread View\" 0\nwait 30\nselect Orvik \"Thread View\" 0\n" +
                   "invoke Orvik \"Thread View\" 0\nwait 30\n" +
                   "echo shot first\nprint Orvik-Reader\n" + "screenshot Orvik-Reader \"" +
                   first.string() + "\"\n" + "resize Orvik-Reader 900 700\nwait 10\n" +
                   "echo shot resized\nprint Orvik-Reader\n" + "screenshot Orvik-Reader \"" +
                   resized.string() + "\"\n" + "close Orvik-Reader\nwait 10\nquit\n",
               {"first", "resized"}, 180);
  const std::string& before = shots[0];
  const std::string& after = shots[1];
  EXPECT_EQ(FrameSize(before, "Orvik-Reader"), QSize(591, 411)) << before;
  EXPECT_EQ(FrameSize(after, "Orvik-Reader"), QSize(901, 701)) << after;

  QImage firstImage(QString::fromStdString(first.string()));
  QImage resizedImage(QString::fromStdString(resized.string()));
  ASSERT_FALSE(firstImage.isNull());
  ASSERT_FALSE(resizedImage.isNull());
  EXPECT_EQ(resizedImage.size(), QSize(901, 701));
  // The body's scroll view, without its border and its scroll bar.
  const QRect firstBody = ControlFrame(before, "scrollview", "scroll_body");
  const QRect resizedBody = ControlFrame(after, "scrollview", "scroll_body");
  ASSERT_TRUE(firstBody.isValid()) << before;
  ASSERT_TRUE(resizedBody.isValid()) << after;
  EXPECT_EQ(resizedBody.width() - firstBody.width(), 310);
  EXPECT_EQ(resizedBody.height() - firstBody.height(), 290);
  const auto inner = [](QRect r) { return r.adjusted(3, 3, -20, -3); };
  const int linesBefore = TextLines(firstImage, inner(firstBody));
  const int linesAfter = TextLines(resizedImage, inner(resizedBody));
  EXPECT_GE(linesBefore, 8);
  EXPECT_GE(linesAfter, linesBefore * 2) << linesBefore << " lines at first, " << linesAfter;
  // The buttons keep to the bottom edge.
  EXPECT_EQ(ControlFrame(after, "button", "QButton").top() -
                ControlFrame(before, "button", "QButton").top(),
            290);
}

// local.test and two more groups subscribed; local.test holds a subject cut at the first size.
TEST_F(WindowSizesTest, TheSubjectColumnWidensWithTheMainWindow) {
  fs::path data = DataDirectory();
  std::ofstream(data / "Subscribed") << "3\nlocal.test y\nQX00.ngf\norvik.demo.talk y\nQX01.ngf\n"
                                     << "orvik.demo.binaries y\nQX02.ngf\n";
  const std::string longSubject =
      "Reading a whole evening's news with one key, and windows you can size";
  const std::vector<TestRecord> records = {
      {"Welcome to local.test", "ann@example.org", "Mon, 01 Jan 2024", "<a@x>", "0", "0"},
      {"Re: Welcome to local.test", "bob@example.org", "Mon, 01 Jan 2024", "<b@x>", "1", "<a@x>"},
      {longSubject, "cy@example.org", "Tue, 02 Jan 2024", "<c@x>", "1", "0"},
  };
  std::ofstream(data / "QX00.ngf") << GroupFileText(records);

  fs::path shot = ScreenshotDirectory() / "main-resized.png";
  std::error_code ignored;
  fs::remove(shot, ignored);
  const std::vector<std::string> shots = RunShots(
      std::string() + "start\nwait 10\nset Orvik Unread 0\n" +
          "select Orvik \"Subscribed Groups\" 0\nwait 10\n" + "echo shot first\nprint Orvik\n" +
          "resize Orvik 900 600\nwait 10\n" + "echo shot wide\nprint Orvik\n" +
          "screenshot Orvik \"" + shot.string() + "\"\n" + "quit\n",
      {"first", "wide"}, 120);
  const std::string& before = shots[0];
  const std::string& after = shots[1];

  const std::string cut = "row 1: \"" + longSubject.substr(0, 39) + "> 1 cy@example.org 2\"";
  const std::string whole = "row 1: \"" + longSubject + " 1 cy@example.org 2\"";
  EXPECT_NE(before.find(cut), std::string::npos) << before;
  EXPECT_NE(after.find(whole), std::string::npos) << after;
  // The labels keep above their columns: the subject's widens, the others move right.
  const int gain = 310;
  EXPECT_EQ(ControlFrame(after, "stringview", "label2").width() -
                ControlFrame(before, "stringview", "label2").width(),
            gain);
  for (const char* label : {"count", "label3"}) {
    SCOPED_TRACE(label);
    EXPECT_EQ(ControlFrame(after, "stringview", label).left() -
                  ControlFrame(before, "stringview", label).left(),
              gain);
  }
  QImage image(QString::fromStdString(shot.string()));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(901, 601));
}

}  // namespace
