// Where a manual catalogue takes its pages from: the manual pages of the text
// library; a library holding (next to) none takes them, as the editor does at
// start, from the working copy "last.manual.xml" beside the library file, or
// else from the manual the program carries.
#pragma once

#include <QString>
#include <QStringList>

class TParteLibrary;

// A library holding fewer manual pages than this has no manual of its own.
inline constexpr int kMinManualEntries = 10;

// The manual files to try, in order (the working copy only when it exists).
QStringList ManualFileCandidates(const TParteLibrary& aLibrary);

// Makes sure aLibrary holds the manual: loads it from the first readable
// candidate when the library has fewer than kMinManualEntries pages. False
// with the reason (English) when there is no manual at all.
bool EnsureManualLoaded(TParteLibrary& aLibrary, QString* aReason = nullptr);
