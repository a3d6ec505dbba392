/*
 * Copies the bundled content into the user's data folder without overwriting the user's changes,
 * and decides whether a given file belongs to that content. InstallBundledContent lists the
 * bundled files and hashes each one and its copy with SHA-256. It compares both hashes with the
 * manifest map read at the start, updates the map in memory as files are adopted or copied, and
 * writes it once at the end. CopyAtomically and WriteManifest go through QSaveFile, so a target is
 * replaced only once its new content is complete. IsBundledContentFile uses the same hashes and
 * manifest.
 */
#include "base/content_install.h"

#include "base/data_folders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>

namespace {

// The first line must match this exactly (blanks trimmed), otherwise the whole manifest reads as
// empty.
const QByteArray kManifestHeader = "# Kaleno content manifest 1";
constexpr qint64 kMaxManifestSize = 8 * 1024 * 1024;
// Files are copied in 1 MiB pieces so a large picture is never held whole in memory.
constexpr qint64 kCopyChunk = 1 << 20;

// A bundled folder is recognised by its text library.
bool IsContentFolder(const QString& aFolder) {
  return QFileInfo(aFolder + QStringLiteral("Library.xml")).isFile();
}

QString Canonical(const QString& aFolder) {
  const QString canonical = QFileInfo(aFolder).canonicalFilePath();
  // Folders that do not exist have no canonical path and fall back to the cleaned one. The
  // trailing delimiter makes prefix tests match whole folder names: "/x/data/" does not prefix
  // "/x/database/a".
  return WithDelimiter(canonical.isEmpty() ? QDir::cleanPath(aFolder) : canonical);
}

// Lower-case hexadecimal SHA-256 of a file; empty when it cannot be read.
QByteArray FileHash(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // A read error ends with an empty hash, which never equals a real one, so such a file is never
  // taken as unchanged.
  if (!hash.addData(&file) || file.error() != QFileDevice::NoError) return {};
  return hash.result().toHex();
}

bool IsHash(const QByteArray& aText) {
  return aText.size() == 64 && std::all_of(aText.begin(), aText.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Relative path -> hash. A missing, oversized or foreign file reads as empty,
// which makes the installer treat every existing file as the user's own.
QMap<QString, QByteArray> ReadManifest(const QString& aFileName) {
  QMap<QString, QByteArray> manifest;
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxManifestSize) return manifest;
  const QList<QByteArray> lines = file.readAll().split('\n');
  if (lines.isEmpty() || lines.first().trimmed() != kManifestHeader) return manifest;
  for (const QByteArray& line : lines) {
    // "<hash>  <path>"
    const QByteArray hash = line.left(64);
    if (line.size() < 67 || line.mid(64, 2) != "  " || !IsHash(hash)) continue;
    const QString path = QString::fromUtf8(line.mid(66));
    if (!path.isEmpty()) manifest.insert(path, hash);
  }
  return manifest;
}

void WriteManifest(const QString& aFileName, const QMap<QString, QByteArray>& aManifest) {
  QByteArray text = kManifestHeader + '\n';
  for (auto it = aManifest.cbegin(); it != aManifest.cend(); ++it)
    text += it.value() + "  " + it.key().toUtf8() + '\n';
  QSaveFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
    throw std::runtime_error(QStringLiteral("Cannot write the content manifest %1: %2")
                                 .arg(aFileName, file.errorString())
                                 .toStdString());
}

// Copies aSource over aTarget through a temporary file beside the target.
QString CopyAtomically(const QString& aSource, const QString& aTarget) {
  QFile source(aSource);
  if (!source.open(QIODevice::ReadOnly)) return source.errorString();
  if (!ForceFolders(QFileInfo(aTarget).path())) return QStringLiteral("cannot create its folder");
  QSaveFile target(aTarget);
  if (!target.open(QIODevice::WriteOnly)) return target.errorString();
  while (!source.atEnd()) {
    const QByteArray chunk = source.read(kCopyChunk);
    // An empty chunk alone may only mean the end was reached; a set error aborts the copy, and
    // cancelWriting leaves the existing target as it was.
    if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
      target.cancelWriting();
      return source.errorString();
    }
    if (target.write(chunk) != chunk.size()) {
      target.cancelWriting();
      return target.errorString();
    }
  }
  if (!target.commit()) return target.errorString();
  return {};
}

// Relative paths of the regular files under aFolder, sorted; symbolic links and
// hidden files are no part of the content.
QStringList BundledFiles(const QString& aFolder) {
  QStringList files;
  const QDir root(aFolder);
  QDirIterator it(aFolder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString relative = root.relativeFilePath(it.next());
    // A manifest inside the bundle is not copied, so it cannot replace the data folder's own.
    if (relative == ContentManifestName()) continue;
    files << relative;
  }
  files.sort();
  return files;
}

} // namespace

QString ContentManifestName() {
  return QStringLiteral("content.manifest");
}

QString BundledContentFolder() {
  const QString fromEnv = qEnvironmentVariable("KALENO_CONTENT_DIR").trimmed();
  if (!fromEnv.isEmpty()) {
    const QString folder = WithDelimiter(fromEnv);
    // A set variable that names no folder gives no content at all; the other places are not tried.
    return QFileInfo(folder).isDir() ? folder : QString();
  }
  const QString program = ProgramFolder();
  for (const QString& candidate :
       {program + QStringLiteral("data/"), program + QStringLiteral("../share/kaleno/data/")})
    if (IsContentFolder(candidate)) return WithDelimiter(QDir::cleanPath(candidate));
  // A development build runs from a build folder somewhere below the source tree.
  QDir dir(program);
  for (int level = 0; level < 6 && dir.cdUp(); ++level) {
    const QString folder = WithDelimiter(dir.absolutePath()) + QStringLiteral("data/");
    // Both the build file and the text library must be present, within six levels above the
    // program.
    if (dir.exists(QStringLiteral("CMakeLists.txt")) && IsContentFolder(folder)) return folder;
  }
  return {};
}

TContentInstallReport InstallBundledContent(const QString& aBundleFolder,
                                            const QString& aDataFolder) {
  if (!QFileInfo(aBundleFolder).isDir())
    throw std::runtime_error(
        QStringLiteral("Bundled content folder %1 not found").arg(aBundleFolder).toStdString());
  if (!ForceFolders(aDataFolder))
    throw std::runtime_error(
        QStringLiteral("Cannot create the data folder %1").arg(aDataFolder).toStdString());
  const QString bundle = Canonical(aBundleFolder);
  const QString data = Canonical(aDataFolder);
  // Installing into a folder inside the bundle would copy its own copies again.
  if (data.startsWith(bundle))
    throw std::runtime_error(QStringLiteral("The data folder %1 lies inside the bundled content %2")
                                 .arg(data, bundle)
                                 .toStdString());

  TContentInstallReport report;
  const QString manifestName = data + ContentManifestName();
  QMap<QString, QByteArray> manifest = ReadManifest(manifestName);

  for (const QString& relative : BundledFiles(bundle)) {
    const QString source = bundle + relative;
    const QString target = data + relative;
    const QByteArray bundled = FileHash(source);
    if (bundled.isEmpty()) {
      report.Errors << QStringLiteral("%1: cannot read the bundled file").arg(relative);
      continue;
    }
    const auto known = manifest.constFind(relative);
    const bool installedBefore = known != manifest.cend();
    const QFileInfo targetInfo(target);
    // Copies the bundled version over the target and lists it under aList.
    const auto install = [&](QStringList& aList) {
      const QString error = CopyAtomically(source, target);
      if (!error.isEmpty()) {
        report.Errors << QStringLiteral("%1: %2").arg(relative, error);
        return;
      }
      // Recorded only after a successful copy, so a failed file keeps its old entry, or none, and
      // the next run retries it.
      manifest.insert(relative, bundled);
      aList << relative;
    };

    // A dangling symbolic link does not exist but falls through to the checks below, where it has
    // no file hash and so is never overwritten.
    if (!targetInfo.exists() && !targetInfo.isSymLink()) {
      if (installedBefore) // the user removed it
        report.Kept << relative;
      else
        install(report.Added);
      continue;
    }
    // Nothing new to bring: whatever the user did to the copy stays.
    if (installedBefore && known.value() == bundled) continue;

    const QByteArray current = targetInfo.isFile() ? FileHash(target) : QByteArray();
    // A copy that already equals the bundled file is adopted without copying, whatever the
    // manifest said.
    if (current == bundled) {
      manifest.insert(relative, bundled);
    } else if (installedBefore && current == known.value()) {
      install(report.Updated);
    } else {
      report.Kept << relative;
    }
  }

  // Written even when some files failed, so the record matches what is on disk.
  WriteManifest(manifestName, manifest);
  return report;
}

TContentInstallReport InstallBundledContent() {
  const QString bundle = BundledContentFolder();
  if (bundle.isEmpty()) return {};
  return InstallBundledContent(bundle, DataFolder());
}

bool IsBundledContentFile(const QString& aPath, const QString& aBundleFolder,
                          const QString& aDataFolder) {
  const QFileInfo info(aPath);
  // Folders and missing paths are never bundled content.
  if (aPath.isEmpty() || !info.isFile()) return false;
  const QString path = info.canonicalFilePath();
  const auto relativeTo = [&](const QString& aFolder) -> QString {
    if (aFolder.isEmpty() || !QFileInfo(aFolder).isDir()) return {};
    const QString folder = Canonical(aFolder);
    return path.startsWith(folder) ? path.mid(folder.size()) : QString();
  };
  // Any file below the bundled folder counts without hashing.
  if (!relativeTo(aBundleFolder).isEmpty()) return true;
  const QString relative = relativeTo(aDataFolder);
  if (relative.isEmpty() || relative == ContentManifestName()) return false;
  QByteArray expected;
  if (!aBundleFolder.isEmpty() && QFileInfo(aBundleFolder).isDir()) {
    const QString bundled = Canonical(aBundleFolder) + relative;
    // With a bundled folder present, the copy must match the current bundled file; a file the
    // bundle lacks is not content.
    if (!QFileInfo(bundled).isFile()) return false;
    expected = FileHash(bundled);
  } else {
    // Without one, the hash recorded at installation decides; an unlisted path gives an empty hash
    // and false.
    expected = ReadManifest(Canonical(aDataFolder) + ContentManifestName()).value(relative);
  }
  return !expected.isEmpty() && FileHash(path) == expected;
}

bool IsBundledContentFile(const QString& aPath) {
  return IsBundledContentFile(aPath, BundledContentFolder(), DataFolder());
}
