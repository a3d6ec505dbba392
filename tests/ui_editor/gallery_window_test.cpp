// The gallery window against a gallery service on this computer: a tile's
// preview arrives through the background queue, and "Opravit" lets the
// record's author correct it, which the gallery then lists for everybody.
#include "ui_test_support.h"

#include "notice/marketplace.h"
#include "ui/gallery/market_dlg.h"
#include "ui/gallery/print_market.h"
#include "web/web_server.h"
#include "web/web_services.h"
#include "web/web_settings.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Returns the first label that holds a picture, or null while no preview has arrived. The wait for
// the background preview polls this.
QLabel* LabelWithPicture(QWidget& aWindow) {
  for (QLabel* label : aWindow.findChildren<QLabel*>())
    if (!label->pixmap().isNull()) return label;
  return nullptr;
}

// A tile is the frame that owns its caption label. It returns null if no label shows that caption
// or its parent is not a frame.
QFrame* TileOf(QWidget& aWindow, const QString& aCaption) {
  for (QLabel* label : aWindow.findChildren<QLabel*>())
    if (label->text() == aCaption)
      if (auto* tile = qobject_cast<QFrame*>(label->parentWidget())) return tile;
  return nullptr;
}

} // namespace

TEST(GalleryWindow, PreviewsArriveInTheBackgroundAndTheAuthorCorrectsARecord) {
  TEditorSandbox box;
  QTemporaryDir serviceDir;
  const QString root = serviceDir.path() + u'/';
  // The service runs in a temporary folder and answers on the loopback address only.
  TWebServer server;
  TWebServices services(root, QString());
  services.Install(server);
  TWebServerSettings settings;
  settings.Root = root;
  // Port 0 is requested, and the port actually bound is read back from HttpPorts before it goes
  // into the address below.
  settings.Http = {0};
  settings.HttpGiven = true;
  settings.BindAddress = QHostAddress::LocalHost;
  server.Start(settings);
  ASSERT_FALSE(server.HttpPorts().isEmpty());
  // The variable is set before any marketplace object is built, so every client below talks to
  // this local service.
  qputenv("KALENO_WEB_SERVICE",
          QStringLiteral("http://127.0.0.1:%1/").arg(server.HttpPorts().front()).toUtf8());

  // This installation offers a design.
  const QString out = box.Root() + "offer/";
  QDir().mkpath(out);
  QImage picture(120, 170, QImage::Format_RGB32);
  picture.fill(QColor(40, 60, 120));
  ASSERT_TRUE(picture.save(out + "n1.jpg"));
  {
    QFile document(out + "n1.kaleno");
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    // The document is not a real design, only 400 bytes of filler between tags, enough for an
    // upload.
    document.write("<Kaleno>" + QByteArray(400, 'k') + "</Kaleno>");
  }
  TMarketFile record;
  record.fCaption = QStringLiteral("Tmavě modré parte");
  record.fPopis = QStringLiteral("Rámeček s lilií");
  record.fKategorie = QStringLiteral("Klasické");
  record.fAutor = QStringLiteral("Pohřební služba Javor");
  record.fImageFileName = QStringLiteral("n1.jpg");
  record.fKalenoFileName = QStringLiteral("n1.kaleno");
  // The record names its picture and document by bare file names, beside it in the same folder.
  ASSERT_TRUE(record.SaveToFile(out + "n1.galerie"));
  TParteMarketplace author(GalleryOptions());
  QString error;
  ASSERT_TRUE(
      author.UploadMarketFile(out + "n1.galerie", out + "n1.jpg", out + "n1.kaleno", {}, &error))
      << error.toStdString();
  // The author's client refreshes, downloads the document, and then deletes its local preview. The
  // window must fetch the preview through the background queue, not find it on disk.
  ASSERT_TRUE(author.Refresh(&error)) << error.toStdString();
  ASSERT_TRUE(author.DownloadFile(TParteMarketplaceFileType::ftKaleno, "n1.kaleno"));
  QFile::remove(author.Files().front().LocalImageFileName(author.Folder()));

  TfPrintMarket window(nullptr, [](const QString&) { return true; });
  window.show();
  // QTRY keeps the event loop turning for up to 15 seconds until a label shows a picture.
  QTRY_VERIFY_WITH_TIMEOUT(LabelWithPicture(window) != nullptr, 15000);

  // "Opravit" from the tile's menu: the record dialog, a new caption, "Uložit".
  bool menuDone = false, dialogDone = false;
  // The context menu and the record dialog each run their own modal loop, so sendEvent blocks
  // until both close. This timer fires inside those loops and answers them.
  QTimer answer;
  answer.setInterval(50);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    // Each flag lets its branch act only once, even though the timer keeps firing while the menu
    // or dialog is still open.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && !menuDone) {
      for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Opravit")) {
          menuDone = true;
          // Chosen from the menu's own loop, so that the dialog it opens is
          // answered by this timer again.
          QTimer::singleShot(0, menu, [menu, action] {
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
          });
        }
    } else if (auto* dialog = qobject_cast<TfMarketDlg*>(QApplication::activeModalWidget());
               dialog && !dialogDone) {
      dialogDone = true;
      // The first line edit of the dialog is taken as the caption. Clicking "Uložit" saves the
      // record and closes the dialog, which lets sendEvent return.
      QTimer::singleShot(0, dialog, [dialog] {
        dialog->findChildren<QLineEdit*>().front()->setText(QStringLiteral("Opravené modré parte"));
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
          if (b->text() == QStringLiteral("Uložit")) b->click();
      });
    }
  });
  answer.start();
  QFrame* tile = TileOf(window, record.fCaption);
  ASSERT_TRUE(tile);
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10),
                              tile->mapToGlobal(QPoint(10, 10)));
  // This returns only after the menu and the dialog have been answered by the timer.
  QApplication::sendEvent(tile, &menuEvent);
  answer.stop();
  EXPECT_TRUE(menuDone);
  EXPECT_TRUE(dialogDone);

  // The second client has its own folder and cache file. Its list therefore comes from the
  // service, not from the author's local copy, and it shows what everybody sees.
  TParteMarketplace::TOptions elsewhere = GalleryOptions();
  elsewhere.Folder = box.Root() + "elsewhere";
  elsewhere.CacheFile = box.Root() + "elsewhere.list";
  TParteMarketplace other(elsewhere);
  ASSERT_TRUE(other.Refresh(&error)) << error.toStdString();
  ASSERT_EQ(other.Files().size(), 1);
  EXPECT_EQ(other.Files().front().fCaption, "Opravené modré parte");
  window.close();
  // The server is stopped and the variable removed, so that later tests do not reach this service.
  server.Stop();
  qunsetenv("KALENO_WEB_SERVICE");
}
