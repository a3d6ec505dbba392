// Whether a save may replace what lies at a path.
//
// Saves write beside the target and rename over it, which the file system
// allows even over a read-only file as long as the folder is writable. The
// program refuses that instead: a file the user made read-only stays as it is.
#pragma once

#include <QFileInfo>
#include <QString>

// True when the path exists and is no plain file, or is a read-only file. A
// file without any write permission counts as read-only even for root.
inline bool ExistingFileRefusesReplace(const QString& aFileName) {
  const QFileInfo info(aFileName);
  if (!info.exists()) return false;
  constexpr auto kAnyWrite =
      QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
  return !info.isFile() || !info.isWritable() || !(info.permissions() & kAnyWrite);
}

// Replaces the content of aTarget by that of aSource: the copy is written
// beside aTarget under a temporary name and renamed over it, so when anything
// fails (the source cannot be read, the disk is full, the target refuses to be
// replaced) aTarget stays as it was and no temporary file is left behind.
// False with an English reason in aError.
bool ReplaceFileWith(const QString& aTarget, const QString& aSource, QString* aError = nullptr);
