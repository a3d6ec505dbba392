// TfMainForm: the main window. It creates the notice editor at its first
// showing and docks it into its client area, routes its menu to the editor,
// opens the document given on the command line, queues the clean-up of the
// automatic-save folder, switches full screen, opens a dropped file, and asks
// the editor's close question before it closes.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <optional>

#include "net/web_update.h"

#include <memory>

class QAction;
class QMenu;
class TfParteForm;

// The QR code picture the program shows for a preview address.
QImage PreviewQrImage(const QString& aAddress);

class TfMainForm : public QMainWindow {
  Q_OBJECT
public:
  // aArgs: the command line without the program; aRootPath: the editor's root
  // folder (empty for the default).
  explicit TfMainForm(const QStringList& aArgs, const QString& aRootPath = QString(),
                      QWidget* aParent = nullptr);
  ~TfMainForm() override;

  // Creates the editor (first showing); safe to call more than once.
  void CreateEditor();
  TfParteForm* Editor() const { return fParteForm; }
  void ParteFileChange();
  // Starts the background update check (the program, not its tests).
  void StartUpdateCheck();
  // Starts the program again with its parameters and ends this instance
  // without the close questions.
  void RestartProgram();
  bool fUpdated = false; // a new version was installed
  void ToggleFullScreen();
  bool IsFullScreenOn() const { return fFullScreen; }
  // Opens one dropped file; two or more open nothing.
  bool OpenDroppedFiles(const QStringList& aFiles);
  // The window height for a screen: nothing means maximised.
  static std::optional<int> InitialHeight(int aScreenHeight, int aWindowHeight);
  // Closes without questions (after the user was asked elsewhere).
  bool fSkipCloseQuestion = false;

  // -- the preview web server (main_form_web.cpp) --
  // Starts or stops the server as "Zapnout webový server" says.
  void UpdateWebServer();
  // True when a browser asked for the preview within the last 5 minutes.
  bool NeedKalenoPreviewData() const;
  // The addresses a browser on the network opens ("http://A:P/kaleno").
  QStringList PreviewAddresses() const;
  QAction* RunWebServerItem() const { return miRunWebServer; }
  class TWebPreviewFeeder* WebPreview() const {
    return fWebPreview;
  }
  // The dialog with the QR code of a preview address and the address below it.
  void ShowPreviewQrCode(const QString& aAddress);
  // Tests look at the dialog here instead of its running modally.
  std::function<void(class QDialog&)> fQrDialogHook;

protected:
  void showEvent(QShowEvent* aEvent) override;
  void closeEvent(QCloseEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  void dragEnterEvent(QDragEnterEvent* aEvent) override;
  void dropEvent(QDropEvent* aEvent) override;

private:
  void CreateMenus();
  void FillRecentMenu(QMenu* aMenu, bool bAutoSaves);
  void NotYet(const QString& aWhat);
  void ShowGallery(bool bNews);
  void CheckForUpdate();
  void UpdateOutcome(const TUpdateOutcome& aOutcome);
  // "Prohledat obrázky": the image browser walking the picture folder.
  void ShowImageBrowser();
  void CreateWebMenu(QMenu* aMenu);
  void FillWebAddresses();
  void WebRequest();

  QStringList fArgs;
  QString fRootPath;
  TfParteForm* fParteForm = nullptr;
  QAction* miFullScreen = nullptr;
  bool fFullScreen = false;
  Qt::WindowStates fPreFullScreenState;
  QRect fPreFullScreenRect;
  bool fAllowDragging = true;
  QAction* miRunWebServer = nullptr;
  QMenu* fWebMenu = nullptr;
  QList<QAction*> fWebAddressItems; // after miRunWebServer, while the server runs
  class TWebPreviewFeeder* fWebPreview = nullptr;
  qint64 fLastRequestTime = 0; // ms since the epoch; 0 before the first request
  std::unique_ptr<TWebUpdateThread> fUpdateThread;
  bool fManualUpdateCheck = false;
};
