/*
 * Renames the uses of one picture file in notice documents (".kaleno") and catalogues (".katalog",
 * each page a document of its own). PlanPictureRename loads every document into a drawer and lets
 * RenamePictureInDrawer rewrite the picture field values, item picture names and print-under
 * picture that the match built by UsesOf accepts, keeping the new bytes of each changed document.
 * The match resolves a name as the picture lookup does and, where the document embeds a copy under
 * that name, also compares its pixels with the file. ApplyPictureRename writes the planned bytes
 * after backing each document up, and puts the backups back when any write fails.
 */
#include "notice/picture_rename.h"

#include "base/data_folders.h"
#include "base/text_utils.h"
#include "catalog/kaleno_katalog.h"
#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "document/picture_store.h"
#include "graphics/bitmap32.h"
#include "graphics/picture_cache.h"
#include "graphics/picture_io.h"
#include "graphics/png_io.h"
#include "notice/notice_pictures.h"
#include "notice/picture_archive.h"
#include "notice/stored_value.h"
#include "notice/working_folders.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// A canonical path exists only for an existing file; a missing one falls back to its cleaned
// absolute path, so "a/../b.png" still compares as "<current folder>/b.png".
QString CanonicalFile(const QString& aFile) {
  const QFileInfo info(aFile);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The pixels are compared as one run of Width * Height values, which holds only because both sizes
// are checked first; an empty a never matches.
bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  return !a.Empty() && a.Width() == b.Width() && a.Height() == b.Height() &&
         std::equal(a.Bits(), a.Bits() + qsizetype(a.Width()) * a.Height(), b.Bits());
}

// The file being renamed: its path, and its pixels once a document embeds a
// copy to compare (as the canvas loads it and as it is in the file).
class TRenamedPicture {
public:
  explicit TRenamedPicture(const QString& aFile) : fFile(CanonicalFile(aFile)) {}
  const QString& File() const { return fFile; }
  // Both forms of the file are loaded on the first call only and reused for every later document,
  // so a rename over many documents reads the file twice at most.
  bool SameAs(const TBitmap32& aCopy) {
    if (!fLoaded) {
      fLoaded = true;
      LoadPictureFile(fShown, fFile, false);
      ReadPictureFile(fFile, fRead);
    }
    return SamePixels(aCopy, fShown) || SamePixels(aCopy, fRead);
  }

private:
  QString fFile;
  bool fLoaded = false;
  TBitmap32 fShown, fRead;
};

// The file a document's picture name stands for (see TPictureLookup).
QString LookUp(TNoticePictureFiles& aFiles, const QString& aDocumentFolder, const QString& aName) {
  // The order is: an existing absolute path as written, then the name's parts below the document's
  // folder, then only its last part beside the document, then the shared lookup of the picture
  // folders. For a document in "D:/N/" and parts "Krize", "kriz.png" that tries
  // "D:/N/Krize/kriz.png", then "D:/N/kriz.png".
  const QString name = aName.trimmed();
  const QStringList parts = TNoticePictureFiles::NameParts(name);
  if (parts.isEmpty()) return {};
  const QString asPath = QDir::fromNativeSeparators(name);
  if (QDir::isAbsolutePath(asPath) && QFileInfo(asPath).isFile()) return asPath;
  if (!aDocumentFolder.isEmpty()) {
    const QString below = aDocumentFolder + parts.join(u'/');
    if (QFileInfo(below).isFile()) return below;
    const QString beside = aDocumentFolder + parts.last();
    if (QFileInfo(beside).isFile()) return beside;
  }
  return aFiles.GetImageFileName(name);
}

// The uses in one document that stand for the renamed file.
TPictureUseMatch UsesOf(TRenamedPicture& aPicture, TNoticePictureFiles& aFiles,
                        const QString& aDocumentFolder, const TCustomRuzozaDrawer& aDrawer) {
  const QString base = QFileInfo(aPicture.File()).completeBaseName();
  // The folder is captured by value, but the picture, the lookup and the drawer by reference, so
  // the match must not be used after any of them is gone.
  return [&aPicture, &aFiles, &aDrawer, base, folder = aDocumentFolder](const QString& aName) {
    const QString name = aName.trimmed();
    // Only a name of that file (or the same name with another extension,
    // which the lookup also tries) can lead to it.
    if (QFileInfo(FilePartOfName(name)).completeBaseName().compare(base, Qt::CaseInsensitive) != 0)
      return false;
    const QString file = LookUp(aFiles, folder, name);
    if (file.isEmpty() || CanonicalFile(file) != aPicture.File()) return false;
    // A name with no embedded copy counts on the lookup alone; with one, the copy must show the
    // file's pixels, so a document that embeds another picture under that name keeps its name.
    const int at = aDrawer.FPictureStore.IndexOf(name);
    if (at < 0) return true;
    const TBitmap32* copy = aDrawer.FPictureStore.Bitmap(at);
    return copy && aPicture.SameAs(*copy);
  };
}

// aName with its file part replaced by aNew.
QString RenamedName(const QString& aName, const QString& aNew) {
  // Only the file part changes: " Krize\kriz.png " with "ruze.png" gives "Krize\ruze.png", the
  // folder part kept as written.
  const QString name = aName.trimmed();
  return name.left(name.size() - FilePartOfName(name).size()) + aNew;
}

bool IsPictureName(const QString& aName) {
  return !IsBlank(aName) && !aName.contains(u'%');
}

// A copy the document embeds under aOld is embedded under aNew too.
void CarryEmbeddedCopy(TCustomRuzozaDrawer& aDrawer, const QString& aOld, const QString& aNew) {
  // The old entry stays in the store; the copy is added under the PNG form of the new name, found
  // by the old name before the item is renamed.
  const int at = aDrawer.FPictureStore.IndexOf(aOld.trimmed());
  if (at < 0) return;
  TEmbeddedPicture copy = aDrawer.FPictureStore.At(at);
  copy.Name = PictureNameAsPng(aNew);
  aDrawer.FPictureStore.Add(std::move(copy));
}

// The document's bytes with its uses renamed; aUses 0 when none.
bool RenameInDocumentBytes(const QByteArray& aBytes, const QString& aDocumentFolder,
                           TRenamedPicture& aPicture, TNoticePictureFiles& aFiles,
                           const QString& aNew, QByteArray& aResult, int& aUses, QString& aReason) {
  TKalenoDrawer drawer;
  try {
    // The bytes are copied because the buffer needs an array it may hold.
    QByteArray copy = aBytes;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    if (!drawer.LoadFromStream(in)) {
      aReason = QStringLiteral("není to dokument Kaleno");
      return false;
    }
    if (!RenamePictureInDrawer(drawer, aNew, UsesOf(aPicture, aFiles, aDocumentFolder, drawer),
                               aUses)) {
      aReason = QStringLiteral("uložený obrázek nelze přečíst");
      return false;
    }
    // With no use, aResult is left as it was and the document needs no writing.
    if (aUses == 0) return true;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // Everything read is written back, the embedded pictures too.
    drawer.SaveAllToStream(out);
    aResult = out.data();
  } catch (const std::exception& e) {
    aReason = QString::fromUtf8(e.what());
    return false;
  }
  return true;
}

bool ReadBytes(const QString& aFile, QByteArray& aBytes, QString& aReason) {
  QFile file(aFile);
  if (!file.open(QIODevice::ReadOnly)) {
    aReason = file.errorString();
    return false;
  }
  aBytes = file.readAll();
  return true;
}

} // namespace

bool RenamePictureInDrawer(TCustomRuzozaDrawer& aDrawer, const QString& aNewFileName,
                           const TPictureUseMatch& aIsThePicture, int& aUses) {
  // Picture values first: one that cannot be decoded stops before any change.
  const QStringList fields = PictureFieldNames();
  // The values are changed on a copy, so a value that cannot be decoded returns false with the
  // drawer and aUses untouched. Lines with no "=" or starting with "=" are skipped.
  QStringList values = aDrawer.FStoredVariables;
  int uses = 0;
  for (QString& line : values) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0 || !fields.contains(line.left(eq).trimmed(), Qt::CaseInsensitive)) continue;
    const QString value = line.mid(eq + 1);
    if (IsBlank(value)) continue;
    const std::optional<QString> text = DecodeStoredValue(value);
    if (!text) return false;
    if (!IsPictureName(*text) || !aIsThePicture(*text)) continue;
    line = line.left(eq + 1) + EncodeStoredValue(RenamedName(*text, aNewFileName));
    ++uses;
  }
  // Every name is judged before any is changed (the embedded copies are
  // found by the old names).
  std::vector<TDrawObject*> items;
  for (TDrawObject* item : aDrawer.DrawList())
    if (IsPictureName(item->ImageName) && aIsThePicture(item->ImageName)) items.push_back(item);
  const bool under =
      IsPictureName(aDrawer.fBackgroundImageName) && aIsThePicture(aDrawer.fBackgroundImageName);
  aDrawer.FStoredVariables = values;
  for (TDrawObject* item : items) {
    const QString renamed = RenamedName(item->ImageName, aNewFileName);
    CarryEmbeddedCopy(aDrawer, item->ImageName, renamed);
    item->ImageName = renamed;
    ++uses;
  }
  if (under) {
    aDrawer.fBackgroundImageName = RenamedName(aDrawer.fBackgroundImageName, aNewFileName);
    ++uses;
  }
  // aUses counts the renamed picture values, items and the print-under picture together.
  aUses = uses;
  return true;
}

TPictureRenamePlan PlanPictureRename(const QStringList& aFolders, const QString& aPictureFile,
                                     const QString& aNewFileName, const TPictureLookup& aLookup) {
  TPictureRenamePlan plan;
  // One picture and one lookup serve all documents, so the file's pixels are loaded once for the
  // whole plan.
  TRenamedPicture picture(aPictureFile);
  TNoticePictureFiles files;
  files.SetImageSourcePath(aLookup.Images);
  files.SetRootFolder(aLookup.Root);
  files.SetBundledFolder(aLookup.Bundled);
  QStringList documents;
  for (const QString& folder : aFolders)
    for (const QString& file : ListFolderFiles(folder)) {
      const QString ext = QFileInfo(file).suffix().toLower();
      // A file listed under two folders is read once.
      if ((ext == u"kaleno" || ext == u"katalog") && !documents.contains(file)) documents << file;
    }
  for (const QString& file : documents) {
    QByteArray bytes;
    QString reason;
    TPictureRenameChange change;
    change.FileName = file;
    // The trailing "/" is needed because LookUp joins the folder and the name directly.
    const QString folder = QFileInfo(file).absolutePath() + u'/';
    bool ok = ReadBytes(file, bytes, reason);
    if (ok && QFileInfo(file).suffix().compare(u"katalog", Qt::CaseInsensitive) == 0) {
      TKalenoKatalog katalog;
      ok = katalog.LoadFromBytes(bytes);
      if (!ok) reason = katalog.LastError();
      // The loop ends at the first page that fails; its reason gets the page number counted from
      // 1, as "stránka 3: ...".
      for (int i = 0; ok && i < katalog.Count(); ++i) {
        auto* page = dynamic_cast<TKalenoKatalogPage*>(katalog.Item(i));
        if (!page) continue;
        QByteArray renamed;
        int uses = 0;
        ok = RenameInDocumentBytes(page->PageData(), folder, picture, files, aNewFileName, renamed,
                                   uses, reason);
        if (ok && uses > 0) {
          page->SetPageData(renamed);
          change.Uses += uses;
        }
        if (!ok) reason = QStringLiteral("stránka %1: %2").arg(i + 1).arg(reason);
      }
      // The catalogue is saved anew only when any of its pages changed.
      if (ok && change.Uses > 0) change.Content = katalog.SaveToBytes();
    } else if (ok) {
      ok = RenameInDocumentBytes(bytes, folder, picture, files, aNewFileName, change.Content,
                                 change.Uses, reason);
    }
    // One document that cannot be read ends the plan with no changes at all; Documents keeps those
    // read before it.
    if (!ok) {
      plan.Unreadable = file;
      plan.Reason = reason;
      plan.Changes.clear();
      return plan;
    }
    plan.Documents << file;
    if (change.Uses > 0) plan.Changes.push_back(std::move(change));
  }
  return plan;
}

TPictureRenameResult ApplyPictureRename(const TPictureRenamePlan& aPlan,
                                        const QString& aBackupFolder) {
  TPictureRenameResult result;
  result.BackupFolder = WithDelimiter(aBackupFolder);
  if (!aPlan.Ok()) return result;
  // The backup folder is made only when something is to be written; if it cannot be made, the
  // first change fails and nothing is written.
  const bool folder = aPlan.Changes.empty() || ForceFolders(result.BackupFolder);
  std::vector<std::pair<QString, QString>> written; // document, its backup
  for (const TPictureRenameChange& change : aPlan.Changes) {
    const QString name = QFileInfo(change.FileName).fileName();
    QString backup = result.BackupFolder + name;
    // A taken backup name gets a number in front: with "a.kaleno" present the next is
    // "1_a.kaleno", then "2_a.kaleno".
    for (int n = 1; QFileInfo::exists(backup); ++n)
      backup = result.BackupFolder + QStringLiteral("%1_%2").arg(n).arg(name);
    // The backup is copied before the document is written, so every written document has one to go
    // back to.
    if (folder && QFile::copy(change.FileName, backup) &&
        WriteFileAtomically(change.FileName, change.Content)) {
      written.emplace_back(change.FileName, backup);
      continue;
    }
    result.Failed << change.FileName;
    break;
  }
  if (!result.Failed.isEmpty()) {
    // All or nothing: the documents written so far get their old content back.
    for (const auto& [document, backup] : written) {
      QByteArray old;
      QString reason;
      if (!ReadBytes(backup, old, reason) || !WriteFileAtomically(document, old))
        result.Changed << document;
    }
    return result;
  }
  // On success Changed lists every document written, in the order of the plan.
  for (const auto& entry : written) result.Changed << entry.first;
  return result;
}
