/*
 * Works out the program's folders, caches them and answers small file queries. One shared
 * FolderState, reached through State(), holds the folder word and the two cached folder paths
 * under one mutex. DataFolder and AppDataFolder fill their cache on first call, and SetFolderWord
 * or ClearFolderCaches empty it so the next call looks again. Both take the per-user location from
 * PerUserFolder and create it through ForcePrivateFolder, which makes the parent levels with
 * ForceFolders. DataFolder falls back to the program folder when that fails, while AppDataFolder
 * returns empty and caches nothing.
 */
#include "base/data_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <mutex>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An empty dataFolder or appDataFolder means that folder has not been worked out yet.
struct FolderState {
  std::mutex lock;
  QString word = QStringLiteral("Kaleno");
  QString dataFolder;
  QString appDataFolder;
};

// A function-local static, so the state is built on first use and its initialisation is
// thread-safe under C++11 rules.
FolderState& State() {
  static FolderState state;
  return state;
}

// Creates the missing levels of aPath; the last level, when this call creates
// it, is readable by its owner only.
bool ForcePrivateFolder(const QString& aPath) {
  const QString path = QDir::cleanPath(aPath);
  // A folder that already exists is accepted as it is, so its permissions are not changed.
  if (QFileInfo(path).isDir()) return true;
  const QString parent = QFileInfo(path).path();
  // Parent levels get ForceFolders' mode 0777, less the umask; only the last level is made with
  // S_IRWXU.
  if (!ForceFolders(parent)) return false;
  const QByteArray native = QFile::encodeName(path);
  // EEXIST is tolerated because another process may create the folder between the check and mkdir;
  // the isDir test below then rejects a plain file of that name.
  if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST) return false;
  return QFileInfo(path).isDir();
}

// $KALENO_DATA_DIR, else the folder word under the user's data location.
QString PerUserFolder(const QString& aWord) {
  const QString fromEnv = qEnvironmentVariable("KALENO_DATA_DIR");
  // A variable holding only blanks counts as unset; a set value is returned untrimmed.
  if (!fromEnv.trimmed().isEmpty()) return fromEnv;
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (base.isEmpty()) return {};
  return base + u'/' + aWord;
}

} // namespace

QString WithDelimiter(QString aPath) {
  if (!aPath.endsWith(u'/')) aPath += u'/';
  return aPath;
}

QString FolderWord() {
  std::lock_guard guard(State().lock);
  return State().word;
}

void SetFolderWord(const QString& aWord) {
  std::lock_guard guard(State().lock);
  State().word = aWord;
  // The cached folders were built from the old word, so they are dropped.
  State().dataFolder.clear();
  State().appDataFolder.clear();
}

void ClearFolderCaches() {
  std::lock_guard guard(State().lock);
  State().dataFolder.clear();
  State().appDataFolder.clear();
}

QString ProgramFolder() {
  if (QCoreApplication::instance()) return WithDelimiter(QCoreApplication::applicationDirPath());
  // Without an application object (tools, tests) the kernel names the file.
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  // When /proc/self/exe yields no target, the current working folder is used.
  return exe.isEmpty() ? WithDelimiter(QDir::currentPath()) : WithDelimiter(QFileInfo(exe).path());
}

QString DataFolder() {
  FolderState& state = State();
  std::lock_guard guard(state.lock);
  // The lock stays held while the folder is created, so two threads cannot both build and cache
  // it.
  if (state.dataFolder.isEmpty()) {
    const QString candidate = PerUserFolder(state.word);
    // On failure the program folder is cached, so later calls do not try again until the caches
    // are cleared.
    if (!candidate.isEmpty() && ForcePrivateFolder(candidate))
      state.dataFolder = WithDelimiter(QDir::cleanPath(candidate));
    else
      state.dataFolder = ProgramFolder();
  }
  return state.dataFolder;
}

QString DataFile(QStringView aName) {
  return DataFolder() + aName.toString();
}

QString ProgramOrDataFile(QStringView aName) {
  const QString folder = ProgramFolder();
  // Installed when the folder contains "Program Files" in any letter case, or when access()
  // reports it not writable for this process.
  const bool installed = folder.contains(u"Program Files", Qt::CaseInsensitive) ||
                         ::access(QFile::encodeName(folder).constData(), W_OK) != 0;
  return (installed ? DataFolder() : folder) + aName.toString();
}

QString TempFolder() {
  const QString folder = DataFolder() + QStringLiteral("Temp");
  if (!ForceFolders(folder)) throw std::runtime_error("Failed to create Temp directory!");
  return folder + u'/';
}

QString TempFile(QStringView aFileName) {
  // Only the file-name part is kept, so "a/b/c.png" becomes Temp/c.png.
  return TempFolder() + FileNamePart(aFileName);
}

QString AppDataFolder() {
  FolderState& state = State();
  std::lock_guard guard(state.lock);
  if (state.appDataFolder.isEmpty()) {
    // The data folder is already per user here, so both are one folder.
    const QString candidate = PerUserFolder(state.word);
    // Nothing is cached on failure, so the next call tries again.
    if (candidate.isEmpty() || !ForcePrivateFolder(candidate)) return {};
    state.appDataFolder = WithDelimiter(QDir::cleanPath(candidate));
  }
  return state.appDataFolder;
}

QString AppDataSubfolder(QStringView aName) {
  const QString base = AppDataFolder();
  if (base.isEmpty()) return {};
  const QString folder = WithDelimiter(base + aName.toString());
  return ForceFolders(folder) ? folder : QString();
}

bool ForceFolders(QStringView aPath) {
  QString path = aPath.toString();
  // Backslashes become '/' before cleanPath, so "a\b" is split into the levels "a" and "b".
  path.replace(u'\\', u'/');
  path = QDir::cleanPath(path);
  if (path.isEmpty()) return false;
  if (QFileInfo(path).isDir()) return true;
  // Each missing level in turn; stop at the first that cannot be made.
  const bool absolute = path.startsWith(u'/');
  // For "/x/y" the parts are "x" and "y", and current goes "/", "/x", "/x/y", each level made when
  // missing.
  const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
  QString current = absolute ? QStringLiteral("/") : QString();
  for (const QString& part : parts) {
    current += part;
    if (!QFileInfo(current).isDir()) {
      const QByteArray native = QFile::encodeName(current);
      if (::mkdir(native.constData(), 0777) != 0 && errno != EEXIST) return false;
      if (!QFileInfo(current).isDir()) return false;
    }
    current += u'/';
  }
  return true;
}

qint64 FileSizeOf(const QString& aFileName) {
  const QFileInfo info(aFileName);
  // Folders, missing files and unreadable files all give 0.
  return info.isFile() && info.isReadable() ? info.size() : 0;
}

QDateTime FileDateOf(const QString& aFileName) {
  const QFileInfo info(aFileName);
  const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
  return modified.isValid() ? modified : QDateTime::currentDateTime().addYears(-1);
}

QString FileNamePart(QStringView aPath) {
  // lastIndexOf gives -1 without a separator, so cut + 1 is 0 and the whole text is kept;
  // "C:\a\b.txt" gives "b.txt".
  const qsizetype cut = std::max(aPath.lastIndexOf(u'/'), aPath.lastIndexOf(u'\\'));
  const QStringView name = aPath.mid(cut + 1);
  // A path ending in a separator gives an empty name.
  if (name == u"." || name == u"..") return {};
  return name.toString();
}
