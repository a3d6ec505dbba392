#include "notice/picture_import.h"

#include "base/debug_log.h"
#include "graphics/bitmap32.h"
#include "graphics/jpeg_io.h"
#include "graphics/picture_cache.h"
#include "graphics/picture_io.h"
#include "graphics/picture_reduce.h"
#include "graphics/png_io.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

constexpr int kJpegQuality = 90;
constexpr int kJpegMaxKB = 512;
constexpr int kJpegMaxWidth = 2100;
constexpr int kJpegMaxHeight = 2970;

// The file part of a stored name with every character a file name cannot
// hold on either system replaced by "_".
QString SafeFileName(const QString& aImageName) {
  QString name = aImageName.trimmed();
  const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  name = name.mid(slash + 1).trimmed();
  for (QChar& c : name)
    if (c.unicode() < 32 || QStringView(u"<>:\"|?*").contains(c)) c = u'_';
  // Windows drops trailing dots and blanks; "." and ".." are folders.
  while (name.endsWith(u'.') || name.endsWith(u' ')) name.chop(1);
  return name;
}

QString Extension(const QString& aName) {
  return QFileInfo(aName).suffix().toLower();
}

} // namespace

QString ImportedPictureTarget(const QString& aImageName, const QString& aDataFolder,
                              const QString& aImagesFolder) {
  const QString name = SafeFileName(aImageName);
  if (name.isEmpty() || QFileInfo(name).completeBaseName().isEmpty()) return QString();
  const QString ext = Extension(name);
  if (ext != u"png" && ext != u"jpg" && ext != u"jpeg" && ext != u"bmp") return QString();
  const bool own = name.startsWith(QStringLiteral("EDIT"), Qt::CaseInsensitive) ||
                   name.startsWith(QStringLiteral("CLIP"), Qt::CaseInsensitive);
  const QString folder = own ? aDataFolder : QDir(aImagesFolder).filePath(QStringLiteral("Import"));
  if (folder.isEmpty() || (own ? aDataFolder : aImagesFolder).trimmed().isEmpty()) return QString();
  return QDir(folder).filePath(name);
}

namespace {

// The path of aFile below aFolder ("Krize/kriz.png"), or empty when it is not inside.
QString PathBelow(const QString& aFile, const QString& aFolder) {
  if (aFolder.isEmpty()) return {};
  const QString file = QFileInfo(aFile).canonicalFilePath();
  const QString folder = QFileInfo(aFolder).canonicalFilePath();
  if (file.isEmpty() || folder.isEmpty() || !file.startsWith(folder + u'/')) return {};
  return file.mid(folder.size() + 1);
}

// Every file under the folders whose name equals aName without regard to case.
QStringList FilesNamed(const QString& aName, const QStringList& aFolders) {
  QStringList files;
  for (const QString& folder : aFolders) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) continue;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      if (it.fileName().compare(aName, Qt::CaseInsensitive) == 0) files << file;
    }
  }
  return files;
}

bool SameContent(const QString& aFile, const QByteArray& aData) {
  QFile f(aFile);
  if (f.size() != aData.size() || !f.open(QIODevice::ReadOnly)) return false;
  return f.readAll() == aData;
}

// A picture name for a file "<aBase>.<aSuffix>": the first of
// "<aBase>.<aSuffix>", "<aBase>_2.<aSuffix>", ... that is none of aTaken and
// whose files in aFolders (subfolders included) all hold what aSame accepts,
// with those files. The file aIgnore (a canonical path) counts as no picture
// of the folders. An empty Name when no name is left.
struct TNameSlot {
  QString Name;
  QStringList Files; // the files of that name already there, all the same picture
};
TNameSlot FirstFreeName(const QString& aBase, const QString& aSuffix, const QStringList& aFolders,
                        const std::function<bool(const QString&)>& aSame,
                        const QString& aIgnore = QString(), const QStringList& aTaken = {}) {
  for (int n = 1; n < 10000; ++n) {
    const QString candidate =
        n == 1 ? aBase + u'.' + aSuffix : QStringLiteral("%1_%2.%3").arg(aBase).arg(n).arg(aSuffix);
    if (aTaken.contains(candidate, Qt::CaseInsensitive)) continue;
    QStringList same = FilesNamed(candidate, aFolders);
    if (!aIgnore.isEmpty())
      same.removeIf([&](const QString& f) { return QFileInfo(f).canonicalFilePath() == aIgnore; });
    if (std::all_of(same.begin(), same.end(), aSame)) return {candidate, same};
  }
  return {};
}

bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  if (a.Empty() || a.Size() != b.Size()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), size_t(a.Width()) * sizeof(TColor32)) != 0)
      return false;
  return true;
}

// Whether the file shows one of the pictures: read as it is, or as pictures
// are loaded for showing (a white background made transparent), which is how
// a document took its copy of it.
bool ShowsPicture(const QString& aFile, const TBitmap32& aPicture, const TBitmap32& aOr) {
  TBitmap32 file;
  for (int way = 0; way < 2; ++way)
    if ((way == 0 ? ReadPictureFile(aFile, file) : LoadPictureFile(file, aFile, false)) &&
        (SamePixels(file, aPicture) || SamePixels(file, aOr)))
      return true;
  return false;
}

// The bytes a picture is written as, by the extension of its name.
QByteArray EncodedPicture(const TBitmap32& aBitmap, const QString& aExtension,
                          const QString& aFolder) {
  QByteArray data;
  if (aExtension == u"png") {
    if (!BitmapToPNG(data, aBitmap, true)) data.clear();
    return data;
  }
  if (aExtension == u"bmp") {
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!aBitmap.Image().convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP")) data.clear();
    return data;
  }
  // A JPEG is made smaller until it fits its bound; the writer does that on a file.
  QTemporaryFile file(QDir(aFolder).filePath(QStringLiteral("kaleno-XXXXXX.jpg")));
  if (!file.open()) return {};
  file.close();
  if (!SaveJPEG(aBitmap, file.fileName(), kJpegQuality, kJpegMaxKB, kJpegMaxHeight, kJpegMaxWidth))
    return {};
  QFile written(file.fileName());
  return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

QString CleanFolder(const QString& aFolder) {
  const QString folder = aFolder.trimmed();
  return folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// The folders a picture name is looked up in, each once.
QStringList LookupFolders(const TPictureFolders& aFolders, const QString& aMore = QString()) {
  QStringList folders;
  for (const QString& folder : {aFolders.Images, aFolders.Bundled, aFolders.Root, aMore})
    if (const QString clean = CleanFolder(folder); !clean.isEmpty() && !folders.contains(clean))
      folders << clean;
  return folders;
}

} // namespace

TPictureImport SaveImportedPicture(const QString& aImageName, const TBitmap32& aBitmap,
                                   const QString& aDataFolder, const TPictureFolders& aFolders,
                                   QString* aTarget, const QStringList& aTakenNames) {
  const QString target = ImportedPictureTarget(aImageName, aDataFolder, aFolders.Images);
  if (aTarget) *aTarget = target;
  if (target.isEmpty() || aBitmap.Empty()) return TPictureImport::Refused;
  const QString folder = QFileInfo(target).absolutePath();
  const QString& images = aFolders.Images;
  // The "Import" folder is made inside an existing pictures folder, nowhere else.
  if (!QFileInfo(folder).isDir() && QFileInfo(images).isDir() &&
      QFileInfo(folder) == QFileInfo(QDir(images).filePath(QStringLiteral("Import"))))
    QDir(images).mkdir(QStringLiteral("Import"));
  if (!QFileInfo(folder).isDir()) return TPictureImport::Refused;
  try {
    const QByteArray data = EncodedPicture(aBitmap, Extension(target), folder);
    if (data.isEmpty()) return TPictureImport::Failed;
    // What a file written now shows (a JPEG is not the bitmap pixel for pixel):
    // the file written when the document was read before.
    TBitmap32 written;
    RawPictureToBitmap(DecodePicture(data), written);
    const QFileInfo name(target);
    const TNameSlot slot = FirstFreeName(
        name.completeBaseName(), name.suffix(), LookupFolders(aFolders, aDataFolder),
        [&](const QString& f) { return SameContent(f, data) || ShowsPicture(f, aBitmap, written); },
        QString(), aTakenNames);
    if (slot.Name.isEmpty()) return TPictureImport::Failed;
    const QString file = QDir(folder).filePath(slot.Name);
    // The same picture where pictures are kept is used as it is; a copy in
    // another folder of the data folder may go away with that folder.
    const auto kept = std::find_if(slot.Files.begin(), slot.Files.end(), [&](const QString& f) {
      return QFileInfo(f) == QFileInfo(file) || !PathBelow(f, CleanFolder(images)).isEmpty() ||
             !PathBelow(f, CleanFolder(aFolders.Bundled)).isEmpty();
    });
    if (aTarget) *aTarget = kept != slot.Files.end() ? *kept : file;
    if (kept != slot.Files.end()) return TPictureImport::Exists;
    return WriteFileAtomically(file, data) ? TPictureImport::Saved : TPictureImport::Failed;
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.PainterLoadImage.EXCEPTION");
  }
  return TPictureImport::Failed;
}

TChosenPicture TakeChosenPicture(const QString& aFile, const TPictureFolders& aFolders,
                                 int64_t aMaxPixels) {
  TChosenPicture result;
  const QFileInfo source(aFile);
  const QString ext = Extension(aFile);
  if (!source.isFile()) {
    result.Error = QStringLiteral("Soubor %1 nebyl nalezen.").arg(QDir::toNativeSeparators(aFile));
    return result;
  }
  if ((ext != u"png" && ext != u"jpg" && ext != u"jpeg" && ext != u"bmp") ||
      !QImageReader(aFile).canRead()) {
    result.Error = QStringLiteral("Soubor %1 není obrázek, který lze použít (PNG, JPEG nebo BMP).")
                       .arg(QDir::toNativeSeparators(aFile));
    return result;
  }
  // A picture the program cannot open would leave its frame blank.
  if (QSize size; PictureFileTooLarge(aFile, aMaxPixels, &size)) {
    result.Error = PictureTooLargeText(source.fileName(), size, aMaxPixels);
    result.TooLarge = true;
    return result;
  }
  const QString images = CleanFolder(aFolders.Images);
  const QString bundled = CleanFolder(aFolders.Bundled);
  const QStringList folders = LookupFolders(aFolders);

  // Already among the pictures under a name no other picture has: used where it is.
  if (!PathBelow(aFile, images).isEmpty() || !PathBelow(aFile, bundled).isEmpty()) {
    const QStringList same = FilesNamed(source.fileName(), folders);
    if (std::all_of(same.begin(), same.end(), [&](const QString& f) {
          return QFileInfo(f).canonicalFilePath() == source.canonicalFilePath();
        })) {
      result.Name = source.fileName();
      result.File = source.absoluteFilePath();
      return result;
    }
  }

  if (images.isEmpty() || !QDir().mkpath(images)) {
    result.Error = QStringLiteral("Složku obrázků %1 nelze vytvořit.")
                       .arg(QDir::toNativeSeparators(aFolders.Images));
    return result;
  }
  QFile in(aFile);
  if (!in.open(QIODevice::ReadOnly)) {
    result.Error = QStringLiteral("Soubor %1 nelze přečíst.").arg(QDir::toNativeSeparators(aFile));
    return result;
  }
  const QByteArray data = in.readAll();
  const QString name = SafeFileName(source.fileName());
  const QFileInfo nameInfo(name);
  const QString base = nameInfo.completeBaseName().isEmpty() ? QStringLiteral("obrazek")
                                                             : nameInfo.completeBaseName();
  const TNameSlot slot = FirstFreeName(
      base, nameInfo.suffix(), folders, [&](const QString& f) { return SameContent(f, data); },
      source.canonicalFilePath());
  if (slot.Name.isEmpty()) {
    result.Error = QStringLiteral("Pro obrázek %1 se nenašlo volné jméno ve složce obrázků.")
                       .arg(source.fileName());
    return result;
  }
  result.Name = slot.Name;
  // The same picture in a picture folder is used as it is; one of the root
  // folder (or the chosen file itself) may be moved away by the user.
  const auto kept = std::find_if(slot.Files.begin(), slot.Files.end(), [&](const QString& f) {
    return !PathBelow(f, images).isEmpty() || !PathBelow(f, bundled).isEmpty();
  });
  if (kept != slot.Files.end()) {
    result.File = *kept;
    return result;
  }
  const QString target = QDir(images).filePath(slot.Name);
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
    result.Name.clear();
    result.Error = QStringLiteral("Obrázek nelze uložit do složky obrázků (%1).")
                       .arg(QDir::toNativeSeparators(target));
    return result;
  }
  DebugLog(u"ParteForm", QStringLiteral("Picture %1 copied to %2").arg(aFile, target));
  result.File = target;
  result.Copied = true;
  return result;
}

TChosenPicture TakeReducedPicture(const QString& aFile, const TPictureFolders& aFolders,
                                  int64_t aMaxPixels) {
  TChosenPicture result;
  const QString name = SafeFileName(QFileInfo(aFile).fileName());
  const QString ext = Extension(name);
  QByteArray data;
  try {
    const TRawPicture reduced = ReducePictureFile(aFile, aMaxPixels);
    data = ext == u"png" ? EncodePNG(reduced.Pixels.data(), reduced.Width, reduced.Height,
                                     reduced.Width, true)
                         : EncodeJPEG(reduced.Pixels.data(), reduced.Width, reduced.Height,
                                      reduced.Width, kJpegQuality);
  } catch (...) {
    DebugLogCurrentException(u"TakeReducedPicture.EXCEPTION");
  }
  // The reduced picture under the file's own name, outside the picture
  // folders, taken as a chosen file is (so it is copied in).
  QTemporaryDir folder;
  const QString copy = folder.isValid() ? folder.filePath(name) : QString();
  if (data.isEmpty() || (ext != u"png" && ext != u"jpg" && ext != u"jpeg") || copy.isEmpty() ||
      !WriteFileAtomically(copy, data)) {
    result.Error =
        QStringLiteral("Obrázek %1 se nepodařilo zmenšit.").arg(QFileInfo(aFile).fileName());
    return result;
  }
  result = TakeChosenPicture(copy, aFolders, aMaxPixels);
  return result;
}
