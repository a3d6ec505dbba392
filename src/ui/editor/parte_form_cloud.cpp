// TfParteForm: the settings of the storage area, the cloud timer that starts
// synchronisation passes (they run on the link's worker, never here), and the
// cloud's messages in the status line.
#include "ui/editor/parte_form.h"

#include "base/data_folders.h"
#include "base/debug_log.h"
#include "net/cloud_endpoints.h"
#include "net/web_service_address.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/paper_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// CloudTick starts tmrCloud again at its end, so ticks follow one another about this many
// milliseconds apart, and none follow once the application is closing down.
constexpr int kCloudTickMs = 1000;
// A count of characters, not messages: the history is kept newest first, so cutting it with left()
// drops the oldest lines.
constexpr int kHistoryShown = 1024;

// Clicking the status line shows the cloud's history.
class TClickFilter : public QObject {
public:
  TClickFilter(QObject* aParent, std::function<void()> aClick)
      : QObject(aParent), fClick(std::move(aClick)) {}
  // The filter only watches: it returns the base result, so the release still reaches the label.
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    if (aEvent->type() == QEvent::MouseButtonRelease) fClick();
    return QObject::eventFilter(aWatched, aEvent);
  }

private:
  std::function<void()> fClick;
};

// The folder's absolute path without a trailing '/'; empty stays empty.
QString NoSlash(const QString& aFolder) {
  // Surrounding blanks go, a relative path is resolved against the working directory and cleanPath
  // drops a trailing separator, so "  /data/img/ " becomes "/data/img".
  if (aFolder.trimmed().isEmpty()) return {};
  return QDir::cleanPath(QFileInfo(aFolder.trimmed()).absoluteFilePath());
}

} // namespace

void TfParteForm::CreateCloudSettings(QWidget* aPage, QVBoxLayout* aLayout) {
  aLayout->addWidget(new QLabel(QStringLiteral("Kód internetového úložiště"), aPage));
  // The field never holds the code itself: it shows one "•" a character, and
  // a typed text replaces the code only when it is a valid one.
  auto* row = new QHBoxLayout;
  eCloudCode = new QLineEdit(fSettings.MaskedCloudCode(), aPage);
  eCloudCode->setObjectName(QStringLiteral("eCloudCode"));
  eCloudCode->setPlaceholderText(QStringLiteral("24 až 40 znaků"));
  row->addWidget(eCloudCode, 1);
  // The codes used before, each shown only by its first characters.
  bCloudCodeHistory = new QToolButton(aPage);
  bCloudCodeHistory->setObjectName(QStringLiteral("bCloudCodeHistory"));
  bCloudCodeHistory->setText(QStringLiteral("Dříve použité kódy"));
  bCloudCodeHistory->setPopupMode(QToolButton::InstantPopup);
  bCloudCodeHistory->setMenu(new QMenu(bCloudCodeHistory));
  row->addWidget(bCloudCodeHistory);
  aLayout->addLayout(row);
  FillCloudCodeHistory();
  lbCloudNote = new QLabel(aPage);
  lbCloudNote->setObjectName(QStringLiteral("lbCloudNote"));
  lbCloudNote->setWordWrap(true);
  lbCloudNote->setVisible(false);
  aLayout->addWidget(lbCloudNote);
  // editingFinished comes on Enter and on leaving the field, so this may run with the masked text
  // still in it; EnterCloudCode and the settings decide what that text means.
  connect(eCloudCode, &QLineEdit::editingFinished, this,
          [this] { EnterCloudCode(eCloudCode->text()); });

  // One address for the cloud, the gallery and the updates.
  aLayout->addWidget(new QLabel(
      QStringLiteral("Adresa internetových služeb (úložiště, galerie, aktualizace)"), aPage));
  auto* address = new QLineEdit(WebServiceAddress(), aPage);
  address->setObjectName(QStringLiteral("eWebServiceAddress"));
  address->setPlaceholderText(QStringLiteral("není zadána, nic se nepřipojuje"));
  aLayout->addWidget(address);
  aLayout->addWidget(new QLabel(
      QStringLiteral("Certifikát autority služeb (jen u služby s vlastním certifikátem)"), aPage));
  auto* ca = new QLineEdit(WebServiceCaFile(), aPage);
  ca->setObjectName(QStringLiteral("eWebServiceCaFile"));
  aLayout->addWidget(ca);
  for (QLineEdit* edit : {address, ca}) {
    // Both fields share one handler that stores address and certificate together; the newline in
    // the before/after strings keeps "a"+"bc" apart from "ab"+"c", so only a real change
    // reconfigures the link and marks a pass due.
    connect(edit, &QLineEdit::editingFinished, this, [this, address, ca] {
      const QString text = address->text().trimmed();
      const QString before = WebServiceAddress() + u'\n' + WebServiceCaFile();
      SetWebServiceSettings(text, ca->text());
      if (WebServiceAddress() + u'\n' + WebServiceCaFile() == before) return;
      ConfigureCloud();
      fCloudSchedule.SetDue();
    });
    fSettingsEdits.push_back(edit);
  }
}

void TfParteForm::EnterCloudCode(const QString& aText) {
  using E = TNoticeSettings::TCloudCodeEntry;
  // Three outcomes: Invalid leaves the typed text and the stored code as they are and shows the
  // red note; any other outcome masks the field again, and only a new code is saved, added to the
  // menu and given to the link.
  const E entry = fSettings.EnterCloudCode(aText);
  if (entry == E::Invalid) {
    lbCloudNote->setStyleSheet(QStringLiteral("color: #B00000;"));
    lbCloudNote->setText(QStringLiteral(
        "Kód musí mít 24 až 40 znaků a nesmí obsahovat mezeru, pomlčku, tečku, dvojtečku, "
        "lomítko, zpětné lomítko, uvozovky ani apostrof. Uložený kód zůstává beze změny."));
    lbCloudNote->setVisible(true);
    return;
  }
  lbCloudNote->setVisible(false);
  eCloudCode->setText(fSettings.MaskedCloudCode());
  if (entry == E::Unchanged) return;
  fSettings.DoSaveRegistry(RegistryOptionsName(fRootPath, QStringLiteral("kaleno")));
  FillCloudCodeHistory();
  ConfigureCloud();
  fCloudSchedule.SetDue();
}

void TfParteForm::FillCloudCodeHistory() {
  if (!bCloudCodeHistory) return;
  QMenu* menu = bCloudCodeHistory->menu();
  // Later: the action that chose a code may be the one running now.
  for (QAction* action : menu->actions()) {
    menu->removeAction(action);
    action->deleteLater();
  }
  // Each action keeps the whole code in its lambda while the menu shows only the masked form.
  for (const QString& code : fSettings.CloudCodeHistory()) {
    auto* action = new QAction(MaskedCode(code), menu);
    menu->addAction(action);
    connect(action, &QAction::triggered, this, [this, code] { EnterCloudCode(code); });
  }
  // With no earlier codes the button is disabled rather than opening an empty menu.
  bCloudCodeHistory->setEnabled(!menu->isEmpty());
}

void TfParteForm::InitCloud() {
  // A long message must not widen the window.
  lbPosition->setSizePolicy(QSizePolicy::Ignored, lbPosition->sizePolicy().verticalPolicy());
  // The filter is a child of the label, so it goes when the label does.
  lbPosition->installEventFilter(new TClickFilter(lbPosition, [this] { ShowCloudHistory(); }));
  TCloudLink& link = TCloudLink::Instance();
  connect(&link, &TCloudLink::Message, this, &TfParteForm::CloudMessage);
  fCloudWatcher = new QFileSystemWatcher(this);
  // A change is only counted here; the schedule reads the count on the next tick.
  connect(fCloudWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { ++fCloudChanges; });
  // The timer exists before ConfigureCloud and the first CloudTick, which restarts it.
  tmrCloud = AddTimer("tmrCloud", kCloudTickMs, [this] { CloudTick(); });
  ConfigureCloud();
  CloudTick();
}

// The configuration is built anew from the settings each time; Configure reports whether it
// differed, and only then are the folders watched again, while the open files are always sent and
// a pass always marked due.
bool TfParteForm::ConfigureCloud() {
  TCloudLinkConfig config;
  config.Code = fSettings.eCloudCode;
  config.Server = CloudAddress();
  config.CaFile = WebServiceCaFile();
  config.Folders.Images = NoSlash(fSettings.ePathImages);
  config.Folders.Vzory = NoSlash(fSettings.ePathVzory);
  config.Folders.Templates = NoSlash(fSettings.ePathTemplate);
  config.Folders.Katalogy = NoSlash(fSettings.ePathKatalogy);
  config.Folders.Parte = NoSlash(fSettings.ePathParte);
  config.DataFolder = NoSlash(DataFolder());
  TCloudLink& link = TCloudLink::Instance();
  const bool changed = link.Configure(config);
  if (changed) WatchCloudFolders();
  CloudDocumentChanged();
  return changed;
}

void TfParteForm::WatchCloudFolders() {
  if (!fCloudWatcher) return;
  // Old paths are removed first so the watched set follows the current settings; only four folders
  // that exist as directories are watched, and the count goes up so the next tick sees a change.
  if (!fCloudWatcher->directories().isEmpty())
    fCloudWatcher->removePaths(fCloudWatcher->directories());
  for (const QString* folder : {&fSettings.ePathImages, &fSettings.ePathVzory,
                                &fSettings.ePathTemplate, &fSettings.ePathKatalogy})
    if (QFileInfo(folder->trimmed()).isDir()) fCloudWatcher->addPath(NoSlash(*folder));
  ++fCloudChanges;
}

void TfParteForm::CloudTick() {
  // While closing down the tick neither processes nor restarts the timer.
  if (QCoreApplication::closingDown()) return;
  TCloudLink& link = TCloudLink::Instance();
  // A pass starts only on an active link and when the schedule, given the change count, says one
  // is due.
  if (link.Active() && fCloudSchedule.Tick(fCloudChanges)) link.Process();
  // The status line lets a message go after a minute, unless it shows a position.
  if (lbPosition && !(fPaperView && fPaperView->underMouse())) UpdatePositionCaption();
  if (tmrCloud) tmrCloud->start();
}

void TfParteForm::CloudDocumentChanged() {
  fCloudSchedule.SetDue();
  // The library file is always listed; a document without a file name adds nothing.
  QStringList open{fSettings.ePathLibrary};
  if (!CurrentFileName().isEmpty()) open << CurrentFileName();
  TCloudLink::Instance().SetOpenFiles(open);
}

void TfParteForm::CloudMessage(const QString& aText, const QDateTime& aTime) {
  fCloudMessage = aText;
  fCloudMessageTime = aTime;
  // Each message goes in front as "HH:mm:ss: text", e.g. "14:03:07: …", keeping the history newest
  // first.
  fCloudHistory = PrependCloudHistory(fCloudHistory, aTime.toString(QStringLiteral("HH:mm:ss")) +
                                                         QStringLiteral(": ") + aText);
  if (!lbPosition) return;
  // The tooltip carries the whole history; the dialog shows only its start.
  lbPosition->setToolTip(fCloudHistory);
  // While the mouse is over the paper the caption shows the position and is left alone.
  if (!(fPaperView && fPaperView->underMouse())) UpdatePositionCaption();
}

void TfParteForm::ShowCloudHistory() {
  // With no messages yet, clicking the status line opens nothing.
  if (fCloudHistory.isEmpty()) return;
  // The newest messages: the history is kept newest first.
  EditorDialogs().Warning(
      T(QStringLiteral("lbPosition.Log"), QStringLiteral("Historie synchronizace")) +
      QStringLiteral("\n") + fCloudHistory.left(kHistoryShown));
}
