/*
 * Finds pictures in the images folder that no notice document refers to, and moves them into a
 * dated archive folder. PlanPictureArchive loads every .kaleno document under the root and
 * catalogue folders. From each it gathers the image names of its items, its background and the
 * stored values of the picture fields. PictureUseForms turns each name into two search forms: the
 * whole name, and the file part without extension. A picture is unused when neither its file name
 * nor that name without extension is among the forms. ArchivePictures then renames the chosen
 * files into the folder from PictureArchiveFolder.
 */
#include "notice/picture_archive.h"

#include "base/data_folders.h"
#include "base/text_utils.h"
#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "notice/stored_value.h"
#include "notice/value_fields.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <exception>
#include <stdexcept>

namespace {

// Suffixes are lowercased before the lookup, so every entry here must be lower case.
const QStringList& PictureExtensions() {
  static const QStringList kExtensions = {QStringLiteral("png"), QStringLiteral("bmp"),
                                          QStringLiteral("jpeg"), QStringLiteral("jpg")};
  return kExtensions;
}

// Every file under aFolder (subfolders included) whose extension is one of
// aExtensions, ignoring case; sorted so runs are repeatable.
QStringList FilesUnder(const QString& aFolder, const QStringList& aExtensions) {
  QStringList files;
  // A blank or non-folder path gives an empty list instead of walking some other folder.
  if (aFolder.trimmed().isEmpty() || !QFileInfo(aFolder).isDir()) return files;
  QDirIterator it(aFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    // suffix() is the part after the last dot, so "a.b.PNG" counts as "png".
    if (aExtensions.contains(info.suffix().toLower())) files << info.absoluteFilePath();
  }
  files.sort();
  return files;
}

QString WithoutExtension(const QString& aFileName) {
  const qsizetype dot = aFileName.lastIndexOf(u'.');
  // A dot at position 0 does not count, so ".png" stays whole; "photo.jpg" gives "photo".
  return dot > 0 ? aFileName.left(dot) : aFileName;
}

// Adds the used names of one document; false with aReason when it cannot be read.
bool CollectDocumentNames(const QString& aFile, const QStringList& aPictureFields,
                          QSet<QString>& aUsed, QString& aReason) {
  // A fresh drawer is made for each document. An exception from loading becomes the reason instead
  // of ending the whole plan.
  TKalenoDrawer drawer;
  try {
    if (!drawer.LoadFromFile(aFile)) {
      aReason = QStringLiteral("not a notice document");
      return false;
    }
  } catch (const std::exception& e) {
    aReason = QString::fromUtf8(e.what());
    return false;
  }
  QStringList names;
  for (const TDrawObject* item : drawer.DrawList())
    if (IsNotBlank(item->ImageName)) names << item->ImageName;
  if (IsNotBlank(drawer.fBackgroundImageName)) names << drawer.fBackgroundImageName;
  for (const QString& line : drawer.FStoredVariables) {
    const qsizetype eq = line.indexOf(u'=');
    // Only name=value lines with a non-empty name that is one of the picture fields (any case) are
    // read.
    if (eq <= 0 || !aPictureFields.contains(line.left(eq).trimmed(), Qt::CaseInsensitive)) continue;
    const QString value = line.mid(eq + 1);
    if (IsBlank(value)) continue;
    const std::optional<QString> text = DecodeStoredValue(value);
    // An undecodable picture value fails the whole document, because the picture it names cannot
    // be known.
    if (!text) {
      aReason = QStringLiteral("unreadable value of %1").arg(line.left(eq).trimmed());
      return false;
    }
    if (IsNotBlank(*text)) names << *text;
  }
  for (const QString& name : names)
    for (const QString& form : PictureUseForms(name)) aUsed.insert(form);
  return true;
}

} // namespace

QString FilePartOfName(const QString& aName) {
  // Both separators are handled. With neither, the cut is -1 and mid(0) returns the whole name.
  const qsizetype cut = std::max(aName.lastIndexOf(u'/'), aName.lastIndexOf(u'\\'));
  return aName.mid(cut + 1);
}

QStringList PictureFieldNames() {
  QStringList names;
  for (const TValueFieldDef& def : ValueFieldDefs())
    if (def.Kind == TValueKind::Picture && !def.Name.isEmpty()) names << def.Name;
  return names;
}

QStringList PictureUseForms(const QString& aName) {
  const QString name = aName.trimmed();
  if (name.isEmpty()) return {};
  return {SearchForm(name), SearchForm(WithoutExtension(FilePartOfName(name)).trimmed())};
}

TPictureArchivePlan PlanPictureArchive(const TPictureArchiveFolders& aFolders) {
  TPictureArchivePlan plan;
  const QStringList kaleno = {QStringLiteral("kaleno")};
  QStringList documents = FilesUnder(aFolders.RootFolder, kaleno);
  // contains compares absolute paths, so a document found under both folders is checked once.
  for (const QString& file : FilesUnder(aFolders.KatalogFolder, kaleno))
    if (!documents.contains(file)) documents << file;

  const QStringList pictureFields = PictureFieldNames();
  QSet<QString> used;
  for (const QString& file : documents) {
    QString reason;
    if (CollectDocumentNames(file, pictureFields, used, reason))
      plan.Documents << file;
    else
      plan.Unreadable << QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(file), reason);
  }
  plan.UsedNames = QStringList(used.begin(), used.end());
  plan.UsedNames.sort();

  plan.Pictures = FilesUnder(aFolders.ImagesFolder, PictureExtensions());
  // With any unreadable document, Unused stays empty, so no picture is archived while a document's
  // pictures are unknown.
  if (!plan.Unreadable.isEmpty()) return plan;
  for (const QString& picture : plan.Pictures) {
    const QString fileName = QFileInfo(picture).fileName();
    // Both the whole file name and the name without extension are tried, matching the two forms
    // PictureUseForms adds for each use.
    if (!used.contains(SearchForm(fileName)) &&
        !used.contains(SearchForm(WithoutExtension(fileName))))
      plan.Unused << picture;
  }
  return plan;
}

QString PictureArchiveFolder(const QString& aDataFolder, const QDateTime& aTime) {
  QString folder = aDataFolder;
  // The slash is added only to a non-empty folder that lacks a separator; an empty data folder
  // gives just "ARCHIV…".
  if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\')) folder += u'/';
  // Minutes are the finest unit, so two runs in the same minute share one folder; ArchivePictures
  // numbers any clashing names.
  return QStringLiteral("%1ARCHIV%2").arg(folder, aTime.toString(QStringLiteral("yyyyMMddhhmm")));
}

TPictureArchiveResult ArchivePictures(const QStringList& aPictures, const QString& aFolder) {
  TPictureArchiveResult result;
  result.Folder = aFolder;
  // Throws before any file is moved.
  if (!ForceFolders(aFolder))
    throw std::runtime_error(
        QStringLiteral("Failed to create %1 directory!").arg(aFolder).toStdString());
  const QDir archive(aFolder);
  for (const QString& picture : aPictures) {
    const QFileInfo source(picture);
    if (!source.isFile()) continue; // vanished since the list was made
    QString target = archive.filePath(source.fileName());
    const QString base = source.completeBaseName();
    const QString suffix = source.suffix().isEmpty() ? QString() : u'.' + source.suffix();
    // Numbering keeps inner dots: with "a.b.png" taken, the next tries are "a.b_1.png", then
    // "a.b_2.png".
    for (int n = 1; QFileInfo::exists(target); ++n)
      target = archive.filePath(QStringLiteral("%1_%2%3").arg(base, QString::number(n), suffix));
    // A failed rename leaves the picture in place and listed in Failed; the remaining pictures are
    // still tried.
    if (QFile::rename(picture, target))
      result.Moved << target;
    else
      result.Failed << picture;
  }
  return result;
}
