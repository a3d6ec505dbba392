// The recent-files list: the documents the user saved or opened, newest
// first, kept in the settings store, section "OldFiles", values "file000" to
// "file099".
//
// Promises:
// - At most kMaxRecentFiles names; a name is listed once (exact comparison).
// - Names containing ".tmp" (ignoring case) are never listed.
// - Reading and writing never throw; a store that cannot be written leaves
//   the list as it was.
#pragma once

#include <QString>
#include <QStringList>

class TSettingsStore;

inline constexpr int kMaxRecentFiles = 100;
inline constexpr char kOldFilesSection[] = "OldFiles";

// The list as stored: non-blank values of positions 0..99, in order.
QStringList ReadRecentFiles(const TSettingsStore& aIni);
// Moves aFileName to the head of the list and writes the whole list back
// (positions beyond its end are removed).
void AddRecentFile(TSettingsStore& aIni, const QString& aFileName);
// The same on the program's own settings store.
void AddRecentFile(const QString& aFileName);
// Appends the recent files whose extension contains aExt (ignoring case),
// newest first; every file when aExt is empty.
void ReadOldFiles(QStringList& Lin, const QString& aExt);
void ReadOldFiles(const TSettingsStore& aIni, QStringList& Lin, const QString& aExt);
