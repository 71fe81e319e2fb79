// The demo's sample articles: the deep thread and the two-part uuencoded picture must be what
// the demo promises, and seeding the server twice must not post anything twice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the demo's two scripts and checks what comes out. For each fixture test, SetUp has
// demo-articles.py write an rnews batch to a temporary file, and ReadBatch splits it into
// articles_, in batch order. One test counts the ancestors in the References headers; the other
// passes the picture's two bodies through UudecodeLine and checks the joined bytes. The seeding
// test uses no fixture and runs demo-seed.sh twice.
struct Article {
  std::map<std::string, std::string> headers;
  std::vector<std::string> body;
};

// The articles of an rnews batch ("#! rnews N" lines, each followed by N bytes).
std::vector<Article> ReadBatch(const std::string& bytes) {
  std::vector<Article> articles;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t eol = bytes.find('\n', at);
    // A malformed batch line ends the reading without an error, so the articles before it are
    // still returned.
    if (eol == std::string::npos || bytes.compare(at, 9, "#! rnews ") != 0) break;
    size_t length = std::stoul(bytes.substr(at + 9, eol - at - 9));
    std::istringstream text(bytes.substr(eol + 1, length));
    at = eol + 1 + length;
    Article article;
    std::string line;
    // The first empty line ends the headers; the second loop then takes the rest, later empty
    // lines included, as the body.
    while (std::getline(text, line) && !line.empty()) {
      size_t colon = line.find(": ");
      if (colon != std::string::npos) article.headers[line.substr(0, colon)] = line.substr(colon + 2);
    }
    while (std::getline(text, line)) article.body.push_back(line);
    articles.push_back(article);
  }
  return articles;
}

// Decodes one uuencoded line (its first character gives the byte count).
std::string UudecodeLine(const std::string& line) {
  std::string out;
  if (line.empty()) return out;
  // The mask makes both a space and "`" (96 - 32 = 64) count 0, while "M" gives 45.
  size_t count = (line[0] - 32) & 63;
  // A last group may lack its fourth character, which then reads as 0. "#0V%T" has count 3 and
  // values 16, 54, 5, 52, which pack into "Cat".
  for (size_t i = 1; out.size() < count && i + 3 < line.size() + 1; i += 4) {
    int c[4];
    for (int k = 0; k < 4; ++k) c[k] = i + k < line.size() ? (line[i + k] - 32) & 63 : 0;
    char bytes[3] = {static_cast<char>(c[0] << 2 | c[1] >> 4),
                     static_cast<char>(c[1] << 4 | c[2] >> 2), static_cast<char>(c[2] << 6 | c[3])};
    for (char b : bytes) {
      if (out.size() < count) out += b;
    }
  }
  return out;
}

class DemoArticlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char path[] = "/tmp/orvik-demo-test-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // Set before the script runs, so that TearDown removes the file even when the script fails.
    path_ = path;
    std::string command = "timeout 60 python3 " ORVIK_SOURCE_DIR "/scripts/demo-articles.py --out " + path_;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    articles_ = ReadBatch(bytes.str());
  }
  void TearDown() override { std::remove(path_.c_str()); }

  std::string path_;
  std::vector<Article> articles_;
};

TEST_F(DemoArticlesTest, OneThreadIsSevenArticlesDeep) {
  size_t deepest = 0;
  for (const Article& article : articles_) {
    auto refs = article.headers.find("References");
    if (refs == article.headers.end()) continue;
    std::istringstream ids(refs->second);
    size_t count = 0;
    for (std::string id; ids >> id;) ++count;
    deepest = std::max(deepest, count);
  }
  EXPECT_EQ(deepest, 6u);  // six ancestors: the seventh level
  std::map<std::string, int> ids;
  for (const Article& article : articles_) ++ids[article.headers.at("Message-ID")];
  EXPECT_EQ(ids.size(), articles_.size());  // every Message-ID once
}

TEST_F(DemoArticlesTest, PictureDecodesFromItsTwoParts) {
  // These point into articles_, which must not change while they are in use.
  std::vector<const Article*> parts;
  for (const Article& article : articles_) {
    if (article.headers.at("Newsgroups") == "orvik.demo.binaries") parts.push_back(&article);
  }
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_NE(parts[0]->headers.at("Subject").find("(1/2)"), std::string::npos);
  EXPECT_NE(parts[1]->headers.at("Subject").find("(2/2)"), std::string::npos);
  ASSERT_FALSE(parts[0]->body.empty());
  EXPECT_EQ(parts[0]->body.front(), "begin 644 orvik-demo.bmp");
  EXPECT_EQ(parts[1]->body.back(), "end");
  std::string data;
  for (const Article* part : parts) {
    for (const std::string& line : part->body) {
      // Decoded as data, a "begin" line would add two stray bytes, since "b" gives count 2.
      if (line.rfind("begin ", 0) == 0 || line == "end" || line == "`") continue;
      data += UudecodeLine(line);
    }
  }
  ASSERT_GE(data.size(), 54u);
  EXPECT_EQ(data.substr(0, 2), "BM");
  // The size is stored low byte first: 36 10 00 00 in hex is 4150. It matches only if no byte was
  // lost or added where the parts join.
  uint32_t size = static_cast<uint8_t>(data[2]) | static_cast<uint8_t>(data[3]) << 8 |
                  static_cast<uint8_t>(data[4]) << 16 | static_cast<uint32_t>(data[5]) << 24;
  EXPECT_EQ(size, data.size());
}

// Seeding is done once: a second run finds the groups full and posts nothing.
TEST(DemoSeedTest, SecondSeedingPostsNothing) {
  const std::string seed = "timeout 240 " ORVIK_SOURCE_DIR "/scripts/demo-seed.sh";
  // This run may post or find the groups already full; only its exit status matters.
  ASSERT_EQ(std::system((seed + " >/dev/null 2>&1").c_str()), 0) << "demo-seed.sh failed";
  // Error output is captured too, so any message from the second run fails the test.
  FILE* again = popen((seed + " 2>&1").c_str(), "r");
  ASSERT_NE(again, nullptr);
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, again)) out += buffer;
  EXPECT_EQ(pclose(again), 0) << out;
  EXPECT_EQ(out, "");
}

}  // namespace
