// The manual built into the program and its working copy "last.manual.xml".
//
// The program carries its manual as a resource (the bundled manual file,
// compiled in). At start the resource is written out as "last.manual.xml"
// whenever that copy is missing or older than the program, and the library
// takes its manual pages from the copy when the copy is newer than the library
// file or the library holds fewer than 10 pages. Every edit of a manual page
// is saved back into the copy a second later (the editor's timer), so the
// pages a user writes survive without saving the whole library.
//
// What it promises:
// - A copy that the user's edits made newer than the program is never
//   replaced by the built-in manual.
// - A copy that cannot be read leaves the library's pages as they were and is
//   not saved over (TParteLibrary keeps it).
// - Entry seeding only creates what is missing: an entry the user filled is
//   never touched, and nothing changes for a library that has every entry.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

class TParteLibrary;

// The resource path of the built-in manual.
QString BuiltInManualResource();
// Where the working copy lives: in the editor's root folder, beside the
// library file (the program's folder for a portable copy, else the data folder).
QString LastManualFileName(const QString& aRootPath);

// Writes the built-in manual to aTarget when aTarget is missing or older than
// aProgramTime. True when it was written; throws std::runtime_error when the
// write fails.
bool ExtractBuiltInManual(const QString& aTarget, const QDateTime& aProgramTime);
// The same for the running program into aRootPath; failures go to the debug log.
void ExtractBuiltInManualInto(const QString& aRootPath);

// Replaces the manual pages of aLibrary from aLastManual when that file exists
// and is newer than the library's file (or the library has no file), or the
// library holds fewer than 10 pages. True when the pages were replaced.
bool UpdateManualsFromLast(TParteLibrary& aLibrary, const QString& aLastManual);

// One value field's library entry: its code and the list items it is designed with.
struct TEntrySeed {
  QString Code;
  QStringList Items;
};

// Creates the entry of every seed that the library lacks, filled with the
// seed's items as common texts. Returns how many entries were created.
int SeedLibraryEntries(TParteLibrary& aLibrary, const std::vector<TEntrySeed>& aSeeds);

// Saves every manual page into aFileName; a failure goes to the debug log and
// returns false.
bool SaveLastManual(const TParteLibrary& aLibrary, const QString& aFileName);
