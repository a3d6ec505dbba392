/*
 * Finds the deceased's name inside notice documents, caches those names per file, and lists the
 * files kept beside a notice. Both name readers first parse the text before "<Images", closed with
 * the root's end tag, then the whole text, and pass the tree to NameInTree. TDeceasedNames loads
 * its JSON cache on construction and answers NameOf from an entry whose size and change time still
 * match; otherwise it reads the file and marks the cache changed. Save, also run by the
 * destructor, writes the entries back atomically.
 */
#include "notice/saved_notices.h"

#include "notice/stored_value.h"
#include "xml/xml_data.h"

#include <QByteArrayMatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace {

// A notice is a few megabytes at most; anything far larger is not one.
constexpr qint64 kMaxNoticeBytes = 256ll * 1024 * 1024;
constexpr qint64 kMaxCacheBytes = 32ll * 1024 * 1024;
// Reading in 256 KiB pieces stops as soon as the pictures' start is seen, so large pictures are
// mostly never read.
constexpr qint64 kChunk = 256 * 1024;

const QString& NameField() {
  static const QString kName = QStringLiteral("eJmeno");
  return kName;
}

// The document's text up to its embedded pictures, closed as a whole tree;
// empty when the file has no pictures (or is not written as the program
// writes it).
QByteArray TextBeforePictures(QFile& aFile, QByteArray& aRead) {
  static const QByteArrayMatcher images(QByteArrayLiteral("<Images"));
  qsizetype from = 0;
  while (!aFile.atEnd() && aRead.size() < kMaxNoticeBytes) {
    aRead += aFile.read(kChunk);
    const qsizetype at = images.indexIn(aRead, from);
    if (at > 0) {
      const QString root = XmlRootElementName(aRead);
      if (root.isEmpty()) return {};
      // Example: a root "Doc" and "<Doc><Store>...</Store><Images..." give
      // "<Doc><Store>...</Store></Doc>", a closed tree without the pictures.
      return aRead.left(at) + "</" + root.toLatin1() + '>';
    }
    // The next search starts 8 bytes before the end of what was read, so a "<Images" (7 bytes)
    // split between two pieces is still found.
    from = std::max<qsizetype>(0, aRead.size() - 8);
  }
  return {};
}

// Walks the Elem children of the root's Store element; names and values lose every "=" and
// surrounding blanks, and the name match ignores case.
QString NameInTree(const TXmlData& aXml) {
  QString found;
  for (const TElement* node = XmlFindElement(XmlFindElement(aXml.RootSection(), u"Store"), u"Elem");
       node; node = XmlNextSibling(node)) {
    QString name = XmlReadString(node, u"name");
    name.remove(u'=');
    if (name.trimmed().compare(NameField(), Qt::CaseInsensitive) != 0) continue;
    QString value = XmlElementValue(node);
    value.remove(u'=');
    if (value.trimmed().isEmpty()) continue;
    // A later value of the same name replaces an earlier one, as on opening.
    found = DecodeStoredValue(value.trimmed()).value_or(QString()).simplified();
  }
  return found;
}

} // namespace

QString ReadDeceasedName(const QString& aFileName) {
  try {
    QFile file(aFileName);
    if (!QFileInfo(aFileName).isFile() || QFileInfo(aFileName).size() > kMaxNoticeBytes ||
        !file.open(QIODevice::ReadOnly))
      return {};
    QByteArray read;
    const QByteArray head = TextBeforePictures(file, read);
    TXmlData xml;
    if (!head.isEmpty() && xml.LoadFromString(head) && xml.RootSection()) return NameInTree(xml);
    // The fallback continues from the bytes already read, adding only what keeps the total within
    // kMaxNoticeBytes.
    read += file.read(kMaxNoticeBytes - read.size());
    if (xml.LoadFromString(read) && xml.RootSection()) return NameInTree(xml);
  } catch (...) {
  }
  return {};
}

QString DeceasedNameInDocument(const QByteArray& aBytes) {
  try {
    static const QByteArrayMatcher images(QByteArrayLiteral("<Images"));
    TXmlData xml;
    // The same two attempts as ReadDeceasedName, on bytes already in memory, so no chunked reading
    // is needed.
    const qsizetype at = images.indexIn(aBytes);
    if (at > 0) {
      const QString root = XmlRootElementName(aBytes);
      if (!root.isEmpty() && xml.LoadFromString(aBytes.left(at) + "</" + root.toLatin1() + '>') &&
          xml.RootSection())
        return NameInTree(xml);
    }
    if (xml.LoadFromString(aBytes) && xml.RootSection()) return NameInTree(xml);
  } catch (...) {
  }
  return {};
}

TDeceasedNames::TDeceasedNames(QString aCacheFile) : fCacheFile(std::move(aCacheFile)) {
  Load();
}

TDeceasedNames::~TDeceasedNames() {
  try {
    Save();
  } catch (...) {
  }
}

void TDeceasedNames::Load() {
  if (fCacheFile.isEmpty()) return;
  QFile file(fCacheFile);
  if (file.size() > kMaxCacheBytes || !file.open(QIODevice::ReadOnly)) return;
  const QJsonDocument json = QJsonDocument::fromJson(file.readAll());
  for (const QJsonValue& v : json.object().value(QStringLiteral("files")).toArray()) {
    const QJsonObject o = v.toObject();
    const QString path = o.value(QStringLiteral("path")).toString();
    if (path.isEmpty()) continue;
    // A missing size becomes -1, which no real file size matches, so NameOf never answers from
    // such an entry.
    fEntries.insert(path, {qint64(o.value(QStringLiteral("size")).toDouble(-1)),
                           qint64(o.value(QStringLiteral("modified")).toDouble(-1)),
                           o.value(QStringLiteral("name")).toString()});
  }
}

QString TDeceasedNames::NameOf(const QString& aFileName) {
  const QFileInfo info(aFileName);
  // Only existing files with the suffix "kaleno" (any case) are looked up; anything else gives ""
  // and adds no entry.
  if (info.suffix().compare(QStringLiteral("kaleno"), Qt::CaseInsensitive) != 0 || !info.isFile())
    return {};
  const QString path = info.absoluteFilePath();
  const qint64 size = info.size();
  const qint64 modified = info.lastModified().toMSecsSinceEpoch();
  const auto at = fEntries.constFind(path);
  if (at != fEntries.cend() && at->Size == size && at->Modified == modified) return at->Name;
  ++fReads;
  const QString name = ReadDeceasedName(path);
  // A failed read stores "" too, so an unchanged file that has no readable name is not read again.
  fEntries.insert(path, {size, modified, name});
  fChanged = true;
  return name;
}

bool TDeceasedNames::Save() {
  // No cache file, or nothing read since the last save, counts as success without writing.
  if (fCacheFile.isEmpty() || !fChanged) return true;
  QJsonArray files;
  for (auto it = fEntries.cbegin(); it != fEntries.cend(); ++it) {
    if (!QFileInfo::exists(it.key())) continue; // deleted or moved since
    files.append(QJsonObject{{QStringLiteral("path"), it.key()},
                             {QStringLiteral("size"), double(it->Size)},
                             {QStringLiteral("modified"), double(it->Modified)},
                             {QStringLiteral("name"), it->Name}});
  }
  // QSaveFile replaces the cache only on commit, so a failed save keeps the old file and leaves
  // fChanged set for a later try.
  QSaveFile file(fCacheFile);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(
      QJsonDocument(QJsonObject{{QStringLiteral("files"), files}}).toJson(QJsonDocument::Compact));
  if (!file.commit()) return false;
  fChanged = false;
  return true;
}

QStringList NoticeCompanionFiles(const QString& aDocument) {
  const QFileInfo doc(aDocument);
  if (doc.suffix().compare(QStringLiteral("kaleno"), Qt::CaseInsensitive) != 0) return {};
  // The stem keeps its dot: for "a.kaleno" it is "a.", so "ab.csv" is no companion but
  // "a.adresy.csv" is.
  const QString stem = doc.completeBaseName() + u'.';
  const QDir dir = doc.absoluteDir();
  const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
  // Files the program lists as documents or pictures of their own.
  static const QStringList kOwn = {QStringLiteral("kaleno"), QStringLiteral("katalog"),
                                   QStringLiteral("jpg"),    QStringLiteral("jpeg"),
                                   QStringLiteral("png"),    QStringLiteral("bmp"),
                                   QStringLiteral("gif")};
  // Example: beside "a.kaleno" with "a.v2.kaleno" present, this holds "a.v2.", so
  // "a.v2.adresy.csv" is skipped as that notice's file.
  QStringList longer; // stems of other notices whose names continue this one's
  for (const QString& n : names) {
    const QFileInfo other(n);
    if (n != doc.fileName() && other.suffix().compare(u"kaleno", Qt::CaseInsensitive) == 0 &&
        (other.completeBaseName() + u'.').startsWith(stem) &&
        other.completeBaseName().size() + 1 > stem.size())
      longer << other.completeBaseName() + u'.';
  }
  QStringList companions;
  for (const QString& n : names) {
    if (n == doc.fileName() || !n.startsWith(stem) || n.size() == stem.size()) continue;
    if (kOwn.contains(QFileInfo(n).suffix().toLower())) continue;
    if (std::any_of(longer.cbegin(), longer.cend(),
                    [&](const QString& s) { return n.startsWith(s); }))
      continue;
    companions << dir.filePath(n);
  }
  return companions;
}
