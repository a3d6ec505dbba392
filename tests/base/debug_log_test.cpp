/*
 * Tests the debug log. DebugLog and DebugLogFmt append only while a file named debug.log exists in
 * the current working folder. Each call writes one CRLF-terminated line made of a millisecond
 * timestamp, the tag and the text, with the text's line breaks turned into spaces. The fixture
 * moves the working folder to an empty temporary folder and moves it back afterwards, because the
 * log's location follows the working folder. SwitchOn creates the empty file that turns logging
 * on.
 */
#include "base/debug_log.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Runs each test in an empty working folder, where "debug.log" switches logging on.
class DebugLogTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    fSaved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(fDir.path()));
  }
  // The working folder is shared by the whole process, so it is put back for the tests that
  // follow.
  void TearDown() override { QDir::setCurrent(fSaved); }

  QString LogPath() const { return fDir.filePath(QStringLiteral("debug.log")); }
  void SwitchOn() const {
    QFile file(LogPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QByteArray Log() const {
    QFile file(LogPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir fDir;
  QString fSaved;
};

} // namespace

TEST_F(DebugLogTest, OffWithoutTheFile) {
  DebugLog(u"A", u"nothing");
  DebugLogFmt(u"B", QStringLiteral("%1"), 5);
  // With logging off, neither call creates the file.
  EXPECT_FALSE(QFile::exists(LogPath()));
}

TEST_F(DebugLogTest, AppendsOneLinePerCall) {
  SwitchOn();
  // The CRLF pair becomes a single space, giving "A x y"; in the next call a lone \n and a lone \r
  // each become one space.
  DebugLog(u"A", u"x\r\ny");
  DebugLog(u"tmrStoring.EXCEPTION", u"lone\nbreak\rhere");
  DebugLogFmt(u"thProcArgThread.Execute", QStringLiteral("%1 END (%2)"), 3, 17);
  DebugLog(u"Česky", u"Příliš žluťoučký kůň");

  const QByteArray log = Log();
  ASSERT_TRUE(log.endsWith("\r\n"));
  // Removing the final CRLF first keeps split from producing an empty last element.
  const QStringList lines = QString::fromUtf8(log.chopped(2)).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 4) << log.toStdString();
  const QRegularExpression stamp(
      QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));
  const char* const rest[] = {"A x y", "tmrStoring.EXCEPTION lone break here",
                              "thProcArgThread.Execute 3 END (17)", "Česky Příliš žluťoučký kůň"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(stamp.match(lines[i]).hasMatch()) << lines[i].toStdString();
    // The timestamp "yyyy-MM-dd HH:mm:ss.zzz " is 24 characters, so mid(24) leaves just the tag
    // and the text.
    EXPECT_EQ(lines[i].mid(24), QString::fromUtf8(rest[i]));
  }
}

TEST_F(DebugLogTest, LineFormat) {
  const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9, 123));
  EXPECT_EQ(DebugLogLine(at, u"A", u"x\r\ny"), QStringLiteral("2024-03-05 14:07:09.123 A x y"));
}

TEST_F(DebugLogTest, ConcurrentWritersKeepLinesWhole) {
  SwitchOn();
  constexpr int kThreads = 6, kLines = 150;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i)
        DebugLogFmt(u"Writer", QStringLiteral("%1 %2 %3"), t, i, QString(40, u'z'));
    });
  for (auto& t : threads) t.join();
  const QStringList lines =
      QString::fromUtf8(Log()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), kThreads * kLines);
  // 6 threads times 150 lines gives 900 lines; each must match this whole-line pattern, so no two
  // writers may interleave within a line.
  const QRegularExpression whole(QStringLiteral("^\\S+ \\S+ Writer \\d \\d+ z{40}$"));
  for (const QString& line : lines) ASSERT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
}

TEST_F(DebugLogTest, CurrentExceptionIsLogged) {
  SwitchOn();
  try {
    throw std::runtime_error("boom");
  } catch (...) {
    // For a std::exception the message is what(); for any other thrown value, such as 42 below,
    // "unknown exception" is written.
    DebugLogCurrentException(u"X.EXCEPTION");
  }
  try {
    throw 42;
  } catch (...) {
    DebugLogCurrentException(u"Y.EXCEPTION");
  }
  const QString log = QString::fromUtf8(Log());
  EXPECT_TRUE(log.contains(QStringLiteral("X.EXCEPTION boom\r\n")));
  EXPECT_TRUE(log.contains(QStringLiteral("Y.EXCEPTION unknown exception\r\n")));
}
