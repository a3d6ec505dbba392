/*
 * Keeps five local folders in step with one storage area named by a code. RunPass loads the
 * per-code record of known names and hashes, then scans and hashes the local files and publishes
 * that list under fLock. It then accepts a whole listing and goes through its entries newest
 * first, moving aside files deleted elsewhere and downloading missing ones (clashing edits keep
 * both versions). An upload pass follows, packing the next file on a second thread while the
 * current one is sent, and the record is saved at the end. fPassLock makes RunPass, DeleteFile and
 * ReplaceFile run one at a time; Files and FindFile only take fLock.
 */
#include "net/cloud_sync.h"

#include "net/sha256.h"
#include "net/web_update.h"

#include "base/compressed_text.h"
#include "base/debug_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSysInfo>
#include <QTimeZone>
#include <QUrl>

#include <chrono>
#include <future>

namespace {

// Applied only by Scan: a received file or one given to DeleteFile or ReplaceFile is not measured
// against it.
constexpr qint64 kSmallestFile = 33; // files of 32 bytes or less are not synchronised
// Larger files are not synchronised: their stored text would pass the bodies
// the service and the client accept.
constexpr qint64 kLargestFile = 20LL * 1024 * 1024;
// Copies set aside by replacements, kept per file; older ones are removed.
constexpr int kKeptAside = 3;
// HashText keeps this many hex digits of the SHA-256 digest, and IsLegacyCloudHash treats any
// other length as the earlier form.
constexpr int kHashDigits = 32; // 128 bits
// Fixed-width digits, so comparing two stamps as strings orders them in time; RunPass's sort and
// its clamp to now rely on this.
const QString kDateFormat = QStringLiteral("yyyyMMddHHmmss");

// Adds the UTF-16 code units, e.g. "AB" gives 65 + 66 = 131.
quint32 Sum16(QStringView aText) {
  quint32 sum = 0;
  for (QChar c : aText) sum += c.unicode();
  return sum;
}

// The parts of a downloaded stored text. Size stays -1 until ParseStoredText reads FILESIZE.
struct TStoredText {
  QString Hash, FileName, Date;
  qint64 Size = -1;
  QByteArray Content; // the compressed text after the header lines
};

// Expects exactly the five header lines in this fixed order, each ended by LF. A missing line,
// keys out of order, a version other than V1, or a FILESIZE that is not a number from 0 to
// kLargestFile gives nothing. Everything after the fifth line is Content, unchecked here; Download
// decompresses it and checks its hash.
std::optional<TStoredText> ParseStoredText(const QByteArray& aText) {
  static const char* const kKeys[] = {
      "VERSION=", "FILEHASH=", "FILENAME=", "FILESIZE=", "FILEDATE="};
  TStoredText stored;
  qsizetype pos = 0;
  QByteArray values[5];
  for (int i = 0; i < 5; ++i) {
    const qsizetype eol = aText.indexOf('\n', pos);
    if (eol < 0) return std::nullopt;
    QByteArray line = aText.mid(pos, eol - pos);
    // CloudFileText ends its header lines with CR LF, and a bare LF is accepted too.
    if (line.endsWith('\r')) line.chop(1);
    if (!line.startsWith(kKeys[i])) return std::nullopt;
    // The value is everything after the key, spaces included.
    values[i] = line.mid(qstrlen(kKeys[i]));
    pos = eol + 1;
  }
  if (values[0] != "V1") return std::nullopt;
  bool ok = false;
  stored.Hash = QString::fromUtf8(values[1]);
  stored.FileName = QString::fromUtf8(values[2]);
  stored.Size = values[3].toLongLong(&ok);
  // The value may carry ",,OFFICE" after its 14 digits; ParseFileDate reads only the digits, and
  // Download takes the office from the third comma-separated field.
  stored.Date = QString::fromLatin1(values[4]);
  if (!ok || stored.Size < 0 || stored.Size > kLargestFile) return std::nullopt;
  stored.Content = aText.mid(pos);
  return stored;
}

// "HASH.SIZE.cloudFile" -> hash and size.
bool SplitCloudName(const QString& aName, QString& aHash, qint64& aSize) {
  // E.g. "ab12.4096.cloudFile" gives hash "ab12" and size 4096, while "a.b.4096.cloudFile" (four
  // parts) and a negative size are rejected. aHash and aSize are set even when the result is
  // false.
  const QStringList parts = aName.split(u'.');
  if (parts.size() != 3 || parts[2] != u"cloudFile" || parts[0].isEmpty()) return false;
  bool ok = false;
  aSize = parts[1].toLongLong(&ok);
  aHash = parts[0];
  return ok && aSize >= 0;
}

// "1 234 567": sizes in the messages for the user.
QString SpacedNumber(qint64 aValue) {
  QString digits = QString::number(aValue);
  // Inserts from the right so earlier insertions don't move later positions: 1234567 gets a space
  // at 4 ("1234 567"), then at 1 ("1 234 567"), then i is -2 and the loop ends.
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u' ');
  return digits;
}

QDateTime ParseFileDate(const QString& aText) {
  // Reads only the first 14 characters, as UTC. Unreadable text gives an invalid time, which
  // Download refuses.
  QDateTime time = QDateTime::fromString(aText.left(14), kDateFormat);
  if (time.isValid()) time.setTimeZone(QTimeZone::utc());
  return time;
}

// Whole seconds, so a local time with milliseconds equals a 14-digit stamp of the same second.
qint64 Seconds(const QDateTime& aTime) {
  return aTime.toSecsSinceEpoch();
}

// A free name beside aFileName with "~" after its extension.
QString AsideName(const QString& aFileName) {
  // E.g. "plan.kaleno" gives "plan.kaleno~", then "~2", "~3" and so on. A symbolic link counts as
  // taken even when its target is missing.
  QString name = aFileName + u'~';
  for (int i = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++i)
    name = aFileName + u'~' + QString::number(i);
  return name;
}

bool IsPictureName(const QString& aFileName) {
  // Case-insensitive, and the same four extensions that Scan collects for Images.
  const QString extension = QFileInfo(aFileName).suffix().toLower();
  return extension == u"png" || extension == u"jpg" || extension == u"jpeg" || extension == u"bmp";
}

// Keeps the newest kKeptAside copies "NAME~", "NAME~2", ... of aFileName.
void PruneAside(const QString& aFileName) {
  // Counts only siblings named "NAME~" or "NAME~" plus digits that are not links. They are sorted
  // newest first by modification time, and every copy after the third is removed, e.g. five copies
  // lose their two oldest.
  const QFileInfo info(aFileName);
  const QString prefix = info.fileName() + u'~';
  QFileInfoList copies;
  for (const QFileInfo& f :
       QDir(info.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (!f.fileName().startsWith(prefix) || f.isSymLink()) continue;
    const QString rest = f.fileName().mid(prefix.size());
    bool number = rest.isEmpty();
    // The number itself is unused: the call only tests that the rest is all digits.
    if (!number) rest.toUInt(&number);
    if (number) copies << f;
  }
  if (copies.size() <= kKeptAside) return;
  std::sort(copies.begin(), copies.end(), [](const QFileInfo& a, const QFileInfo& b) {
    return a.lastModified() > b.lastModified();
  });
  for (qsizetype i = kKeptAside; i < copies.size(); ++i) QFile::remove(copies[i].filePath());
}

// "NAME (OFFICE, dd.MM.yyyy HH:mm).EXT" beside aFileName, free.
QString ConflictName(const QString& aFileName, QString aOffice, const QDateTime& aTime) {
  // Drops control characters, characters not allowed in file names, and parentheses (which enclose
  // the office in the name), then collapses whitespace. An office left empty falls back to a fixed
  // label, and at most 60 characters are used. E.g. "plan.kaleno" from office "North" becomes
  // "plan (North, dd.MM.yyyy HH:mm).kaleno" in local time, with " 2", " 3"… before the extension
  // when that name is taken.
  aOffice.removeIf(
      [](QChar c) { return c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|()").contains(c); });
  aOffice = aOffice.simplified();
  if (aOffice.isEmpty()) aOffice = QStringLiteral("jiná kancelář");
  const QFileInfo info(aFileName);
  const QString stem = QStringLiteral("%1 (%2, %3)")
                           .arg(info.completeBaseName(), aOffice.left(60),
                                aTime.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
  // For "a.b.c" the stem uses "a.b" and the extension is ".c". A name without a suffix gets no
  // dot.
  const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
  QString name = info.dir().filePath(stem + extension);
  for (int i = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++i)
    name = info.dir().filePath(stem + u' ' + QString::number(i) + extension);
  return name;
}

// QSaveFile writes beside the target and replaces it only on commit, so a failed write leaves the
// old file whole. The time is then set through a second open, and failing to set it still returns
// true. An invalid aTime leaves the time of writing.
bool WriteWithTime(const QString& aFileName, const QByteArray& aBytes, const QDateTime& aTime) {
  QSaveFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(aBytes) != aBytes.size() || !file.commit())
    return false;
  QFile stamp(aFileName);
  if (aTime.isValid() && stamp.open(QIODevice::Append))
    stamp.setFileTime(aTime, QFileDevice::FileModificationTime);
  return true;
}

} // namespace

// --- helpers ---------------------------------------------------------------------

TCloudFolders TCloudFolders::InDataFolder(const QString& aDataFolder) {
  // Absolute, without a trailing slash, so the five folders are plain "ROOT/NAME" paths that
  // CategoryFor can compare by prefix.
  QString root = QFileInfo(aDataFolder).absoluteFilePath();
  if (root.endsWith(u'/')) root.chop(1);
  TCloudFolders folders;
  folders.Images = root + QStringLiteral("/Images");
  folders.Vzory = root + QStringLiteral("/Vzory");
  folders.Templates = root + QStringLiteral("/Template");
  folders.Katalogy = root + QStringLiteral("/Katalogy");
  folders.Parte = root + QStringLiteral("/Parte");
  return folders;
}

// The name SplitCloudName takes apart. byName, fKnown and the listing are all keyed by it.
QString TCloudFile::CloudName() const {
  return QStringLiteral("%1.%2.cloudFile").arg(Hash).arg(Size);
}

QByteArray CloudPackedText(const QByteArray& aBytes) {
  return CompressToAsciiText(aBytes);
}

namespace {

// The name is lower-cased so the hash doesn't depend on its case. The NUL byte after it keeps the
// name and the content apart, e.g. name "ab" with content "c" hashes differently from "a" with
// "bc".
void AddSentName(TSha256& aHash, const QString& aSentName) {
  aHash.Add(aSentName.toLower().toUtf8());
  aHash.Add(QByteArrayView("\0", 1));
}

// The first 32 hex digits of the digest, i.e. 128 bits.
QString HashText(TSha256& aHash) {
  return QString::fromLatin1(aHash.Result().toHex().left(kHashDigits));
}

} // namespace

// Gives the same value Examine computes by streaming the file, since both feed the lower-cased
// sent name, a NUL, and then the bytes.
QString CloudFileHash(const QByteArray& aBytes, const QString& aSentName) {
  TSha256 sha;
  AddSentName(sha, aSentName);
  sha.Add(aBytes);
  return HashText(sha);
}

// Two 32-bit numbers in hex make at most 16 digits, never 32, so IsLegacyCloudHash always tells
// these names apart.
QString LegacyCloudFileHash(const QByteArray& aBytes) {
  // Earlier versions packed every file at the fastest compression; their
  // names were made of that text.
  const QByteArray packed = CompressStringToText(aBytes, true).toLatin1();
  const quint32 word = 13u * Sum16(u"Kaleno");
  // The packed text is ASCII: its bytes are its UTF-16 code units.
  quint32 sum = 0;
  // Both this sum and the product below wrap at 32 bits.
  for (char c : packed) sum += quint8(c);
  return QString::asprintf("%x%x", word, 81u * sum);
}

// Any length but 32, the empty string included, counts as the earlier form.
bool IsLegacyCloudHash(const QString& aHash) {
  return aHash.size() != kHashDigits;
}

// Varar and Parte files are stored as ".kaleno" locally but sent as ".partfile" and ".parte", e.g.
// Parte "x.kaleno" is sent as "x.parte". That is how TargetFor on a receiving side routes them
// back to their folders. Other categories send the bare file name, without its folders.
QString CloudSentName(const TCloudFile& aFile) {
  const QString name = QFileInfo(aFile.FileName).fileName();
  if (aFile.Category == u"Varar") return QFileInfo(name).completeBaseName() + ".partfile";
  if (aFile.Category == u"Parte") return QFileInfo(name).completeBaseName() + ".parte";
  return name;
}

// Packs all of aBytes and leaves out the office.
QByteArray CloudFileText(const TCloudFile& aFile, const QByteArray& aBytes) {
  return CloudFileText(aFile, aBytes.size(), CloudPackedText(aBytes));
}

// The header carries the hash, the sent name, the unpacked size and the UTC date, with the packed
// text after it. An office is appended as ",,OFFICE", percent-encoded so commas in it can't shift
// the fields.
QByteArray CloudFileText(const TCloudFile& aFile, qint64 aSize, const QByteArray& aPacked,
                         const QString& aOffice) {
  QByteArray date = aFile.Modified.toUTC().toString(kDateFormat).toLatin1();
  // Readers take the first 14 characters as the date; the office follows.
  if (!aOffice.trimmed().isEmpty()) date += ",," + QUrl::toPercentEncoding(aOffice.trimmed());
  QByteArray text = "VERSION=V1\r\nFILEHASH=" + aFile.Hash.toUtf8() +
                    "\r\nFILENAME=" + CloudSentName(aFile).toUtf8() +
                    "\r\nFILESIZE=" + QByteArray::number(aSize) + "\r\nFILEDATE=" + date + "\r\n";
  text += aPacked;
  return text;
}

// 24 to 40 characters, with no control characters, no path or drive separators, no quotes, no dot,
// no dash and no space.
bool ValidCloudCode(const QString& aCode) {
  if (aCode.size() < 24 || aCode.size() > 40) return false;
  for (QChar c : aCode)
    if (QStringLiteral("- \\/\"':.").contains(c) || c.unicode() < 32) return false;
  return true;
}

// --- the pass --------------------------------------------------------------------

TCloudSync::TCloudSync(TOptions aOptions) : fOptions(std::move(aOptions)), fClient(fOptions.Http) {
  // The endpoint functions append paths straight to Base, so it must end in "/". A blank office
  // becomes the host name, so conflict names and uploaded texts always carry one.
  if (!fOptions.Base.endsWith(u'/')) fOptions.Base += u'/';
  if (fOptions.Office.trimmed().isEmpty()) fOptions.Office = QSysInfo::machineHostName();
}

// The first 16 hex digits of the code's SHA-256 name the file, so each area keeps its own record
// and the code itself never appears in the file name.
QString TCloudSync::KnownFilesFile() const {
  const QByteArray key =
      QCryptographicHash::hash(fOptions.Code.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  return fOptions.KnownFilesFolder + QStringLiteral("/cloud-") + QString::fromLatin1(key) +
         QStringLiteral(".known");
}

// Every occurrence of the code in the text is replaced by its masked form before logging.
void TCloudSync::Log(const QString& aText) const {
  const QString masked = MaskedCode(fOptions.Code);
  QString text = aText;
  // A message from the network layer may quote an address with the code in it.
  if (!fOptions.Code.isEmpty()) text.replace(fOptions.Code, masked);
  DebugLog(u"VeverAdaze", masked + u' ' + text);
}

void TCloudSync::Progress(const QString& aText) const {
  Log(aText);
  if (fOptions.Progress) fOptions.Progress(aText);
}

// Waits in 50 ms steps up to RequestPauseMs and checks cancellation at each step, so a cancel ends
// the wait within about 50 ms. A pause of zero or less doesn't wait.
void TCloudSync::Pause() {
  for (int waited = 0; waited < fOptions.RequestPauseMs; waited += 50) {
    if (fOptions.Http.Cancelled && fOptions.Http.Cancelled()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Reads the record only once per object, and a missing file leaves both maps empty. "K" lines map
// a cloud name to a local path. "H" lines cache path, size, modification time in milliseconds and
// hash, and those holding an earlier-form hash are dropped, so the file is hashed again. Malformed
// lines are ignored.
void TCloudSync::LoadKnown() {
  if (fKnownLoaded) return;
  fKnownLoaded = true;
  QFile file(KnownFilesFile());
  if (!file.open(QIODevice::ReadOnly)) return;
  while (!file.atEnd()) {
    const QStringList f = QString::fromUtf8(file.readLine(8192)).trimmed().split(u'\t');
    // SaveKnown writes a refused name as "K\tNAME\t", which trimming turns into two fields: the
    // branch below.
    if (f.size() == 3 && f[0] == u"K")
      fKnown.insert(f[1], {f[2]});
    else if (f.size() == 2 && f[0] == u"K")
      fKnown.insert(f[1], {}); // refused: not for any synchronised folder
    else if (f.size() == 5 && f[0] == u"H" && !IsLegacyCloudHash(f[4]))
      fHashes.insert(f[1], {f[2].toLongLong(), f[3].toLongLong(), f[4]});
  }
}

// Rewrites the whole record, readable by the owner only. Nothing is written when the file can't be
// opened, and a failed commit keeps the previous record.
void TCloudSync::SaveKnown() {
  QByteArray text;
  for (auto it = fKnown.cbegin(); it != fKnown.cend(); ++it)
    text += "K\t" + it.key().toUtf8() + '\t' + it->LocalFile.toUtf8() + '\n';
  for (auto it = fHashes.cbegin(); it != fHashes.cend(); ++it)
    text += "H\t" + it.key().toUtf8() + '\t' + QByteArray::number(it->Size) + '\t' +
            QByteArray::number(it->Modified) + '\t' + it->Hash.toUtf8() + '\n';
  QDir().mkpath(fOptions.KnownFilesFolder);
  QSaveFile file(KnownFilesFile());
  if (!file.open(QIODevice::WriteOnly)) return;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  file.write(text);
  if (!file.commit()) Log(QStringLiteral("cannot write the known files"));
}

// Takes size and time from disk and returns false for non-files, empty files, files over
// kLargestFile and unreadable ones. When the cache holds the same size and modification time in
// milliseconds its hash is reused; otherwise the file is streamed through SHA-256 after its sent
// name and the result is cached. The hash therefore depends on Category through CloudSentName, so
// Category must be set first.
bool TCloudSync::Examine(TCloudFile& aFile) {
  const QFileInfo info(aFile.FileName);
  aFile.Size = info.size();
  aFile.Modified = info.lastModified();
  if (!info.isFile() || aFile.Size < 1) return false;
  const qint64 modified = aFile.Modified.toMSecsSinceEpoch();
  const auto cached = fHashes.constFind(aFile.FileName);
  if (cached != fHashes.cend() && cached->Size == aFile.Size && cached->Modified == modified) {
    aFile.Hash = cached->Hash;
  } else {
    QFile file(aFile.FileName);
    if (aFile.Size > kLargestFile || !file.open(QIODevice::ReadOnly)) return false;
    TSha256 sha;
    AddSentName(sha, CloudSentName(aFile));
    if (!sha.Add(file)) return false;
    aFile.Hash = HashText(sha);
    fHashes.insert(aFile.FileName, {aFile.Size, modified, aFile.Hash});
  }
  // A status of "?" becomes "LF"; any other status is left as it is.
  if (aFile.Status == u"?") aFile.Status = QStringLiteral("LF");
  return true;
}

// Lists candidate files, recursing into subfolders, without reading or hashing them. A missing
// folder or one not configured is skipped.
QList<TCloudFile> TCloudSync::Scan() {
  struct TSource {
    QString Folder, Category;
    QStringList Patterns;
  };
  const TSource sources[] = {
      {fOptions.Folders.Images,
       QStringLiteral("Images"),
       {QStringLiteral("*.jpg"), QStringLiteral("*.png"), QStringLiteral("*.jpeg"),
        QStringLiteral("*.bmp")}},
      {fOptions.Folders.Vzory, QStringLiteral("Varar"), {QStringLiteral("*.kaleno")}},
      // Saved notices: the document only; its address list (".adresy.csv") stays here.
      {fOptions.Folders.Parte, QStringLiteral("Parte"), {QStringLiteral("*.kaleno")}},
      {fOptions.Folders.Templates, QStringLiteral("Templates"), {QStringLiteral("*.kaleno")}},
      {fOptions.Folders.Katalogy, QStringLiteral("Katalogy"), {QStringLiteral("*.katalog")}},
  };
  QList<TCloudFile> files;
  QSet<QString> seen;
  for (const TSource& source : sources) {
    if (source.Folder.isEmpty() || !QFileInfo(source.Folder).isDir()) continue;
    QDirIterator it(source.Folder, source.Patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      const QFileInfo info = it.fileInfo();
      if (info.size() < kSmallestFile) continue;
      // Received files land in the folder's top level under their bare name, so of two files with
      // one name (in any case) in one category only the first found is listed.
      const QString key = source.Category + u'/' + info.fileName().toLower();
      if (seen.contains(key)) continue;
      seen.insert(key);
      TCloudFile file;
      file.FileName = info.absoluteFilePath();
      file.Category = source.Category;
      files.append(file);
    }
  }
  return files;
}

// Uses only the last component after "/" or "\\", trimmed, and refuses "", ".", ".." and names
// with control characters. The extension chooses folder and category, and ".partfile" and ".parte"
// turn back into ".kaleno", e.g. "sub\\x.parte" gives PARTE_FOLDER/x.kaleno. Any other extension
// gives "". aCategory must point somewhere whenever the extension is recognised.
QString TCloudSync::TargetFor(const QString& aName, QString* aCategory) const {
  // Only the last component of a name from the network is used.
  QString name = aName.section(u'/', -1).section(u'\\', -1).trimmed();
  if (name.isEmpty() || name == u"." || name == u"..") return {};
  for (QChar c : name)
    if (c.unicode() < 32) return {};
  const QString extension = QFileInfo(name).suffix().toLower();
  QString folder;
  // Only the synchronised folders receive anything: a text library, settings
  // or anything else from the network is refused (it would replace the
  // office's own files).
  if (IsPictureName(name)) {
    folder = fOptions.Folders.Images;
    *aCategory = QStringLiteral("Images");
  } else if (extension == u"partfile") {
    folder = fOptions.Folders.Vzory;
    *aCategory = QStringLiteral("Varar");
    name = QFileInfo(name).completeBaseName() + QStringLiteral(".kaleno");
  } else if (extension == u"parte") {
    folder = fOptions.Folders.Parte;
    *aCategory = QStringLiteral("Parte");
    name = QFileInfo(name).completeBaseName() + QStringLiteral(".kaleno");
  } else if (extension == u"kaleno") {
    folder = fOptions.Folders.Templates;
    *aCategory = QStringLiteral("Templates");
  } else if (extension == u"katalog") {
    folder = fOptions.Folders.Katalogy;
    *aCategory = QStringLiteral("Katalogy");
  } else {
    return {};
  }
  // The folder is created when missing; if that fails, the name is refused.
  if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  if (canonical.isEmpty()) return {};
  const QString target = canonical + u'/' + name;
  // The target's directory, resolved through links, must be the resolved folder itself, or the
  // name is refused.
  if (QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath() != canonical) return {};
  return target;
}

// Tests both the absolute and the resolved form of each folder, so a path given through a link or
// around it still matches. The "/" after the root keeps "…/Images2/x" from matching "…/Images".
// The first matching folder in this order wins, and a file in none gives "".
QString TCloudSync::CategoryFor(const QString& aFileName) const {
  const QString file = QFileInfo(aFileName).absoluteFilePath();
  const std::pair<const QString*, const char*> folders[] = {
      {&fOptions.Folders.Images, "Images"},
      {&fOptions.Folders.Vzory, "Varar"},
      {&fOptions.Folders.Parte, "Parte"},
      {&fOptions.Folders.Templates, "Templates"},
      {&fOptions.Folders.Katalogy, "Katalogy"}};
  for (const auto& [folder, category] : folders) {
    if (folder->isEmpty()) continue;
    const QString canonical = QFileInfo(*folder).canonicalFilePath();
    for (const QString& root : {QFileInfo(*folder).absoluteFilePath(), canonical})
      if (!root.isEmpty() && file.startsWith(root + u'/')) return QString::fromLatin1(category);
  }
  return {};
}

// A 32-digit hash is compared with aLocal.Hash, ignoring case, so aLocal must have been examined.
// An earlier-form hash makes the whole file be read again and hashed by that rule.
bool TCloudSync::ContentMatches(const TCloudFile& aLocal, const QString& aHash) {
  if (!IsLegacyCloudHash(aHash)) return aLocal.Hash.compare(aHash, Qt::CaseInsensitive) == 0;
  // A name of the earlier form: checked by its own rule (rare, so not cached).
  QFile file(aLocal.FileName);
  if (aLocal.Size > kLargestFile || !file.open(QIODevice::ReadOnly)) return false;
  return LegacyCloudFileHash(file.readAll()).compare(aHash, Qt::CaseInsensitive) == 0;
}

// True when the record maps this content's cloud name to this path, or maps an earlier-form name
// of the same size and matching content to it. A file never sent or received here, or changed
// since, gives false, and Download then treats a clash with it as an edit made on both sides.
bool TCloudSync::KnownAsSynchronised(const TCloudFile& aLocal) {
  const auto own = fKnown.constFind(aLocal.CloudName());
  if (own != fKnown.cend() && own->LocalFile == aLocal.FileName) return true;
  for (auto it = fKnown.cbegin(); it != fKnown.cend(); ++it) {
    if (it->LocalFile != aLocal.FileName) continue;
    QString hash;
    qint64 size = 0;
    if (SplitCloudName(it.key(), hash, size) && size == aLocal.Size && IsLegacyCloudHash(hash) &&
        ContentMatches(aLocal, hash))
      return true;
  }
  return false;
}

// Matches by exact path.
void TCloudSync::AddLocal(const TCloudFile& aFile) {
  std::lock_guard lock(fLock);
  // Replaced in place: the pass keeps indices into the list.
  const auto same = std::find_if(fFiles.begin(), fFiles.end(),
                                 [&](const TCloudFile& f) { return f.FileName == aFile.FileName; });
  if (same != fFiles.end())
    *same = aFile;
  else
    fFiles.append(aFile);
}

// Fetches one listed file, checks its size and hash against the name, and settles where it goes.
// Only a file with the same content, one the record knows, or a picture may be replaced (after
// setting the old one aside). Any other clash keeps both versions under a conflict name.
// aState.Handled makes the first (newest) version of a target decide it for the rest of the pass.
void TCloudSync::Download(const TCloudEntry& aEntry, const QString& aName,
                          TCloudSyncReport& aReport, int aIndex, int aCount, TPassState& aState) {
  QString hash;
  qint64 size = 0;
  SplitCloudName(aName, hash, size);
  Progress(QStringLiteral("Stahování souboru %1 / %2: %3 (%4 B)")
               .arg(aIndex)
               .arg(aCount)
               .arg(aName, SpacedNumber(size)));
  Pause();
  const THttpResult answer = fClient.Get(CloudFileUrl(fOptions.Base, fOptions.Code, aName));
  const std::optional<TStoredText> stored =
      answer.GetOk() ? ParseStoredText(answer.Body) : std::nullopt;
  QByteArray bytes;
  // FILESIZE must equal the size in the entry's name before anything is unpacked.
  if (stored && stored->Size == size) {
    try {
      // Any std::exception from unpacking leaves no bytes, so the download counts as failed.
      bytes = DecompressTextToBytes(QString::fromLatin1(stored->Content), size);
    } catch (const std::exception&) {
      bytes.clear();
    }
  }
  const bool whole = stored && bytes.size() == size;
  const QString got = whole ? CloudFileHash(bytes, stored->FileName) : QString();
  // E.g. for "H.100.cloudFile" with a 32-digit H, the bytes must be 100 long and CloudFileHash of
  // them with the received FILENAME must equal H, ignoring case. An earlier-form H is checked by
  // LegacyCloudFileHash instead.
  const bool matches = whole && (IsLegacyCloudHash(hash) ? LegacyCloudFileHash(bytes) : got)
                                        .compare(hash, Qt::CaseInsensitive) == 0;
  if (!matches) {
    aReport.Failed << aName;
    Log(QStringLiteral("download of %1 failed: %2")
            .arg(aName, answer.GetOk() ? QStringLiteral("damaged") : answer.Error));
    return;
  }
  QString category;
  const QString target = TargetFor(stored->FileName, &category);
  if (target.isEmpty()) {
    // Not for any synchronised folder: refused once, not fetched again.
    fKnown.insert(aName, {QString()});
    aReport.Failed << aName;
    Log(QStringLiteral("refused the name of %1").arg(aName));
    return;
  }
  QDateTime date = ParseFileDate(stored->Date);
  // The sender's clock is not trusted beyond the moment the file arrived.
  if (date.isValid() && date > aState.Now) date = aState.Now;
  // These refusals are not recorded, so the same entry is tried again on the next pass.
  if (!date.isValid() || QFileInfo(target).isSymLink() ||
      (fOptions.IsFileOpen && fOptions.IsFileOpen(target))) {
    aReport.Failed << aName;
    Log(QStringLiteral("refused the name of %1").arg(aName));
    return;
  }
  // Of several versions of one file the newest came first and settled it.
  if (aState.Handled.contains(target)) {
    // Recording the older name against the target keeps later passes from fetching it.
    fKnown.insert(aName, {target});
    return;
  }
  aState.Handled.insert(target);
  QString written = target;
  QDateTime writtenDate = date;
  if (QFileInfo::exists(target)) {
    TCloudFile local;
    local.FileName = target;
    local.Category = category;
    // Examined with the category the name maps to, so its hash is computed from the same sent name
    // as the received one.
    if (Examine(local) && local.Size == size && local.Hash == got) {
      fKnown.insert(aName, {target}); // the same content: nothing to do
      return;
    }
    const QDateTime localTime = QFileInfo(target).lastModified();
    // True when the entry's time, clamped to now, is later in whole seconds than the local file's.
    const bool newer = Seconds(localTime) < Seconds(date);
    // These are treated as copies of one file: the older side loses. A newer entry replaces the
    // local file, which is first renamed aside, keeping at most three such copies.
    if (IsPictureName(target) || KnownAsSynchronised(local)) {
      if (!newer) {
        // The local file is as new or newer: it stays, and the upload pass sends it.
        fKnown.insert(aName, {target});
        aReport.KeptLocal << target;
        return;
      }
      const QString aside = AsideName(target);
      if (!QFile::rename(target, aside)) {
        aReport.Failed << aName;
        return;
      }
      Log(QStringLiteral("Moving file %1 to %2").arg(target, aside));
      PruneAside(target);
    } else if (newer) {
      // Changed here and elsewhere: both stay. The local version steps aside
      // under this office's name and its time, and travels from there.
      const QString copy = ConflictName(target, fOptions.Office, localTime);
      if (!QFile::rename(target, copy)) {
        aReport.Failed << aName;
        return;
      }
      Log(QStringLiteral("Moving file %1 to %2").arg(target, copy));
      // The path will hold the received content, so its cached hash is dropped. The renamed local
      // version enters the list with a fresh hash, and, not being listed, the upload pass of this
      // run queues it.
      fHashes.remove(target);
      TCloudFile moved;
      moved.FileName = copy;
      moved.Category = category;
      Examine(moved);
      AddLocal(moved);
      aReport.Conflicts << copy;
    } else {
      // The local version is newer: the other one is kept beside it under
      // the sender's name and time.
      QString office = aEntry.Office();
      if (office.isEmpty())
        office = QUrl::fromPercentEncoding(stored->Date.section(u',', 2).toUtf8());
      written = ConflictName(target, office, date);
      aReport.Conflicts << written;
    }
  }
  Progress(QStringLiteral("Ukládání souboru %1 / %2: %3 (%4 B)")
               .arg(aIndex)
               .arg(aCount)
               .arg(QFileInfo(written).fileName(), SpacedNumber(size)));
  // The file gets the entry's clamped time, so a later comparison with the same stamp finds
  // neither side newer.
  if (!WriteWithTime(written, bytes, writtenDate)) {
    aReport.Failed << aName;
    return;
  }
  fKnown.insert(aName, {written});
  // Its hash is known: the entry's, checked above.
  const QFileInfo info(written);
  // Caches the real size and time just written with the checked hash, so the Examine below reads
  // the hash from the cache without reading the file.
  fHashes.insert(written, {info.size(), info.lastModified().toMSecsSinceEpoch(), got});
  TCloudFile file;
  file.FileName = written;
  file.Category = category;
  Examine(file);
  // Received under an earlier-form name: the upload pass lists it under its
  // true content too.
  if (file.CloudName() == aName) file.Status = QStringLiteral("OK");
  AddLocal(file);
  aReport.Received << written;
}

// The code and the address are checked before fPassLock is taken. Any exception ends the pass with
// a failure summary, and then the record is not saved.
TCloudSyncReport TCloudSync::RunPass() {
  TCloudSyncReport report;
  if (!ValidCloudCode(fOptions.Code)) {
    report.Summary = QStringLiteral("neplatný kód úložiště");
    return report;
  }
  if (!AllowedServiceAddress(fOptions.Base)) {
    report.Summary = QStringLiteral("adresa úložiště musí začínat https://");
    return report;
  }
  std::lock_guard pass(fPassLock);
  try {
    LoadKnown();
    // Scanned and hashed before the list is published, so readers see the
    // previous list meanwhile instead of waiting.
    QList<TCloudFile> scanned = Scan();
    QHash<QString, qsizetype> byName; // cloud name -> index in fFiles
    // Only files that could be examined get an index. The others stay listed with no hash, and the
    // upload pass skips them.
    for (qsizetype i = 0; i < scanned.size(); ++i)
      if (Examine(scanned[i])) byName.insert(scanned[i].CloudName(), i);
    {
      std::lock_guard lock(fLock);
      // Indices in byName stay valid after this, because AddLocal only replaces in place or
      // appends.
      fFiles = std::move(scanned);
      Progress(QStringLiteral("Načteno %1 souborů").arg(fFiles.size()));
    }
    Progress(QStringLiteral("Synchronizace: %1").arg(MaskedCode(fOptions.Code)));
    QString error;
    THttpResult answer;
    const auto entries =
        RequestCloudListing(fClient, fOptions.Base, fOptions.Code, &error, &answer);
    if (!entries) {
      // Without a whole listing nothing is known of the area: nothing is sent.
      report.Summary = answer.TlsRefused
                           ? QStringLiteral("úložiště se neprokázalo platným certifikátem: ") +
                                 TlsFaultText(answer.Tls)
                       : answer.Status == THttpResult::kNoConnection
                           ? QStringLiteral("úložiště není dostupné")
                           : QStringLiteral("úložiště neposlalo platný seznam souborů");
      Log(QStringLiteral("listing refused: ") + error);
      return report;
    }
    report.ListingOk = true;
    TPassState state;
    // One moment for the whole pass, used to clamp senders' times.
    state.Now = QDateTime::currentDateTimeUtc();
    const QString nowStamp = state.Now.toString(kDateFormat);
    // A "DEL" value has the stamp "DEL", which sorts above any digit string, so min turns it into
    // nowStamp and deletions sort among the newest entries.
    auto stamp = [&](const TCloudEntry& aEntry) { return std::min(aEntry.Stamp(), nowStamp); };

    // Download pass.
    // Newest first (by dates no later than now): of several versions of one
    // file the newest settles it and the older ones are passed over.
    QList<TCloudEntry> ordered = *entries;
    // Descending by clamped stamp, with ties broken by Value descending; equal values keep their
    // listing order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const TCloudEntry& a, const TCloudEntry& b) {
                       const QString sa = stamp(a), sb = stamp(b);
                       return sa != sb ? sa > sb : a.Value > b.Value;
                     });
    QSet<QString> listed, deleted;
    int changes = 0;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
      const TCloudEntry& entry = ordered[i];
      Progress(QStringLiteral("Synchronizace změny %1 / %2").arg(i + 1).arg(ordered.size()));
      // Entries not under "/file/" or not named "HASH.SIZE.cloudFile" are skipped and not counted
      // as changes.
      if (!entry.Path.contains(u"/file/")) continue;
      const QString name = entry.Path.section(u'/', -1);
      QString hash;
      qint64 size = 0;
      if (!SplitCloudName(name, hash, size)) continue;
      ++changes;
      // A deletion takes effect only for a name the record maps to a local file whose size and
      // content still match it. The file is renamed aside, not removed, then forgotten and marked
      // "DEL" with no hash, so the upload pass skips it.
      if (entry.Deleted()) {
        deleted.insert(name);
        const auto known = fKnown.constFind(name);
        if (known == fKnown.cend()) continue;
        const QString local = known->LocalFile;
        TCloudFile file;
        file.FileName = local;
        file.Category = CategoryFor(local);
        if (local.isEmpty() || !Examine(file) || file.Size != size || !ContentMatches(file, hash))
          continue; // changed or gone since it was synchronised: not ours to remove
        const QString aside = AsideName(local);
        if (QFile::rename(local, aside)) {
          Log(QStringLiteral("Moving file %1 to %2").arg(local, aside));
          fKnown.remove(name);
          fHashes.remove(local);
          std::lock_guard lock(fLock);
          for (TCloudFile& f : fFiles)
            if (f.FileName == local) {
              f.Status = QStringLiteral("DEL");
              f.Hash.clear(); // gone: nothing to send
            }
          report.Deleted << local;
        }
        continue;
      }
      // Names alive in the area; the upload pass marks these "OK" instead of sending them.
      listed.insert(name);
      bool present = false;
      {
        std::lock_guard lock(fLock);
        // A local file with exactly this content, or a recorded path that exists or is empty (a
        // refusal), means the entry needs no download.
        if (const auto local = byName.constFind(name); local != byName.cend()) {
          fFiles[*local].Status = QStringLiteral("OK");
          fKnown.insert(name, {fFiles[*local].FileName});
          present = true;
        }
        if (!present) {
          const auto known = fKnown.constFind(name);
          present = known != fKnown.cend() &&
                    (known->LocalFile.isEmpty() || QFileInfo::exists(known->LocalFile));
        }
      }
      if (present) continue;
      // An older version of a file settled above is not fetched at all.
      QString category;
      // When the listing gives the file's own name, an older version of a target already settled
      // is passed over without a request.
      const QString target =
          entry.FileName().isEmpty() ? QString() : TargetFor(entry.FileName(), &category);
      if (!target.isEmpty() && state.Handled.contains(target)) {
        fKnown.insert(name, {target});
        continue;
      }
      Download(entry, name, report, int(i + 1), int(ordered.size()), state);
    }

    // Upload pass: only after the listing above was accepted.
    QList<TCloudFile> queue;
    {
      std::lock_guard lock(fLock);
      // Files already "OK" or without a hash are skipped. Listed names are marked "OK" and names
      // deleted elsewhere "DEL"; the rest are copied into the queue, so the list can change while
      // they are sent.
      for (TCloudFile& file : fFiles) {
        if (file.Status == u"OK" || file.Hash.isEmpty()) continue;
        const QString name = file.CloudName();
        if (listed.contains(name)) {
          file.Status = QStringLiteral("OK");
          fKnown.insert(name, {file.FileName});
        } else if (deleted.contains(name)) {
          file.Status = QStringLiteral("DEL"); // deleted elsewhere: not sent again
        } else {
          queue.append(file);
        }
      }
    }
    // The next file is read, checked and packed while the current one is on
    // its way, so the service never waits for this side between two files.
    const auto prepare = [this](const TCloudFile& aFile) -> QByteArray {
      QFile source(aFile.FileName);
      const QByteArray bytes =
          source.open(QIODevice::ReadOnly) ? source.read(aFile.Size + 1) : QByteArray();
      // Changed since it was examined: sent under its new hash next time.
      if (bytes.size() != aFile.Size || CloudFileHash(bytes, CloudSentName(aFile)) != aFile.Hash)
        return {};
      return CloudFileText(aFile, aFile.Size, CloudPackedText(bytes), fOptions.Office);
    };
    std::future<QByteArray> next;
    // The first file is prepared before the loop. Each step takes one result and starts the next,
    // so at most one preparation runs beside a send.
    if (!queue.isEmpty()) next = std::async(std::launch::async, prepare, queue.front());
    for (qsizetype i = 0; i < queue.size(); ++i) {
      const TCloudFile& file = queue[i];
      // A future from std::async waits in its destructor, so a preparation already started
      // finishes before RunPass returns.
      if (fOptions.Http.Cancelled && fOptions.Http.Cancelled()) break;
      const QString shown = QFileInfo(file.FileName).fileName();
      Progress(QStringLiteral("Příprava souboru: %1 (%2 B)").arg(shown, SpacedNumber(file.Size)));
      const QByteArray text = next.get();
      if (i + 1 < queue.size()) next = std::async(std::launch::async, prepare, queue[i + 1]);
      // A file that changed or couldn't be read is skipped without counting as failed.
      if (text.isEmpty()) continue;
      Progress(QStringLiteral("Nahrávání souboru: %1 (%2 B)").arg(shown, SpacedNumber(file.Size)));
      Pause();
      QString writeError;
      if (!WriteCloudText(fClient, fOptions.Base, fOptions.Code, file.CloudName(), text,
                          &writeError)) {
        report.Failed << file.FileName;
        Log(QStringLiteral("upload of %1 failed: %2").arg(file.FileName, writeError));
        continue;
      }
      // The file is recorded against this name and marked "UP".
      fKnown.insert(file.CloudName(), {file.FileName});
      std::lock_guard lock(fLock);
      for (TCloudFile& f : fFiles)
        if (f.FileName == file.FileName) f.Status = QStringLiteral("UP");
      report.Sent << file.FileName;
    }
    // Saved once, after both passes; a pass refused at the listing saves nothing.
    SaveKnown();
    const int updates = int(report.Received.size() + report.Deleted.size());
    report.Summary = updates == 0 && report.Sent.isEmpty()
                         ? QStringLiteral("žádné změny")
                         : QStringLiteral("%1 úprav %2 změn, %3 lokálně, %4 nahráno")
                               .arg(updates)
                               .arg(changes)
                               .arg(fFiles.size())
                               .arg(report.Sent.size());
    if (!report.Conflicts.isEmpty())
      report.Summary += QStringLiteral(", %1× upraveno zde i jinde, ponechány obě verze: %2")
                            .arg(report.Conflicts.size())
                            .arg(QFileInfo(report.Conflicts.first()).fileName());
    Progress(QStringLiteral("Synchronizace dokončena: ") + report.Summary);
  } catch (...) {
    DebugLogCurrentException(u"VeverAdaze.RunPass.EXCEPTION");
    report.Summary = QStringLiteral("synchronizace selhala");
  }
  return report;
}

// Every name to be removed is marked deleted in the area (content "!") before the local file
// moves. The names are the file's present cloud name, each name the record maps to its path, and
// each live listed entry whose own name equals its sent name, ignoring case. The local file goes
// through aMoveAway when it is given, and is renamed aside otherwise. Only then are the names and
// the cached hash forgotten.
bool TCloudSync::DeleteFile(const QString& aFileName, QString* aError,
                            const std::function<bool(const QString&)>& aMoveAway) {
  TCloudFile file;
  file.FileName = QFileInfo(aFileName).absoluteFilePath();
  file.Category = CategoryFor(file.FileName);
  std::lock_guard pass(fPassLock);
  LoadKnown();
  if (!Examine(file)) {
    if (aError) *aError = QStringLiteral("nelze přečíst „%1“").arg(aFileName);
    return false;
  }
  // Every version of the file goes: its present content, what this
  // installation sent or received for it, and whatever the area lists under
  // its name (an edit made elsewhere).
  QStringList names{file.CloudName()};
  for (auto it = fKnown.cbegin(); it != fKnown.cend(); ++it)
    if (it->LocalFile == file.FileName && !names.contains(it.key())) names << it.key();
  THttpResult answer;
  const auto entries = RequestCloudListing(fClient, fOptions.Base, fOptions.Code, aError, &answer);
  // Without a whole listing nothing is marked and the file stays.
  if (!entries) return false;
  const QString sent = CloudSentName(file);
  for (const TCloudEntry& entry : *entries) {
    const QString name = entry.Path.section(u'/', -1);
    if (!entry.Deleted() && !names.contains(name) &&
        entry.FileName().compare(sent, Qt::CaseInsensitive) == 0)
      names << name;
  }
  // The first failed write ends the call. Names already marked stay marked, and the local file
  // stays where it is.
  for (const QString& name : names)
    if (!WriteCloudText(fClient, fOptions.Base, fOptions.Code, name, "!", aError)) return false;
  if (aMoveAway) {
    // The callback must report success and also leave nothing at the path.
    if (!aMoveAway(file.FileName) || QFileInfo::exists(file.FileName)) {
      if (aError) *aError = QStringLiteral("nelze přesunout „%1“").arg(aFileName);
      return false;
    }
  } else {
    const QString aside = AsideName(file.FileName);
    if (!QFile::rename(file.FileName, aside)) {
      if (aError) *aError = QStringLiteral("nelze přesunout „%1“").arg(aFileName);
      return false;
    }
    Log(QStringLiteral("Moving file %1 to %2").arg(file.FileName, aside));
  }
  for (const QString& name : names) fKnown.remove(name);
  fHashes.remove(file.FileName);
  SaveKnown();
  std::lock_guard lock(fLock);
  for (TCloudFile& f : fFiles)
    if (f.FileName == file.FileName) f.Status = QStringLiteral("DEL");
  return true;
}

// Marks the old content deleted in the area before aReplace runs, and reports through aMarked
// whether that worked. The replacement goes ahead either way, and a failed aReplace returns false
// with the mark already written. The new content is then examined and replaces the list entry, so
// the next pass sends it.
bool TCloudSync::ReplaceFile(const QString& aFileName,
                             const std::function<bool(const QString&)>& aReplace, bool* aMarked,
                             QString* aError) {
  TCloudFile old;
  old.FileName = QFileInfo(aFileName).absoluteFilePath();
  old.Category = CategoryFor(old.FileName);
  std::lock_guard pass(fPassLock);
  LoadKnown();
  const bool examined = Examine(old);
  const bool marked = examined && WriteCloudText(fClient, fOptions.Base, fOptions.Code,
                                                 old.CloudName(), "!", aError);
  if (aMarked) *aMarked = marked;
  if (!marked) Log(QStringLiteral("the old content of %1 stays in the area").arg(old.FileName));
  if (!aReplace(old.FileName)) return false;
  // The old name is forgotten only when its deletion was written; otherwise the record keeps it.
  if (marked) fKnown.remove(old.CloudName());
  fHashes.remove(old.FileName);
  TCloudFile replaced;
  replaced.FileName = old.FileName;
  replaced.Category = old.Category;
  Examine(replaced);
  SaveKnown();
  std::lock_guard lock(fLock);
  for (TCloudFile& f : fFiles)
    if (f.FileName == old.FileName) {
      // The list's category is kept over the one CategoryFor found.
      replaced.Category = f.Category;
      f = replaced; // "LF": the next pass sends it
    }
  return true;
}

QList<TCloudFile> TCloudSync::Files() const {
  std::lock_guard lock(fLock);
  // A copy taken under fLock: a snapshot that later changes don't affect.
  return fFiles;
}

std::optional<TCloudFile> TCloudSync::FindFile(const QString& aFileName) const {
  std::lock_guard lock(fLock);
  // Matches the full path or just the file name, ignoring case, and returns the first match in
  // list order.
  for (const TCloudFile& file : fFiles)
    if (file.FileName.compare(aFileName, Qt::CaseInsensitive) == 0 ||
        QFileInfo(file.FileName).fileName().compare(aFileName, Qt::CaseInsensitive) == 0)
      return file;
  return std::nullopt;
}

// --- the thread ------------------------------------------------------------------

TCloudSyncThread::~TCloudSyncThread() {
  // A pass still running is waited for before the object goes.
  Wait();
}

// Returns false while an update is downloading or a pass is running. exchange tests and sets in
// one step, so only one caller can start a pass. done runs on the worker before fRunning clears,
// so a Start called from done returns false.
bool TCloudSyncThread::Start(std::function<void(const TCloudSyncReport&)> aDone) {
  // A release being downloaded may replace the program under the pass.
  if (UpdateDownloadingFlag().load()) return false;
  // The previous thread has finished its work by now; joining it lets fThread be reused.
  if (fRunning.exchange(true)) return false;
  if (fThread.joinable()) fThread.join();
  fThread = std::thread([this, done = std::move(aDone)] {
    const TCloudSyncReport report = fSync.RunPass();
    if (done) done(report);
    fRunning = false;
  });
  return true;
}

void TCloudSyncThread::Wait() {
  // Joins only when a thread was started and not yet joined.
  if (fThread.joinable()) fThread.join();
}
