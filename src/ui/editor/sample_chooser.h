// TSampleChooser: the dialog behind "Ze vzoru" and "Dokument". It lists the
// firm's own templates (the documents directly in the templates folder, where
// "Uložit jako šablonu" puts them; not the layer designs below it) and then
// the notice documents of a folder (its subfolders included), each with a
// picture of its sheet beside its name and description, with a filter by
// name, and gives back the chosen file. "Jiný soubor..." leaves the list for
// the ordinary file dialog.
//
// What it promises:
// - The list shows at once; the pictures follow, rendered one by one on a
//   worker thread (or read from the thumbnail cache, notice_thumbnails.h)
//   and handed to the dialog on its own thread. Closing the dialog stops the
//   worker and waits for the picture being rendered.
// - A document that cannot be read keeps an empty tile and "(nelze načíst)".
// - The result is a full path, or empty when the user cancelled.
#pragma once

#include "notice/notice_thumbnails.h"

#include <QDialog>
#include <QStringList>

#include <thread>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

class TSampleChooser : public QDialog {
  Q_OBJECT
public:
  static constexpr int kThumbSide = 160;

  TSampleChooser(const QString& aCaption, const QString& aStartFolder, TThumbnailPictures aPictures,
                 QWidget* aParent = nullptr, const QString& aTemplatesFolder = QString());
  ~TSampleChooser() override;

  // The chosen file (full path), empty when none.
  QString ChosenFile() const;
  QListWidget* List() const { return fList; }
  // The number of documents whose picture has arrived.
  int ThumbnailsDone() const { return fThumbnailsDone; }

  // Shows the dialog; the chosen file or empty.
  static QString Choose(QWidget* aParent, const QString& aCaption, const QString& aStartFolder,
                        TThumbnailPictures aPictures = {},
                        const QString& aTemplatesFolder = QString());

  // The notice documents of aFolder (and its subfolders with bSubfolders),
  // sorted by name.
  static QStringList SampleFiles(const QString& aFolder, bool bSubfolders = true);

Q_SIGNALS:
  void ThumbnailArrived(int aRow);

private:
  void ApplyFilter(const QString& aText);
  void ShowThumbnail(int aRow, const TNoticeThumbnail& aThumbnail);
  void ChooseOtherFile();

  QString fCaption, fFolder;
  QLineEdit* fFilter = nullptr;
  QListWidget* fList = nullptr;
  QString fOtherFile;
  int fThumbnailsDone = 0;
  // Last member: stopped and joined first, while the dialog is still whole.
  std::jthread fWorker;
};
