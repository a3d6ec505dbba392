#include "notice/picture_import.h"

#include "base/debug_log.h"
#include "graphics/bitmap32.h"
#include "graphics/jpeg_io.h"
#include "graphics/png_io.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

#include <algorithm>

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

bool WriteBmp(const QString& aFile, const TBitmap32& aBitmap) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  if (!aBitmap.Image().convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP")) return false;
  return WriteFileAtomically(aFile, data);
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

TPictureImport SaveImportedPicture(const QString& aImageName, const TBitmap32& aBitmap,
                                   const QString& aDataFolder, const QString& aImagesFolder,
                                   QString* aTarget) {
  const QString target = ImportedPictureTarget(aImageName, aDataFolder, aImagesFolder);
  if (aTarget) *aTarget = target;
  if (target.isEmpty() || aBitmap.Empty()) return TPictureImport::Refused;
  const QString folder = QFileInfo(target).absolutePath();
  // The "Import" folder is made inside an existing pictures folder, nowhere else.
  if (!QFileInfo(folder).isDir() && QFileInfo(aImagesFolder).isDir() &&
      QFileInfo(folder) == QFileInfo(QDir(aImagesFolder).filePath(QStringLiteral("Import"))))
    QDir(aImagesFolder).mkdir(QStringLiteral("Import"));
  if (!QFileInfo(folder).isDir()) return TPictureImport::Refused;
  if (QFileInfo::exists(target)) return TPictureImport::Exists;
  bool ok = false;
  try {
    const QString ext = Extension(target);
    if (ext == u"png")
      ok = SavePNG(target, aBitmap, true);
    else if (ext == u"bmp")
      ok = WriteBmp(target, aBitmap);
    else
      ok = SaveJPEG(aBitmap, target, kJpegQuality, kJpegMaxKB, kJpegMaxHeight, kJpegMaxWidth);
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.PainterLoadImage.EXCEPTION");
    ok = false;
  }
  return ok ? TPictureImport::Saved : TPictureImport::Failed;
}

namespace {

QString CleanFolder(const QString& aFolder) {
  const QString folder = aFolder.trimmed();
  return folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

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

} // namespace

TChosenPicture TakeChosenPicture(const QString& aFile, const TPictureFolders& aFolders) {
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
  const QString images = CleanFolder(aFolders.Images);
  const QString bundled = CleanFolder(aFolders.Bundled);
  QStringList folders{images};
  for (const QString& folder : {bundled, CleanFolder(aFolders.Root)})
    if (!folder.isEmpty() && !folders.contains(folder)) folders << folder;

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
  for (int n = 1; n < 10000; ++n) {
    const QString candidate =
        n == 1 ? base + u'.' + nameInfo.suffix()
               : QStringLiteral("%1_%2.%3").arg(base).arg(n).arg(nameInfo.suffix());
    QStringList same = FilesNamed(candidate, folders);
    same.removeIf([&](const QString& f) {
      return QFileInfo(f).canonicalFilePath() == source.canonicalFilePath();
    });
    if (!std::all_of(same.begin(), same.end(),
                     [&](const QString& f) { return SameContent(f, data); }))
      continue;
    // The same picture in a picture folder is used as it is; one of the root
    // folder (or the chosen file itself) may be moved away by the user.
    const auto kept = std::find_if(same.begin(), same.end(), [&](const QString& f) {
      return !PathBelow(f, images).isEmpty() || !PathBelow(f, bundled).isEmpty();
    });
    if (kept != same.end()) {
      result.Name = candidate;
      result.File = *kept;
      return result;
    }
    const QString target = QDir(images).filePath(candidate);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
      result.Error = QStringLiteral("Obrázek nelze uložit do složky obrázků (%1).")
                         .arg(QDir::toNativeSeparators(target));
      return result;
    }
    DebugLog(u"ParteForm", QStringLiteral("Picture %1 copied to %2").arg(aFile, target));
    result.Name = candidate;
    result.File = target;
    result.Copied = true;
    return result;
  }
  result.Error = QStringLiteral("Pro obrázek %1 se nenašlo volné jméno ve složce obrázků.")
                     .arg(source.fileName());
  return result;
}
