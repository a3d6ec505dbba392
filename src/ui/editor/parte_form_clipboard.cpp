// TfParteForm: the clipboard of the canvas. Items travel as the text of a
// "RuzozaClipboard" XML tree (document/clipboard_copy.h), so they paste into
// this editor, another editor window or another running copy of the program;
// a picture on the clipboard becomes a new picture item, its file kept in the
// pictures folder.
//
// Clipboard failures are only logged: a copy that cannot be placed, or a
// paste of something else, changes nothing.
#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/rounding.h"
#include "document/clipboard_copy.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/png_io.h"
#include "ui/editor/item_edit_panel.h"
#include "ui/editor/paper_view.h"
#include "ui/editor/parte_form.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace {

void PutText(const QString& aText) {
  if (aText.isEmpty()) return;
  try {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(aText);
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.Clipboard.EXCEPTION");
  }
}

// "EDIT<yyyymmddhhnnss>_ClipBoard.png" in aFolder; a second picture pasted
// within the same second gets its own name instead of replacing the first.
QString ClipboardPictureName(const QString& aFolder) {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
  const QDir folder(aFolder);
  QString name = folder.filePath(QStringLiteral("EDIT%1_ClipBoard.png").arg(stamp));
  for (int i = 2; QFileInfo::exists(name); ++i)
    name = folder.filePath(QStringLiteral("EDIT%1-%2_ClipBoard.png").arg(stamp).arg(i));
  return name;
}

} // namespace

void TfParteForm::ClipCopy() {
  if (!fPainter) return;
  PutText(CopySelectionToText(*fPainter));
}

void TfParteForm::ClipCut() {
  if (!fPainter || !fPainter->Editing() || fPainter->SelectionCount() == 0) return;
  const QString text = CutSelectionToText(*fPainter);
  PutText(text);
  if (!text.isEmpty()) CanvasChanged();
}

void TfParteForm::AskForEditingLayer() {
  // Items never go to the background paper: the user picks a layer first.
  if (ActivePage() != pgEditor) SetActivePage(pgEditor);
  if (EditPanel()) EditPanel()->AskForLayer();
}

void TfParteForm::ClipPaste() {
  if (!fPainter || !fPainter->Editing()) return;
  const QMimeData* data = nullptr;
  try {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) data = clipboard->mimeData();
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.ClipPaste.EXCEPTION");
  }
  if (!data) return;
  const bool text = data->hasText() && !data->text().trimmed().isEmpty();
  if (!text && !data->hasImage()) return;
  if (fPainter->EditingLayer() <= 0) {
    AskForEditingLayer();
    return;
  }
  if (text) {
    fPainter->BeginUpdate();
    const int pasted = PasteItemsFromText(*fPainter, data->text());
    fPainter->EndUpdate();
    if (pasted > 0) CanvasChanged();
    return;
  }
  PastePicture(qvariant_cast<QImage>(data->imageData()));
}

TDrawObject* TfParteForm::PastePicture(const QImage& aImage) {
  if (!fPainter || !fPainter->Editing() || aImage.isNull() || aImage.width() <= 0) return nullptr;
  if (fPainter->EditingLayer() <= 0) {
    AskForEditingLayer();
    return nullptr;
  }
  try {
    TBitmap32 picture;
    picture.AssignImage(aImage);
    // Kept with the pictures, as an edited picture is (the data folder when
    // there is no pictures folder).
    QString folder = fSettings.ePathImages.trimmed();
    if (folder.isEmpty() || !QDir().mkpath(folder)) folder = DataFolder();
    const QString file = ClipboardPictureName(folder);
    if (!SavePNG(file, picture, true)) {
      DebugLog(u"ParteForm.PastePicture", QStringLiteral("cannot write ") + file);
      return nullptr;
    }
    // A new item, not a copy of a selected picture.
    if (fPainter->SelectionCount() > 0) fPainter->SelectNone();
    TDrawObject* item = AddClassedItem(*fPainter, TImageObject::StaticClass());
    if (!item) return nullptr;
    item->DoInvalidate(true);
    // 1000 units wide, as high as the picture's own proportions ask.
    item->SetBounds(200, 200, 1000, Rnd(1000.0 * aImage.height() / aImage.width()));
    // Found by its name among the pictures from now on.
    UpdateImageCache();
    const bool found =
        QFileInfo(fPictureFiles.GetImageFileName(QFileInfo(file).fileName())) == QFileInfo(file);
    item->ImageName = found ? QFileInfo(file).fileName() : file;
    item->DoInvalidate(true);
    CanvasChanged();
    return item;
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.PastePicture.EXCEPTION");
    return nullptr;
  }
}
