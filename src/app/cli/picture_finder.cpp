// kaleno-cli: pictures and the library for drawing notices (see picture_finder.h).
#include "picture_finder.h"

#include "base/content_install.h"
#include "base/data_folders.h"
#include "base/rounding.h"
#include "cli.h"
#include "document/image_object.h"
#include "document/picture_names.h"
#include "document/ruzoza_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/picture_cache.h"
#include "library/parte_library.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cmath>
#include <cstdio>

namespace {

// The first file in aFolder (subfolders included) whose name is one of aNames,
// without regard to case.
QString FindInFolder(const QString& aFolder, const QStringList& aNames) {
  if (aFolder.isEmpty() || !QFileInfo(aFolder).isDir()) return {};
  // The outer loop runs over names, so the first name is looked for through the whole tree before
  // the next. With {"ruze.jpg", "ruze.png"}, a ruze.jpg deep in a subfolder wins over a ruze.png
  // at the top.
  for (const QString& wanted : aNames) {
    QDirIterator it(aFolder, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      if (it.fileName().compare(wanted, Qt::CaseInsensitive) == 0) return it.filePath();
    }
  }
  return {};
}

} // namespace

namespace cli {

TPictureFinder::TPictureFinder(const QString& aDocumentFolder) {
  const QString data = DataFolder();
  // Find tries the folders in this order, and the first folder that holds any of the names wins.
  fFolders << data + QStringLiteral("Images/") << data;
  if (!aDocumentFolder.trimmed().isEmpty())
    fFolders << QFileInfo(aDocumentFolder.trimmed()).absoluteFilePath() + u'/';
  // The pictures that ship with the program, also before the first run has
  // copied them into the data folder.
  const QString bundle = BundledContentFolder();
  if (!bundle.isEmpty()) fFolders << QDir(bundle).filePath(QStringLiteral("Images")) + u'/';
}

QString TPictureFinder::Find(const QString& aName) {
  // Keys are lower-cased, so "Ruze.png" and "ruze.png" share an entry. An empty result is stored
  // too, so a missing picture is not searched for again.
  const auto cached = fFound.constFind(aName.toLower());
  if (cached != fFound.constEnd()) return *cached;
  QString result;
  const QString file = FileNamePart(aName.trimmed());
  if (!file.isEmpty()) {
    QStringList names{file};
    // A name that is not a .png also tries the .png of its base name: "ruze.jpg" gives
    // {"ruze.jpg", "ruze.png"}.
    if (!file.contains(QStringLiteral(".png"), Qt::CaseInsensitive))
      names << QFileInfo(file).completeBaseName() + QStringLiteral(".png");
    for (const QString& folder : fFolders) {
      result = FindInFolder(folder, names);
      if (!result.isEmpty()) break;
    }
  }
  fFound.insert(aName.toLower(), result);
  return result;
}

void TPictureFinder::Attach(TCustomRuzozaDrawer& aDrawer) {
  // The lambda keeps this, which is why the finder must outlive the drawer's use of it.
  aDrawer.FOnImageBuffer = [this](TCustomRuzozaDrawer* aSender, TDrawObject* aItem,
                                  const QString& aImageName, TBitmap32& aBuffer) {
    const QString file = Find(aImageName);
    // When nothing is found, the buffer is left as it was.
    if (file.isEmpty()) return;
    // A picture item gets the picture at the item's size, rounded and made positive; without an
    // item, the picture is loaded at its own size.
    if (aItem)
      LoadPictureFileSized(aBuffer, file,
                           QSize(Rnd(std::abs(aItem->Width)), Rnd(std::abs(aItem->Height))),
                           aSender->fGrayScale);
    else
      LoadPictureFile(aBuffer, file, aSender->fGrayScale);
  };
}

QStringList TPictureFinder::Missing(TCustomRuzozaDrawer& aDrawer) {
  QStringList names;
  // The print-under picture counts only when it is shown at all, that is, with alpha above zero.
  if (aDrawer.fBackgroundImageAlpha > 0) names << aDrawer.fBackgroundImageName.trimmed();
  for (TDrawObject* item : aDrawer.DrawList()) {
    if (!item->Visible || !dynamic_cast<TImageObject*>(item)) continue;
    QString name = item->ImageName.trimmed();
    if (name.contains(u'%')) name = aDrawer.EqualizeTextValue(item, name).trimmed();
    names << name;
  }
  QStringList missing;
  for (const QString& name : names) {
    // Repeated names are matched case-insensitively, as in Find's cache; empty names are skipped.
    if (name.isEmpty() || missing.contains(name, Qt::CaseInsensitive)) continue;
    // A picture that the document embeds and can show is never missing.
    if (const int at = aDrawer.FPictureStore.IndexOf(name);
        at >= 0 && aDrawer.FPictureStore.CanShow(at))
      continue;
    // A name that IsPictureFilePath accepts is not looked up here.
    if (IsPictureFilePath(name) || !Find(name).isEmpty()) continue;
    missing << name;
  }
  return missing;
}

void CheckPictures(TCustomRuzozaDrawer& aDrawer, const QString& aFileName, bool bAllowMissing) {
  TPictureFinder finder(QFileInfo(aFileName).absolutePath());
  const QStringList missing = finder.Missing(aDrawer);
  if (missing.isEmpty()) return;
  QStringList quoted;
  for (const QString& name : missing) quoted << QStringLiteral("„%1“").arg(name);
  const QString text = QStringLiteral("%1: nenalezené obrázky: %2")
                           .arg(QFileInfo(aFileName).fileName(), quoted.join(QStringLiteral(", ")));
  // Without bAllowMissing the command stops. Otherwise the warning goes to stderr and the caller
  // draws on.
  if (!bAllowMissing)
    throw InputError(text + QStringLiteral(" (bez nich vykreslí --allow-missing)"));
  const QByteArray line =
      QStringLiteral("kaleno-cli: %1 (vykresleno bez nich)\n").arg(text).toUtf8();
  std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

std::unique_ptr<TParteLibrary> OpenLibrary() {
  QString libraryFile = DataFolder() + QStringLiteral("Library.xml");
  // The user's library comes first; the bundled one is used only when the user has none.
  if (!QFileInfo::exists(libraryFile) && !BundledContentFolder().isEmpty())
    libraryFile = QDir(BundledContentFolder()).filePath(QStringLiteral("Library.xml"));
  // With neither file present the pointer is empty, so callers must check it before use.
  if (!QFileInfo::exists(libraryFile)) return {};
  return std::make_unique<TParteLibrary>(libraryFile);
}

} // namespace cli
