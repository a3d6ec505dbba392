// The main window's part of the preview web server: the menu item that starts
// and stops it, the addresses that open the preview in the browser, and the
// editor's preview picture kept in step with the notice.
#include "ui/shell/main_form.h"

#include "base/debug_log.h"
#include "graphics/qr_code.h"
#include "ui/editor/parte_form.h"
#include "ui/shell/parte_dlg.h"
#include "ui/shell/web_preview_feeder.h"
#include "web/web_server.h"

#include <QAction>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QNetworkInterface>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The program's own port; where it cannot be had (a port below 1024 needs
// rights a user lacks), the server's usual one, and last any free one.
const QList<QList<quint16>> kFallbackPorts = {{8900}, {0}};
// 300000 ms. NeedKalenoPreviewData compares the age of the last browser request against it.
constexpr qint64 kPreviewInterestMs = 5 * 60 * 1000;

} // namespace

// Needs fParteForm already created and runs once per menu. It makes the feeder, sends editor
// refreshes to Changed, and restores the saved checked state. The address items later go between
// the item and the separator added below.
void TfMainForm::CreateWebMenu(QMenu* aMenu) {
  fWebMenu = aMenu;
  miRunWebServer = aMenu->addAction(QStringLiteral("Zapnout webový server"));
  miRunWebServer->setCheckable(true);
  miRunWebServer->setToolTip(
      QStringLiteral("Náhled smutečního oznámení v prohlížeči počítačů a telefonů v místní síti"));
  fWebPreview = new TWebPreviewFeeder(*fParteForm, WebServer(), this);
  fWebPreview->SetNeeded([this] { return NeedKalenoPreviewData(); });
  fParteForm->FOnAfterRefresh = [this] { fWebPreview->Changed(); };
  // A failed privacy check unchecks the item and stores nothing. Otherwise the setting is stored
  // first, and UpdateWebServer may reset it to false if no port opens.
  connect(miRunWebServer, &QAction::triggered, this, [this](bool bChecked) {
    // The preview is seen by anyone on the network: the notice is checked first.
    if (bChecked && !fParteForm->CheckPrivacyBeforePublishing(QStringLiteral("webový náhled"))) {
      miRunWebServer->setChecked(false);
      return;
    }
    fParteForm->Settings().miRunWebServerChecked = bChecked;
    UpdateWebServer();
  });
  aMenu->addSeparator();
  // setChecked does not emit triggered, so the server is started directly here and the privacy
  // question is not asked again.
  if (fParteForm->Settings().miRunWebServerChecked) {
    miRunWebServer->setChecked(true);
    UpdateWebServer();
  }
}

// Follows the checked state of miRunWebServer. Off stops the server, detaches the request report
// and deactivates the feeder; on starts the server unless it already listens.
void TfMainForm::UpdateWebServer() {
  TWebServer& server = WebServer();
  if (!miRunWebServer->isChecked()) {
    fWebPreview->SetActive(false);
    server.SetRequestReport(nullptr, {});
    StopWebServers();
    FillWebAddresses();
    return;
  }
  // Repeated calls while listening keep the server and feeder as they are.
  if (server.Running() && !server.HttpPorts().isEmpty()) return;
  TWebServerSettings settings = WebServerIni();
  // Without a configured port, 800 is tried, then 8900, then 0. If 800 fails, HttpPorts stays
  // empty and 8900 is tried.
  if (!settings.HttpGiven) settings.Http = {800};
  if (settings.Root.isEmpty()) settings.Root = WebFolder();
  // Reset so NeedKalenoPreviewData is false until a browser asks, and the first request forces a
  // Refresh.
  fLastRequestTime = 0;
  server.SetRequestReport(this, [this] { WebRequest(); });
  // An exception ends the tries; the empty-port check below then treats it as a failure.
  try {
    server.Start(settings);
    for (const QList<quint16>& ports : kFallbackPorts) {
      if (!server.HttpPorts().isEmpty()) break;
      settings.Http = ports;
      server.Start(settings);
    }
  } catch (...) {
    DebugLogCurrentException(u"MainForm.UpdateWebServer.EXCEPTION");
  }
  // Both the item and the saved setting are unchecked, so the next start does not try again.
  if (server.HttpPorts().isEmpty()) {
    StopWebServers();
    miRunWebServer->setChecked(false);
    fParteForm->Settings().miRunWebServerChecked = false;
    FillWebAddresses();
    WarningProc(QStringLiteral("Webový server se nepodařilo spustit: žádný port nebyl volný."));
    return;
  }
  // Refresh renders once at once, since fForce overrides the watcher check.
  fWebPreview->SetActive(true);
  fWebPreview->Refresh();
  FillWebAddresses();
}

QStringList TfMainForm::PreviewAddresses() const {
  QStringList result;
  const QList<quint16> ports = WebServer().HttpPorts();
  if (ports.isEmpty()) return result;
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    const auto flags = iface.flags();
    if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack)) continue;
    for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
      const QHostAddress address = entry.ip();
      if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback()) continue;
      result << QStringLiteral("http://%1:%2/kaleno").arg(address.toString()).arg(ports.front());
    }
  }
  // A computer without a network still shows its own preview.
  if (result.isEmpty()) result << QStringLiteral("http://127.0.0.1:%1/kaleno").arg(ports.front());
  return result;
}

// Rebuilds the address items from scratch. deleteLater frees the old ones once control is back in
// the event loop.
void TfMainForm::FillWebAddresses() {
  for (QAction* item : std::as_const(fWebAddressItems)) {
    fWebMenu->removeAction(item);
    item->deleteLater();
  }
  fWebAddressItems.clear();
  const QList<quint16> ports = WebServer().HttpPorts();
  if (ports.isEmpty()) {
    miRunWebServer->setText(QStringLiteral("Zapnout webový server"));
    return;
  }
  miRunWebServer->setText(QStringLiteral("Zapnout webový server (port %1)").arg(ports.front()));
  QAction* before = nullptr;
  const QList<QAction*> all = fWebMenu->actions();
  const qsizetype at = all.indexOf(miRunWebServer);
  // With miRunWebServer last in the menu, before stays null and insertAction appends at the end.
  if (at >= 0 && at + 1 < all.size()) before = all[at + 1];
  // Each address gets two items, open in browser and show the QR code, inserted in order before
  // the same action.
  for (const QString& address : PreviewAddresses()) {
    auto* item = new QAction(QStringLiteral("Otevřít náhled v prohlížeči: %1").arg(address), this);
    item->setToolTip(address);
    connect(item, &QAction::triggered, this,
            [address] { QDesktopServices::openUrl(QUrl(address)); });
    fWebMenu->insertAction(before, item);
    fWebAddressItems << item;
    auto* qr =
        new QAction(QStringLiteral("Zobrazit QR kód náhledu pro telefon: %1").arg(address), this);
    connect(qr, &QAction::triggered, this, [this, address] { ShowPreviewQrCode(address); });
    fWebMenu->insertAction(before, qr);
    fWebAddressItems << qr;
  }
}

// Each QR module is drawn 9×9 pixels.
QImage PreviewQrImage(const QString& aAddress) {
  // About 8 cm on a usual screen: a phone camera reads it across a desk.
  constexpr int kModulePixels = 9;
  return QrCodeImage(MakeQrCode(aAddress), kModulePixels);
}

// The dialog is a stack object. When fQrDialogHook is set, it receives the finished dialog and
// exec() is skipped; the object names let that code find the labels.
void TfMainForm::ShowPreviewQrCode(const QString& aAddress) {
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("dlgPreviewQr"));
  dialog.setWindowTitle(QStringLiteral("Náhled smutečního oznámení v telefonu"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* hint =
      new QLabel(QStringLiteral("Namiřte fotoaparát telefonu na kód a otevřete nabídnutou adresu. "
                                "Telefon musí být připojen ke stejné síti jako tento počítač."),
                 &dialog);
  hint->setWordWrap(true);
  layout->addWidget(hint);
  auto* picture = new QLabel(&dialog);
  picture->setObjectName(QStringLiteral("lblQrCode"));
  picture->setPixmap(QPixmap::fromImage(PreviewQrImage(aAddress)));
  picture->setAlignment(Qt::AlignCenter);
  layout->addWidget(picture);
  auto* text = new QLabel(aAddress, &dialog);
  text->setObjectName(QStringLiteral("lblQrAddress"));
  text->setAlignment(Qt::AlignCenter);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont font = text->font();
  // Example: 10 pt text becomes 15 pt.
  font.setPointSizeF(font.pointSizeF() * 1.5);
  text->setFont(font);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::AcceptRole);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  if (fQrDialogHook)
    fQrDialogHook(dialog);
  else
    dialog.exec();
}

// Called by the server for each request through SetRequestReport.
void TfMainForm::WebRequest() {
  // The first request after a start shows the notice as it is at once.
  if (fLastRequestTime <= 0) fWebPreview->Refresh();
  fLastRequestTime = QDateTime::currentMSecsSinceEpoch();
}

// Example: a request at t gives true up to t+299999 and false from t+300000. As the feeder's
// watcher check, it stops renders five minutes after the last request.
bool TfMainForm::NeedKalenoPreviewData() const {
  return fLastRequestTime > 0 &&
         QDateTime::currentMSecsSinceEpoch() - fLastRequestTime < kPreviewInterestMs;
}
