// The command line of the desktop program: named parameters ("-open FILE",
// "/directory DIR", "\UDAJE.JMENO text"), the document to open and the value
// codes given on it.
//
// FindParam looks at the parameters from the second-to-last back to the
// first; a name matches its trimmed parameter without regard to case, bare or
// after "-", "/" or "\"; the next parameter is the value. The last parameter
// is never a name. aArgs excludes the program itself.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class TNoticeValues;
struct TStartSettings;

std::optional<QString> FindParam(const QStringList& aArgs, const QString& aName);

// Stage 1: the root folder from "directory", "root" or "rootpath", when it is
// an existing folder.
QString CommandLineRootPath(const QStringList& aArgs);
// Stage 3: the cloud code ("cloud") and the library file ("library") as
// given; the editor takes them when they are valid.
TStartSettings CommandLineSettings(const QStringList& aArgs);
// Stage 2: the file of "file", "load" or "open" when it exists; else the first
// parameter when it names an existing file. Empty for none.
QString CommandLineFile(const QStringList& aArgs);
// Stage 2: sets every value code given on the command line, by its full code
// or by its short name (JMENO for UDAJE.JMENO), the short name going only to
// the first code that has it. Returns the codes that were set.
QStringList ApplyCommandLineValues(const QStringList& aArgs, TNoticeValues& aValues);
// Writes the value codes, one per line, to aFileName ("commands.txt").
bool WriteCommandsFile(const QString& aFileName, const TNoticeValues& aValues);
