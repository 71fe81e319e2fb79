// The main window on the Qt display with a subscribed group open: a script selects the group,
// takes a screenshot of its thread list, opens a thread, selects one of its articles and takes a
// screenshot of the article list. The pictures go to the build directory's screenshots; the
// test checks that they are of the window's size, that the rows the program held are the rows
// the picture shows, and that the rows are drawn one below the other.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/GroupFiles.h"
#include "tests/support/QtProgramRun.h"

namespace {

using namespace qtprogram;

// local.test: "Welcome" (read) with replies down to three levels, some read; a thread whose
// starting article has expired; a second thread; and a subject too long for its column.
std::vector<TestRecord> Group() {
  return {
      {"Welcome to local.test", "ann@example.org", "Mon, 01 Jan 2024", "<a@x>", "0", "0"},
      {"Re: Welcome to local.test", "bob@example.org", "Mon, 01 Jan 2024", "<b@x>", "0", "<a@x>"},
      {"Re: Lost thread", "hal@example.org", "Mon, 01 Jan 2024", "<h@x>", "1", "<gone@x>"},
      {"Re: Welcome to local.test", "cy@example.org", "Tue, 02 Jan 2024", "<c@x>", "1",
       "<a@x> <b@x>"},
      {"Second thread", "eve@example.org", "Tue, 02 Jan 2024", "<e@x>", "1", "0"},
      {"Re: Welcome to local.test", "di@example.org", "Wed, 03 Jan 2024", "<d@x>", "1",
       "<a@x> <b@x> <c@x>"},
      {"Re: Second thread", "gus@example.org", "Wed, 03 Jan 2024", "<g@x>", "0", "<e@x>"},
      {"Re: Lost thread", "ivy@example.org", "Thu, 04 Jan 2024", "<i@x>", "0", "<gone@x> <h@x>"},
      {"Re: Welcome to local.test", "fay@example.org", "Thu, 04 Jan 2024", "<f@x>", "1", "<a@x>"},
      {"A subject of forty-five characters, cut short", "lee@example.org", "Fri, 05 Jan 2024",
       "<l@x>", "1", "0"},
  };
}

// The text between the line `from` and the line `to` (or the end) of the script's output.
std::string Section(const std::string& output, const std::string& from, const std::string& to) {
  size_t start = output.find(from + "\n");
  if (start == std::string::npos) return "";
  size_t end = to.empty() ? std::string::npos : output.find(to + "\n", start);
  return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The list's line and its row lines as `print` gives them, without their indentation.
std::vector<std::string> ListLines(const std::string& section, const std::string& list) {
  std::vector<std::string> lines;
  size_t at = section.find("list \"" + list + "\"");
  if (at == std::string::npos) return lines;
  std::istringstream in(section.substr(at));
  std::string line;
  std::getline(in, line);
  lines.push_back(line.substr(0, line.find(" frame=")));
  while (std::getline(in, line)) {
    size_t text = line.find_first_not_of(' ');
    if (text == std::string::npos || line.compare(text, 4, "row ") != 0) break;
    lines.push_back(line.substr(text));
  }
  return lines;
}

// The thread list's rectangle in the window: its scroll view's frame plus its own.
QRect ThreadListRect(const std::string& section) {
  int sl = 0, st = 0, sr = 0, sb = 0, l = 0, t = 0, r = 0, b = 0;
  size_t scroll = section.find("scrollview \"Threads\" frame=");
  size_t list = section.find("list \"Thread View\"");
  if (scroll == std::string::npos || list == std::string::npos) return QRect();
  size_t listFrame = section.find("frame=", list);
  if (std::sscanf(section.c_str() + section.find("frame=", scroll), "frame=%d,%d,%d,%d", &sl, &st,
                  &sr, &sb) != 4 ||
      std::sscanf(section.c_str() + listFrame, "frame=%d,%d,%d,%d", &l, &t, &r, &b) != 4) {
    return QRect();
  }
  return QRect(QPoint(sl + l, st + t), QPoint(sl + r, st + b));
}

// Whether any pixel of the line y, inside `area`, is not white.
bool Inked(const QImage& image, const QRect& area, int y) {
  for (int x = area.left(); x <= area.right(); ++x) {
    if ((image.pixel(x, y) & 0xffffff) != 0xffffff) return true;
  }
  return false;
}

std::string ThreadRow(int row, const TestRecord& r, const std::string& subject,
                      const std::string& count, int index) {
  return "row " + std::to_string(row) + ": \"" + subject + " " + count + " " + r.author + " " +
         std::to_string(index) + "\"";
}

std::string ArticleRow(int row, const std::string& marker, const TestRecord& r, int index,
                       bool selected) {
  std::string text = marker + "   " + r.subject + "      " + r.author + "   [" + r.date + "]";
  if (!selected) text += " " + std::to_string(index);
  return "row " + std::to_string(row) + ": \"" + text + "\"" + (selected ? " selected" : "");
}

using MainWindowScreenshotsTest = QtProgramTest;

TEST_F(MainWindowScreenshotsTest, ThreadListAndArticleListOfASubscribedGroup) {
  fs::path data = scratch_ / "home" / "orvik";
  fs::create_directories(data);
  std::ofstream(data / "Subscribed") << "1\nlocal.test y\nQX00.ngf\n";
  std::ofstream(data / "QX00.ngf") << GroupFileText(Group());

  fs::path threadsShot = ScreenshotDirectory() / "main-threads.png";
  fs::path articlesShot = ScreenshotDirectory() / "main-articles.png";
  std::error_code ignored;
  fs::remove(threadsShot, ignored);
  fs::remove(articlesShot, ignored);
  // Read articles are listed too; the third article of the thread is selected for its colours.
  std::ofstream(scratch_ / "script")
      << "start\nwait 10\nset Orvik Unread 0\n"
      << "select Orvik \"Subscribed Groups\" 0\nwait 10\n"
      << "echo shot threads\nprint Orvik\n"
      << "screenshot Orvik \"" << threadsShot.string() << "\"\n"
      << "invoke Orvik \"Thread View\" 0\nselect Orvik \"Thread View\" 2\nwait 10\n"
      << "echo shot articles\nprint Orvik\n"
      << "screenshot Orvik \"" << articlesShot.string() << "\"\n"
      << "quit\n";
  ProcessRun run = RunOrvik({"--script", (scratch_ / "script").string()},
                            {"QT_QPA_PLATFORM=offscreen", "HOME=" + (scratch_ / "home").string()},
                            {}, scratch_, 120);
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;

  std::vector<TestRecord> g = Group();
  std::string threads = Section(run.output, "shot threads", "shot articles");
  std::string articles = Section(run.output, "shot articles", "");
  EXPECT_NE(threads.find("stringview \"label2\" text=\"Subject\""), std::string::npos) << threads;
  EXPECT_EQ(ListLines(threads, "Thread View"),
            (std::vector<std::string>{
                "list \"Thread View\" rows=4 selection=none",
                ThreadRow(0, g[0], g[0].subject, "5", 0),
                ThreadRow(1, g[2], g[2].subject, "2", 2),
                ThreadRow(2, g[4], g[4].subject, "2", 4),
                ThreadRow(3, g[9], g[9].subject.substr(0, 39) + ">", "1", 9),
            }))
      << threads;
  EXPECT_NE(articles.find("stringview \"label2\" text=\"Thread View\""), std::string::npos)
      << articles;
  EXPECT_EQ(ListLines(articles, "Thread View"), (std::vector<std::string>{
                                                    "list \"Thread View\" rows=5 selection=2",
                                                    ArticleRow(0, ">", g[0], 0, false),
                                                    ArticleRow(1, "+", g[1], 1, false),
                                                    ArticleRow(2, "+ +", g[3], 3, true),
                                                    ArticleRow(3, "+  +", g[5], 5, false),
                                                    ArticleRow(4, "+", g[8], 8, false),
                                                }))
      << articles;

  ASSERT_TRUE(fs::exists(threadsShot)) << run.output;
  ASSERT_TRUE(fs::exists(articlesShot)) << run.output;
  QImage threadsImage(QString::fromStdString(threadsShot.string()));
  QImage articlesImage(QString::fromStdString(articlesShot.string()));
  ASSERT_FALSE(threadsImage.isNull());
  ASSERT_FALSE(articlesImage.isNull());
  QSize window = FrameSize(threads, "Orvik");
  ASSERT_TRUE(window.isValid()) << threads;
  EXPECT_EQ(threadsImage.size(), window);
  EXPECT_EQ(articlesImage.size(), window);

  // The selected article row is filled with the selection colour, right across the list, and
  // sits two row heights below the list's top: the rows above it are drawn one below the other.
  QRect list = ThreadListRect(articles).adjusted(1, 0, -1, 0);
  ASSERT_TRUE(list.isValid()) << articles;
  const QRgb selected = qRgb(170, 180, 240);
  int probe = list.left() + list.width() / 2;
  int bandTop = -1, bandBottom = -1;
  for (int y = list.top(); y <= list.bottom(); ++y) {
    if ((articlesImage.pixel(probe, y) & 0xffffff) != (selected & 0xffffff)) continue;
    if (bandTop < 0) bandTop = y;
    bandBottom = y;
  }
  ASSERT_GE(bandTop, 0) << "no selected row in the article list";
  int rowHeight = bandBottom - bandTop + 1;
  EXPECT_GE(rowHeight, 10);
  EXPECT_EQ(bandTop - list.top(), 2 * rowHeight);
  EXPECT_GT(
      CountPixels(articlesImage, QRect(list.left(), bandTop, list.width(), rowHeight), selected),
      list.width() * rowHeight / 2);

  // The thread list shows four rows, each with something written in it, and nothing below them.
  for (int row = 0; row < 4; ++row) {
    bool inked = false;
    for (int y = list.top() + row * rowHeight; y < list.top() + (row + 1) * rowHeight; ++y) {
      inked = inked || Inked(threadsImage, list, y);
    }
    EXPECT_TRUE(inked) << "thread row " << row << " is blank";
  }
  for (int y = list.top() + 4 * rowHeight; y <= list.bottom(); ++y) {
    ASSERT_FALSE(Inked(threadsImage, list, y)) << "ink below the last thread row, line " << y;
  }
}

}  // namespace
