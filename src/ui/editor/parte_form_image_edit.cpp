// TfParteForm: "Upravit obrázek" on a picture item. The picture goes through the
// image editor; the result is a new file "<data folder>EDIT<time>_<name>.png", so
// the original file, which other notices may use, stays as it was.
// The editor gets the picture at its full resolution: the file the name stands
// for, else the copy the document embeds; the canvas's picture (reduced to the
// screen) only when neither can be read, so a retouched photograph keeps the
// pixels it needs in print.
#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/messages.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/picture_io.h"
#include "graphics/png_io.h"
#include "ui/editor/item_edit_panel.h"
#include "ui/editor/parte_form.h"
#include "ui/imageeditor/img_editor.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString EditedPictureName(const QString& aSource) {
  QString base = QFileInfo(aSource).completeBaseName();
  base.remove(QRegularExpression(QStringLiteral("[^\\w\\- ]")));
  if (base.isEmpty()) base = QStringLiteral("obrazek");
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
  QString name = QStringLiteral("%1EDIT%2_%3.png").arg(DataFolder(), stamp, base);
  for (int i = 2; QFileInfo::exists(name); ++i)
    name = QStringLiteral("%1EDIT%2-%3_%4.png").arg(DataFolder(), stamp).arg(i).arg(base);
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
    if (!file.isEmpty() && !ReadPictureFile(file, picture, kMaxPicturePixels)) file.clear();
    if (file.isEmpty()) {
      const int at = fPainter->FPictureStore.IndexOf(name);
      if (const TBitmap32* embedded = at >= 0 ? fPainter->FPictureStore.Bitmap(at) : nullptr)
        picture.Assign(*embedded);
    }
  }
  if (picture.Empty() &&
      (name.isEmpty() || !fPainter->GetImageBuffer(name, item, picture) || picture.Empty())) {
    ShowWarningFmt(QStringLiteral("Obrázek „%1“ nelze načíst."), {name});
    return false;
  }
  // The picture is already read: the editor takes the pixels, not the file again.
  file.clear();
  if (!TfImgEditor::EditImage(picture, file, this)) return false;
  const QString target = EditedPictureName(name);
  if (!SavePNG(target, picture, true)) {
    ShowWarningFmt(QStringLiteral("Upravený obrázek nelze uložit do souboru „%1“."), {target});
    return false;
  }
  DebugLog(u"ParteForm", QStringLiteral("EditItemImage: %1 -> %2").arg(name, target));
  item->DoInvalidate(true);
  item->ImageName = target;
  item->DoInvalidate(true);
  CanvasChanged();
  // The item's fields show the new file name.
  if (fEditPanel) fEditPanel->FillFromDrawer(*fPainter);
  return true;
}
