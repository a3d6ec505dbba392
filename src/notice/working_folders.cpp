/*
 * Lists the files of the program's working folders and turns them into filtered, sorted rows for
 * the file view, builds the Czech count, question and result lines, and moves files into a dated
 * backup folder. Folder strings pass through Slashed first, and file paths are matched to them by
 * a case-insensitive prefix test in Below, so both sides are expected with forward slashes, as
 * ListFolderFiles returns them.
 */
#include "notice/working_folders.h"

#include "base/data_folders.h"
#include "base/text_utils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// FileMatches accepts only these extensions, compared in lower case.
const QStringList& ListedExtensions() {
  static const QStringList kExt = {QStringLiteral("kaleno"), QStringLiteral("jpg"),
                                   QStringLiteral("jpeg"),   QStringLiteral("png"),
                                   QStringLiteral("bmp"),    QStringLiteral("katalog")};
  return kExt;
}

// Blank input gives an empty string, which Below treats as holding no file; other input is
// trimmed, given forward slashes and passed through WithDelimiter.
QString Slashed(const QString& aFolder) {
  return aFolder.trimmed().isEmpty() ? QString()
                                     : WithDelimiter(QDir::fromNativeSeparators(aFolder.trimmed()));
}

bool Below(const QString& aFile, const QString& aFolder) {
  return !aFolder.isEmpty() && aFile.startsWith(aFolder, Qt::CaseInsensitive);
}

} // namespace

QStringList ListFolderFiles(const QString& aFolder) {
  QStringList files;
  const QString folder = Slashed(aFolder);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return files;
  // Recursive, hidden files included and symbolic links left out; paths are cleaned and then
  // sorted case-sensitively. A blank or missing folder gives an empty list.
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir::cleanPath(it.next());
  files.sort();
  return files;
}

std::vector<TWorkingFolder> WorkingFolders(const QString& aTemplates, const QString& aImages,
                                           const QString& aVzory, const QString& aKatalogy,
                                           const QString& aParte) {
  const QStringList kaleno = {QStringLiteral("kaleno")};
  std::vector<TWorkingFolder> folders = {
      {QStringLiteral("Šablony"), Slashed(aTemplates), QStringLiteral("Templates"), kaleno},
      {QStringLiteral("Obrázky"), Slashed(aImages), QStringLiteral("Images"), {}},
      {QStringLiteral("Vzory"), Slashed(aVzory), QStringLiteral("Vzory"), kaleno},
      {QStringLiteral("Katalogy"),
       Slashed(aKatalogy),
       QStringLiteral("Katalogy"),
       {QStringLiteral("katalog")}}};
  // The Parte folder is listed only when one is configured, and with its archive flag false, so
  // FilesToArchive and ArchiveQuestion pass it over.
  if (!Slashed(aParte).isEmpty())
    folders.push_back(
        {QStringLiteral("Parte"), Slashed(aParte), QStringLiteral("Parte"), kaleno, false});
  return folders;
}

QStringList FileSearchWords(const QString& aText) {
  // The words come out in SearchForm, the form FileMatches compares them with.
  return SearchForm(aText.trimmed()).split(u' ', Qt::SkipEmptyParts);
}

bool FileMatches(const QString& aFile, const QString& aFolder, const QStringList& aWords,
                 const TDeceasedNameOf& aDeceasedOf) {
  if (!Below(aFile, Slashed(aFolder))) return false;
  const QFileInfo info(aFile);
  if (!ListedExtensions().contains(info.suffix().toLower()) || !info.isFile()) return false;
  // One matching word is enough; the words are not all required. No words means every file with a
  // listed extension matches.
  if (aWords.isEmpty()) return true;
  const auto found = [&](const QString& aText) {
    return std::any_of(aWords.begin(), aWords.end(),
                       [&](const QString& w) { return aText.contains(w); });
  };
  if (found(SearchForm(info.fileName()))) return true;
  // Only .kaleno files are searched a second time, by the deceased's name the callback returns; no
  // callback or an empty name means no match.
  if (!aDeceasedOf || info.suffix().compare(u"kaleno", Qt::CaseInsensitive) != 0) return false;
  const QString deceased = aDeceasedOf(aFile);
  return !deceased.isEmpty() && found(SearchForm(deceased));
}

std::vector<TFileRow> BuildFileRows(const QStringList& aFiles, const QString& aFolder,
                                    const QStringList& aWords, TFileSort aSort, bool bReversed,
                                    const TDeceasedNameOf& aDeceasedOf) {
  const QString folder = Slashed(aFolder);
  std::vector<TFileRow> rows;
  for (const QString& file : aFiles) {
    if (!FileMatches(file, folder, aWords, aDeceasedOf)) continue;
    const QFileInfo info(file);
    // Relative is the path after the folder prefix, such as "sub/a.kaleno" for a file in a
    // subfolder.
    rows.push_back({file, file.mid(folder.size()), info.size(), info.lastModified()});
  }
  if (rows.size() < 2) return rows;
  auto byName = [](const TFileRow& a, const TFileRow& b) {
    return a.Relative.compare(b.Relative, Qt::CaseInsensitive) < 0;
  };
  // Size sorts smallest first and Date oldest first (a positive secsTo means a is earlier); ties
  // and the Name sort fall back to the case-insensitive relative path, and stable_sort keeps the
  // input order among equal names.
  std::stable_sort(rows.begin(), rows.end(), [&](const TFileRow& a, const TFileRow& b) {
    if (aSort == TFileSort::Size && a.Size != b.Size) return a.Size < b.Size;
    if (aSort == TFileSort::Date) {
      const qint64 d = a.Time.secsTo(b.Time);
      if (d != 0) return d > 0;
    }
    return byName(a, b);
  });
  // Reversing after sorting flips the tie order too, so reversed rows are the exact mirror of the
  // unreversed ones.
  if (bReversed) std::reverse(rows.begin(), rows.end());
  return rows;
}

QString FormatByteCount(qint64 aBytes) {
  QString digits = QString::number(aBytes < 0 ? -aBytes : aBytes);
  // Inserts a blank before each group of three digits from the right: 1234567 has seven digits, so
  // blanks go in at 4 and then 1, giving "1 234 567".
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u' ');
  return aBytes < 0 ? u'-' + digits : digits;
}

QString FolderCountLine(const std::vector<TFileRow>& aRows, const QString& aSearchText) {
  // A "/" in any relative path means some file came from a subfolder, which selects the longer
  // wording.
  const bool sub = std::any_of(aRows.begin(), aRows.end(),
                               [](const TFileRow& r) { return r.Relative.contains(u'/'); });
  const QString count = PluralCount(qint64(aRows.size()), u"soubor", u"soubory", u"souborů");
  QString line = sub ? QStringLiteral("složka, včetně všech pod složek, obsahuje %1").arg(count)
                     : QStringLiteral("složka obsahuje %1").arg(count);
  if (IsNotBlank(aSearchText))
    line += QStringLiteral(" pro filtr \"%1\"").arg(aSearchText.trimmed());
  return line;
}

QString WorkingBackupFolder(const QString& aAppData, const QDateTime& aTime) {
  // One folder per minute: archiving twice within the same minute uses the same folder, and
  // MoveToBackup then renames clashing files.
  return WithDelimiter(aAppData) +
         QStringLiteral("Backup_%1/").arg(aTime.toString(QStringLiteral("yyyyMMdd_HHmm")));
}

QStringList FilesToArchive(const std::vector<TWorkingFolder>& aFolders) {
  QStringList files;
  for (const TWorkingFolder& f : aFolders) {
    if (f.Folder.isEmpty() || !f.Archived) continue;
    for (const QString& file : ListFolderFiles(f.Folder))
      if ((f.Extensions.isEmpty() || f.Extensions.contains(QFileInfo(file).suffix().toLower())) &&
          !files.contains(file))
        files << file;
  }
  return files;
}

QString ArchiveQuestion(const QStringList& aFiles, const std::vector<TWorkingFolder>& aFolders) {
  // Each file counts for the deepest archived folder that holds it.
  QSet<const TWorkingFolder*> holding;
  for (const QString& file : aFiles) {
    const TWorkingFolder* best = nullptr;
    for (const TWorkingFolder& f : aFolders)
      if (f.Archived && Below(file, f.Folder) && (!best || f.Folder.size() > best->Folder.size()))
        best = &f;
    if (best) holding.insert(best);
  }
  const qsizetype n = holding.size();
  // A count of zero, when no file lies in an archived folder, falls through to the numbered
  // wording.
  const QString where = n == 1   ? QStringLiteral("v jedné složce")
                        : n == 2 ? QStringLiteral("ve dvou složkách")
                        : n == 3 ? QStringLiteral("ve třech složkách")
                        : n == 4 ? QStringLiteral("ve čtyřech složkách")
                                 : QStringLiteral("v %1 složkách").arg(n);
  return QStringLiteral("Opravdu chcete vymazat %1 %2?")
      .arg(PluralCount(aFiles.size(), u"soubor", u"soubory", u"souborů"), where);
}

QString ArchivedMessage(qsizetype aCount, const QString& aBackupFolder) {
  return QStringLiteral("Program archivoval %1 do složky %2")
      .arg(PluralCount(aCount, u"soubor", u"soubory", u"souborů"),
           QDir::toNativeSeparators(aBackupFolder));
}

TMoveResult MoveToBackup(const QStringList& aFiles, const std::vector<TWorkingFolder>& aFolders,
                         const QString& aBackupFolder) {
  // Tested in this order, so a folder inside another is not taken for it.
  std::vector<const TWorkingFolder*> order;
  // The first match wins, so this order decides which Backup name a file lying under two matching
  // folders is filed under.
  for (const char16_t* b : {u"Images", u"Vzory", u"Templates", u"Katalogy", u"Parte"})
    for (const TWorkingFolder& f : aFolders)
      if (f.Backup == b) order.push_back(&f);
  TMoveResult result;
  const QString backup = WithDelimiter(aBackupFolder);
  for (const QString& file : aFiles) {
    QString target = backup + QFileInfo(file).fileName();
    for (const TWorkingFolder* f : order)
      if (Below(file, f->Folder)) {
        target = backup + f->Backup + u'/' + file.mid(f->Folder.size());
        break;
      }
    const QFileInfo info(target);
    // info stays on the first target, so numbers replace rather than pile up: with "a.png" taken,
    // the next tries are "a_1.png", "a_2.png" and so on.
    for (int n = 1; QFileInfo::exists(target); ++n)
      target = info.absolutePath() + u'/' +
               QStringLiteral("%1_%2").arg(info.completeBaseName()).arg(n) +
               (info.suffix().isEmpty() ? QString() : u'.' + info.suffix());
    // A file goes to Failed when it is no longer a file, its target folder cannot be created or
    // the rename fails; Moved holds target paths, Failed the source paths.
    if (QFileInfo(file).isFile() && ForceFolders(QFileInfo(target).absolutePath()) &&
        QFile::rename(file, target))
      result.Moved << target;
    else
      result.Failed << file;
  }
  return result;
}

// Gives the same status for every file, whatever its name.
QString TUnlinkedCloud::FileStatus(const QString&) const {
  return QStringLiteral("nepropojeno");
}
