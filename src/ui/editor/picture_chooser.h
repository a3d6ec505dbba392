// TPictureChooser: a dialog that shows the pictures the editor knows (the
// bundled ones first, then those of the pictures folder) as thumbnails with
// their names, with a filter by name, and gives back the chosen file.
//
// Thumbnails are read a few at a time after the dialog shows, so a large
// pictures folder does not hold up its opening; a file that cannot be read
// keeps an empty tile.
#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QTimer;

class TPictureChooser : public QDialog {
  Q_OBJECT
public:
  TPictureChooser(const QStringList& aFiles, const QString& aCurrentName,
                  QWidget* aParent = nullptr);

  // The chosen file (full path), empty when none.
  QString ChosenFile() const;
  QListWidget* List() const { return fList; }

  // Shows the dialog; the chosen file or empty.
  static QString Choose(const QStringList& aFiles, const QString& aCurrentName, QWidget* aParent);

private:
  void ApplyFilter(const QString& aText);
  void LoadSomeThumbnails();

  QLineEdit* fFilter = nullptr;
  QListWidget* fList = nullptr;
  QTimer* fThumbTimer = nullptr;
  int fNextThumb = 0;
};
