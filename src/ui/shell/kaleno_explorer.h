// TfKalenoExplorer ("Správce souborů"): the program's working folders
// (templates, pictures, samples, catalogues and the saved notices "Parte")
// with their files, a search (by file name, and for notices by the deceased's
// name as well), a picture preview, opening a document in a new instance of
// the program, deleting, restoring and replacing single files, archiving the
// working folders' content and each file's cloud status.
//
// What it promises:
// - Deleting and archiving move files into "Backup_<yyyyMMdd_HHmm>" of the
//   application data folder; nothing is destroyed. A deleted notice takes
//   its companion files along (deleted_files.h), and "► Obnovit odstraněný
//   soubor" brings a deleted file back with them.
// - The deceased's names are read once per version of a document and kept in
//   the data folder's Temp between openings.
// - Replacing writes the new content beside the file and renames it over
//   (ReplaceFileWith): when that fails the old file stays and the user is
//   told.
// - A document opens in a new instance of the program started with an
//   argument list; other files open in the desktop's application.
// - The sorted column's head shows "▲" for ascending, "▼" for descending.
// - Typing a letter in the files' grid goes on in the search box.
// - The "Int" column asks the cloud link (TCloudStatus) for each file; a
//   file the storage area holds is deleted there before it leaves the folder.
#pragma once

#include "notice/working_folders.h"

class TDeceasedNames;

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfKalenoExplorer : public QDialog {
  Q_OBJECT
public:
  TfKalenoExplorer(std::vector<TWorkingFolder> aFolders, QWidget* aParent = nullptr);
  ~TfKalenoExplorer() override;

  // Creates the window over aOwner's main window, shows it modally, frees it.
  static void ShowFileManager(QWidget* aOwner, std::vector<TWorkingFolder> aFolders);

  QString CurrentFolder() const { return fCurrentFolder; }
  void SetCurrentFolder(const QString& aFolder);
  void ShowFolderRow(int aRow);
  QString CurrentFile() const { return fCurrentFile; }
  void SetCurrentFile(const QString& aFile);
  void SetSearchText(const QString& aText);
  void SortBy(TFileSort aColumn);
  void BuildFileList();
  void RescanFolder();
  void UpdateCloudStatus();
  const std::vector<TFileRow>& Rows() const { return fRows; }
  QTableWidget* FilesGrid() const { return gridFiles; }
  QLabel* FolderLabel() const { return lbCurrentFolder; }
  QLabel* Preview() const { return imgPreview; }
  void SelectRow(int aRow);

  bool DeleteCurrentFile();
  // Offers the deleted files (ChooseDeleted) and brings the chosen one back.
  bool RestoreDeletedFile();
  bool ReplaceCurrentFile();
  int ArchiveAll();
  void OpenCurrentFile();

  void SetCloud(std::unique_ptr<TCloudStatus> aCloud);

  // Questions, messages, file choices and starting programs; tests replace them.
  std::function<bool(const QString& aText)> AskYesNo;
  std::function<void(const QString& aText)> ShowMessage;
  std::function<QString(bool bPicture, const QString& aStart)> ChooseFile;
  std::function<void(const QString& aFile)> OpenInNewInstance;
  std::function<void(const QString& aFile)> OpenWithDesktop;
  // The index of the chosen line, -1 when the user chose none.
  std::function<int(const QStringList& aLines)> ChooseDeleted;
  QString BackupRoot; // the application data folder

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  void BuildForm();
  void ShowCurrentFile();
  void ShowPreview();
  QString BackupFolder() const;
  QString DeceasedOf(const QString& aFile);

  std::vector<TWorkingFolder> fFolders;
  std::unique_ptr<TCloudStatus> fCloud;
  std::unique_ptr<TDeceasedNames> fNames;
  QString fCurrentFolder, fCurrentFile, fPreviewFile;
  QStringList fFileList;
  std::vector<TFileRow> fRows;
  TFileSort fSortColumn = TFileSort::Name;
  bool fSortWay = false;
  QTimer tmrChange, tmrLateRun, tmrRefresh;

  QTableWidget* gridFolders = nullptr;
  QTableWidget* gridFiles = nullptr;
  QLabel* lbCurrentFolder = nullptr;
  QLabel* lbCurrentFile = nullptr;
  QLabel* lbCurrentFileName = nullptr;
  QLabel* imgPreview = nullptr;
  QLineEdit* eSearch = nullptr;
  QPushButton* bReplaceFile = nullptr;
  QPushButton* bDeleteFile = nullptr;
  QPushButton* bRestoreFile = nullptr;
  QPushButton* bDeleteFiles = nullptr;
};
