// The web folder that ships with the program: its index page expands its
// include lines into one whole Czech page that leads to the live preview.

#include "web/simple_file.h"
#include "web/web_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(BundledWebFolder, IndexPageExpandsIntoAWholePage) {
  const QString root = QStringLiteral(KALENO_SOURCE_DIR "/data/Web");
  TSimpleFileProcessor templates(root);
  const QString page = templates.ReadFile(root + QStringLiteral("/index.html"));
  ASSERT_FALSE(page.isEmpty());
  EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>"))) << page.left(40).toStdString();
  EXPECT_TRUE(page.trimmed().endsWith(QStringLiteral("</html>")));
  EXPECT_TRUE(page.contains(QStringLiteral("href=\"/kaleno\"")));
  EXPECT_TRUE(page.contains(QStringLiteral("Náhled smutečního oznámení")))
      << "Czech text read in the wrong encoding";
  EXPECT_FALSE(page.contains(QStringLiteral("<?"))) << "an include line was left unexpanded";
  EXPECT_FALSE(page.contains(QChar(0xFEFF))) << "a byte-order mark inside the page";
  EXPECT_FALSE(page.contains(QStringLiteral("Chyba šablony")));
}

// The shipped settings name the types browsers insist on, such as a stylesheet's.
TEST(BundledWebFolder, ShippedSettingsNameTheUsualTypes) {
  const TWebServerSettings s =
      ReadWebServerIni(QStringLiteral(KALENO_SOURCE_DIR "/data/webserver.ini"), "/");
  EXPECT_TRUE(s.ContentTypeOf(u"css").startsWith(u"text/css"));
  EXPECT_EQ(s.ContentTypeOf(u"svg"), "image/svg+xml");
  EXPECT_EQ(s.Http, QList<quint16>{8900}) << "the program chooses the port, not the shipped file";
}

} // namespace
