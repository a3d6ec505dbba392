/*
 * Moves a notice document and its companion files into a backup folder, later offers them back and
 * restores them. Each deletion leaves a JSON record beside the stored files. The record pairs
 * every original path with its stored file by index: the document is always index 0 and its
 * companions follow. DeleteIntoBackup writes the record through WriteRecord, and ListDeletedFiles
 * reads records back through ReadRecord. RestoreDeletedFile moves the files under one free name
 * and then removes or rewrites the record.
 */
#include "notice/deleted_files.h"

#include "base/data_folders.h"
#include "base/text_utils.h"
#include "notice/saved_notices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace {

// A record larger than this, or one listing more than kMaxRecordFiles files, is not read at all.
constexpr qint64 kMaxRecordBytes = 1024 * 1024;
constexpr int kMaxRecordFiles = 1000;

// A name already taken gets a counter after the millisecond stamp: stem + "_1.json", then
// "_2.json", and so on until a free name turns up.
QString RecordName(const QString& aBackupFolder, const QDateTime& aNow) {
  const QString stem = WithDelimiter(aBackupFolder) + QStringLiteral("odstraneno-") +
                       aNow.toString(QStringLiteral("yyyyMMdd_HHmmss_zzz"));
  QString name = stem + QStringLiteral(".json");
  for (int n = 1; QFileInfo::exists(name); ++n) name = stem + QStringLiteral("_%1.json").arg(n);
  return name;
}

// Originals and Stored must be the same length. Stored paths are written relative to the record's
// folder, and ReadRecord resolves them against that same folder. The record therefore stays valid
// when it moves together with its files.
bool WriteRecord(const TDeletedFile& aEntry) {
  QJsonArray files;
  const QDir folder = QFileInfo(aEntry.Record).absoluteDir();
  for (qsizetype i = 0; i < aEntry.Stored.size(); ++i)
    files.append(QJsonObject{{QStringLiteral("from"), aEntry.Originals[i]},
                             {QStringLiteral("to"), folder.relativeFilePath(aEntry.Stored[i])}});
  // QSaveFile replaces the record only on commit, so a failed write leaves no partial record.
  QSaveFile file(aEntry.Record);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QJsonDocument(
                 QJsonObject{{QStringLiteral("deleted"), aEntry.Time.toString(Qt::ISODateWithMs)},
                             {QStringLiteral("deceased"), aEntry.Deceased},
                             {QStringLiteral("files"), files}})
                 .toJson());
  return file.commit();
}

std::optional<TDeletedFile> ReadRecord(const QString& aRecord) {
  QFile file(aRecord);
  if (file.size() > kMaxRecordBytes || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  // An unparsable file gives an empty object. It is then rejected below because its "files" list
  // is empty.
  const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
  TDeletedFile entry;
  entry.Record = aRecord;
  entry.Time =
      QDateTime::fromString(o.value(QStringLiteral("deleted")).toString(), Qt::ISODateWithMs);
  entry.Deceased = o.value(QStringLiteral("deceased")).toString();
  const QDir folder = QFileInfo(aRecord).absoluteDir();
  const QJsonArray files = o.value(QStringLiteral("files")).toArray();
  if (files.isEmpty() || files.size() > kMaxRecordFiles) return std::nullopt;
  for (const QJsonValue& v : files) {
    const QString from = v.toObject().value(QStringLiteral("from")).toString();
    const QString to = v.toObject().value(QStringLiteral("to")).toString();
    // A stored file lies below the record's folder; anything else is not ours to move.
    const QString stored = QDir::cleanPath(folder.absoluteFilePath(to));
    // cleanPath has already folded any "..", so this prefix test sees where the stored file really
    // lies. One bad entry rejects the whole record.
    if (from.isEmpty() || to.isEmpty() || QDir::isAbsolutePath(to) ||
        !stored.startsWith(WithDelimiter(folder.absolutePath())))
      return std::nullopt;
    entry.Originals << from;
    entry.Stored << stored;
  }
  return entry;
}

// aOriginal with its document's name part replaced: "a.adresy.csv" -> "a_1.adresy.csv".
QString Renamed(const QString& aOriginal, const QString& aStem, const QString& aNewStem) {
  const QFileInfo info(aOriginal);
  const QString name = info.fileName();
  // A file whose name does not begin with the document's stem keeps its original path, even while
  // the others are renamed.
  if (!name.startsWith(aStem)) return aOriginal;
  return info.absoluteDir().filePath(aNewStem + name.mid(aStem.size()));
}

} // namespace

TDeletion DeleteIntoBackup(const QString& aFile, const std::vector<TWorkingFolder>& aFolders,
                           const QString& aBackupFolder, const QString& aDeceased,
                           const QDateTime& aNow) {
  TDeletion result;
  const QString document = QDir::cleanPath(QFileInfo(aFile).absoluteFilePath());
  // The companions are listed while the document still lies in place, before it is moved.
  const QStringList companions = NoticeCompanionFiles(document);
  const TMoveResult moved = MoveToBackup({document}, aFolders, aBackupFolder);
  // When the document itself cannot be moved, nothing else is moved. Failed then holds only the
  // document, and Entry stays empty with no record.
  if (moved.Moved.isEmpty()) {
    result.Failed << document;
    return result;
  }
  TDeletedFile& entry = result.Entry;
  entry.Time = aNow;
  entry.Deceased = aDeceased;
  entry.Originals << document;
  entry.Stored << moved.Moved.first();
  for (const QString& companion : companions) {
    const TMoveResult m = MoveToBackup({companion}, aFolders, aBackupFolder);
    // A companion that cannot be moved is reported in Failed and left out of the record, so it is
    // never offered back.
    if (m.Moved.isEmpty()) {
      result.Failed << companion;
      continue;
    }
    entry.Originals << companion;
    entry.Stored << m.Moved.first();
  }
  entry.Record = RecordName(aBackupFolder, aNow);
  // Without its record the files are still in the backup, only not offered back.
  if (!WriteRecord(entry)) entry.Record.clear();
  return result;
}

// Each Backup_* folder of aAppData is searched for odstraneno-*.json records. A record whose
// document (index 0) is no longer in the backup is skipped; Stored is never empty here, because
// ReadRecord rejects empty lists. The newest deletion comes first, and equal times are ordered by
// record path, descending.
std::vector<TDeletedFile> ListDeletedFiles(const QString& aAppData) {
  std::vector<TDeletedFile> list;
  if (aAppData.isEmpty()) return list;
  const QDir app(aAppData);
  for (const QString& backup :
       app.entryList({QStringLiteral("Backup_*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QDir folder(app.filePath(backup));
    for (const QString& name :
         folder.entryList({QStringLiteral("odstraneno-*.json")}, QDir::Files)) {
      std::optional<TDeletedFile> entry = ReadRecord(folder.filePath(name));
      if (entry && QFileInfo(entry->Stored.first()).isFile()) list.push_back(std::move(*entry));
    }
  }
  std::stable_sort(list.begin(), list.end(), [](const TDeletedFile& a, const TDeletedFile& b) {
    return a.Time != b.Time ? a.Time > b.Time : a.Record > b.Record;
  });
  return list;
}

QString DeletedFileCaption(const TDeletedFile& aEntry) {
  // value(0) gives an empty name instead of failing when the entry has no files.
  const QFileInfo document(aEntry.Originals.value(0));
  QString text = document.fileName();
  if (!aEntry.Deceased.trimmed().isEmpty())
    text += QStringLiteral(" (%1)").arg(aEntry.Deceased.trimmed());
  if (aEntry.Originals.size() > 1)
    text += QStringLiteral(" a ") + PluralCount(aEntry.Originals.size() - 1, u"další soubor",
                                                u"další soubory", u"dalších souborů");
  text += QStringLiteral(", odstraněno %1 ze složky %2")
              .arg(aEntry.Time.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                   QDir::toNativeSeparators(document.absolutePath()));
  return text;
}

// All files get one shared counter so the document and its companions keep a common stem. For
// example, with "a.kaleno" and "a.adresy.csv" both still present, they come back as "a_1.kaleno"
// and "a_1.adresy.csv". An empty or mismatched entry returns the default result.
TRestoreResult RestoreDeletedFile(const TDeletedFile& aEntry) {
  TRestoreResult result;
  if (aEntry.Originals.isEmpty() || aEntry.Originals.size() != aEntry.Stored.size()) return result;
  // One free name for the document and its companions together.
  const QFileInfo document(aEntry.Originals.first());
  const QString stem = document.completeBaseName();
  QStringList targets = aEntry.Originals;
  const auto taken = [&] {
    return std::any_of(targets.cbegin(), targets.cend(),
                       [](const QString& t) { return QFileInfo::exists(t); });
  };
  for (int n = 1; taken(); ++n) {
    // Gives up without moving anything when no counter up to 9999 frees every target.
    if (n > 9999) return result;
    const QString newStem = QStringLiteral("%1_%2").arg(stem).arg(n);
    for (qsizetype i = 0; i < targets.size(); ++i)
      targets[i] = Renamed(aEntry.Originals[i], stem, newStem);
    result.Renamed = true;
  }
  TDeletedFile remaining = aEntry;
  remaining.Originals.clear();
  remaining.Stored.clear();
  for (qsizetype i = 0; i < targets.size(); ++i) {
    const bool moved = QFileInfo(aEntry.Stored[i]).isFile() &&
                       ForceFolders(QFileInfo(targets[i]).absolutePath()) &&
                       QFile::rename(aEntry.Stored[i], targets[i]);
    // The document goes first. If it cannot be moved, nothing is moved and the record stays as it
    // was.
    if (i == 0 && !moved) return result; // the document stays, and so does the rest
    if (i == 0) result.Document = targets[i];
    if (!moved) {
      result.Failed << aEntry.Stored[i];
      remaining.Originals << aEntry.Originals[i];
      remaining.Stored << aEntry.Stored[i];
    }
  }
  // The record is deleted once every file is back. Otherwise it is rewritten with only the files
  // that failed, so a later restore offers just those again.
  if (!aEntry.Record.isEmpty()) {
    if (remaining.Stored.isEmpty())
      QFile::remove(aEntry.Record);
    else
      WriteRecord(remaining);
  }
  return result;
}
