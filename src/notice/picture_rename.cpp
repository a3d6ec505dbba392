#include "notice/picture_rename.h"

#include "base/data_folders.h"
#include "base/text_utils.h"
#include "catalog/kaleno_katalog.h"
#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "graphics/png_io.h"
#include "notice/picture_archive.h"
#include "notice/stored_value.h"
#include "notice/working_folders.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace {

// aName with its file part replaced when that is aOld (ignoring case).
bool RenameName(QString& aName, const QString& aOld, const QString& aNew) {
  if (IsBlank(aName) || aName.contains(u'%')) return false;
  const QString name = aName.trimmed();
  const QString part = FilePartOfName(name);
  if (part.compare(aOld, Qt::CaseInsensitive) != 0) return false;
  aName = name.left(name.size() - part.size()) + aNew;
  return true;
}

// The document's bytes with its uses renamed; aUses 0 when none.
bool RenameInDocumentBytes(const QByteArray& aBytes, const QString& aOld, const QString& aNew,
                           QByteArray& aResult, int& aUses, QString& aReason) {
  TKalenoDrawer drawer;
  try {
    QByteArray copy = aBytes;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    if (!drawer.LoadFromStream(in)) {
      aReason = QStringLiteral("není to dokument Kaleno");
      return false;
    }
    if (!RenamePictureInDrawer(drawer, aOld, aNew, aUses)) {
      aReason = QStringLiteral("uložený obrázek nelze přečíst");
      return false;
    }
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

bool RenamePictureInDrawer(TCustomRuzozaDrawer& aDrawer, const QString& aOldFileName,
                           const QString& aNewFileName, int& aUses) {
  // Picture values first: one that cannot be decoded stops before any change.
  const QStringList fields = PictureFieldNames();
  QStringList values = aDrawer.FStoredVariables;
  int uses = 0;
  for (QString& line : values) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0 || !fields.contains(line.left(eq).trimmed(), Qt::CaseInsensitive)) continue;
    const QString value = line.mid(eq + 1);
    if (IsBlank(value)) continue;
    const std::optional<QString> text = DecodeStoredValue(value);
    if (!text) return false;
    QString name = *text;
    if (!RenameName(name, aOldFileName, aNewFileName)) continue;
    line = line.left(eq + 1) + EncodeStoredValue(name);
    ++uses;
  }
  aDrawer.FStoredVariables = values;
  for (TDrawObject* item : aDrawer.DrawList())
    if (RenameName(item->ImageName, aOldFileName, aNewFileName)) ++uses;
  if (RenameName(aDrawer.fBackgroundImageName, aOldFileName, aNewFileName)) ++uses;
  aUses = uses;
  return true;
}

TPictureRenamePlan PlanPictureRename(const QStringList& aFolders, const QString& aOldFileName,
                                     const QString& aNewFileName) {
  TPictureRenamePlan plan;
  QStringList documents;
  for (const QString& folder : aFolders)
    for (const QString& file : ListFolderFiles(folder)) {
      const QString ext = QFileInfo(file).suffix().toLower();
      if ((ext == u"kaleno" || ext == u"katalog") && !documents.contains(file)) documents << file;
    }
  for (const QString& file : documents) {
    QByteArray bytes;
    QString reason;
    TPictureRenameChange change;
    change.FileName = file;
    bool ok = ReadBytes(file, bytes, reason);
    if (ok && QFileInfo(file).suffix().compare(u"katalog", Qt::CaseInsensitive) == 0) {
      TKalenoKatalog katalog;
      ok = katalog.LoadFromBytes(bytes);
      if (!ok) reason = katalog.LastError();
      for (int i = 0; ok && i < katalog.Count(); ++i) {
        auto* page = dynamic_cast<TKalenoKatalogPage*>(katalog.Item(i));
        if (!page) continue;
        QByteArray renamed;
        int uses = 0;
        ok = RenameInDocumentBytes(page->PageData(), aOldFileName, aNewFileName, renamed, uses,
                                   reason);
        if (ok && uses > 0) {
          page->SetPageData(renamed);
          change.Uses += uses;
        }
        if (!ok) reason = QStringLiteral("stránka %1: %2").arg(i + 1).arg(reason);
      }
      if (ok && change.Uses > 0) change.Content = katalog.SaveToBytes();
    } else if (ok) {
      ok = RenameInDocumentBytes(bytes, aOldFileName, aNewFileName, change.Content, change.Uses,
                                 reason);
    }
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
  const bool folder = aPlan.Changes.empty() || ForceFolders(result.BackupFolder);
  for (const TPictureRenameChange& change : aPlan.Changes) {
    const QString name = QFileInfo(change.FileName).fileName();
    QString backup = result.BackupFolder + name;
    for (int n = 1; QFileInfo::exists(backup); ++n)
      backup = result.BackupFolder + QStringLiteral("%1_%2").arg(n).arg(name);
    if (folder && QFile::copy(change.FileName, backup) &&
        WriteFileAtomically(change.FileName, change.Content))
      result.Changed << change.FileName;
    else
      result.Failed << change.FileName;
  }
  return result;
}
