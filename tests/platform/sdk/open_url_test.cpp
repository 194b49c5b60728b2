// Opening links: only web and store links pass, and the link reaches xdg-open as one argument,
// never through a shell. A stand-in xdg-open in a private folder records what it was given.
#include "platform/sdk/open_url.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/scene/log.h"

namespace zen {
namespace {

class OpenUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zen_open_url_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    Log::SetEcho(false);
  }
  void TearDown() override {
    Log::SetEcho(true);
    for (const char* f : {"xdg-open", "args", "injected", "injected2"}) unlink((dir + "/" + f).c_str());
    rmdir(dir.c_str());
  }
  // Writes a stand-in opener that records its argument count and first argument, then exits `code`.
  void InstallOpener(int code = 0) {
    std::string path = dir + "/xdg-open";
    std::ofstream f(path);
    f << "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > '" << dir << "/args'\nexit " << code << "\n";
    f.close();
    chmod(path.c_str(), 0755);
  }
  std::string Recorded() const {
    std::ifstream f(dir + "/args");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& name) const { return access((dir + "/" + name).c_str(), F_OK) == 0; }

  std::string dir;
};

TEST(OpenUrlPolicy, OnlyWebAndStoreLinks) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://example.com/game", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"market://details?id=zentrilo.game", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"intent://scan/#Intent;end", false},
      {"https://", false},
      {"", false},
      {"--help", false},
      {"https://exa mple.com", false},
      {"https://example.com/\nrm", false},
      {"https://example.com/\t", false},
      {"https://ex\xc3\xa4mple.com", false},
      {" https://example.com", false},
      {"xhttps://example.com", false},
  };
  for (const Case& c : cases) EXPECT_EQ(OpenUrl::IsAllowed(c.url), c.allowed) << c.url;
}

TEST_F(OpenUrlTest, HandsTheLinkOverAsOneArgumentWithoutAShell) {
  InstallOpener();
  DesktopOpenUrl open(dir, /*waitForExit=*/true);
  // Read by a shell, this would run two commands that create files.
  std::string url =
      "https://example.com/?q=$(touch${IFS}" + dir + "/injected)&a=1;touch${IFS}" + dir + "/injected2";
  ASSERT_TRUE(OpenUrl::IsAllowed(url));
  EXPECT_TRUE(open.Open(url));
  EXPECT_EQ(Recorded(), "1\n" + url);
  EXPECT_FALSE(Exists("injected"));
  EXPECT_FALSE(Exists("injected2"));
}

TEST_F(OpenUrlTest, RefusedLinksNeverStartTheOpener) {
  InstallOpener();
  DesktopOpenUrl open(dir, true);
  EXPECT_FALSE(open.Open("file:///etc/passwd"));
  EXPECT_FALSE(open.Open("javascript:alert(1)"));
  EXPECT_FALSE(Exists("args"));
  EXPECT_TRUE(Log::Contains("open-url: refused"));
}

TEST_F(OpenUrlTest, AnswersFalseWithoutAnOpenerOrWhenItFails) {
  DesktopOpenUrl missing(dir, true);
  EXPECT_EQ(missing.FindOpener(), "");
  EXPECT_FALSE(missing.Open("https://example.com"));
  EXPECT_TRUE(Log::Contains("xdg-open not found"));

  InstallOpener(3);
  DesktopOpenUrl failing(dir, true);
  EXPECT_EQ(failing.FindOpener(), dir + "/xdg-open");
  EXPECT_FALSE(failing.Open("https://example.com"));
}

TEST_F(OpenUrlTest, DetachedOpenerReportsThatItStarted) {
  InstallOpener();
  DesktopOpenUrl open(dir + ":/nonexistent");
  EXPECT_TRUE(open.Open("market://details?id=zentrilo"));
  // The detached opener finishes on its own; wait for its record without asserting any timing.
  for (int i = 0; i < 500 && Recorded().find("market://") == std::string::npos; ++i) usleep(10000);
  EXPECT_EQ(Recorded(), "1\nmarket://details?id=zentrilo");
}

}  // namespace
}  // namespace zen
