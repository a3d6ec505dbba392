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

#include <functional>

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
  // A notice document chosen from the documents of a folder, shown with their
  // pictures (TSampleChooser); the pictures are looked up by aPictures.
  std::function<QString(QWidget* aParent, const QString& aCaption, const QString& aStartFolder,
                        const TThumbnailPictures& aPictures)>
      ChooseSample;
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
// A notice document chosen among those of aStartFolder, with their pictures;
// without an installed chooser the plain open dialog is asked.
QString EditorChooseSample(QWidget* aParent, const QString& aCaption, const QString& aStartFolder,
                           const TThumbnailPictures& aPictures = {});
