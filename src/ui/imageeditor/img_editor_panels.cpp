// TfImgEditor: the colour palette, the preview, the floating action panel,
// dropped picture files and copying the selection into a window of its own.
#include "ui/imagebrowser/img_view.h"
#include "ui/imageeditor/img_editor.h"

#include "base/debug_log.h"
#include "base/messages.h"
#include "graphics/gr32_utils.h"
#include "graphics/hsl_color.h"
#include "graphics/picture_io.h"
#include "graphics/picture_reduce.h"
#include "ui/controls/nice_buttons_panel.h"
#include "ui/controls/nice_slider.h"
#include "ui/imageeditor/layers_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPaletteRows = 64;

// A picture file the editor can paste, from a drag's data: exactly one local file.
QString DroppedPicture(const QMimeData* aData) {
  // An empty result means the drag is refused; both dragEnterEvent and dropEvent test it with
  // isEmpty. Null data, data without URLs and drags carrying more than one URL are all refused.
  if (!aData || !aData->hasUrls() || aData->urls().size() != 1) return {};
  const QUrl url = aData->urls().front();
  if (!url.isLocalFile()) return {};
  const QString name = url.toLocalFile();
  // The suffix is lowercased first, so "Photo.JPG" matches "jpg". Only the file name is checked
  // here; reading the file can still fail later in DropPicture.
  const QString suffix = QFileInfo(name).suffix().toLower();
  static const QStringList kPictures = {QStringLiteral("png"), QStringLiteral("jpg"),
                                        QStringLiteral("jpeg"), QStringLiteral("bmp")};
  return kPictures.contains(suffix) ? name : QString();
}

// Wheel over the palette turns its hues.
class TPaletteWheel : public QObject {
public:
  // aTurn receives +4 or -4 for each wheel event.
  TPaletteWheel(QObject* aParent, std::function<void(int)> aTurn)
      : QObject(aParent), fTurn(std::move(aTurn)) {}

protected:
  // Every wheel event is consumed, even one with no vertical delta, so the palette's scroll area
  // never scrolls by wheel. All other events pass through unfiltered.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Wheel) return false;
    const int delta = static_cast<QWheelEvent*>(e)->angleDelta().y();
    // Only the direction counts: a large delta turns the hues by the same 4 steps as a small one.
    if (delta) fTurn(delta > 0 ? 4 : -4);
    return true;
  }

private:
  std::function<void(int)> fTurn;
};

} // namespace

// --- preview ---------------------------------------------------------------

TImgPreview::TImgPreview(TfImgEditor& aEditor) : QWidget(nullptr), fEditor(aEditor) {
  setObjectName(QStringLiteral("pbxPreview"));
  setMinimumHeight(60);
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Náhled: kliknutím nebo tažením posunete zobrazenou část, "
                            "kolečkem myši jej přiblížíte"));
  // The zoom glides towards its target in steps of a millisecond.
  tmrZoom.setInterval(1);
  // Each tick moves the zoom 4.5% of the remaining way. Within 0.8 of the target it snaps, stops,
  // and asks for a new preview, because WantedScale depends on the target. Example: one wheel
  // notch from 2 targets 2.5, a gap of 0.5, so it snaps on the first tick; below 3.2 every notch
  // does.
  connect(&tmrZoom, &QTimer::timeout, this, [this] {
    const double rest = fDestScaling - fScaling;
    if (std::abs(rest) < 0.8) {
      fScaling = fDestScaling;
      tmrZoom.stop();
      fEditor.RequestPreview();
    } else {
      fScaling += rest * 0.045;
    }
    update();
  });
}

// The image may be smaller than the source picture (see WantedScale); paintEvent stretches it over
// the picture's whole mapped rectangle.
void TImgPreview::SetPicture(const QImage& aImage) {
  fImage = aImage;
  update();
}

// This scale fits the whole source into the widget while keeping its aspect ratio. Example: a
// 200x100 widget and a 1000x1000 picture give min(0.2, 0.1) = 0.1.
double TImgPreview::FitFactor() const {
  const TImgDocument& doc = fEditor.Document();
  return std::min(double(width()) / doc.SourceWidth(), double(height()) / doc.SourceHeight());
}

// Returns the picture point shown at the widget's centre. hw and hh are half the shown extent in
// picture pixels, capped at half the picture, so the clamp range stays ordered. Example: picture
// 1000 wide, widget 200, fit 0.2, scaling 2 gives k = 0.4 and hw = min(500, 250) = 250, so x is
// kept within 250..750.
QPointF TImgPreview::Centre() const {
  const TImgDocument& doc = fEditor.Document();
  const QPointF whole(doc.SourceWidth() / 2.0, doc.SourceHeight() / 2.0);
  if (fScaling <= 1) return whole;
  // Zoomed in: round the shown part of the paint area, kept inside the picture.
  const double k = FitFactor() * fScaling;
  const double hw = std::min(whole.x(), width() / 2.0 / k);
  const double hh = std::min(whole.y(), height() / 2.0 / k);
  return {std::clamp(fCentre.x(), hw, doc.SourceWidth() - hw),
          std::clamp(fCentre.y(), hh, doc.SourceHeight() - hh)};
}

// Maps picture coordinates to widget coordinates: the offset from Centre, times the total scale,
// moved to the widget's middle. MoveView applies the inverse.
QPointF TImgPreview::ToWidget(QPointF aPicturePoint) const {
  const double k = FitFactor() * fScaling;
  return (aPicturePoint - Centre()) * k + QPointF(width() / 2.0, height() / 2.0);
}

// Gives the scale at which the preview image is composed, relative to the source. It uses the
// target zoom, not the current one, so the image suits the point where the glide ends. Example:
// for an 8000x4000 picture with fit 0.05 and target 4, the result is min(1, 0.2, 0.256) = 0.2.
double TImgPreview::WantedScale() const {
  const TImgDocument& doc = fEditor.Document();
  if (!doc.HasPicture()) return 1;
  // Sharp at the zoom reached, but never more than 2048 pixels across.
  const double longer = std::max(doc.SourceWidth(), doc.SourceHeight());
  return std::min({1.0, FitFactor() * std::max(1.0, fDestScaling), 2048 / longer});
}

void TImgPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The background is filled first, so the margin around a picture zoomed out below fit shows the
  // window colour.
  p.fillRect(rect(), palette().window());
  const TImgDocument& doc = fEditor.Document();
  if (fImage.isNull() || !doc.HasPicture()) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(
      QRectF(ToWidget(QPointF(0, 0)), ToWidget(QPointF(doc.SourceWidth(), doc.SourceHeight()))),
      fImage);
  const QRectF part = fEditor.VisiblePart();
  // The red frame appears only when the paint area shows less than the whole picture in some
  // direction. The -1 adjustment keeps the 1-pixel pen inside the mapped rectangle.
  if (part.width() < doc.SourceWidth() || part.height() < doc.SourceHeight()) {
    p.setPen(QPen(Qt::red, 1));
    p.drawRect(
        QRectF(ToWidget(part.topLeft()), ToWidget(part.bottomRight())).adjusted(0, 0, -1, -1));
  }
}

void TImgPreview::MoveView(QPointF aPos) {
  if (!fEditor.Document().HasPicture()) return;
  const double k = FitFactor() * fScaling;
  // Converts the widget point back to picture coordinates (the inverse of ToWidget), then scrolls
  // the paint area so that point is in the middle.
  fEditor.CentreOn((aPos - QPointF(width() / 2.0, height() / 2.0)) / k + Centre());
}

void TImgPreview::mousePressEvent(QMouseEvent* e) {
  MoveView(e->position());
}

void TImgPreview::mouseMoveEvent(QMouseEvent* e) {
  // Dragging with the left or middle button keeps the paint area following the pointer; a press
  // alone jumps once.
  if (e->buttons() & (Qt::LeftButton | Qt::MiddleButton)) MoveView(e->position());
}

void TImgPreview::mouseReleaseEvent(QMouseEvent*) {
  // The zoomed preview follows the paint area once the drag is over.
  fCentre = fEditor.VisiblePart().center();
  update();
}

void TImgPreview::wheelEvent(QWheelEvent* e) {
  const int delta = e->angleDelta().y();
  if (delta == 0 || !fEditor.Document().HasPicture()) return;
  // Each notch multiplies or divides the target by 1.25. The glide continues from the current
  // value.
  SetScaling(delta > 0 ? fDestScaling * 1.25 : fDestScaling / 1.25);
  e->accept();
}

void TImgPreview::SetScaling(double aScaling) {
  // The target is clamped to 0.25..100. fCentre is reset to what the paint area shows, so zooming
  // in lands on the visible part. Restarting a running timer just continues the glide.
  fDestScaling = std::clamp(aScaling, 0.25, 100.0);
  fCentre = fEditor.VisiblePart().center();
  tmrZoom.start();
}

QRectF TfImgEditor::VisiblePart() const {
  const double z = fDoc.Zoom;
  // The paint box's negated position is the scroll offset in display pixels; dividing by zoom
  // gives source pixels. Example: zoom 2, box at (-400,-200), viewport 800x600 gives
  // (200,100,400,300).
  const QRect view(-pbxPicture->pos(), sbPicture->viewport()->size());
  return QRectF(view.x() / z, view.y() / z, view.width() / z, view.height() / z)
      .intersected(QRectF(0, 0, fDoc.SourceWidth(), fDoc.SourceHeight()));
}

void TfImgEditor::CentreOn(QPointF aCentre) {
  const double z = fDoc.Zoom;
  const QSize view = sbPicture->viewport()->size();
  // Scroll values are display pixels, so the centre is multiplied by the zoom before half the
  // viewport is subtracted. Out-of-range values are clamped by the scroll bars.
  sbPicture->horizontalScrollBar()->setValue(int(aCentre.x() * z - view.width() / 2.0));
  sbPicture->verticalScrollBar()->setValue(int(aCentre.y() * z - view.height() / 2.0));
  if (fPreview) fPreview->update();
}

void TfImgEditor::UpdatePreview() {
  // A hidden preview, or an editor without a picture, costs nothing here.
  if (!fPreview || !fPreview->isVisible() || !fDoc.HasPicture()) return;
  const int w = std::max(1, fPreview->width());
  // The preview takes what the sliders leave of the panel (at most 300 pixels),
  // so a low window never squeezes the sliders.
  const QLayout* panel = panFilters->layout();
  // These lines total the vertical space the panel's other contents need: its margins, the apply
  // button, and each slider with its spacing.
  int used = panel->contentsMargins().top() + panel->contentsMargins().bottom() +
             bApply->sizeHint().height();
  for (TNiceSlider* s : fSliders) used += s->sizeHint().height() + std::max(0, panel->spacing());
  used += 2 * std::max(0, panel->spacing());
  // The space left is held within 40..300. With almost no room, the preview still gets 40 pixels.
  const int room = std::clamp(panFilters->height() - used, 40, 300);
  // The height follows the picture's aspect ratio at the preview's width. Example: width 280 and a
  // 4000x3000 picture give 210, provided room allows it.
  fPreview->setFixedHeight(
      std::clamp(int(std::lround(w * double(fDoc.SourceHeight()) / fDoc.SourceWidth())), 40, room));
  // Composed on the job queue from a copy; the newest result reaches the widget.
  fPreviewJobs->Request(TakePreviewInput(fDoc, fPreview->WantedScale()));
}

void TfImgEditor::RequestPreview() {
  // QTimer::start restarts a timer that is already running.
  tmrPreview.start();
}

// --- palette ---------------------------------------------------------------

QWidget* TfImgEditor::BuildPalette() {
  // Builds a fixed 50-pixel column: the picker button on top, then the palette buttons in two
  // columns filling the rest.
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("panPalette"));
  panel->setFixedWidth(50);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(1, 2, 1, 2);
  layout->setSpacing(2);
  auto* picker = new QToolButton(panel);
  picker->setObjectName(QStringLiteral("bPalettePicker"));
  picker->setText(QStringLiteral("ʄ"));
  picker->setToolTip(QStringLiteral("Získat barvu z obrázku"));
  picker->setCheckable(false);
  // The picker tool uses size 1; SetTool then grabs the mouse, so the next click anywhere on
  // screen picks the colour.
  connect(picker, &QToolButton::clicked, this, [this] { SetTool(itPicker, 1); });
  layout->addWidget(picker, 0, Qt::AlignHCenter);
  fPalette = new TNiceButtonsPanel(panel);
  fPalette->setObjectName(QStringLiteral("fPalette"));
  fPalette->SetOptions(0);
  fPalette->SetColumns(2);
  fPalette->DefaultButtonHeight = 9;
  fPalette->Padding = QMargins(0, 0, 0, 0);
  fPalette->ButtonFlat = true;
  fPalette->ButtonShowHint = false;
  fPalette->setFrameShape(QFrame::NoFrame);
  // The scroll bars are off because the wheel turns the hues instead (TPaletteWheel).
  fPalette->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fPalette->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fPalette->BeginUpdate();
  // This adds 2 x (64 + 1) = 130 buttons with ids 0..129. Row = id / 2; even ids form the left
  // column. Row 0 holds white and black.
  for (int i = 0; i < 2 * (kPaletteRows + 1); ++i)
    fPalette->AddButton(QString(), -1, i, [this, i](QObject*) {
      // Each button looks itself up by id on click, so it picks the colour as last recoloured, not
      // as it was at creation. SetColor receives the colour with full alpha.
      const TDefaultButtonData* data = fPalette->DefaultData(fPalette->FindButton(i));
      if (data && data->Color.isValid()) SetColor(0xFF000000u | (data->Color.rgb() & 0xFFFFFFu));
    });
  fPalette->OnButtonPaintContent = [this](QObject*, PNButton aButton, QPainter& aPainter,
                                          const QRect& aRect, bool& aHandled) {
    // The default content is replaced by a flat fill, one pixel short on the right and bottom,
    // leaving a line between neighbours.
    aPainter.fillRect(aRect.adjusted(0, 0, -1, -1), fPalette->DefaultData(aButton)->Color);
    aHandled = true;
  };
  fPalette->EndUpdate();
  // The filter object's parent is the editor, so it lives as long as the editor does.
  fPalette->viewport()->installEventFilter(new TPaletteWheel(this, [this](int aTurn) {
    // The offset wraps within 0..254. Adding 255 keeps the sum non-negative before %, which in C++
    // keeps the sign of a negative operand. Example: 2 - 4 + 255 = 253.
    fPaletteOffset = (fPaletteOffset + aTurn + 255) % 255;
    RecolourPalette();
  }));
  layout->addWidget(fPalette, 1);
  // The palette is coloured once before it is first shown; afterwards only the wheel recolours it
  // here.
  RecolourPalette();
  return panel;
}

void TfImgEditor::RecolourPalette() {
  if (!fPalette) return;
  // Saturation follows "Barevnost": grey at -100, strongest from +28 up.
  const int barevnost = fDoc.Filters.Barevnost;
  // This maps Barevnost -100 to 0 and 0 to 200/255 (about 0.78), and reaches the 255 ceiling at
  // +27.5.
  const double saturation = std::clamp(200.0 * (barevnost + 100) / 100.0, 0.0, 255.0) / 255.0;
  for (int i = 0; i < fPalette->Count(); ++i) {
    TDefaultButtonData* data = fPalette->DefaultData(fPalette->GetButtonByIndex(i));
    const int row = data->Button->Id / 2;
    const bool left = data->Button->Id % 2 == 0;
    // Row 0 keeps white and black whatever the offset and saturation are.
    if (row == 0) {
      data->Color = left ? QColor(Qt::white) : QColor(Qt::black);
      continue;
    }
    THsl hsl;
    // The integer division spreads rows 1..64 over 0..255 before the offset is added and the sum
    // wrapped. Example: row 32 with offset 0 gives 127, a hue of 0.498. Row 64 gives 255, which
    // wraps to the offset's own hue.
    hsl.H = ((row * 255 / kPaletteRows + fPaletteOffset) % 255) / 255.0;
    hsl.S = saturation;
    // The left column is the darker shade (L 105/255), the right one the lighter (205/255).
    hsl.L = (left ? 105 : 205) / 255.0;
    data->Color = QColor::fromRgb(HslToRgb(hsl, 255));
  }
  // Only the viewport is repainted, since the colours are changed in place in the button data.
  fPalette->viewport()->update();
}

void TfImgEditor::SetColor(TColor32 aRGB) {
  // Alpha is forced to 255 whatever the caller passes. The button's caption is black or white,
  // chosen by lightness, so it stays readable.
  fDoc.ColorRGB = aRGB | 0xFF000000u;
  const QColor c = QColor::fromRgb(fDoc.ColorRGB);
  bColor->setStyleSheet(
      QStringLiteral("background:%1; color:%2")
          .arg(c.name(), c.lightness() > 128 ? QStringLiteral("black") : QStringLiteral("white")));
  // Only the fill-colour and frame filters use the colour, so only then does the composed picture
  // have to be rebuilt.
  if (fDoc.Filters.FillColor || fDoc.Filters.Ramecek) {
    fComposedValid = false;
    InvalidatePicture();
  }
}

// --- floating action panel -------------------------------------------------

void TfImgEditor::BuildActionPanel() {
  // The panel is a child of the scroll area's viewport, so it floats over the picture in viewport
  // coordinates and does not scroll with it.
  fActions = new TNiceButtonsPanel(sbPicture->viewport());
  fActions->setObjectName(QStringLiteral("fActions"));
  fActions->SetOptions(0);
  fActions->DefaultButtonHeight = 24;
  fActions->setFrameShape(QFrame::Box);
  fActions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fActions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  struct TAction {
    const char* Caption;
    const char* Hint;
    std::function<void()> Work;
  };
  // The array's order gives the button ids 0..7 and their column order.
  const TAction actions[] = {
      {"Kopírovat", "Zkopírovat výběr do schránky", [this] { Copy(false); }},
      {"Vyjmout", "Vyjmout výběr do schránky", [this] { Copy(true); }},
      {"Vymazat", "Vymazat obsah výběru",
       [this] {
         fDoc.FillDeleteSelection(false);
         RefreshAfterEdit();
       }},
      {"Barvou", "Překreslit barvou obsah výběru",
       [this] {
         fDoc.FillDeleteSelection(true);
         RefreshAfterEdit();
       }},
      {"Oříznout", "Oříznout obrázek na výběr", [this] { CropToSelection(); }},
      {"Z okolí", "Vyplnit výběr z okolí (odstranit skvrnu nebo škrábanec)",
       [this] { RepairSelection(); }},
      {"Do okna", "Zkopírovat výběr do okna", [this] { CopyToWindow(); }},
      {"Zrušit", "Zrušit výběr",
       [this] {
         // The undo step is stored before clearing, so Zrušit can be undone.
         fDoc.StoreSelectionUndo();
         fDoc.Selection().Clear();
         fComposedValid = false;
         RefreshAfterEdit();
       }},
  };
  fActions->SetColumns(int(std::size(actions)));
  fActions->BeginUpdate();
  int id = 0;
  for (const TAction& a : actions) {
    TDefaultButtonData* data = fActions->AddButton(QString::fromUtf8(a.Caption), -1, id++,
                                                   [work = a.Work](QObject*) { work(); });
    data->Hint = QString::fromUtf8(a.Hint);
  }
  fActions->EndUpdate();
  // The columns are equally wide: each as the widest caption needs.
  int widest = 0;
  for (const TAction& a : actions)
    widest =
        std::max(widest, fActions->fontMetrics().horizontalAdvance(QString::fromUtf8(a.Caption)));
  // The width is eight equal columns with 14 pixels of room each. Example: a widest caption of 60
  // gives 8 x 74 = 592.
  fActions->resize(int(std::size(actions)) * (widest + 14), 30);
  fActions->hide();
  // A single shot of 40 ms, started from PointerUp, so the panel is re-placed shortly after a
  // release. Exceptions are logged rather than leaving the timer slot.
  tmrActions.setSingleShot(true);
  tmrActions.setInterval(40);
  connect(&tmrActions, &QTimer::timeout, this, [this] {
    try {
      UpdateActionPanel();
    } catch (const std::exception& e) {
      DebugLog(QStringLiteral("ImgEditor.tmrActionsTimer.EXCEPTION"), QString::fromUtf8(e.what()));
    }
  });
}

void TfImgEditor::UpdateActionPanel() {
  if (!fActions) return;
  // With the selection tools only: over a brush stroke or a line it would be in
  // the way.
  const bool show = fDoc.HasPicture() && fDoc.SelectionMode && fDoc.Selection().Exists() &&
                    !fDown && !fPolygonMode && !fDoc.Floating() && fFaces.empty();
  if (!show) {
    fActions->hide();
    return;
  }
  // Below the selection, else above it, kept inside the paint area's view.
  const QRect sel = fDoc.Selection().BoundsRect();
  const double z = fDoc.Zoom;
  const QPoint offset = pbxPicture->pos();
  const QSize view = sbPicture->viewport()->size();
  // Picture coordinates are multiplied by the zoom and shifted by the paint box's offset to become
  // viewport coordinates. bottom() + 1 is used because QRect's bottom is inclusive; the panel sits
  // 6 pixels below.
  QPoint at(int(sel.left() * z) + offset.x(), int((sel.bottom() + 1) * z) + offset.y() + 6);
  // If the panel would stick out below the view, it goes 6 pixels above the selection's top
  // instead.
  if (at.y() + fActions->height() > view.height())
    at.setY(int(sel.top() * z) + offset.y() - fActions->height() - 6);
  // std::max(0, ...) keeps the clamp range valid when the panel is larger than the view; it is
  // then pinned at 0.
  at.setX(std::clamp(at.x(), 0, std::max(0, view.width() - fActions->width())));
  at.setY(std::clamp(at.y(), 0, std::max(0, view.height() - fActions->height())));
  fActions->move(at);
  fActions->show();
  fActions->raise();
}

void TfImgEditor::RefreshAfterEdit() {
  // The same refresh follows every edit made from the action panel.
  PictureChanged();
  UpdateButtons();
  InvalidatePicture();
}

// --- dropped files and the picture window -----------------------------------

void TfImgEditor::dragEnterEvent(QDragEnterEvent* e) {
  if (!DroppedPicture(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TfImgEditor::dropEvent(QDropEvent* e) {
  const QString name = DroppedPicture(e->mimeData());
  if (name.isEmpty()) return;
  // The drop position is mapped into the paint box and then divided by the zoom to give picture
  // coordinates.
  const QPoint local = pbxPicture->mapFrom(this, e->position().toPoint());
  e->acceptProposedAction();
  DropPicture(name, QPointF(local) / fDoc.Zoom);
}

bool TfImgEditor::DropPicture(const QString& aFileName, QPointF aAt) {
  if (!fDoc.HasPicture()) return false;
  TBitmap32 picture;
  QString error;
  // A normal read capped at kMaxPicturePixels is tried first, then ReadReducedPicture. The warning
  // appears only when PictureFileTooLarge is false.
  if (!ReadPictureFile(aFileName, picture, kMaxPicturePixels, &error) &&
      !ReadReducedPicture(aFileName, picture)) {
    if (!PictureFileTooLarge(aFileName))
      ShowWarning(PictureReadProblemText(aFileName, QFileInfo(aFileName).fileName()));
    return false;
  }
  return PastePictureAt(picture, aAt, QFileInfo(aFileName).completeBaseName());
}

bool TfImgEditor::PastePictureAt(const TBitmap32& aPicture, QPointF aAt, const QString& aCaption) {
  if (!fDoc.HasPicture()) return false;
  // Any picture already floating is placed first, so at most one floats. With the layers window
  // shown, a new layer is requested when the current one is layer 0 or has content, so the paste
  // lands on an empty layer.
  PlaceFloating();
  if (fLayers && fLayers->isVisible()) {
    const int current = fDoc.CurrentLayer();
    const bool needLayer = current == 0 || !ContentBounds(fDoc.Layer(current)).isNull();
    if (needLayer) RequestLayer(TImgDocument::lrAddLayer, aCaption);
  }
  if (!fDoc.PasteFromBitmap(aPicture, false)) return false;
  fFloatScale = fDoc.FloatingFitScale();
  const QRectF whole(0, 0, fDoc.SourceWidth(), fDoc.SourceHeight());
  // A point outside the picture, for example from a drop-back, puts the floating picture in the
  // middle.
  fFloatCentre = whole.contains(aAt) ? aAt : whole.center();
  fFloatCropped = false;
  // PointerDown ignores clicks on the floating picture for 400 ms after this restart, so the paste
  // is not placed at once.
  fLastAction.restart();
  InvalidatePicture();
  return true;
}

TfImgView* TfImgEditor::LastPictureWindow() const {
  return fLastView;
}

void TfImgEditor::CopyToWindow() {
  std::unique_ptr<TBitmap32> picture;
  // A floating picture is copied as it is; otherwise the selection is copied, and a null result
  // means nothing to copy.
  if (TBitmap32* floating = fDoc.Floating())
    picture = std::make_unique<TBitmap32>(*floating);
  else
    picture = fDoc.CopySelection();
  if (!picture) {
    ShowInfo(QStringLiteral("Není vybráno nic ke zkopírování"));
    return;
  }
  // A picture cut out of this one goes back to its place; it is not lost.
  if (fDoc.Floating() && fFloatCropped)
    PlaceFloating();
  else
    fDoc.DropFloating();
  // QImage::copy gives the window its own pixels, because picture is freed when this method
  // returns.
  fLastView = TfImgView::ShowImageView(this, picture->Image().copy());
  // Dragged back over the picture, the window's picture comes back as a
  // floating picture at that place and the window closes.
  fLastView->OnDropBack = [this](const QPoint& aGlobal, const QImage& aImage) {
    // Returns false when the release point lies outside the paint box; otherwise the image is
    // pasted there on a layer captioned "Výřez".
    const QPoint local = pbxPicture->mapFromGlobal(aGlobal);
    if (!pbxPicture->rect().contains(local)) return false;
    TBitmap32 back;
    back.AssignImage(aImage);
    return PastePictureAt(back, QPointF(local) / fDoc.Zoom, QStringLiteral("Výřez"));
  };
  ShowInfo(QStringLiteral("Výběr zkopírován do okna"));
  InvalidatePicture();
}
