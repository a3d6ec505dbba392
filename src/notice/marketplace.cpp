/*
 * Mirrors a gallery of designs between a web service and a local folder, and keeps the parsed
 * records in memory. TMarketFile reads and writes one record as XML with a "Marketplace" root.
 * TParteMarketplace::Refresh takes a listing, either fetched or cached for under a minute, whose
 * lines carry compressed record files; ApplyListing writes those into the folder, and LoadLocal
 * then rescans the folder by extension to rebuild the lists. DownloadFile adds single previews or
 * documents, UploadMarketFile sends document, preview and record in that order, and the query
 * methods read the in-memory lists. Every method that touches those lists takes the recursive
 * lock, so LoadLocal and ApplyListing only ever run under a caller's lock.
 */
#include "notice/marketplace.h"

#include "base/compressed_text.h"
#include "base/debug_log.h"
#include "base/text_utils.h"
#include "net/cloud_endpoints.h"
#include "notice/stored_value.h"
#include "xml/xml_data.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// Used both to write and to read record dates, milliseconds included; a stored date in any other
// format parses to an invalid QDateTime.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss:zzz");
// Caps one record file read from disk, one decompressed gallery file, one cached listing read and
// one file to upload, each at 64 MiB.
constexpr qint64 kMaxGalleryFile = 64 * 1024 * 1024;

// Only names starting with '$' are decoded; any other name is taken as written, and a '$' name
// that fails to decode becomes empty.
QString DecodedName(const QString& aValue) {
  if (!aValue.startsWith(u'$')) return aValue;
  return DecodeScrambledText(aValue).value_or(QString());
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a short write or
// a failed commit leaves any old file in place and returns false.
bool WriteWhole(const QString& aFileName, const QByteArray& aBytes) {
  QSaveFile file(aFileName);
  return file.open(QIODevice::WriteOnly) && file.write(aBytes) == aBytes.size() && file.commit();
}

} // namespace

// --- personal values ---

bool IsPersonalValueName(const QString& aComponentName) {
  // Exact names, compared without regard to case after trimming, so " eUdajeRodCis " counts as
  // personal; every name starting with "eObjednavatel" counts as well.
  static const QStringList kPersonal = {
      QStringLiteral("eUdajeRodCis"), QStringLiteral("ePartnerRodCis"),
      QStringLiteral("eUdajeCisloDokladu"), QStringLiteral("eUdajeStavOP")};
  const QString name = aComponentName.trimmed();
  return name.startsWith(u"eObjednavatel", Qt::CaseInsensitive) ||
         kPersonal.contains(name, Qt::CaseInsensitive);
}

// A line without '=' is tested as a whole name, so a bare personal name is removed too;
// "eUdajeStavOP=x" goes, while a line whose name is not listed stays.
void RemovePersonalValues(QStringList& aStoredVariables) {
  aStoredVariables.removeIf([](const QString& aLine) {
    const qsizetype eq = aLine.indexOf(u'=');
    return IsPersonalValueName(eq < 0 ? aLine : aLine.left(eq));
  });
}

// --- records ---

void TMarketFile::Clear() {
  *this = TMarketFile();
}

// A text that fails to parse, or that has another root, returns false before Clear, so the record
// is left untouched.
bool TMarketFile::LoadFromString(const QByteArray& aXml) {
  TXmlData xml;
  if (!xml.LoadFromString(aXml) || !xml.RootSection() ||
      XmlElementName(xml.RootSection()).compare(u"Marketplace", Qt::CaseInsensitive) != 0)
    return false;
  const TElement* root = xml.RootSection();
  // Clear resets fFileName as well, and LoadFromFile sets it before calling here, so it is saved
  // and put back around Clear.
  const QString file = fFileName;
  Clear();
  fFileName = file;
  fCaption = XmlReadString(root, u"Caption");
  fPopis = XmlReadString(root, u"Popis");
  fKategorie = XmlReadString(root, u"Kategorie");
  fAutor = XmlReadString(root, u"Autor");
  fImageFileName = DecodedName(XmlReadString(root, u"ImageFileName"));
  fImageFileSize = XmlReadInt64(root, u"ImageFileSize");
  fKalenoFileName = DecodedName(XmlReadString(root, u"KalenoFileName"));
  fKalenoFileSize = XmlReadInt64(root, u"KalenoFileSize");
  // A date that is not in kDateFormat loads as invalid; an invalid fSchvaleno is how an unapproved
  // record is told apart.
  fDatum = QDateTime::fromString(XmlReadString(root, u"Datum"), kDateFormat);
  fSchvaleno = QDateTime::fromString(XmlReadString(root, u"Schvaleno"), kDateFormat);
  return true;
}

bool TMarketFile::LoadFromFile(const QString& aFileName) {
  QFile file(aFileName);
  // Oversized files are refused before anything is read; fFileName is already set when parsing
  // then fails.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxGalleryFile) return false;
  fFileName = aFileName;
  return LoadFromString(file.readAll());
}

QByteArray TMarketFile::SaveToString() const {
  TXmlData xml;
  xml.OpenSection(QStringLiteral("Marketplace"));
  xml.AppendValue(QStringLiteral("Caption"), fCaption);
  xml.AppendValue(QStringLiteral("Popis"), fPopis);
  xml.AppendValue(QStringLiteral("Kategorie"), fKategorie);
  xml.AppendValue(QStringLiteral("Autor"), fAutor);
  // Names are written through EncodeScrambledText; LoadFromString decodes the ones that start with
  // '$'.
  xml.AppendValue(QStringLiteral("ImageFileName"), EncodeScrambledText(fImageFileName));
  xml.AppendValue(QStringLiteral("ImageFileSize"), QString::number(fImageFileSize));
  xml.AppendValue(QStringLiteral("KalenoFileName"), EncodeScrambledText(fKalenoFileName));
  xml.AppendValue(QStringLiteral("KalenoFileSize"), QString::number(fKalenoFileSize));
  // A record without a valid upload time is stamped with the current time, so each save of such a
  // record writes a different Datum.
  xml.AppendValue(QStringLiteral("Datum"),
                  (fDatum.isValid() ? fDatum : QDateTime::currentDateTime()).toString(kDateFormat));
  // Without a valid approval no Schvaleno element is written, and the record loads back with an
  // invalid fSchvaleno.
  if (fSchvaleno.isValid())
    xml.AppendValue(QStringLiteral("Schvaleno"), fSchvaleno.toString(kDateFormat));
  xml.CloseSection();
  return xml.SaveToString();
}

bool TMarketFile::SaveToFile(const QString& aFileName) const {
  return WriteWhole(aFileName, SaveToString());
}

// Only the name as NetworkFileName reduces it is joined to aFolder; an empty reduced name gives an
// empty path, not the folder itself.
QString TMarketFile::LocalImageFileName(const QString& aFolder) const {
  const QString name = NetworkFileName(fImageFileName);
  return name.isEmpty() ? QString() : QDir(aFolder).filePath(name);
}

QString TMarketFile::LocalKalenoFileName(const QString& aFolder) const {
  const QString name = NetworkFileName(fKalenoFileName);
  return name.isEmpty() ? QString() : QDir(aFolder).filePath(name);
}

// A record counts as downloaded only when both its preview and its document exist as regular files
// in aFolder.
bool TMarketFile::HasLocalFiles(const QString& aFolder) const {
  const QString image = LocalImageFileName(aFolder), kaleno = LocalKalenoFileName(aFolder);
  return !image.isEmpty() && !kaleno.isEmpty() && QFileInfo(image).isFile() &&
         QFileInfo(kaleno).isFile();
}

// --- the gallery ---

QString TParteMarketplace::Code(TParteMarketplaceFileType aType) {
  switch (aType) {
  case TParteMarketplaceFileType::ftXml:
    return QStringLiteral("4718MUZORKAPJW");
  case TParteMarketplaceFileType::ftImg:
    return QStringLiteral("9063TUFOSNADHV");
  case TParteMarketplaceFileType::ftKaleno:
    return QStringLiteral("6152WOBIKUSTNEDYC");
  }
  return {};
}

// Creates the folder and its parents up front, so later writes find it; with no folder set,
// Refresh fails at its first check.
TParteMarketplace::TParteMarketplace(TOptions aOptions) : fOptions(std::move(aOptions)) {
  if (!fOptions.Folder.isEmpty()) QDir().mkpath(fOptions.Folder);
}

// All lists are cleared first, so on every path, failures included, they end up rebuilt only from
// what LoadLocal finds in the folder.
bool TParteMarketplace::Refresh(QString* aError) {
  std::lock_guard lock(fLock);
  fMarketFiles.clear();
  fXmlFiles.clear();
  fImgFiles.clear();
  fKalenos.clear();
  auto fail = [&](const QString& aText) {
    if (aError) *aError = aText;
    LoadLocal();
    return false;
  };
  if (fOptions.Folder.isEmpty() || !QFileInfo(fOptions.Folder).isDir())
    return fail(QStringLiteral("Složka galerie neexistuje."));

  QByteArray listing;
  bool fetched = false;
  const QFileInfo cache(fOptions.CacheFile);
  // The cache is used only when it exists and was modified less than 60 seconds ago. Otherwise the
  // stale cache is deleted and a fresh listing is fetched, and only that fetch is counted in
  // fListingRequests. A cache that cannot be opened leaves the listing empty, which the check
  // below rejects.
  if (!fOptions.CacheFile.isEmpty() && cache.isFile() &&
      cache.lastModified().secsTo(QDateTime::currentDateTime()) < 60) {
    QFile file(fOptions.CacheFile);
    if (file.open(QIODevice::ReadOnly)) listing = file.read(kMaxGalleryFile);
  } else {
    if (!fOptions.CacheFile.isEmpty()) QFile::remove(fOptions.CacheFile);
    ++fListingRequests;
    const THttpResult result = THttpClient(fOptions.Http)
                                   .Get(fOptions.Base + QStringLiteral("files.php?dir=data/") +
                                        Code(TParteMarketplaceFileType::ftXml));
    if (!result.GetOk())
      return fail(QStringLiteral("Galerie není dostupná (%1).")
                      .arg(result.Error.isEmpty() ? QString::number(result.Status) : result.Error));
    listing = result.Body;
    fetched = true;
  }
  const QList<QByteArray> lines = listing.split('\n');
  const QString header = QString::fromUtf8(lines.value(0));
  const QByteArray count = lines.value(1).trimmed();
  const qsizetype eq = count.indexOf('=');
  if (lines.size() <= 2 ||
      !header.contains(QStringLiteral("data/") + Code(TParteMarketplaceFileType::ftXml)) ||
      eq < 0 || count.mid(eq + 1).toLongLong() <= 0)
    return fail(QStringLiteral("Galerie poslala neúplný seznam."));
  // Every fresh listing becomes the cache, an expired one's replacement too.
  if (!fOptions.CacheFile.isEmpty() && fetched) WriteWhole(fOptions.CacheFile, listing);
  // New records are written into the folder first, so LoadLocal then picks them up together with
  // what was already there.
  ApplyListing(listing);
  LoadLocal();
  return true;
}

// Each entry reads "name=stamp,length,content" after trimming. The length must equal the content's
// byte count: "a.galerie=123,4,abcd" is taken, while a length of 5 with the same content is
// skipped.
void TParteMarketplace::ApplyListing(const QByteArray& aListing) {
  const QList<QByteArray> lines = aListing.split('\n');
  for (qsizetype i = 2; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0) continue;
    const QString name = NetworkFileName(QString::fromUtf8(line.left(eq)));
    const QByteArray value = line.mid(eq + 1);
    const qsizetype c1 = value.indexOf(','), c2 = c1 < 0 ? -1 : value.indexOf(',', c1 + 1);
    // Names that are not ".galerie" and values with fewer than two commas are skipped, so this
    // step writes only records.
    if (name.isEmpty() || !name.endsWith(u".galerie", Qt::CaseInsensitive) || c2 < 0) continue;
    const QByteArray stamp = value.left(c1), length = value.mid(c1 + 1, c2 - c1 - 1);
    const QByteArray content = value.mid(c2 + 1);
    if (content.size() != length.toLongLong()) continue;
    // fKnownFiles lives as long as this object and is never cleared, so an entry with the same
    // name, stamp and length is not processed again by a later Refresh, even from the cache; a new
    // stamp or length is processed again.
    const QString key =
        name + u':' + QString::fromLatin1(stamp) + u':' + QString::fromLatin1(length);
    if (!fKnownFiles.insert(key).second) continue;
    QByteArray decoded;
    try {
      // Any exception from decompression skips the entry and leaves the local file as it was; its
      // key is already recorded, so this object does not try that entry again.
      decoded = DecompressTextToBytes(QString::fromLatin1(content), kMaxGalleryFile);
    } catch (...) {
      continue;
    }
    const QString local = QDir(fOptions.Folder).filePath(name);
    QFile existing(local);
    // Content equal to the local file, ignoring surrounding whitespace, is not rewritten, so the
    // file keeps its timestamp.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll().trimmed() == decoded.trimmed())
      continue;
    // Closed before QSaveFile replaces the file under the same name.
    existing.close();
    // When the write fails, the local file is removed as well, so the folder keeps no older copy
    // of that record.
    if (!WriteWhole(local, decoded)) QFile::remove(local);
  }
}

// Works without the network; when the folder is missing, every list stays empty.
void TParteMarketplace::LoadRecords() {
  std::lock_guard lock(fLock);
  fMarketFiles.clear();
  fXmlFiles.clear();
  fImgFiles.clear();
  fKalenos.clear();
  if (!fOptions.Folder.isEmpty() && QFileInfo(fOptions.Folder).isDir()) LoadLocal();
}

// Scans subfolders as well and classifies files by extension without regard to case. Lists are
// only appended to, so callers clear them first. Every ".galerie" file goes into fXmlFiles, but
// only the ones that parse go into fMarketFiles.
void TParteMarketplace::LoadLocal() {
  QDirIterator it(fOptions.Folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    if (file.endsWith(u".jpg", Qt::CaseInsensitive))
      fImgFiles << file;
    else if (file.endsWith(u".kaleno", Qt::CaseInsensitive))
      fKalenos << file;
    else if (file.endsWith(u".galerie", Qt::CaseInsensitive)) {
      fXmlFiles << file;
      TMarketFile record;
      if (record.LoadFromFile(file)) fMarketFiles << record;
    }
  }
}

QString TParteMarketplace::LocalName(const QString& aRemoteName) const {
  const QString name = NetworkFileName(aRemoteName);
  return name.isEmpty() ? QString() : QDir(fOptions.Folder).filePath(name);
}

// The body is compressed text. The file is written only when it decompresses to a non-empty result
// and is written whole. Its path is then added once to the list for its type; any type other than
// preview or document goes to fXmlFiles, and fMarketFiles changes only on the next LoadLocal.
bool TParteMarketplace::DownloadFile(TParteMarketplaceFileType aType, const QString& aFileName) {
  std::lock_guard lock(fLock);
  const QString name = NetworkFileName(aFileName);
  if (name.isEmpty()) return false;
  const THttpResult result =
      THttpClient(fOptions.Http).Get(CloudFileUrl(fOptions.Base, Code(aType), name));
  if (!result.GetOk()) return false;
  QByteArray bytes;
  try {
    bytes = DecompressTextToBytes(QString::fromLatin1(result.Body), kMaxGalleryFile);
  } catch (...) {
    return false;
  }
  const QString local = LocalName(name);
  if (bytes.isEmpty() || !WriteWhole(local, bytes)) return false;
  QStringList& list = aType == TParteMarketplaceFileType::ftImg      ? fImgFiles
                      : aType == TParteMarketplaceFileType::ftKaleno ? fKalenos
                                                                     : fXmlFiles;
  if (!list.contains(local)) list << local;
  return true;
}

// Matches only the file-name part, without regard to case; the first match in scan order wins, and
// an empty reduced name never matches.
QString TParteMarketplace::FindFile(TParteMarketplaceFileType aType,
                                    const QString& aFileName) const {
  std::lock_guard lock(fLock);
  const QString name = NetworkFileName(aFileName);
  const QStringList& list = aType == TParteMarketplaceFileType::ftImg      ? fImgFiles
                            : aType == TParteMarketplaceFileType::ftKaleno ? fKalenos
                                                                           : fXmlFiles;
  for (const QString& file : list)
    if (!name.isEmpty() && QFileInfo(file).fileName().compare(name, Qt::CaseInsensitive) == 0)
      return file;
  return {};
}

bool TParteMarketplace::UploadMarketFile(const QString& aGalerieFile,
                                         const QString& aPreviewImageFile,
                                         const QString& aKalenoFileName,
                                         std::function<void(const QString&, double)> aProgress,
                                         QString* aError) {
  std::lock_guard lock(fLock);
  // The order here is the upload order: document, preview, record. At is the fraction reported as
  // each step starts.
  const struct {
    QString File;
    TParteMarketplaceFileType Type;
    const char* Step;
    double At;
  } steps[] = {
      {aKalenoFileName, TParteMarketplaceFileType::ftKaleno, "1/3 %1", 0.01},
      {aPreviewImageFile, TParteMarketplaceFileType::ftImg, "2/3 %1", 0.34},
      {aGalerieFile, TParteMarketplaceFileType::ftXml, "3/3 %1", 0.67},
  };
  // All three files are checked before anything is sent, so a missing file sends nothing.
  for (const auto& step : steps)
    if (!QFileInfo(step.File).isFile()) {
      if (aError) *aError = QStringLiteral("Soubor %1 neexistuje.").arg(step.File);
      return false;
    }
  const THttpClient client(fOptions.Http);
  for (const auto& step : steps) {
    const QString name = QFileInfo(step.File).fileName();
    if (aProgress) aProgress(QString::fromLatin1(step.Step).arg(name), step.At);
    QFile file(step.File);
    // An unreadable or oversized file stops the upload here and returns false without setting
    // aError.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxGalleryFile) return false;
    QString error;
    const QByteArray content = CompressStringToText(file.readAll(), false).toLatin1();
    // With a key file, each write is signed with it; otherwise it is a plain write. Steps already
    // sent stay on the service when a later one fails.
    if (!(fOptions.KeyFile.isEmpty()
              ? WriteCloudText(client, fOptions.Base, Code(step.Type), name, content, &error)
              : WriteSignedCloudText(client, fOptions.Base, Code(step.Type), name, content,
                                     fOptions.KeyFile, &error))) {
      DebugLogFmt(u"ParteMarketplace.UploadMarketFile.EXCEPTION", QStringLiteral("%1: %2"), name,
                  error);
      if (aError) *aError = error;
      return false;
    }
  }
  // Deleting the cache makes the next Refresh fetch a fresh listing, which includes the new
  // record.
  if (!fOptions.CacheFile.isEmpty()) QFile::remove(fOptions.CacheFile);
  return true;
}

QList<TMarketFile> TParteMarketplace::Files() const {
  std::lock_guard lock(fLock);
  return fMarketFiles;
}

// Distinct non-blank categories in record order; duplicates are compared with case, so "A" and "a"
// both appear.
QStringList TParteMarketplace::Kategorie() const {
  std::lock_guard lock(fLock);
  QStringList list;
  for (const TMarketFile& f : fMarketFiles)
    if (!f.fKategorie.trimmed().isEmpty() && !list.contains(f.fKategorie)) list << f.fKategorie;
  return list;
}

// Distinct non-blank authors, collected the same way as Kategorie.
QStringList TParteMarketplace::Autory() const {
  std::lock_guard lock(fLock);
  QStringList list;
  for (const TMarketFile& f : fMarketFiles)
    if (!f.fAutor.trimmed().isEmpty() && !list.contains(f.fAutor)) list << f.fAutor;
  return list;
}

QList<TMarketFile> TParteMarketplace::Filtered(TMarketView aView, const QString& aSearch,
                                               const QString& aCategory, const QDate& aToday,
                                               QStringList* aNews) const {
  std::lock_guard lock(fLock);
  // Both the search and the joined fields go through SearchForm, and the search matches as a
  // substring anywhere in them.
  const QString search = SearchForm(aSearch.trimmed());
  QList<TMarketFile> result;
  for (const TMarketFile& f : fMarketFiles) {
    const bool local = f.HasLocalFiles(fOptions.Folder);
    if (aView == TMarketView::Downloaded && !local) continue;
    if (aView == TMarketView::Waiting && local) continue;
    // A record is news when its preview is not local or when its upload date is aToday or later.
    // Once seen, it is added to aNews and stays in this view on later calls, even after its
    // preview is downloaded.
    if (aView == TMarketView::News) {
      const bool fresh = !QFileInfo(f.LocalImageFileName(fOptions.Folder)).isFile() ||
                         (f.fDatum.isValid() && f.fDatum.date() >= aToday);
      const bool remembered = aNews && aNews->contains(f.fFileName);
      if (!fresh && !remembered) continue;
      if (aNews && !remembered) *aNews << f.fFileName;
    }
    if (!search.isEmpty()) {
      const QString haystack =
          SearchForm(QStringList{f.fCaption, f.fPopis, f.fKategorie, f.fAutor, f.fFileName,
                                 f.fImageFileName, f.fKalenoFileName}
                         .join(u'\n'));
      if (!haystack.contains(search)) continue;
    }
    // The category matches as a substring without regard to case, so an empty aCategory lets every
    // record through.
    if (!aCategory.isEmpty() && !f.fKategorie.contains(aCategory, Qt::CaseInsensitive)) continue;
    result << f;
  }
  // std::sort is not stable, so records with equal captions come out in no fixed order.
  std::sort(result.begin(), result.end(), [](const TMarketFile& a, const TMarketFile& b) {
    return QString::localeAwareCompare(a.fCaption, b.fCaption) < 0;
  });
  return result;
}
