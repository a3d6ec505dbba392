// The QR code of a preview address reads back as the address.
#include "graphics/qr_code.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Size plus 8 gives four extra columns on each side, and each text line holds two rows of modules:
// for Size 25 that is 33 columns and 17 lines.
TEST(PreviewQrCode, DecodesToTheAddress) {
  const QString address = QStringLiteral("http://192.168.10.27:800/kaleno");
  const TQrCode code = MakeQrCode(address);
  ASSERT_GT(code.Size, 20);
  const QStringList lines = QrCodeText(code).split(u'\n', Qt::SkipEmptyParts);
  EXPECT_EQ(lines.size(), (code.Size + 8 + 1) / 2);
  EXPECT_EQ(lines.front().size(), code.Size + 8);
  // Decoding is checked by the external zbarimg tool, and the test is skipped where it is not
  // installed.
  if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
    GTEST_SKIP() << "zbarimg is not installed";
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("qr.png"));
  ASSERT_TRUE(QrCodeImage(code, 6).save(file));
  QProcess zbar;
  zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), file});
  // --raw makes zbarimg print only the decoded text, which is trimmed and compared with the
  // address.
  ASSERT_TRUE(zbar.waitForFinished(10000));
  EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), address);
}

} // namespace
