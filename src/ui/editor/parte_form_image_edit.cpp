// TfParteForm: "Upravit obrázek" on a picture item. The picture goes through the
// image editor; the result is a new file "EDIT<time>_<name>.png" in the pictures
// folder, named by its file name as the pictures there are, so the original
// file, which other notices may use, stays as it was.
// The editor gets the picture at its full resolution: the file the name stands
// for, else the copy the document embeds; the canvas's picture (reduced to the
// screen) only when neither can be read, so a retouched photograph keeps the
// pixels it needs in print. A file with more pixels than the program takes is
// offered reduced to the largest size it takes.
#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/messages.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/picture_io.h"
#include "graphics/picture_reduce.h"
#include "graphics/png_io.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/item_edit_panel.h"
#include "ui/editor/parte_form.h"
#include "ui/imageeditor/img_editor.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// "EDIT<time>_<name>.png" in aFolder, the first not taken; the name keeps its
// letters and brackets, only characters no file name may hold are left out.
QString EditedPictureName(const QString& aSource, const QString& aFolder) {
  QString base = QFileInfo(QString(aSource).replace(u'\\', u'/')).completeBaseName();
  base.removeIf(
      [](QChar c) { return c.unicode() < 32 || QStringView(u"<>:\"/\\|?*%").contains(c); });
  base = base.trimmed();
  if (base.isEmpty()) base = QStringLiteral("obrazek");
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
  const QDir folder(aFolder);
  QString name = folder.filePath(QStringLiteral("EDIT%1_%2.png").arg(stamp, base));
  for (int i = 2; QFileInfo::exists(name); ++i)
    name = folder.filePath(QStringLiteral("EDIT%1-%2_%3.png").arg(stamp).arg(i).arg(base));
  return name;
}

} // namespace

bool TfParteForm::EditItemImage() {
  if (!fPainter || !fPainter->Editing()) return false;
  TDrawObject* item = nullptr;
  for (int i = 0; i < fPainter->Selection().Count() && !item; ++i)
    if (auto* picture = dynamic_cast<TImageObject*>(fPainter->Selection().Items(i))) item = picture;
  if (!item) {
    ShowWarning(QStringLiteral("Vyberte prvek s obrázkem."));
    return false;
  }
  QString name = item->ImageName.trimmed();
  if (name.contains(u'%')) name = fPainter->EqualizeTextValue(item, name).trimmed();
  TBitmap32 picture;
  QString file;
  if (!name.isEmpty()) {
    file = fPictureFiles.GetImageFileName(name);
    if (QSize size; !file.isEmpty() && PictureFileTooLarge(file, kMaxPicturePixels, &size)) {
      if (!EditorYesNo(ReducePictureQuestion(QFileInfo(file).fileName(), size))) return false;
      QApplication::setOverrideCursor(Qt::WaitCursor);
      try {
        RawPictureToBitmap(ReducePictureFile(file), picture);
      } catch (...) {
        DebugLogCurrentException(u"ParteForm.EditItemImage.EXCEPTION");
      }
      QApplication::restoreOverrideCursor();
      if (picture.Empty()) {
        ShowWarningFmt(QStringLiteral("Obrázek „%1“ se nepodařilo zmenšit."),
                       {QFileInfo(file).fileName()});
        return false;
      }
    } else if (!file.isEmpty() && !ReadPictureFile(file, picture, kMaxPicturePixels)) {
      file.clear();
    }
    if (file.isEmpty()) {
      const int at = fPainter->FPictureStore.IndexOf(name);
      if (const TBitmap32* embedded = at >= 0 ? fPainter->FPictureStore.Bitmap(at) : nullptr)
        picture.Assign(*embedded);
    }
  }
  if (picture.Empty() &&
      (name.isEmpty() || !fPainter->GetImageBuffer(name, item, picture) || picture.Empty())) {
    const QString lookedUp = fPictureFiles.GetImageFileName(name);
    ShowWarning(lookedUp.isEmpty()
                    ? QStringLiteral("Obrázek „%1“ nebyl nalezen.").arg(name)
                    : PictureReadProblemText(lookedUp, QFileInfo(lookedUp).fileName()));
    return false;
  }
  // The picture is already read: the editor takes the pixels, not the file again.
  file.clear();
  // "Oříznout na obličej" cuts to the proportions of this item.
  const double aspect = item->Width > 0 && item->Height > 0 ? item->Width / item->Height : 0;
  if (!TfImgEditor::EditImage(picture, file, this, aspect)) return false;
  // Kept with the pictures (the data folder when there is no pictures folder).
  QString folder = fSettings.ePathImages.trimmed();
  if (folder.isEmpty() || !QDir().mkpath(folder)) folder = DataFolder();
  const QString target = EditedPictureName(name, folder);
  if (!SavePNG(target, picture, true)) {
    ShowWarningFmt(QStringLiteral("Upravený obrázek nelze uložit do souboru „%1“."), {target});
    return false;
  }
  DebugLog(u"ParteForm", QStringLiteral("EditItemImage: %1 -> %2").arg(name, target));
  // Found by its name among the pictures from now on.
  UpdateImageCache();
  const bool found =
      QFileInfo(fPictureFiles.GetImageFileName(QFileInfo(target).fileName())) == QFileInfo(target);
  item->DoInvalidate(true);
  item->ImageName = found ? QFileInfo(target).fileName() : target;
  item->DoInvalidate(true);
  CanvasChanged();
  // The item's fields show the new file name.
  if (fEditPanel) fEditPanel->FillFromDrawer(*fPainter);
  return true;
}
