/*
 * Searches the computer's folders for picture files whose names contain a text, in time slices
 * driven by the caller. The constructor queues the start folders and then the roots. Each Step
 * takes folders from the front of the queue and reads them with ReadFolder, which records matching
 * pictures and puts the folder's subfolders at the front, so a folder's subtree is searched before
 * the next queued folder. Enqueue refuses pseudo areas, the skipped folders and any folder whose
 * device:inode key was already queued, so a folder reached twice is read once. The known picture
 * folders are kept in a text file, one per line.
 */
#include "notice/picture_search.h"

#include "base/data_folders.h"
#include "base/text_utils.h"
#include "graphics/image_thumbnails.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QStorageInfo>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

// The trailing slash lets ReadFolder append entry names directly and makes folder strings
// comparable with fSkipped; an empty folder stays empty, so Enqueue refuses it.
QString Slashed(const QString& aFolder) {
  QString f = QDir::fromNativeSeparators(aFolder.trimmed());
  if (!f.isEmpty() && !f.endsWith(u'/')) f += u'/';
  return f;
}

// Identity of a folder that a second path to it (a bind mount, a root given
// twice) shares; empty when it cannot be examined or is no real folder.
QString FolderKey(const QString& aFolder) {
  // lstat does not follow a symbolic link, so a link to a folder is not S_ISDIR here and gets no
  // key; Enqueue then never queues it.
  struct stat st {};
  if (::lstat(QFile::encodeName(aFolder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
}

} // namespace

TPictureSearch::TPictureSearch(const QString& aText, const QStringList& aStartFolders,
                               const QStringList& aRoots)
    : fText(SearchForm(aText.trimmed())) {
  fSkipped << ImageThumbnailFolder() << Slashed(TempFolder());
  // Drops the empty entries left when either folder is not known.
  fSkipped.removeAll(QString());
  // Start folders go to the back before the roots, so they are read first; a root that reaches
  // them again finds their key already in fVisited.
  for (const QString& f : aStartFolders) Enqueue(Slashed(f), false);
  for (const QString& f : aRoots) Enqueue(Slashed(f), false);
}

QStringList TPictureSearch::ComputerRoots() {
  static const QStringList kPseudo = {
      QStringLiteral("proc"),       QStringLiteral("sysfs"),       QStringLiteral("devtmpfs"),
      QStringLiteral("devpts"),     QStringLiteral("cgroup"),      QStringLiteral("cgroup2"),
      QStringLiteral("securityfs"), QStringLiteral("debugfs"),     QStringLiteral("tracefs"),
      QStringLiteral("pstore"),     QStringLiteral("bpf"),         QStringLiteral("mqueue"),
      QStringLiteral("hugetlbfs"),  QStringLiteral("fusectl"),     QStringLiteral("configfs"),
      QStringLiteral("autofs"),     QStringLiteral("binfmt_misc"), QStringLiteral("efivarfs"),
      QStringLiteral("nsfs"),       QStringLiteral("ramfs"),       QStringLiteral("squashfs"),
      QStringLiteral("rpc_pipefs"), QStringLiteral("selinuxfs"),   QStringLiteral("devfs")};
  QStringList roots;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady()) continue;
    // File system types are compared in lower case against kPseudo.
    if (kPseudo.contains(QString::fromLatin1(volume.fileSystemType()).toLower())) continue;
    const QString root = Slashed(volume.rootPath());
    // A mount below /proc, /sys, /dev or /run is left out even when its type is a real one; a root
    // path listed twice is kept once.
    if (IsPseudoPath(root) || roots.contains(root)) continue;
    roots << root;
  }
  roots.sort();
  return roots;
}

bool TPictureSearch::IsPseudoPath(const QString& aFolder) {
  // Compared with the trailing slash, so "/proc" itself counts as pseudo but "/process" does not.
  const QString f = Slashed(aFolder);
  for (const char* area : {"/proc/", "/sys/", "/dev/", "/run/"})
    if (f.startsWith(QLatin1String(area))) return true;
  return false;
}

bool TPictureSearch::IsPictureName(const QString& aFileName) {
  // Only the text after the last dot counts, case-insensitively: "Photo.JPG" matches,
  // "photo.jpg.txt" does not.
  const qsizetype dot = aFileName.lastIndexOf(u'.');
  if (dot < 0) return false;
  const QStringView ext = QStringView(aFileName).mid(dot + 1);
  for (const char* e : {"jpg", "jpeg", "png", "bmp"})
    if (ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0) return true;
  return false;
}

void TPictureSearch::Enqueue(const QString& aFolder, bool bFront) {
  if (aFolder.isEmpty() || IsPseudoPath(aFolder) || fSkipped.contains(aFolder)) return;
  const QString key = FolderKey(aFolder);
  // The key goes into fVisited when the folder is queued, not when it is read, so a second path to
  // a waiting folder is refused too.
  if (key.isEmpty() || fVisited.contains(key)) return;
  fVisited.insert(key);
  if (bFront)
    fQueue.push_front(aFolder);
  else
    fQueue.push_back(aFolder);
}

bool TPictureSearch::Step(int aMilliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (!fCancelled && !fQueue.empty()) {
    const QString folder = fQueue.front();
    fQueue.pop_front();
    ReadFolder(folder);
    // The clock is checked after each folder, so every Step reads at least one folder even for
    // zero milliseconds, and one large folder can overrun the slice.
    if (clock.elapsed() >= aMilliseconds) break;
  }
  return Running();
}

void TPictureSearch::ReadFolder(const QString& aFolder) {
  // Set before opening, so progress also shows a folder that turns out to be unreadable.
  fCurrent = aFolder;
  DIR* dir = ::opendir(QFile::encodeName(aFolder).constData());
  if (!dir) {
    ++fUnreadable;
    return;
  }
  ++fRead;
  QStringList subfolders;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.') continue; // ".", ".." and hidden entries
    unsigned char type = entry->d_type;
    // Entries that lstat cannot examine are skipped; anything neither folder nor regular file is
    // treated as a link and ignored below.
    if (type == DT_UNKNOWN) {
      // Some file systems do not say; lstat never follows a link.
      struct stat st {};
      const QByteArray path = QFile::encodeName(aFolder) + name;
      if (::lstat(path.constData(), &st) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
    }
    if (type == DT_DIR) {
      subfolders << aFolder + QFile::decodeName(name) + u'/';
    } else if (type == DT_REG) {
      const QString file = QFile::decodeName(name);
      // An empty search text accepts every picture name.
      if (IsPictureName(file) && (fText.isEmpty() || SearchForm(file).contains(fText))) {
        fFound << aFolder + file;
        found = true;
      }
    }
  }
  ::closedir(dir);
  if (found) fPictureFolders << aFolder;
  subfolders.sort();
  // Pushed to the front in reverse order so they end up ascending: subfolders "a/" and "b/" push
  // "b/" then "a/", and "a/" is read next.
  for (auto it = subfolders.crbegin(); it != subfolders.crend(); ++it) Enqueue(*it, true);
}

void TPictureSearch::Cancel() {
  fCancelled = true;
  // Emptying the queue makes Running false at once, even in the middle of a caller's loop.
  fQueue.clear();
}

QStringList TPictureSearch::TakeNew() {
  const QStringList fresh = fFound.mid(fNewFrom);
  // Remembers how far TakeNew has handed out, so each picture is returned once.
  fNewFrom = fFound.size();
  return fresh;
}

QStringList LoadKnownPictureFolders(const QString& aFileName) {
  QStringList folders;
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return folders;
  for (const QByteArray& line : file.readAll().split('\n')) {
    // Trimming removes blanks and carriage returns; blank lines and repeated folders are dropped.
    const QString folder = QString::fromUtf8(line).trimmed();
    if (!folder.isEmpty() && !folders.contains(folder)) folders << folder;
  }
  return folders;
}

bool SaveKnownPictureFolders(const QString& aFileName, const QStringList& aFolders) {
  QSaveFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // QSaveFile replaces the file only when commit succeeds, so a failed write leaves the old list
  // whole.
  file.write(aFolders.join(u'\n').toUtf8() + '\n');
  return file.commit();
}
