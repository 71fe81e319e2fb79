// The archive viewer on the Qt display: a kept article (quoted-printable UTF-8, an encoded
// subject) opened from the Kept list. The picture goes to the build directory's screenshots as
// archive-viewer.png; the test checks that it is of the window's size and that the body view
// shows dark text on white while the disabled fields keep their values.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/QtProgramRun.h"

namespace {

using namespace qtprogram;

constexpr char kKeptArticle[] =
    "Path: news.example.org!not-for-mail \n"
    "From: Jane Doe <jane@example.org> \n"
    "Newsgroups: comp.os.linux.misc \n"
    "Subject: =?UTF-8?Q?Re:_Caf=C3=A9_kernel_build_notes?= \n"
    "Date: Mon, 2 Feb 2026 10:00:00 +0000 \n"
    "Message-ID: <k1@example.org> \n"
    "MIME-Version: 1.0 \n"
    "Content-Type: text/plain; charset=UTF-8 \n"
    "Content-Transfer-Encoding: quoted-printable \n"
    ". \n"
    "Bob wrote: \n"
    "> Has anyone built 6.8 on the old box? \n"
    " \n"
    "Yes, it builds fine =E2=80=94 it takes about forty minutes with -j2. \n"
    "The caf=C3=A9 downstairs had the better Wi-Fi for fetching the tarball. \n"
    " \n"
    "Jane \n"
    "  \n";

using ArchiveViewerScreenshotTest = QtProgramTest;

TEST_F(ArchiveViewerScreenshotTest, KeptArticleInTheViewer) {
  fs::path kept = scratch_ / "home" / "orvik" / "kept";
  fs::create_directories(kept);
  std::ofstream(kept / "qxKept-0") << kKeptArticle;

  fs::path shot = ScreenshotDirectory() / "archive-viewer.png";
  std::error_code ignored;
  fs::remove(shot, ignored);
  std::ofstream(scratch_ / "script")
      << "start\nwait 10\nclick Orvik KpButton\ninvoke Orvik \"Thread View\" 0\nwait 10\n"
      << "print Orvik-Reader\nscreenshot Orvik-Reader \"" << shot.string() << "\"\nquit\n";
  ProcessRun run = RunOrvik({"--script", (scratch_ / "script").string()},
                            {"QT_QPA_PLATFORM=offscreen", "HOME=" + (scratch_ / "home").string()},
                            {}, scratch_, 120);
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("text=\"Re: Café kernel build notes\""), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("fine — it takes"), std::string::npos) << run.output;

  ASSERT_TRUE(fs::exists(shot)) << run.output;
  QImage image(QString::fromStdString(shot.string()));
  ASSERT_FALSE(image.isNull());
  QSize window = FrameSize(run.output, "Orvik-Reader");
  ASSERT_TRUE(window.isValid()) << run.output;
  EXPECT_EQ(image.size(), window);
  // The body view: mostly white, with the text's dark pixels in its first lines.
  const QRect body(12, 66, 540, 120);
  EXPECT_GT(CountPixels(image, body, qRgb(255, 255, 255)), body.width() * body.height() / 2);
  int dark = 0;
  for (int y = body.top(); y <= body.bottom(); ++y) {
    for (int x = body.left(); x <= body.right(); ++x) {
      dark += qGray(image.pixel(x, y)) < 96;
    }
  }
  EXPECT_GT(dark, 200);
}

}  // namespace
