// Where a manual catalogue takes its pages from: the manual entries of the
// text library, or, when the library holds (next to) none, the manual file
// "last.manual.xml" the program keeps, then "manual/manual.xml" of the data
// folder, then the bundled one.
#pragma once

#include <QString>

class TParteLibrary;

// A library holding fewer manual entries than this has no manual of its own.
inline constexpr int kMinManualEntries = 10;

// The manual files to try, in order; only existing ones.
QStringList ManualFileCandidates();

// Makes sure aLibrary holds the manual: loads it from the first readable
// candidate file when the library has fewer than kMinManualEntries entries.
// False with the reason (English) when there is no manual to load.
bool EnsureManualLoaded(TParteLibrary& aLibrary, QString* aReason = nullptr);
