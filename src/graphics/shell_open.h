// Opening files, folders, programs and web or mail addresses through the desktop.
//
// Nothing here builds a command text: documents and folders go to the desktop's
// default application as file URLs (QDesktopServices), programs are started by
// QProcess with a list of arguments, so no character of a file name or parameter can
// change what runs. Addresses are opened only for the schemes http, https and mailto.
//
// ShellOpenCommand only decides what would be done; ShellOpen does it. A file counts as
// a program when it is an executable file that starts like one (an ELF binary or a "#!"
// script); everything else is opened as a document.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

struct TShellCommand {
  enum TKind { Refused, OpenUrl, StartProgram };
  TKind Kind = Refused;
  QUrl Url;              // OpenUrl
  QString Program;       // StartProgram: absolute path
  QStringList Arguments; // StartProgram
  QString WorkingFolder; // StartProgram: aFolder, else the file's folder, else the program's
  QString Reason;        // Refused: why, in English
};

TShellCommand ShellOpenCommand(const QString& aFile, const QStringList& aParams = {},
                               const QString& aFolder = {});

// Opens aFile (a document, folder, program or allowed address). bShow has no effect on
// this platform (a started program shows its own windows). With bWait and a started
// program, returns after the program ended (its exit code is not used). False when the
// request was refused or the desktop could not open it.
bool ShellOpen(const QString& aFile, const QStringList& aParams = {}, const QString& aFolder = {},
               bool bShow = true, bool bWait = false);

// True for http and https addresses with a host and mailto addresses with a recipient.
bool IsShellURLAllowed(const QUrl& aURL);

// Opens an address in the user's browser or mail program without waiting for it. An
// empty text is a programming error ("Missing URL address!", std::invalid_argument);
// a blank one does nothing. Returns false when nothing was opened, in particular for
// any scheme other than http, https and mailto.
bool ShellOpenURL(const QString& aURL);
