// TfImgBrowser ("Vyhledávání obrázku"): the pictures of a folder as a grid
// of thumbnails, filtered by a search text, with a search of the whole
// computer for pictures whose names contain that text, and renaming of a
// picture (optionally inside every saved document that uses it).
//
// It serves three ways:
// - ChooseImage / ChooseImages: a modal chooser over its owner (the editor's
//   picture fields, the catalogue's pages); the pictures of the given folders
//   and their subfolders;
// - RunImageBrowser: the program's only window ("kaleno browse"), walking
//   folders: the subfolders come first, ".." goes up, a picture opens in the
//   desktop's viewer;
// - from the main window's "Prohledat obrázky" (modeless, like the above).
//
// What it promises:
// - A picture with more pixels than the program takes says so under its
//   thumbnail (made from a reduced reading), not as a broken file.
// - Thumbnails come from TImageThumbnails (at most three background
//   workers, last request first, cached on disk); a cell without its
//   thumbnail shows a pale square until it arrives.
// - The computer search (TPictureSearch) runs in slices on the window's
//   thread; the progress line shows where it is, and clicking it, Esc or
//   closing the window asks before it stops. Found pictures come to the top.
// - Renaming never overwrites a file and leaves no copy under the old name;
//   with the documents, only the uses that stand for that very file are
//   renamed (TPictureLookup: a file of the same name elsewhere is another
//   picture), nothing is touched when one document cannot be read or written
//   (it is named to the user), and each changed document keeps a backup.
#pragma once

#include "graphics/image_thumbnails.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class TNiceCells;
struct TNiceCell;
class TPictureSearch;

// Where renamed pictures are looked for in documents and how the documents'
// picture names are looked up; set by the program's shell.
struct TImageBrowserSetup {
  QStringList DocumentFolders; // searched for ".kaleno" and ".katalog" (subfolders too)
  QString PictureFolder;       // the editor's picture folder (start of the computer search)
  QString RootFolder;          // the editor's root folder (picture names are looked up there)
  QString BundledFolder;       // the bundled pictures
};

class TNoticeSettings;
// The setup from the editor's settings: its root and catalogue folders, its
// picture folder, the bundled pictures.
void SetImageBrowserSetup(const TNoticeSettings& aSettings, const QString& aRootPath);

// The program's three-way question (AskYesNoCancel of base/messages.h).
int ProgramYesNoCancel(const QString& aText);

class TfImgBrowser : public QDialog {
  Q_OBJECT
public:
  explicit TfImgBrowser(QWidget* aParent = nullptr, bool bJustBrowser = false);
  ~TfImgBrowser() override;

  static TImageBrowserSetup& Setup();

  // A modal chooser; the chosen picture, or empty. aCurrent is preselected;
  // its own folder is shown beside aFolders.
  static QString ChooseImage(QWidget* aOwner, const QStringList& aFolders, const QString& aCurrent);
  // Several pictures at once (Ctrl and Shift select more); empty when cancelled.
  static QStringList ChooseImages(QWidget* aOwner, const QStringList& aFolders,
                                  const QString& aCurrent = {});
  // The program's only window over aFolder; returns when it closes.
  static int RunImageBrowser(const QString& aFolder);

  // Shows the pictures of the folders (and, walking, the subfolders).
  void BrowseFolder(const QStringList& aFolders);
  void SetSearchText(const QString& aText);
  QString SearchText() const;
  void StartComputerSearch();
  // Stops a running search; with bAsk only after the user agrees. True when stopped.
  bool StopComputerSearch(bool bAsk);
  bool Searching() const { return fSearch != nullptr; }
  // Renames a picture to aNewBaseName (extension and folder kept); with
  // bInDocuments its uses in the documents of Setup() too. A message tells
  // the user the outcome; true when the picture got the new name.
  bool RenamePicture(const QString& aFile, const QString& aNewBaseName, bool bInDocuments);
  // F2: asks for the new name and renames the selected picture.
  void RenameSelected();

  const QStringList& Files() const { return FFileList; }
  const QStringList& Dirs() const { return FDirsList; }
  QString SelectedFileName() const { return FSelectedFileName; }
  QStringList SelectedFiles() const;
  void SelectFile(const QString& aFile);
  bool HasThumbnail(const QString& aFile) const { return fThumbs.count(aFile) > 0; }
  TNiceCells* Cells() const { return fCells; }
  // What the cell of a picture says beside its name: why the program cannot
  // open it ("příliš mnoho bodů: 20 000 × 20 000"), or empty.
  QString PictureNote(const QString& aFile);
  TImageThumbnails& Thumbnails() { return *fLoader; }
  QLabel* ProgressLine() const { return lbProgress; }

  // Questions and messages; tests replace them.
  std::function<bool(const QString& aText)> AskYesNo;
  // "Ano" / "Ne" / "Storno" (kAnswerYes, ...): whether a rename goes into the
  // documents. The program's windows use ProgramYesNoCancel; without one the
  // question goes to AskYesNo.
  std::function<int(const QString& aText)> AskYesNoCancel;
  std::function<void(const QString& aText)> ShowMessage;
  std::function<std::optional<QString>(const QString& aQuestion, const QString& aDefault)> AskText;

Q_SIGNALS:
  void ThumbnailArrived(const QString& aFile);
  void SearchFinished();

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void reject() override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  void BuildForm();
  void BuildMenu();
  void ShowAgain();
  void Reload();
  void DrawCell(QImage& aWhere, const QRect& aRect, TNiceCell* aCell);
  void OpenSelected();
  void UpdateColumns();
  void SearchTick();
  void ShowProgress();
  bool Matches(const QString& aFileName) const;
  QString EntryOf(int aIndex, bool& bDir) const;
  void StoreSelection();

  bool FJustBrowser = false;
  QStringList fFolders;
  QStringList FFileList;
  QStringList FDirsList;
  bool fSearchEntry = false;
  QString FSelectedFileName;
  QString FSelectedDirectory;
  std::unique_ptr<TImageThumbnails> fLoader;
  std::map<QString, QImage> fThumbs;
  std::map<QString, QString> fNotes; // PictureNote of the pictures shown so far
  std::unique_ptr<TPictureSearch> fSearch;
  bool FSearchPaused = false;
  QTimer tmrSearchComputer;
  QTimer tmrFilter;

  QComboBox* ePath = nullptr;
  QLineEdit* eSearch = nullptr;
  TNiceCells* fCells = nullptr;
  QLabel* lbProgress = nullptr;
  QWidget* panButtons = nullptr;
  QMenu* fMenu = nullptr;
};
