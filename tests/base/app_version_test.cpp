/*
 * Checks that ProgramVersion is the build kind followed by four numbers ending in the compiled
 * version plus ".0". Also checks that FileVersionText reads that version from the running
 * executable and throws for a file that has none.
 */
#include "base/app_version.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(AppVersion, TextCarriesKindAndCompiledVersion) {
  const QString compiled = QStringLiteral(KALENO_VERSION) + QStringLiteral(".0");
  const QString text = ProgramVersion();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^(Release|Debug)\\.\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                  .match(text)
                  .hasMatch())
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(u'.' + compiled));
  EXPECT_EQ(FileVersionText(QStringLiteral("/proc/self/exe")), compiled);
  EXPECT_THROW(FileVersionText(QStringLiteral(KALENO_SOURCE_DIR "/CMakeLists.txt")),
               std::runtime_error);
}
