// The main window's "Zapnout webový server": it starts the server, lists the
// preview addresses, keeps the preview picture in step with the notice being
// edited, and stops the server with its port free at once.
#include "ui_test_support.h"

#include "base/data_folders.h"
#include "ui/editor/parte_form.h"
#include "ui/shell/main_form.h"
#include "ui/shell/web_preview_feeder.h"
#include "web/web_server.h"

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// One GET on a new connection; the body, or empty when there is no answer.
QByteArray Get(quint16 aPort, const QByteArray& aPath) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), aPort);
  if (!socket.waitForConnected(3000)) return {};
  socket.write("GET " + aPath + " HTTP/1.0\r\n\r\n");
  QByteArray reply;
  qsizetype end = -1, length = -1;
  while (socket.waitForReadyRead(3000)) {
    reply += socket.readAll();
    if (end < 0 && (end = reply.indexOf("\r\n\r\n")) >= 0) {
      const qsizetype at = reply.indexOf("Content-length: ");
      length = at >= 0 && at < end
                   ? reply.mid(at + 16, reply.indexOf('\r', at) - at - 16).toLongLong()
                   : 0;
    }
    if (end >= 0 && reply.size() >= end + 4 + length) return reply.mid(end + 4, length);
  }
  return {};
}

// Runs the event loop until aDone() or aMs pass.
template <class F> bool WaitFor(F aDone, int aMs) {
  QElapsedTimer timer;
  timer.start();
  while (!aDone() && timer.elapsed() < aMs) QTest::qWait(50);
  return aDone();
}

TEST(WebPreview, MenuItemStartsTheServerAndEditsReachThePreview) {
  TEditorSandbox box;
  // Any free port: the test must not depend on which ones are taken.
  QFile ini(DataFolder() + QStringLiteral("webserver.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Server]\nhttp=0\n");
  ini.close();

  TfMainForm main(QStringList{box.Sample()}, box.Root());
  main.fSkipCloseQuestion = true;
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  TfParteForm& form = *main.Editor();
  QAction* item = main.RunWebServerItem();
  ASSERT_TRUE(item && item->isEnabled());
  EXPECT_FALSE(item->isChecked());
  EXPECT_TRUE(WebServer().HttpPorts().isEmpty());

  item->trigger();
  ASSERT_TRUE(item->isChecked());
  ASSERT_FALSE(WebServer().HttpPorts().isEmpty());
  const quint16 port = WebServer().HttpPorts().front();
  EXPECT_TRUE(item->text().contains(QString::number(port))) << item->text().toStdString();
  const QStringList addresses = main.PreviewAddresses();
  ASSERT_FALSE(addresses.isEmpty());
  for (const QString& address : addresses) EXPECT_TRUE(address.endsWith(u"/kaleno"));
  bool listed = false;
  for (const QAction* a : main.findChildren<QAction*>())
    listed = listed || (a->text().contains(addresses.front()) && a->isVisible());
  EXPECT_TRUE(listed) << "the preview address is not in the menu";

  // The QR code the program shows reads as the address, and the address serves the page.
  QString shownAddress, decoded;
  main.fQrDialogHook = [&](QDialog& aDialog) {
    const auto* text = aDialog.findChild<QLabel*>(QStringLiteral("lblQrAddress"));
    const auto* code = aDialog.findChild<QLabel*>(QStringLiteral("lblQrCode"));
    ASSERT_TRUE(text && code);
    shownAddress = text->text();
    EXPECT_GE(code->pixmap().width(), 200) << "too small to scan across a desk";
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) return;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    ASSERT_TRUE(code->pixmap().save(file));
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--quiet"), QStringLiteral("--raw"), file});
    zbar.waitForFinished(10000);
    decoded = QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
  };
  main.ShowPreviewQrCode(addresses.front());
  EXPECT_EQ(shownAddress, addresses.front());
  if (!decoded.isEmpty()) {
    EXPECT_EQ(decoded, addresses.front());
    const QUrl url(decoded);
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    ASSERT_TRUE(socket.waitForConnected(3000)) << decoded.toStdString();
    socket.write("GET /kaleno HTTP/1.0\r\n\r\n");
    ASSERT_TRUE(socket.waitForReadyRead(3000));
    EXPECT_TRUE(socket.readAll().startsWith("HTTP/1.0 200 OK"));
  }
  EXPECT_TRUE(form.Settings().miRunWebServerChecked);

  // The notice as it is, then after an edit.
  ASSERT_TRUE(WaitFor([&] { return main.WebPreview()->Renders() >= 1; }, 15000));
  EXPECT_TRUE(Get(port, "/kaleno").contains("<img src=\"preview\""));
  const QByteArray before = Get(port, "/preview");
  ASSERT_TRUE(before.startsWith("\xFF\xD8")) << "no JPEG from /preview";
  TypeInto(form, "eJmeno", QStringLiteral("Bohumila Červenková"));
  EXPECT_TRUE(WaitFor([&] { return Get(port, "/preview") != before; }, 15000))
      << "the edit did not reach the preview";

  item->trigger();
  EXPECT_FALSE(item->isChecked());
  EXPECT_TRUE(WebServer().HttpPorts().isEmpty());
  QTcpServer again;
  EXPECT_TRUE(again.listen(QHostAddress::AnyIPv4, port)) << "the port stayed taken";
  EXPECT_FALSE(form.Settings().miRunWebServerChecked);
}

} // namespace
