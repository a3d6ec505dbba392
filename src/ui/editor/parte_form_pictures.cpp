// TfParteForm: the picture panels of the step "Obrázek" (the photograph and
// the five pictures: their controls, the picture fields with their lists and
// choosers, the pictures that cannot be found), the pictures that come with a
// document, and the nudge buttons of the text items and layers.
#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/rounding.h"
#include "document/draw_object.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "document/picture_names.h"
#include "graphics/picture_reduce.h"
#include "notice/layer_nudges.h"
#include "notice/notice_pictures.h"
#include "notice/picture_import.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/paper_view.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/picture_controls.h"
#include "ui/editor/value_field_widget.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLayout>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// One picture slot: the panel that holds its controls, the prefix used in its buttons' object
// names, and the editor name of its value field.
struct TPicturePanelDef {
  const char* Panel;
  const char* Prefix;
  const char* Field;
};
// By picture number - 1 (notice/notice_pictures.h).
const TPicturePanelDef kPicturePanelDefs[NoticePictureSlotCount] = {
    {"panImage", "Image", "eHlavniObrazek"}, {"panDruhy", "Druhy", "eDruhyObrazek"},
    {"panTreti", "Treti", "eTretiObrazek"},  {"panCtvrty", "Ctvrty", "eCtvrtyObrazek"},
    {"panPaty", "Paty", "ePatyObrazek"},     {"panFotografie", "Foto", "eFotografie"}};

// Direction tags given to MoveItemByTag and MoveLayerByTag, paired by index with kMoveGlyphs (up,
// down, left, right). Each tag also ends a button's name, as in "bMoveBasen8".
constexpr int kMoveTags[4] = {8, 2, 4, 6};
const char* const kMoveGlyphs[4] = {"▲", "▼", "◄", "►"};

// Builds a small flat tool button with a name, a glyph and a hint. The alignment buttons pass
// bRepeat false, so holding them down applies the change only once.
QToolButton* NudgeButton(QWidget* aParent, const QString& aName, const QString& aGlyph,
                         const QString& aHint, bool bRepeat = true) {
  auto* b = new QToolButton(aParent);
  b->setObjectName(aName);
  b->setText(aGlyph);
  b->setToolTip(aHint);
  b->setAutoRaise(true);
  b->setMinimumSize(26, 24);
  // Held down, a button repeats: after 400 ms, then every 50 ms.
  b->setAutoRepeat(bRepeat);
  b->setAutoRepeatDelay(400);
  b->setAutoRepeatInterval(50);
  return b;
}

// The file filter for the open dialog of "ze souboru": the image types first, then any file.
QString PictureFilter() {
  return QStringLiteral("Obrázky (*.png *.bmp *.jpg *.jpeg);;Všechny soubory (*)");
}

} // namespace

// Returns a thumbnail loader that forwards each request to fPictureFiles.LoadPicture. It captures
// only the form.
TThumbnailPictures TfParteForm::Pictures() {
  // The lookup keeps its own lock; the form outlives every dialog that uses it.
  return [this](const QString& aImageName, QSize aSize, bool bGray, TBitmap32& aBitmap) {
    return fPictureFiles.LoadPicture(aImageName, aSize, bGray, aBitmap);
  };
}

// For each slot, builds its picture controls, three side buttons on its field, and a delayed apply
// timer. It then adds the photograph button, the nudge strips, the image-cache timer and the
// painter's load hook. fPictureControls and fPictureFields get exactly one entry per slot, null
// where the panel or field is missing, so entry n - 1 always belongs to picture number n.
void TfParteForm::InitPictures() {
  for (int n = 0; n < NoticePictureSlotCount; ++n) {
    const TPicturePanelDef& def = kPicturePanelDefs[n];
    const QString prefix = QString::fromLatin1(def.Prefix);
    TPanel* panel = PanelByName(QString::fromLatin1(def.Panel));
    TPictureControls* controls = nullptr;
    if (panel) {
      // Picture numbers are 1-based, one more than the table index.
      controls = new TPictureControls(*this, n + 1, prefix, panel->Frame);
      panel->Frame->layout()->addWidget(controls);
    }
    // A null entry is still pushed so the indexes keep matching the picture numbers.
    fPictureControls.push_back(controls);
    TValueFieldWidget* w = FieldWidget(QString::fromLatin1(def.Field));
    fPictureFields.push_back(w);
    if (!w) continue;
    w->setToolTip(QString());
    if (QToolButton* b = w->AddSideButton(
            QStringLiteral("hledat"),
            T(QStringLiteral("bsDot.Hint"), QStringLiteral("Vyhledat obrázek mezi obrázky")))) {
      b->setObjectName(QStringLiteral("b%1Hledat").arg(prefix));
      // "hledat" browses the picture folders (bBrowse true). The file buttons open any file, which
      // is then copied in.
      connect(b, &QToolButton::clicked, this, [this, n] { ChoosePicture(n + 1, true); });
    }
    if (QToolButton* b = w->AddSideButton(
            QStringLiteral("ze souboru"),
            T(QStringLiteral("bsFile.Hint"), QStringLiteral("Načíst obrázek ze souboru")))) {
      b->setObjectName(QStringLiteral("b%1Soubor").arg(prefix));
      connect(b, &QToolButton::clicked, this, [this, n] { ChoosePicture(n + 1, false); });
    }
    // Shown while the picture's file cannot be found.
    if (QToolButton* b =
            w->AddSideButton(QStringLiteral("najít"),
                             T(QStringLiteral("bsFind.Hint"),
                               QStringLiteral("Soubor obrázku nebyl nalezen: vyberte ho znovu")))) {
      b->setObjectName(QStringLiteral("b%1Najit").arg(prefix));
      b->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
      b->setVisible(false);
      connect(b, &QToolButton::clicked, this, [this, n] { ChoosePicture(n + 1, false); });
    }
    // The field's own delayed change hands the text to the model; this one
    // follows it and applies the text to the picture.
    auto* later = new QTimer(w);
    later->setSingleShot(true);
    later->setInterval(TValueFieldWidget::kLateInterval);
    // Each user change restarts the single-shot timer, so a burst of typing is applied to the
    // picture once, kLateInterval after the last change.
    connect(w, &TValueFieldWidget::UserChanged, later, qOverload<>(&QTimer::start));
    connect(later, &QTimer::timeout, this, [this, w, n] {
      try {
        // The text is committed first so the model holds it when PictureFieldChanged reads
        // Field().Text.
        w->CommitNow();
        PictureFieldChanged(n + 1);
      } catch (...) {
        DebugLogCurrentException(u"ParteForm.PictureFieldChanged.EXCEPTION");
      }
    });
  }
  // A design without a photograph offers one.
  if (TPanel* panel = PanelByName(u"panFotografie")) {
    auto* add = new QPushButton(
        T(QStringLiteral("bAddFoto.Caption"), QStringLiteral("Přidat fotografii...")),
        panel->Frame);
    add->setObjectName(QStringLiteral("bAddFoto"));
    add->setToolTip(T(QStringLiteral("bAddFoto.Hint"),
                      QStringLiteral("Vzhled nemá místo pro fotografii: přidá ho a načte "
                                     "fotografii ze souboru")));
    // With no photograph item yet, SetPicture creates the photograph's place before naming the
    // chosen file in it.
    connect(add, &QPushButton::clicked, this, [this] { ChoosePicture(NoticePhotoNumber, false); });
    panel->Frame->layout()->addWidget(add);
  }

  AddTextNudges("panOsobniUdaje", "Titul", "eJmeno", QStringLiteral("Posouvání osobních údajů"));
  if (QHBoxLayout* row =
          AddTextNudges("panBasen", "Basen", "eBasen", QStringLiteral("Posouvání básně"))) {
    // The three alignment buttons set the Alignment of the item coded BASEN.TEXT. They are
    // inserted at positions 0, 1 and 2, ahead of the stretch, so they sit at the left while the
    // move buttons stay at the right.
    const struct {
      const char* Name;
      const char* Glyph;
      const char* Hint;
      int Alignment;
    } aligns[] = {{"bBasenLeft", "Е", "Zarovnat vlevo", taLeftJustify},
                  {"bBasenCenter", "Ξ", "Zarovnat na střed", taCenter},
                  {"bBasenRight", "Ǝ", "Zarovnat vpravo", taRightJustify}};
    int at = 0;
    for (const auto& a : aligns) {
      QToolButton* b = NudgeButton(row->parentWidget(), QString::fromLatin1(a.Name),
                                   QString::fromUtf8(a.Glyph), QString::fromUtf8(a.Hint), false);
      const int alignment = a.Alignment;
      connect(b, &QToolButton::clicked, this, [this, alignment] {
        // The item is looked up on every click. If no item has that code, ApplyItemChange does
        // nothing.
        ApplyItemChange(
            fValues.FindItemForCode(u"BASEN.TEXT"),
            [alignment](TDrawObject& i) { i.Alignment = alignment; }, true);
      });
      row->insertWidget(at++, b);
    }
  }
  for (const auto& [panel, prefix, field] : {std::tuple{"panOznameni", "Oznameni", "eOznameni"},
                                             std::tuple{"panRozlouceni", "Pohreb", "ePohrebText"},
                                             std::tuple{"panUvodParts", "Uvod", "eUvodCastiTextem"},
                                             std::tuple{"panZaver", "Zaver", "eZaverDetailne"}})
    AddTextNudges(panel, prefix, field, QStringLiteral("Posouvání básně"));
  // Layers 2 and 4 get the spread and move strips. ChangeLayer ignores clicks while the drawer has
  // no such layer.
  AddLayerNudges("panDesignStyl", "Styl", "Style", 2);
  AddLayerNudges("panDesignPozustali", "Pozust", "Pozust", 4);

  // A 750 ms timer that rescans the picture folders. UpdatePicturePanels starts it when the
  // picture step is open.
  tmrUpdateImagesCache = AddTimer("tmrUpdateImagesCache", 750, [this] { UpdateImageCache(); });
  // The painter's request to load an embedded image is routed to PainterLoadImage, which may be
  // called from another thread.
  fPainter->FOnLoadImage = [this](TCustomRuzozaDrawer*, const QString& aImageName,
                                  TBitmap32& aBuffer) { PainterLoadImage(aImageName, aBuffer); };
  // The lists are filled at once from whatever the cache already holds.
  FillPictureLists();
}

// Adds a strip of four move buttons for the item bound to aField's code, and returns its row so
// the caller can add more buttons. It returns null, and adds nothing, when the panel or field does
// not exist.
QHBoxLayout* TfParteForm::AddTextNudges(const char* aPanel, const char* aPrefix, const char* aField,
                                        const QString& aHint) {
  TPanel* panel = PanelByName(QString::fromLatin1(aPanel));
  TValueFieldWidget* field = FieldWidget(QString::fromLatin1(aField));
  if (!panel || !field) return nullptr;
  auto* strip = new QWidget(panel->Frame);
  strip->setObjectName(QStringLiteral("panMove%1").arg(QString::fromLatin1(aPrefix)));
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  // The leading stretch pushes the buttons to the right edge of the strip.
  row->addStretch(1);
  const QString code = field->Field().Code();
  for (int i = 0; i < 4; ++i) {
    const int tag = kMoveTags[i];
    // For example, prefix "Basen" and tag 8 give "bMoveBasen8", and its hint key is
    // "bMoveBasen8.Hint".
    const QString name = QStringLiteral("bMove%1%2").arg(QString::fromLatin1(aPrefix)).arg(tag);
    QToolButton* b = NudgeButton(strip, name, QString::fromUtf8(kMoveGlyphs[i]),
                                 T(name + QStringLiteral(".Hint"), aHint));
    connect(b, &QToolButton::clicked, this, [this, code, tag] {
      // The step is worked out on each click as the paper units that 10 screen pixels cover, so
      // one nudge looks the same size at any zoom.
      const int step = PaperUnitsForPixels(10);
      ApplyItemChange(
          fValues.FindItemForCode(code),
          [tag, step](TDrawObject& i) { MoveItemByTag(i, tag, step); }, true);
    });
    row->addWidget(b);
  }
  panel->Frame->layout()->addWidget(strip);
  return row;
}

// Adds a strip with a grow and a shrink button and four move buttons for layer aLayer. The spread
// buttons are named from aSpreadPrefix (e.g. "bStyleGrow") and the move buttons from aMovePrefix
// (e.g. "bMoveStyl8").
void TfParteForm::AddLayerNudges(const char* aPanel, const char* aMovePrefix,
                                 const char* aSpreadPrefix, int aLayer) {
  TPanel* panel = PanelByName(QString::fromLatin1(aPanel));
  if (!panel) return;
  auto* strip = new QWidget(panel->Frame);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  row->addStretch(1);
  const QString spread = QString::fromLatin1(aSpreadPrefix);
  for (const auto& [suffix, hint, factor] :
       {std::tuple{"Grow", "Roztáhnout vrstvu na výšku", kLayerSpreadFactor},
        std::tuple{"Shrink", "Stáhnout vrstvu na výšku", -kLayerSpreadFactor}}) {
    const QString name = QStringLiteral("b%1%2").arg(spread, QString::fromLatin1(suffix));
    QToolButton* b = NudgeButton(strip, name, QStringLiteral("≡"),
                                 T(name + QStringLiteral(".Hint"), QString::fromUtf8(hint)));
    // The same glyph twice; spreading shows it bigger.
    QFont font = b->font();
    // The grow glyph is drawn at 1.4 times the font size and the shrink glyph at 0.8 times.
    font.setPointSizeF(font.pointSizeF() * (factor > 0 ? 1.4 : 0.8));
    b->setFont(font);
    // A named capture: not every compiler lets a lambda capture a binding.
    connect(b, &QToolButton::clicked, this, [this, aLayer, factor = factor] {
      ChangeLayer(aLayer,
                  [this, aLayer, factor] { return SpreadLayer(*fPainter, aLayer, factor); });
    });
    row->addWidget(b);
  }
  row->addSpacing(8);
  for (int i = 0; i < 4; ++i) {
    const int tag = kMoveTags[i];
    const QString name = QStringLiteral("bMove%1%2").arg(QString::fromLatin1(aMovePrefix)).arg(tag);
    QToolButton* b =
        NudgeButton(strip, name, QString::fromUtf8(kMoveGlyphs[i]),
                    T(name + QStringLiteral(".Hint"), QStringLiteral("Posouvání celé vrstvy")));
    connect(b, &QToolButton::clicked, this, [this, aLayer, tag] {
      // Layers move in steps worth 5 screen pixels, half the step used for text items.
      const int step = PaperUnitsForPixels(5);
      ChangeLayer(aLayer, [this, aLayer, tag, step] {
        return MoveLayerByTag(*fPainter, aLayer, tag, step);
      });
    });
    row->addWidget(b);
  }
  panel->Frame->layout()->addWidget(strip);
}

// Runs aChange between the painter's BeginUpdate and EndUpdate, then redraws the whole paper. The
// document is marked changed only if aChange returns true. Without a painter, or when the painter
// lacks that layer, nothing happens.
void TfParteForm::ChangeLayer(int aLayer, const std::function<bool()>& aChange) {
  if (!fPainter || !fPainter->HasLayer(aLayer)) return;
  PageTarget(nullptr); // a whole layer: the whole paper
  fPainter->BeginUpdate();
  const bool changed = aChange();
  fPainter->EndUpdate();
  if (!changed) return;
  fPainter->RequestFullRedraw();
  fPaperView->InvalidateAll();
  DataChanged();
  LateRefresh(false);
}

// Gives the 1-based picture number of aField, or 0 when it is not one of the picture fields.
int TfParteForm::PictureFieldNumber(const TValueFieldWidget* aField) const {
  const auto at = std::find(fPictureFields.begin(), fPictureFields.end(), aField);
  return at == fPictureFields.end() ? 0 : int(at - fPictureFields.begin()) + 1;
}

// Returns null for a number outside 1..slot count, and also for a slot whose panel was missing.
TPictureControls* TfParteForm::PictureControls(int aNumber) const {
  return aNumber >= 1 && aNumber <= int(fPictureControls.size())
             ? fPictureControls[size_t(aNumber - 1)]
             : nullptr;
}

TValueFieldWidget* TfParteForm::PictureField(int aNumber) const {
  return aNumber >= 1 && aNumber <= int(fPictureFields.size()) ? fPictureFields[size_t(aNumber - 1)]
                                                               : nullptr;
}

// Applies aChange to aItem, repaints both its old and new areas, marks the document changed and
// schedules a refresh. With bAim set, the view also targets the item. A null item or a missing
// painter makes it do nothing.
void TfParteForm::ApplyItemChange(TDrawObject* aItem,
                                  const std::function<void(TDrawObject&)>& aChange, bool bAim) {
  if (!aItem || !fPainter) return;
  // The area before and after the change: a moved or turned item leaves one and covers the other.
  aItem->DoInvalidate();
  aChange(*aItem);
  aItem->DoInvalidate();
  fPaperView->InvalidateAll();
  DataChanged();
  LateRefresh(false);
  if (bAim) PageTarget(aItem);
}

// Example: the paper shown 594 px high and InnerHeight 2970 give 2970 / 594 × 10 = 50 units for 10
// px. The result is never below 1. With no painter, or a paper that is not shown, the pixel count
// is returned unchanged.
int TfParteForm::PaperUnitsForPixels(int aPixels) const {
  const int shown = fPaperView ? fPaperView->PaperRect().height() : 0;
  if (!fPainter || shown <= 0) return aPixels;
  return std::max(1, Rnd(double(fPainter->InnerHeight()) / shown * aPixels));
}

void TfParteForm::UpdatePicturePanels() {
  // Pictures added to the folders since the last scan show in the lists once
  // the picture step is opened.
  if (const TPanel* p = PanelByName(u"panImage");
      p && p->Tag > 0 && IsDesignPage() && tmrUpdateImagesCache)
    tmrUpdateImagesCache->start();
  // Brings each slot's controls and field in line with its image item: the item's name wins over
  // the field's text, and those writes are marked as coming from the program.
  for (int n = 1; n <= NoticePictureSlotCount; ++n) {
    TDrawObject* item = fPainter ? FindImageObject(*fPainter, n) : nullptr;
    if (TPictureControls* c = PictureControls(n)) c->UpdateFromItem();
    // Indexing without a bounds check relies on InitPictures having pushed one entry per slot.
    TValueFieldWidget* w = fPictureFields[size_t(n - 1)];
    if (!w) continue;
    // The photograph's field stays open: choosing a file adds its place.
    w->setEnabled(item != nullptr || n == NoticePhotoNumber);
    if (item && w->Field().Text != item->ImageName)
      fValues.SetText(w->Field(), item->ImageName, TTextSource::Program);
    // Once the photograph's item is gone, its field is cleared too, so a stale file name is not
    // shown.
    if (!item && n == NoticePhotoNumber && !w->Field().Text.isEmpty())
      fValues.SetText(w->Field(), QString(), TTextSource::Program);
    if (auto* find = w->findChild<QToolButton*>(
            QStringLiteral("b%1Najit").arg(QString::fromLatin1(kPicturePanelDefs[n - 1].Prefix))))
      find->setVisible(PictureProblem(n) == TPictureProblem::NotFound);
  }
  if (auto* add = findChild<QPushButton*>(QStringLiteral("bAddFoto")))
    add->setVisible(!fPainter || !FindImageObject(*fPainter, NoticePhotoNumber));
}

// Checks run in this order: no item is no problem; a blank name is Empty; a name starting with '%'
// is not checked; a picture the store holds and can show is fine; a name with no file found is
// NotFound; a file with too many pixels is TooLarge.
TfParteForm::TPictureProblem TfParteForm::PictureProblem(int aNumber) {
  const TDrawObject* item = fPainter ? FindImageObject(*fPainter, aNumber) : nullptr;
  if (!item) return TPictureProblem::None;
  const QString name = item->ImageName.trimmed();
  if (name.isEmpty()) return TPictureProblem::Empty;
  if (name.startsWith(u'%')) return TPictureProblem::None;
  if (const int at = fPainter->FPictureStore.IndexOf(name);
      at >= 0 && fPainter->FPictureStore.CanShow(at))
    return TPictureProblem::None;
  const QString file = fPictureFiles.GetImageFileName(name);
  if (file.isEmpty()) return TPictureProblem::NotFound;
  // Its frame would stay blank.
  return PictureFileTooLarge(file) ? TPictureProblem::TooLarge : TPictureProblem::None;
}

bool TfParteForm::PictureFieldMissing(const TValueFieldWidget* aField) {
  const int n = PictureFieldNumber(aField);
  return n > 0 && PictureProblem(n) != TPictureProblem::None;
}

// Builds the field's caption plus a note for TooLarge or NotFound, or the bare caption for Empty.
// It is empty when there is no problem or the field is not a picture field.
QString TfParteForm::PictureFieldMessage(const TValueFieldWidget* aField) {
  const int n = PictureFieldNumber(aField);
  const TPictureProblem problem = n > 0 ? PictureProblem(n) : TPictureProblem::None;
  if (problem == TPictureProblem::None) return {};
  const QString caption = aField->Field().Caption.trimmed();
  if (problem == TPictureProblem::TooLarge)
    return caption + T(QStringLiteral("ParteForm.PictureTooLarge"),
                       QStringLiteral(" (obrázek má příliš mnoho bodů)"));
  return problem == TPictureProblem::NotFound
             ? caption + T(QStringLiteral("ParteForm.PictureNotFound"),
                           QStringLiteral(" (soubor nenalezen)"))
             : caption;
}

// Lists, one per line, the slots that have an item but no picture name, then every missing file
// that MissingPictures reports. The result is empty when there is nothing to report, and
// bPrintClick tests for that.
QString TfParteForm::MissingPicturesText() {
  QStringList lines;
  if (!fPainter) return {};
  for (int n = 1; n <= NoticePictureSlotCount; ++n) {
    const TValueFieldWidget* w = fPictureFields[size_t(n - 1)];
    if (w && PictureProblem(n) == TPictureProblem::Empty)
      lines << QStringLiteral(" - ") + w->Field().Caption.trimmed();
  }
  for (const TMissingPicture& m : MissingPictures(*fPainter, fPictureFiles)) {
    // A missing picture with Number 0 belongs to no slot and is named by the generic caption
    // "Obrázek".
    const TValueFieldWidget* w = m.Number > 0 ? fPictureFields[size_t(m.Number - 1)] : nullptr;
    const QString what = w ? w->Field().Caption.trimmed()
                           : T(QStringLiteral("ParteForm.PictureItem"), QStringLiteral("Obrázek"));
    lines << QStringLiteral(" - %1: %2")
                 .arg(what, T(QStringLiteral("ParteForm.PictureFileNotFound"),
                              QStringLiteral("soubor „%1“ nebyl nalezen"))
                                .arg(m.Name));
  }
  return lines.join(QStringLiteral("\r\n"));
}

// Rescans the picture folders and refills the lists when the scan found changes, or when the lists
// were never filled.
void TfParteForm::UpdateImageCache() {
  // The folder may have been changed on the settings page since the last scan.
  fPictureFiles.SetImageSourcePath(fSettings.ePathImages);
  const bool changed = fPictureFiles.UpdateImageCache();
  // The first field's list stands in for all of them, since FillPictureLists fills every field in
  // the same pass.
  const bool filled = !fPictureFields.empty() && fPictureFields.front() &&
                      !fPictureFields.front()->Field().Items.isEmpty();
  if (changed || !filled) FillPictureLists();
}

void TfParteForm::FillPictureLists() {
  QStringList names;
  for (const QString& file : fPictureFiles.Images()) names << QFileInfo(file).fileName();
  for (TValueFieldWidget* w : fPictureFields) {
    if (!w) continue;
    TValueField& f = w->Field();
    // Items[0] always holds the field's current text and the folder file names follow it. This is
    // why the lookups in PictureFieldChanged and ChoosePictureName start at index 1.
    f.Items = QStringList{f.Text} + names;
    f.ItemsStored.clear();
    f.ItemIndex = -1;
    w->UpdateFromModel(fcItems);
  }
}

// Inserts a picture file as a new image item into the layer being edited, switching to the editor
// page first. It returns false with no painter, outside editing, when the editing layer is the
// background (0 or below), when the file cannot be taken in, or when its size cannot be read.
bool TfParteForm::AddPictureFile(const QString& aFile) {
  if (!fPainter) return false;
  // A picture file opened or dropped becomes a picture item of the sheet,
  // which is edited on " Editace ".
  if (!fPainter->Editing()) {
    SetActivePage(pgEditor);
    processTimers();
  }
  if (!fPainter->Editing()) return false;
  if (fPainter->EditingLayer() <= 0) {
    ShowNote(T(QStringLiteral("AddPicture.ChooseLayer"),
               QStringLiteral("Obrázek nelze vložit do papíru v pozadí: zvolte vrstvu, do které "
                              "ho chcete vložit, a otevřete ho znovu.")));
    AskForEditingLayer();
    return false;
  }
  const TChosenPicture chosen = TakePictureFile(aFile); // names the reason when it fails
  if (chosen.Name.isEmpty()) return false;
  // QImageReader gives the size without decoding the image. A size of zero or less means the file
  // is not a readable picture.
  const QSize size = QImageReader(chosen.File).size();
  if (size.width() <= 0 || size.height() <= 0) {
    EditorWarning(
        QStringLiteral("Obrázek \"%1\" se nepodařilo přečíst.").arg(QFileInfo(aFile).fileName()));
    return false;
  }
  if (fPainter->SelectionCount() > 0) fPainter->SelectNone();
  TDrawObject* item = AddClassedItem(TImageObject::StaticClass());
  if (!item) return false;
  item->DoInvalidate(true);
  // The width is fixed at 1000 and the height keeps the image's aspect: an 800 × 600 image gets
  // 1000 × 750.
  item->SetBounds(200, 200, 1000, Rnd(1000.0 * size.height() / size.width()));
  item->ImageName = chosen.Name;
  item->DoInvalidate(true);
  CanvasChanged();
  ShowNote(QStringLiteral("Obrázek \"%1\" je vložený do parte.").arg(QFileInfo(aFile).fileName()));
  return true;
}

// Takes a picture into the picture folders: the settings folder, the bundled folder, then the root
// folder. A file with too many pixels is reduced only if the user agrees. A refusal returns an
// empty result without a warning; any other failure shows chosen.Error and returns a result with
// an empty Name.
TChosenPicture TfParteForm::TakePictureFile(const QString& aFile) {
  const TPictureFolders folders{fSettings.ePathImages, fPictureFiles.GetBundledFolder(),
                                fPictureFiles.GetRootFolder()};
  TChosenPicture chosen = TakeChosenPicture(aFile, folders);
  // A picture with more pixels than the program takes may come in reduced.
  if (chosen.TooLarge) {
    const QSize size = PictureFileSize(aFile);
    if (!EditorYesNo(ReducePictureQuestion(QFileInfo(aFile).fileName(), size))) return {};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    chosen = TakeReducedPicture(aFile, folders);
    QApplication::restoreOverrideCursor();
  }
  if (chosen.Name.isEmpty()) {
    EditorWarning(chosen.Error);
    return chosen;
  }
  // The copy is in the lists at once; a name searched in vain before is searched again.
  if (chosen.Copied) UpdateImageCache();
  return chosen;
}

// Turns the field's text into a picture name: first a case-insensitive match in the list, kept in
// the list's spelling; otherwise a full file path, which is copied in. Text that is neither gives
// an empty name, and SetPicture then leaves the picture unchanged.
void TfParteForm::PictureFieldChanged(int aNumber) {
  if (!fPainter || aNumber < 1 || aNumber > int(fPictureFields.size())) return;
  TValueFieldWidget* w = fPictureFields[size_t(aNumber - 1)];
  if (!w) return;
  const TValueField& f = w->Field();
  const QString text = f.Text.trimmed();
  QString name;
  // An entry of the list (a picture of the folders, by file name) ...
  for (qsizetype i = 1; i < f.Items.size() && name.isEmpty(); ++i)
    if (f.Items[i].compare(text, Qt::CaseInsensitive) == 0) name = f.Items[i];
  // ... or any existing picture file, taken into the pictures folder (a
  // path typed in full: a bare name means no file of the working folder).
  if (name.isEmpty() && !text.isEmpty() && IsPictureFilePath(text))
    name = TakePictureFile(text).Name;
  SetPicture(aNumber, name);
}

// Puts picture aName into slot aNumber. An empty name, or the name the item already has, changes
// nothing. A slot without an item is ignored unless it is the photograph, which gets a new place.
// Afterwards the field, the panels and the process buttons are brought up to date.
void TfParteForm::SetPicture(int aNumber, const QString& aName) {
  TValueFieldWidget* w = PictureField(aNumber);
  if (!fPainter || !w || aName.isEmpty()) return;
  TDrawObject* item = FindImageObject(*fPainter, aNumber);
  if (item && aName == item->ImageName) return;
  if (!item) {
    // Only the photograph gets a place of its own; the other pictures are the design's.
    if (aNumber != NoticePhotoNumber) return;
    item = AddPhotoSlot(*fPainter);
    fPainter->RequestFullRedraw();
  }
  ApplyItemChange(item, [&aName](TDrawObject& i) { i.ImageName = aName; });
  if (w->Field().Text != aName) fValues.SetText(w->Field(), aName, TTextSource::Program);
  UpdatePicturePanels();
  if (tmrCheckProcBtns) tmrCheckProcBtns->start();
}

void TfParteForm::ChoosePicture(int aNumber, bool bBrowse) {
  if (aNumber < 1 || aNumber > int(fPictureFields.size())) return;
  TValueFieldWidget* w = fPictureFields[size_t(aNumber - 1)];
  if (!w) return;
  const QString text = ChoosePictureName(w, bBrowse);
  if (text.isEmpty()) return;
  // Pending typing is committed before the chosen name replaces it in the model. The name is
  // written as the user's own entry, and SetPicture then finds the field already matching.
  w->CommitNow();
  fValues.SetText(w->Field(), text, TTextSource::User);
  SetPicture(aNumber, text);
}

// Lets the user pick a picture and returns the name to store, or an empty string when nothing was
// chosen. Browsing refreshes the cache and starts at the current picture's file. The open branch
// uses the OpenFile dialog hook only when one is set.
QString TfParteForm::ChoosePictureName(TValueFieldWidget* aField, bool bBrowse) {
  QString file;
  if (bBrowse) {
    UpdateImageCache();
    file = EditorChooseImage(this,
                             {fPictureFiles.GetImageSourcePath(), fPictureFiles.GetBundledFolder()},
                             fPictureFiles.GetImageFileName(aField->ShownText()));
  } else if (const auto& open = EditorDialogs().OpenFile) {
    file = open(this, T(QStringLiteral("ParteForm.OpenPicture"), QStringLiteral("Vyberte obrázek")),
                fSettings.ePathImages, PictureFilter());
  }
  if (file.isEmpty()) return {};
  // A picture of the folders is named by its file name, as the list shows
  // it; a file chosen from anywhere else is copied into the pictures folder
  // first, so the notice does not depend on where it lay.
  QString text = file;
  if (bBrowse) {
    const QString name = QFileInfo(file).fileName();
    const QStringList& items = aField->Field().Items;
    for (qsizetype i = 1; i < items.size(); ++i)
      if (items[i].compare(name, Qt::CaseInsensitive) == 0) text = items[i];
    // A browsed file whose name is not in the list came from elsewhere, so bBrowse is turned off
    // to have it copied in like an opened file.
    if (text == file) bBrowse = false; // found elsewhere on the computer
  }
  // Copying can fail. TakePictureFile has then warned, and the empty name makes the callers stop.
  if (!bBrowse) text = TakePictureFile(file).Name;
  return text;
}

void TfParteForm::PainterLoadImage(const QString& aImageName, const TBitmap32& aBuffer) {
  // The drawer may read documents on another thread; files and lists are the
  // user-interface thread's.
  if (QThread::currentThread() != thread()) {
    // The calling thread waits until the slot finishes, so the captured references to aImageName
    // and aBuffer stay valid for the whole call.
    QMetaObject::invokeMethod(
        this, [this, &aImageName, &aBuffer] { PainterLoadImage(aImageName, aBuffer); },
        Qt::BlockingQueuedConnection);
    return;
  }
  try {
    // The document's other pictures keep their names: none may be given this one's.
    const TPictureStore& store = fPainter->FPictureStore;
    // The picture's own entry is left out of the taken names (IndexOf gives -1 when it is absent),
    // so its own name does not count as a clash.
    const int self = store.IndexOf(aImageName);
    QStringList taken;
    for (int i = 0; i < store.Count(); ++i)
      if (i != self) taken << FileNamePart(store.At(i).Name.trimmed());
    QString target;
    const TPictureImport result = SaveImportedPicture(
        aImageName, aBuffer, DataFolder(),
        {fSettings.ePathImages, fPictureFiles.GetBundledFolder(), fPictureFiles.GetRootFolder()},
        &target, taken);
    DebugLog(
        u"ParteForm",
        QStringLiteral("PainterLoadImage: %1 -> %2 (%3)").arg(aImageName, target).arg(int(result)));
    // A different picture of the same name stays what it is; the document
    // shows its own under the name it is kept as.
    const QString kept = QFileInfo(target).fileName();
    // When the saved or existing file carries a different name, the embedded picture is renamed to
    // match it, so the document points at the file actually kept.
    if ((result == TPictureImport::Saved || result == TPictureImport::Exists) &&
        kept.compare(FileNamePart(aImageName.trimmed()), Qt::CaseInsensitive) != 0)
      RenameEmbeddedPicture(*fPainter, aImageName, kept);
    // Only a newly written file calls for a rescan. A file that already existed is already in the
    // lists.
    if (result == TPictureImport::Saved) UpdateImageCache();
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.PainterLoadImage.EXCEPTION");
  }
}
