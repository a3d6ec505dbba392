// The content that ships with the program (designs, the text library, pictures,
// the web folder, the manual) and its installation into the user's data folder.
//
// The bundled folder is found, in this order, at $KALENO_CONTENT_DIR, beside the
// program ("data/"), in an installed tree ("../share/kaleno/data/"), or, for a
// program run from its build folder, in the source tree above it (a folder
// holding CMakeLists.txt and data/Library.xml).
//
// InstallBundledContent copies every bundled file into the data folder and keeps
// a manifest there ("content.manifest": relative path -> SHA-256 of the version
// it installed). It never overwrites what the user made:
// - a file missing from the data folder and from the manifest is added;
// - a file whose copy still has the hash the manifest recorded is updated to the
//   bundled version when that differs;
// - a file the user changed, deleted after installation, or that was there
//   before the manifest knew it, is left alone (a copy equal to the bundled one
//   is simply adopted into the manifest).
// Every copy is written to a temporary name beside the target and renamed over
// it. A file that cannot be copied is listed in Errors and does not stop the
// others; the manifest is written last, atomically, with the state actually on
// disk, so an interrupted run is completed by the next one.
#pragma once

#include <QString>
#include <QStringList>

struct TContentInstallReport {
  QStringList Added;   // relative paths copied for the first time
  QStringList Updated; // unchanged copies replaced by a newer bundled version
  QStringList Kept;    // files the user changed or removed, left as they are
  QStringList Errors;  // English messages of files that could not be handled
  bool Ok() const { return Errors.isEmpty(); }
};

// The manifest's file name inside the data folder.
QString ContentManifestName();

// The bundled content folder with a trailing '/', or empty when none is found.
QString BundledContentFolder();

// Installs aBundleFolder into aDataFolder (both existing or creatable folders).
// Throws std::runtime_error only when aBundleFolder is not a folder or
// aDataFolder cannot be created; per-file failures go to the report.
TContentInstallReport InstallBundledContent(const QString& aBundleFolder,
                                            const QString& aDataFolder);

// First run of the program: installs the bundled folder into DataFolder().
// An empty report when no bundled content is found.
TContentInstallReport InstallBundledContent();

// True when aPath is a file of the bundled content: the bundled file itself, or
// its copy in the data folder with the bundled content unchanged. Such a file is
// present, byte for byte, on every installation of this version, so a document
// handed on may name it instead of carrying a copy. A file the user changed, or
// one the bundle does not hold, is not bundled. With no bundled folder, the
// manifest's record of what was installed decides.
bool IsBundledContentFile(const QString& aPath, const QString& aBundleFolder,
                          const QString& aDataFolder);
// The same against BundledContentFolder() and DataFolder().
bool IsBundledContentFile(const QString& aPath);
