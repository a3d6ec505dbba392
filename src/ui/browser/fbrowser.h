// TFBrowser ("Browser"): the designs of one folder as a grid of icons.
// Modeless it opens a design in the editor (OnOpenDesign); modal
// (SelectDesign) it gives back the design picked for a layer, showing only
// designs that have objects in that layer.
//
// What it promises:
// - Icons come from TParteLoader: cells painted without an icon show a grey
//   placeholder and queue the design; the icon appears when it arrives.
// - The context menu renders icons or full images of the designs into a
//   folder, makes a catalogue of the selected designs, and refreshes the
//   icons. A file that exists is overwritten only after the user agrees
//   (AskOverwrite); a design that fails is listed at the end instead of
//   stopping the run; Escape stops a run between two designs, and the
//   progress is shown in the window's status line while it runs.
// - A folder that does not exist is never added to the folder choices.
#pragma once

#include "notice/notice_thumbnails.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

class QComboBox;
class QLabel;
class QMenu;
class TNiceCells;
class TParteLoader;
class TKalenoKatalog;
class TParteLibrary;

class TFBrowser : public QDialog {
  Q_OBJECT
public:
  TFBrowser(const QStringList& aFolders, TThumbnailPictures aPictures, QWidget* aParent = nullptr);
  ~TFBrowser() override;

  // A design picked from aFolder (only designs with objects in aLayer when
  // it is above 0), aCurrent preselected; empty when cancelled.
  static QString SelectDesign(QWidget* aParent, const QStringList& aFolders, const QString& aFolder,
                              const QString& aCurrent, int aLayer, TThumbnailPictures aPictures);

  // Shows aPath 200 ms later (several calls make one showing).
  void BrowsePath(const QString& aPath);
  // Shows aPath now.
  void ShowFolder(const QString& aPath);
  const QString& Folder() const { return fFolder; }
  const QStringList& Files() const { return FFileList; }
  QStringList FolderChoices() const;
  void SetLimitLayer(int aLayer) { fLimitLayer = aLayer; }
  void SelectFile(const QString& aFileName);
  QString SelectedFileName() const { return fSelectedFileName; }
  QStringList SelectedFiles() const;
  bool HasIcon(const QString& aFileName) const { return fIcons.count(aFileName) > 0; }

  // Bulk rendering of every design into aFolder: icons 160 pixels wide or
  // full images; the number of files written. Failed designs are named to
  // the user at the end.
  int RenderDesigns(const QString& aFolder, bool bIcons);
  void StopRendering() { fStopRendering = true; }
  bool Rendering() const { return fRendering; }
  // A catalogue of the selected designs written to aFileName; false with the
  // reason shown when it cannot be made.
  bool MakeKatalog(const QString& aFileName);
  // "Uložit i s obrázky do...": each selected design written into aFolder as
  // "EXPORT <name>" with every picture it uses inside; an existing file is
  // replaced only when the user agrees. The number of files written; the
  // designs that failed are named at the end.
  int ExportWithPictures(const QString& aFolder);
  // "Vytisknout...": the selected designs as the pages of a catalogue that is
  // not saved, handed to PrintKatalog. False when nothing could be loaded.
  bool PrintSelected();

  TNiceCells* Cells() const { return fCells; }
  QMenu* ContextMenu() const { return fMenu; }
  TParteLoader& Loader() const { return *fLoader; }

  // Opens a design (modeless use).
  std::function<void(const QString& aFileName)> OnOpenDesign;
  // Questions and choices; tests replace them.
  std::function<bool(const QString& aText)> AskYesNo;
  std::function<void(const QString& aText)> ShowWarning;
  std::function<QString(const QString& aCaption, const QString& aStart)> ChooseFolder;
  std::function<QString(const QString& aCaption, const QString& aProposed)> ChooseSaveFile;
  // Prints a catalogue (the catalogue print window by default).
  std::function<void(TKalenoKatalog& aKatalog)> PrintKatalog;
  // The text library the printed pages fill their values from (may be null).
  TParteLibrary* Library = nullptr;

Q_SIGNALS:
  void IconArrived(const QString& aFileName);

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void reject() override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  void BuildForm(const QStringList& aFolders);
  void BuildMenu();
  void DrawCell(QImage& aWhere, const QRect& aRect, int aIndex, bool bSelected);
  void OpenSelected();
  void Refresh();
  void RenderTo(bool bIcons, const QString& aCaption);
  // Loads the selected designs as pages of aKatalog; the names that failed.
  QStringList AddSelectedPages(TKalenoKatalog& aKatalog);
  void UpdateColumns();
  void SetStatus(const QString& aText);

  std::unique_ptr<TParteLoader> fLoader;
  TThumbnailPictures fPictures;
  QString fFolder;
  QStringList FFileList;
  std::map<QString, QImage> fIcons;
  int fLimitLayer = 0;
  QString fSelectedFileName;
  QString FRenderPath;
  bool fRendering = false;
  bool fStopRendering = false;
  int fRenderIndex = -1;
  QTimer fBrowseTimer;
  QString fBrowseTo;

  QComboBox* ePath = nullptr;
  TNiceCells* fCells = nullptr;
  QLabel* lbStatus = nullptr;
  QMenu* fMenu = nullptr;
  QAction* miStop = nullptr;
  QAction* miKatalog = nullptr;
  QAction* miPrint = nullptr;
  QAction* miExport = nullptr;
};
