// The whole program on the Qt display, as a separate process driven by a script: screenshots of
// the status panel and the main window go to the build directory; without a display the program
// says how to run it instead.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "config/SettingsFile.h"
#include "tests/support/QtProgramRun.h"
#include "tests/support/ScriptedServer.h"

namespace {

using namespace qtprogram;

TEST_F(QtProgramTest, ScriptTakesScreenshotsOfTheStatusPanelAndTheMainWindow) {
  fs::path shots = ScreenshotDirectory();
  fs::path panel = shots / "nstat.png", main = shots / "orvik.png";
  std::error_code ignored;
  fs::remove(panel, ignored);
  fs::remove(main, ignored);
  std::ofstream(scratch_ / "script")
      << "start\nwait 10\nwindows\n"
      << "screenshot NStat \"" << panel.string() << "\"\n"
      << "screenshot Orvik \"" << main.string() << "\"\n"
      << "screenshot Nowhere \"" << (shots / "no.png").string() << "\"\nstatus\nquit\n";
  ProcessRun run = RunOrvik({"--script", (scratch_ / "script").string()},
                            {"QT_QPA_PLATFORM=offscreen", "HOME=" + (scratch_ / "home").string()},
                            {}, scratch_, 120);
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_NE(run.output.find("error: no window \"Nowhere\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("line4 \"i: "), std::string::npos) << run.output;

  for (const auto& [file, title] : {std::pair{panel, "NStat"}, std::pair{main, "Orvik"}}) {
    SCOPED_TRACE(title);
    ASSERT_TRUE(fs::exists(file)) << run.output;
    QImage image(QString::fromStdString(file.string()));
    ASSERT_FALSE(image.isNull());
    QSize expected = FrameSize(run.output, title);
    ASSERT_TRUE(expected.isValid()) << run.output;
    EXPECT_EQ(image.size(), expected);
    // Something is drawn: not every pixel has the same colour.
    QRgb first = image.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; y += 3) {
      for (int x = 0; x < image.width() && !varied; x += 3) varied = image.pixel(x, y) != first;
    }
    EXPECT_TRUE(varied);
  }
}

// A script that ended while the start-up job waited on a silent server left the Qt program
// asking "Stop the fetch and quit?" of nobody, for ever. It ends as the headless one does: the
// job is stopped without a question, and the program ends.
TEST_F(QtProgramTest, ScriptEndingDuringAJobEndsTheProgramWithoutAQuestion) {
  ScriptedServer server({script::Silence(std::chrono::seconds(60))});
  ASSERT_TRUE(server.Listening());
  SettingsRecord settings;
  settings.NewsServer = server.Address();
  fs::create_directories(scratch_ / "home" / "orvik");
  std::ofstream(scratch_ / "home" / "orvik" / ".orvikConfig") << FormatSettingsFile(settings);
  std::ofstream(scratch_ / "script") << "start\nstatus\n";
  ProcessRun run = RunOrvik({"--script", (scratch_ / "script").string()},
                            {"QT_QPA_PLATFORM=offscreen", "HOME=" + (scratch_ / "home").string()},
                            {}, scratch_, 60);
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
  EXPECT_EQ(run.output.find("did not quit"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Stop the fetch and quit?"), std::string::npos) << run.output;
  // The start-up job was waiting for the greeting when the script ended.
  EXPECT_NE(run.output.find("line4 \"i: Network - Ready\""), std::string::npos) << run.output;
  EXPECT_EQ(server.Connections(), 1);
}

TEST_F(QtProgramTest, WithoutADisplayItSaysHowToRunOrvik) {
  ProcessRun run = RunOrvik({}, {"HOME=" + (scratch_ / "home").string()},
                            {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, scratch_, 60);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.errors.find("xvfb-run ./build/orvik"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("./build/orvik --headless"), std::string::npos) << run.errors;
  EXPECT_FALSE(fs::exists(scratch_ / "home" / "orvik"));
}

}  // namespace
