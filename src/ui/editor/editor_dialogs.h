// The questions and file choices the editor needs from the program's shell.
//
// The desktop program installs its own dialogs here at start-up (the shell's
// YesNoDlgProc, WarningProc, MessageDlgProc and file dialogs); tests install
// scripted answers. Without an installed function nothing is shown: a
// question is answered "Storno" (or No), so that no data is ever discarded
// by a missing dialog, and a file choice gives no file.
#pragma once

#include "notice/document_commands.h"
#include "notice/notice_thumbnails.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

// The three-way question returns a TDialogResult (mrYes, mrNo, mrCancel).

struct TEditorDialogs {
  std::function<bool(const QString& aText)> YesNo;
  std::function<void(const QString& aText)> Warning;
  std::function<int(const QString& aText)> YesNoCancel;
  // Caption, start file or folder, filter ("Soubor Kaleno (*.kaleno);;..."); empty = none chosen.
  std::function<QString(QWidget*aParent, const QString&aCaption, const QString&aStart,
                        const QString&aFilter)>
      OpenFile, SaveFile;
  // Several files at once (the same arguments); empty = none chosen.
  std::function<QStringList(QWidget* aParent, const QString& aCaption, const QString& aStart,
                            const QString& aFilter)>
      OpenFiles;
  // A line of text with a proposed value; nullopt when cancelled.
  std::function<std::optional<QString>(QWidget* aParent, const QString& aQuestion,
                                       const QString& aDefault)>
      InputText;
  // A notice document chosen from the documents of a folder and the firm's
  // own templates, shown with their pictures (TSampleChooser); the pictures
  // are looked up by aPictures.
  std::function<QString(QWidget* aParent, const QString& aCaption, const QString& aStartFolder,
                        const QString& aTemplatesFolder, const TThumbnailPictures& aPictures)>
      ChooseSample;
  // Runs the new-document window (TfNew) and returns its result; without it
  // the window is not shown and the new notice starts as after "OK".
  std::function<int(QDialog& aDialog)> NewDocument;
  // A picture chosen with its thumbnail from the pictures of aFolders (and
  // of aCurrent's own folder), aCurrent preselected; empty = none chosen.
  std::function<QString(QWidget* aParent, const QStringList& aFolders, const QString& aCurrent)>
      ChooseImage;
  // Several pictures at once, the same way; empty = none chosen.
  std::function<QStringList(QWidget* aParent, const QStringList& aFolders)> ChooseImages;
  // The file manager over the working folders: templates, pictures,
  // samples, catalogues, saved notices.
  std::function<void(QWidget* aParent, const QStringList& aFolders)> FileManager;
};

// The installed functions (one set for the program).
TEditorDialogs& EditorDialogs();

bool EditorYesNo(const QString& aText);
void EditorWarning(const QString& aText);
int EditorYesNoCancel(const QString& aText);

// The filter of notice files in the open and save dialogs.
QString KalenoFileFilter();
QString TemplateFileFilter();
QString EditorOpenFile(QWidget* aParent, const QString& aCaption, const QString& aStart);
QString EditorSaveFile(QWidget* aParent, const QString& aCaption, const QString& aStart,
                       const QString& aFilter);
// Without an installed function the proposed text is taken as it is.
std::optional<QString> EditorInputText(QWidget* aParent, const QString& aQuestion,
                                       const QString& aDefault);
// A picture chosen from aFolders with thumbnails; without an installed
// chooser the plain open dialog is asked, starting in the first folder.
QString EditorChooseImage(QWidget* aParent, const QStringList& aFolders, const QString& aCurrent);
// A notice document chosen among those of aStartFolder, with their pictures;
// without an installed chooser the plain open dialog is asked.
QString EditorChooseSample(QWidget* aParent, const QString& aCaption, const QString& aStartFolder,
                           const QString& aTemplatesFolder = QString(),
                           const TThumbnailPictures& aPictures = {});
