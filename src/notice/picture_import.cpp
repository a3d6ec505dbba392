#include "notice/picture_import.h"

#include "base/debug_log.h"
#include "graphics/bitmap32.h"
#include "graphics/jpeg_io.h"
#include "graphics/png_io.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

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
