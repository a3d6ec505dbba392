/*
 * Runs the image editor dialog: a scrolled paint box shows the document's composed picture and its
 * overlays, beside tool bars, a filter slider panel, a popup menu and optional layer and control
 * windows. Pointer, wheel and key input goes to the editor, which changes the shared TImgDocument
 * fDoc, clears fComposedValid and starts timers; the paint box rebuilds the composition on its
 * next paint. Single-shot timers gather repaints, preview renders, the expiry of the info text and
 * bursts of line edits into one run each. An edit counter, compared with its value at the last
 * save, decides whether closing asks about unsaved work. Static entry points open a modal editor
 * on a bitmap, on a file or on a new blank picture.
 */
#include "ui/imageeditor/img_editor.h"

#include "base/data_folders.h"
#include "base/messages.h"
#include "graphics/picture_io.h"
#include "graphics/picture_reduce.h"
#include "graphics/png_io.h"
#include "imaging/face_crop.h"
#include "imaging/photo_opencv.h"
#include "ui/controls/nice_slider.h"
#include "ui/imageeditor/control_panel.h"
#include "ui/imageeditor/layers_window.h"
#include "ui/imageeditor/new_image_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Ties one filter slider to its field in TImgFilterValues through a pointer to member, so one loop
// can build every slider and write its value back. The slider runs from -Range to Range, with 0
// meaning the filter is off.
struct TFilterSpec {
  const char* Name;
  const char* Caption;
  int TImgFilterValues::*Field;
  int Range;
};

// The panel's order, top to bottom: the effects, then the photograph's corrections.
const TFilterSpec kFilters[TfImgEditor::kFilterCount] = {
    {"nsFillColor", "Výplň barvou", &TImgFilterValues::FillColor, 255},
    {"nsRamecek", "Rámeček", &TImgFilterValues::Ramecek, 255},
    {"nsVinetace", "Vinětace ostrá", &TImgFilterValues::Vinetace, 255},
    {"nsPixelVinetace", "Vinětace čtvercová", &TImgFilterValues::PixelVinetace, 255},
    {"nsSphereVinetace", "Vinětace kruhová", &TImgFilterValues::SphereVinetace, 255},
    {"nsBlur", "Rozmazanost", &TImgFilterValues::Blur, 255},
    {"nsSmooth", "Vyhlazení", &TImgFilterValues::Smooth, 255},
    {"nsBarevnost", "Barevnost", &TImgFilterValues::Barevnost, 100},
    {"nsPaleta", "Paleta", &TImgFilterValues::Paleta, 255},
    {"nsSytost", "Sytost", &TImgFilterValues::Sytost, 255},
    {"nsOriginal", "Originál", &TImgFilterValues::Original, 255},
    {"nsBrightness", "Světlejší / tmavší", &TImgFilterValues::Brightness, 255},
    {"nsContrast", "Kontrast", &TImgFilterValues::Contrast, 255},
    {"nsAutoLevel", "Automaticky vyrovnat", &TImgFilterValues::AutoLevel, 255},
    {"nsSoftBlur", "Rozostření", &TImgFilterValues::SoftBlur, 255},
};

// QImage::copy detaches the pixels, so the clipboard gets its own image and does not share the
// bitmap's buffer.
QImage ToQImage(const TBitmap32& aBitmap) {
  return aBitmap.Image().copy();
}

} // namespace

// Mouse tracking sends moves without a pressed button to PointerMove as well. The opaque-paint
// attribute fits paintEvent, which fills its whole rect first.
TImgPaintBox::TImgPaintBox(TfImgEditor& aEditor) : QWidget(nullptr), fEditor(aEditor) {
  setObjectName(QStringLiteral("pbxPicture"));
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Draws from bottom to top: white ground, the composed picture, the floating paste, repair marks,
// face frames, selection outlines, line handles and the info text. Picture coordinates are
// multiplied by z, so the point (10, 4) at zoom 2.5 is drawn at (25, 10).
void TImgPaintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  TImgDocument& doc = fEditor.fDoc;
  if (!doc.HasPicture()) return;
  // The composition is rebuilt only when an edit has marked it stale, so several edits between two
  // paints cost one render.
  if (!fEditor.fComposedValid) fEditor.RebuildBuffer();
  const double z = doc.Zoom;
  // Smoothing is used only when shrinking. At zoom 1 and above each picture pixel stays a sharp
  // block.
  p.setRenderHint(QPainter::SmoothPixmapTransform, z < 1);
  p.drawImage(QRectF(0, 0, doc.SourceWidth() * z, doc.SourceHeight() * z),
              fEditor.fComposed.Image());
  if (TBitmap32* floating = doc.Floating()) {
    const QRect r = fEditor.FloatingRect();
    // The paste is drawn slightly see-through in the scaled rectangle from FloatingRect, with a
    // dashed frame around it, so the picture under it stays visible while it is moved.
    p.setOpacity(0.85);
    p.drawImage(QRectF(r.x() * z, r.y() * z, r.width() * z, r.height() * z), floating->Image());
    p.setOpacity(1);
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawRect(QRectF(r.x() * z, r.y() * z, r.width() * z, r.height() * z));
  }
  if (doc.HasRepairMarks()) {
    // What a repair stroke has marked so far, until it is let go and filled.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0, 110));
    doc.ForEachRepairMark([&](QPointF aCentre, int aSize) {
      // Snaps each mark to the middle of its pixel and gives it a radius of at least 1. Size 0
      // gives max(0.5, 0) + 0.5 = 1, and size 6 gives 6.5.
      const QPointF c(std::floor(aCentre.x()) + 0.5, std::floor(aCentre.y()) + 0.5);
      const double r = std::max(0.5, double(aSize)) + 0.5;
      p.drawEllipse(c * z, r * z, r * z);
    });
    p.restore();
  }
  if (!fEditor.fFaces.empty()) {
    // The faces to choose from, numbered.
    p.save();
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    for (size_t i = 0; i < fEditor.fFaces.size(); ++i) {
      const QRect& r = fEditor.fFaces[i];
      const QRectF shown(r.x() * z, r.y() * z, r.width() * z, r.height() * z);
      // Each frame is drawn twice, first wide and white, then thin and red, so it shows on both
      // dark and light faces.
      p.setPen(QPen(Qt::white, 3));
      p.drawRect(shown);
      p.setPen(QPen(QColor(220, 0, 0), 1.5));
      p.drawRect(shown);
      // Labels start at 1, in the left-to-right order CropToFace sorted the faces into.
      p.drawText(shown.topLeft() + QPointF(4, p.fontMetrics().ascent() + 2),
                 QString::number(i + 1));
    }
    p.restore();
  }
  if (doc.Selection().Exists()) {
    p.setRenderHint(QPainter::Antialiasing);
    for (const QList<QPointF>& outline : doc.Selection().SubOutlines()) {
      QPolygonF polygon;
      for (const QPointF& q : outline) polygon << q * z;
      // The same white line under a dashed black one, so the outline can be read on any
      // background.
      p.setPen(QPen(Qt::white, 1));
      p.drawPolygon(polygon);
      p.setPen(QPen(Qt::black, 1, Qt::DashLine));
      p.drawPolygon(polygon);
    }
    // In selection mode each of the selection's points also gets a 5 x 5 red square centred on it.
    if (doc.SelectionMode)
      for (const QPointF& q : doc.Selection().Points())
        p.fillRect(QRectF(q.x() * z - 2, q.y() * z - 2, 5, 5), Qt::red);
  }
  if (fEditor.fTool == TfImgEditor::itLine) {
    // Handles in display pixels.
    TBitmap32 handles(width(), height());
    handles.Clear(clTransparent32);
    handles.SetCombineMode(cmMerge);
    doc.Drawings().DrawEditingTo(&doc.Current(), handles, doc.SourceWidth() * z,
                                 doc.SourceHeight() * z);
    // A line still being made is previewed up to the mouse position, scaled like the handles.
    if (fEditor.fCreatingDrawing)
      fEditor.fCreatingDrawing->Preview(fEditor.fMouse * z, handles, doc.SourceWidth() * z,
                                        doc.SourceHeight() * z);
    p.drawImage(0, 0, handles.Image());
  }
  if (!fEditor.fPbxInfoText.isEmpty()) {
    QFont f = font();
    // Texts shorter than 12 characters get 16 points, longer ones 12.
    f.setPointSize(fEditor.fPbxInfoText.size() < 12 ? 16 : 12);
    p.setFont(f);
    // Anchored to the top-left of the part in view, so the text stays visible while the picture is
    // scrolled.
    const QPoint at = visibleRegion().boundingRect().topLeft() + QPoint(6, 6);
    const QRect box = p.fontMetrics().boundingRect(fEditor.fPbxInfoText).translated(at);
    // The backing box is moved down by the ascent to match the baseline at which drawText below
    // places the text.
    p.fillRect(box.adjusted(-3, 0, 3, 3).translated(0, p.fontMetrics().ascent()),
               QColor(255, 255, 255, 160));
    p.setPen(Qt::black);
    p.drawText(at + QPoint(0, p.fontMetrics().ascent()), fEditor.fPbxInfoText);
  }
}

void TImgPaintBox::mousePressEvent(QMouseEvent* e) {
  // Positions are divided by Zoom, so the editor gets picture pixels: a click at (300, 200) at
  // zoom 2 arrives as (150, 100).
  fEditor.PointerDown(e->position() / fEditor.fDoc.Zoom, e->button(), e->modifiers());
}

void TImgPaintBox::mouseMoveEvent(QMouseEvent* e) {
  fEditor.PointerMove(e->position() / fEditor.fDoc.Zoom, e->buttons(), e->modifiers());
}

void TImgPaintBox::mouseReleaseEvent(QMouseEvent* e) {
  // The picker reads the screen where the button is let go: pressed over the
  // picture and dragged, or clicked anywhere while it holds the mouse.
  if (fEditor.fTool == TfImgEditor::itPicker && e->button() == Qt::LeftButton) {
    // The global position is used because the colour may lie outside the window. PointerUp is not
    // called for this release.
    fEditor.PickScreenColor(e->globalPosition().toPoint());
    return;
  }
  fEditor.PointerUp(e->position() / fEditor.fDoc.Zoom, e->button());
}

void TImgPaintBox::mouseDoubleClickEvent(QMouseEvent* e) {
  fEditor.PointerDoubleClick(e->position() / fEditor.fDoc.Zoom);
}

void TImgPaintBox::wheelEvent(QWheelEvent* e) {
  // With Alt held some platforms turn the wheel into a sideways one.
  const QPoint delta = e->angleDelta();
  fEditor.Wheel(e->position() / fEditor.fDoc.Zoom, delta.y() ? delta.y() : delta.x(),
                e->modifiers());
  // Accepting the event keeps the scroll area from also scrolling on the same wheel turn.
  e->accept();
}

// Widgets are built before anything reads them, because SetTool and UpdateButtons use buttons and
// sliders that BuildTools and BuildFilterPanel create. The timers are wired after that.
TfImgEditor::TfImgEditor(QWidget* aParent) : QDialog(aParent), fFrameAspect(kPortraitAspect) {
  setObjectName(QStringLiteral("fImgEditor"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setAcceptDrops(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  // The tool bar does not hold the window's width up: where it is narrow the
  // selection shapes fold into one button.
  auto* panTools = new QWidget(this);
  panTools->setObjectName(QStringLiteral("panTools"));
  panTools->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* bar = new QHBoxLayout(panTools);
  bar->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panTools);
  panTools2 = new QWidget(this);
  panTools2->setObjectName(QStringLiteral("panTools2"));
  auto* bar2 = new QHBoxLayout(panTools2);
  bar2->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panTools2);
  auto* body = new QHBoxLayout;
  layout->addLayout(body, 1);
  sbPicture = new QScrollArea(this);
  sbPicture->setObjectName(QStringLiteral("sbPicture"));
  sbPicture->setAlignment(Qt::AlignCenter);
  pbxPicture = new TImgPaintBox(*this);
  sbPicture->setWidget(pbxPicture);
  body->addWidget(sbPicture, 1);
  panPalette = BuildPalette();
  body->addWidget(panPalette);
  panFilters = BuildFilterPanel();
  body->addWidget(panFilters);
  // BuildMenu must run before BuildTools, because the menu button made there is given popMenu.
  BuildMenu();
  BuildTools(bar, bar2);
  BuildActionPanel();
  // Starts on the rectangle shape, which matches the first shape button that BuildTools leaves
  // checked.
  SetTool(itSelection, 1, 0);
  // Scrolling changes what is in view, so the preview is repainted and tmrActions is started
  // again.
  for (QScrollBar* b : {sbPicture->horizontalScrollBar(), sbPicture->verticalScrollBar()})
    connect(b, &QScrollBar::valueChanged, this, [this] {
      if (fPreview) fPreview->update();
      tmrActions.start();
    });

  // These fire once per start. A start before they fire pushes the run back, unless the caller
  // checks isActive first.
  for (QTimer* t : {&tmrInvalidate, &tmrInvalidateFilters, &tmrInfo, &tmrPreview})
    t->setSingleShot(true);
  tmrToolBar.setSingleShot(true);
  tmrToolBar.setInterval(40);
  connect(&tmrToolBar, &QTimer::timeout, this, [this] { RelayoutToolBar(); });
  // InvalidatePicture restarts this timer on every request, so a preview is rendered only after
  // 400 ms without a change.
  tmrPreview.setInterval(400);
  // Runs on the job's thread: the picture goes to the preview through the
  // event loop, and only if no newer preview was asked for meanwhile.
  fPreviewJobs = std::make_unique<TImgPreviewJobs>([this](const QImage& aPicture, quint64 aTicket) {
    QMetaObject::invokeMethod(
        fPreview,
        [this, aPicture, aTicket] {
          // A ticket older than Latest means a newer preview was asked for meanwhile. Its picture
          // is dropped, so an old render never replaces a newer one.
          if (aTicket != fPreviewJobs->Latest()) return;
          fPreview->SetPicture(aPicture);
          fPreviewShown = aTicket;
        },
        Qt::QueuedConnection);
  });
  connect(&tmrPreview, &QTimer::timeout, this, [this] { UpdatePreview(); });
  // Each filter slider change restarts the 8 ms timer, so a dragged slider leads to one
  // recomposition per pause rather than one per step.
  tmrInvalidate.setInterval(20);
  tmrInvalidateFilters.setInterval(8);
  tmrInfo.setInterval(2000);
  tmrFilter.setInterval(400);
  connect(&tmrInvalidate, &QTimer::timeout, this, [this] { pbxPicture->update(); });
  // Filters change the whole composition, so it is marked stale before the repaint is scheduled.
  connect(&tmrInvalidateFilters, &QTimer::timeout, this, [this] {
    UpdateButtons();
    fComposedValid = false;
    InvalidatePicture();
  });
  connect(&tmrInfo, &QTimer::timeout, this, [this] {
    fPbxInfoText.clear();
    pbxPicture->update();
  });
  // tmrFilter repeats every 400 ms and flips the apply button's bold on each tick. After 10 ticks
  // it stops with the font left bold, and UpdateButtons resets fBlink to 0 when it starts the
  // blinking.
  connect(&tmrFilter, &QTimer::timeout, this, [this] {
    QFont f = bApply->font();
    f.setBold(!f.bold());
    bApply->setFont(f);
    if (++fBlink >= 10) {
      tmrFilter.stop();
      f.setBold(true);
      bApply->setFont(f);
    }
  });
  // Each change to the lines counts as an edit, schedules a repaint and restarts the 50 ms undo
  // timer.
  fDoc.Drawings().SetOnChanged([this] {
    PictureChanged();
    InvalidatePicture();
    tmrStoreUndoDrawing.start();
  });
  // A burst of line changes (a dragged point) is one undo step once it rests.
  tmrStoreUndoDrawing.setSingleShot(true);
  tmrStoreUndoDrawing.setInterval(50);
  connect(&tmrStoreUndoDrawing, &QTimer::timeout, this, [this] {
    fDoc.StoreDrawingsAtRest();
    UpdateButtons();
  });
  fDoc.ColorRGB = clWhite32;
  fLastAction.start();
  fLastStamp.start();
  resize(1000, 700);
  UpdateCaption();
  UpdateButtons();
}

void TfImgEditor::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // The relayout waits 40 ms, so a drag-resize folds or unfolds the bar once it pauses. The same
  // wait applies on first show, when the layout has real sizes.
  tmrToolBar.start();
}

void TfImgEditor::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  tmrToolBar.start();
}

// True while the folded pair of buttons is what the bar shows instead of the seven shape buttons.
bool TfImgEditor::CompactSelectionButtons() const {
  return bCreateSelection && bCreateSelection->isVisibleTo(this);
}

// Measures the bar in both forms by really switching the buttons, then keeps the folded form only
// when the window's inner width is below the unfolded minimum.
void TfImgEditor::RelayoutToolBar() {
  // The bar's least width with the seven selection shapes and folded into
  // two buttons, as its layout works them out (spacing and the slider's
  // caption included).
  auto least = [this](bool bFolded) {
    for (QToolButton* b : fShapeButtons) b->setVisible(!bFolded);
    bCreateSelection->setVisible(bFolded);
    bNextShape->setVisible(bFolded);
    fToolBar->invalidate();
    return fToolBar->minimumSize().width();
  };
  const int full = least(false), folded = least(true);
  const QMargins m = layout()->contentsMargins();
  // For example, with margins of 2 + 2 and a full width of 900, an 880 wide window folds and a 950
  // wide one does not.
  const bool compact = width() - m.left() - m.right() < full;
  // Measuring ends in the folded form, so the unfolded one is restored here when there is room for
  // it.
  if (!compact) least(false);
  // Narrower than the folded bar, the buttons would be laid over the
  // "Sytost barvy - průhlednosti" slider: the window stops there.
  const int narrowest = std::max(folded + m.left() + m.right(), layout()->minimumSize().width());
  if (minimumWidth() != narrowest) setMinimumWidth(narrowest);
}

TfImgEditor::~TfImgEditor() {
  // No job hands a preview to the widgets from now on.
  fPreviewJobs->Stop();
}

// The work runs on triggered, whether from the menu or from the key.
QAction* TfImgEditor::AddAction(QMenu* aMenu, const QString& aCaption, QKeySequence aKey,
                                std::function<void()> aWork) {
  QAction* a = aMenu->addAction(aCaption);
  if (!aKey.isEmpty()) {
    a->setShortcut(aKey);
    a->setShortcutContext(Qt::WindowShortcut);
    // Only actions with a key are also added to the dialog, which lets their WindowShortcut fire
    // while the popup menu is closed.
    addAction(a);
  }
  connect(a, &QAction::triggered, this, [aWork = std::move(aWork)] { aWork(); });
  return a;
}

// Fills popMenu with submenus. Many entries call the same methods as the tool buttons, and entries
// with a key also work as window shortcuts through AddAction.
void TfImgEditor::BuildMenu() {
  popMenu = new QMenu(this);
  popMenu->setObjectName(QStringLiteral("popMenu"));
  QMenu* file = popMenu->addMenu(QStringLiteral("Soubor"));
  AddAction(file, QStringLiteral("Nový"), QKeySequence(Qt::CTRL | Qt::Key_N),
            [this] { NewPicture(); });
  // Does nothing when the remembered file is gone. Otherwise the picture's undo is stored first,
  // so the reload can itself be undone.
  AddAction(file, QStringLiteral("Znova načíst"), {}, [this] {
    if (!QFileInfo(fSourceFileName).isFile()) return;
    fDoc.StorePictureUndo();
    LoadFile(fSourceFileName);
  });
  AddAction(file, QStringLiteral("Načíst ze souboru"), QKeySequence(Qt::CTRL | Qt::Key_O),
            [this] { LoadDialog(); });
  AddAction(file, QStringLiteral("Uložit"), {}, [this] { Save(); });
  AddAction(file, QStringLiteral("Uložit do souboru"), QKeySequence(Qt::CTRL | Qt::Key_S),
            [this] { SaveDialog(); });
  AddAction(file, QStringLiteral("Ukončit"), QKeySequence(Qt::ALT | Qt::Key_X),
            [this] { reject(); });

  QMenu* act = popMenu->addMenu(QStringLiteral("Akce"));
  AddAction(act, QStringLiteral("Krok zpět"), QKeySequence(Qt::CTRL | Qt::Key_Z),
            [this] { Undo(); });
  AddAction(act, QStringLiteral("Krok vpřed"), QKeySequence(Qt::CTRL | Qt::Key_Y),
            [this] { Redo(); });
  act->addSeparator();
  AddAction(act, QStringLiteral("Zkopírovat"), QKeySequence(Qt::CTRL | Qt::Key_C),
            [this] { Copy(false); });
  AddAction(act, QStringLiteral("Vyjmout"), QKeySequence(Qt::CTRL | Qt::Key_X),
            [this] { Copy(true); });
  AddAction(act, QStringLiteral("Vložit průhledně"), QKeySequence(Qt::CTRL | Qt::Key_V),
            [this] { Paste(true); });
  AddAction(act, QStringLiteral("Vložit (originál)"),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), [this] { Paste(false); });
  AddAction(act, QStringLiteral("Vyříznout výběr z obrázku"), QKeySequence(Qt::CTRL | Qt::Key_T),
            [this] { CutOut(false); });
  AddAction(act, QStringLiteral("Oříznout výběr"), QKeySequence(Qt::CTRL | Qt::Key_R),
            [this] { CutOut(true); });
  AddAction(act, QStringLiteral("Oříznout obrázek na výběr"), QKeySequence(Qt::CTRL | Qt::Key_E),
            [this] { CropToSelection(); });
  AddAction(act, QStringLiteral("Zkopírovat výběr do okna"), QKeySequence(Qt::CTRL | Qt::Key_W),
            [this] { CopyToWindow(); });
  AddAction(act, QStringLiteral("Zrcadlení obsahu"), QKeySequence(Qt::CTRL | Qt::Key_M), [this] {
    // The picture's undo is stored only when nothing is floating. With a paste floating, Mirror
    // runs without a separate undo step stored here.
    if (!fDoc.Floating()) fDoc.StorePictureUndo();
    fDoc.Mirror(true);
    PictureChanged();
    InvalidatePicture();
  });
  AddAction(act, QStringLiteral("Převrácení obsahu"), QKeySequence(Qt::CTRL | Qt::Key_I), [this] {
    if (!fDoc.Floating()) fDoc.StorePictureUndo();
    fDoc.Mirror(false);
    PictureChanged();
    InvalidatePicture();
  });
  AddAction(act, QStringLiteral("Překreslit barvou obsah výběru"), {}, [this] {
    // The same call serves two entries: true paints the selection with the brush colour, and false
    // (Delete) clears it.
    fDoc.FillDeleteSelection(true);
    PictureChanged();
    UpdateButtons();
    InvalidatePicture();
  });
  AddAction(act, QStringLiteral("Vymazat obsah výběru"), QKeySequence(Qt::Key_Delete), [this] {
    fDoc.FillDeleteSelection(false);
    PictureChanged();
    UpdateButtons();
    InvalidatePicture();
  });
  AddAction(act, QStringLiteral("Oříznout na obličej"), QKeySequence(Qt::CTRL | Qt::Key_F),
            [this] { CropToFace(); });
  AddAction(act, QStringLiteral("Vyplnit výběr z okolí (skvrna, škrábanec)"),
            QKeySequence(Qt::CTRL | Qt::Key_U), [this] { RepairSelection(); });
  // Wraps a document call with the refresh that each whole-picture change here needs: count the
  // edit, update the buttons and repaint.
  auto whole = [this](std::function<void()> aWork) {
    return [this, aWork] {
      aWork();
      PictureChanged();
      UpdateButtons();
      InvalidatePicture();
    };
  };
  AddAction(act, QStringLiteral("Negativ barev na bílé"), {},
            whole([this] { fDoc.Negative(true); }));
  AddAction(act, QStringLiteral("Negativ včetně pozadí"), {},
            whole([this] { fDoc.Negative(false); }));
  AddAction(act, QStringLiteral("Uložit výběr do průhlednosti"), {},
            whole([this] { fDoc.SelectionToAlpha(); }));

  QMenu* sel = popMenu->addMenu(QStringLiteral("Výběr"));
  // Space switches between selecting and drawing, and the info text names the mode that is now on.
  AddAction(sel, QStringLiteral("Přepnout výběr"), QKeySequence(Qt::Key_Space), [this] {
    fDoc.SelectionMode = !fDoc.SelectionMode;
    ShowInfo(fDoc.SelectionMode ? QStringLiteral("Výběr") : QStringLiteral("Kreslení"));
    InvalidatePicture();
  });
  AddAction(sel, QStringLiteral("Vybrat vše"), QKeySequence(Qt::CTRL | Qt::Key_A), [this] {
    // The selection gets its own undo step before it is changed.
    fDoc.StoreSelectionUndo();
    fDoc.Selection().SelectAll(fDoc.Source().Size());
    UpdateButtons();
    // Cleared so the next paint rebuilds the composition with the new selection.
    fComposedValid = false;
    InvalidatePicture();
  });
  AddAction(sel, QStringLiteral("Zrušit výběr"), {}, [this] {
    // With nothing selected there is nothing to clear, and no empty undo step is stored.
    if (!fDoc.Selection().Exists()) return;
    fDoc.StoreSelectionUndo();
    fDoc.Selection().Clear();
    UpdateButtons();
    fComposedValid = false;
    InvalidatePicture();
  });
  AddAction(sel, QStringLiteral("Invertovat výběr"), QKeySequence(Qt::CTRL | Qt::Key_Space),
            [this] {
              fDoc.StoreSelectionUndo();
              fDoc.Selection().Invert(fDoc.Source().Size());
              UpdateButtons();
              fComposedValid = false;
              InvalidatePicture();
            });

  sel->addSeparator();
  // The order matches the shape buttons in BuildTools, so index i picks the same shape from the
  // menu and from the bar.
  const char* const shapes[7] = {"Výběr obdélníkem nebo čtvercem",
                                 "Výběr elipsou nebo kruhem",
                                 "Výběr ostrým řezem",
                                 "Výběr volným pohybem",
                                 "Výběr paprskovou výplní",
                                 "Výběr barevnou výplní",
                                 "Výběr elipsou nebo kruhem od středu"};
  for (int i = 0; i < 7; ++i)
    AddAction(sel, QString::fromUtf8(shapes[i]), {}, [this, i] { SetTool(itSelection, 1, i); });
  AddAction(sel, QStringLiteral("Kreslení čáry"), {}, [this] {
    // Choosing lines also shows the second bar, where the line button is.
    panTools2->show();
    SetTool(itLine, 1);
  });

  QMenu* view = popMenu->addMenu(QStringLiteral("Zobrazení"));
  QAction* filters = AddAction(view, QStringLiteral("Panel filtrů vpravo"), {},
                               [this] { panFilters->setVisible(!panFilters->isVisible()); });
  filters->setCheckable(true);
  filters->setChecked(true);
  QAction* palette = AddAction(view, QStringLiteral("Panel barevné palety"), {},
                               [this] { panPalette->setVisible(!panPalette->isVisible()); });
  palette->setCheckable(true);
  palette->setChecked(true);
  QAction* tools2 = AddAction(view, QStringLiteral("Panel dodatkových štětců"), {},
                              [this] { panTools2->setVisible(!panTools2->isVisible()); });
  tools2->setCheckable(true);
  tools2->setChecked(true);
  // The check marks are read from the panels each time the menu opens, instead of being kept from
  // the last toggle.
  connect(view, &QMenu::aboutToShow, this, [=, this] {
    filters->setChecked(panFilters->isVisible());
    palette->setChecked(panPalette->isVisible());
    tools2->setChecked(panTools2->isVisible());
  });
  AddAction(view, QStringLiteral("Ovládací panel"), QKeySequence(Qt::Key_O), [this] {
    // ControlPanel(false) only returns the window, without creating it. A visible window is
    // hidden; otherwise it is created if needed and shown.
    TfControlPanel* w = ControlPanel(false);
    if (w && w->isVisible())
      w->hide();
    else
      ControlPanel(true);
  });
  AddAction(view, QStringLiteral("Panel vrstev"), QKeySequence(Qt::Key_L), [this] {
    TfLayers* w = LayersWindow(false);
    if (w && w->isVisible())
      w->hide();
    else
      LayersWindow(true);
  });

  // The brush's strength at a glance: "Sytost barvy - průhlednosti" set to
  // the share of 255 the item names.
  popMenu->addSeparator();
  // Pairs of the shown percent and the alpha it sets, for example 190/255 ≈ 75 % and 85/255 ≈ 33
  // %. The 1 % item sets 1, the slider's minimum.
  const std::pair<int, int> strengths[] = {{1, 1}, {10, 25}, {33, 85}, {75, 190}, {100, 255}};
  for (const auto& [percent, value] : strengths)
    AddAction(popMenu, QStringLiteral("Sytost štětce %1 %").arg(percent), {},
              [this, alpha = value] { nsAlpha->SetValue(alpha); });
}

// The tool lambda adds each button to whatever layout target points to at that call, so target is
// switched between the two bars as buttons are made. Checkable buttons are made auto-exclusive and
// collected in fToolButtons.
void TfImgEditor::BuildTools(QHBoxLayout* aBar, QHBoxLayout* aBar2) {
  QHBoxLayout* target = aBar;
  auto tool = [this, &target](const QString& aText, const QString& aHint, const char* aName,
                              std::function<void()> aWork, bool bCheckable = false) {
    auto* b = new QToolButton(this);
    b->setText(aText);
    b->setToolTip(aHint);
    b->setObjectName(QString::fromLatin1(aName));
    b->setCheckable(bCheckable);
    b->setAutoExclusive(bCheckable);
    connect(b, &QToolButton::clicked, this, [aWork = std::move(aWork)] { aWork(); });
    target->addWidget(b);
    if (bCheckable) fToolButtons.append(b);
    return b;
  };
  // The menu button only opens popMenu, so its work is empty. BuildMenu must already have run.
  QToolButton* menu = tool(QStringLiteral("≡"), QStringLiteral("Nabídka"), "bMenu", [] {});
  menu->setMenu(popMenu);
  menu->setPopupMode(QToolButton::InstantPopup);
  struct TShape {
    const char* Glyph;
    const char* Hint;
  };
  const TShape shapes[7] = {{"□", "Výběr obdélníkem nebo čtvercem"},
                            {"◌", "Výběr elipsou nebo kruhem"},
                            {"∆", "Výběr ostrým řezem"},
                            {"ᴤ", "Výběr volným pohybem"},
                            {"☼", "Výběr paprskovou výplní"},
                            {"♦", "Výběr barevnou výplní"},
                            {"ʘ", "Výběr elipsou nebo kruhem od středu"}};
  for (int i = 0; i < 7; ++i) {
    // The names bSelection0..bSelection6 follow the shape index passed to SetTool.
    QToolButton* b = tool(
        QString::fromUtf8(shapes[i].Glyph), QString::fromUtf8(shapes[i].Hint),
        ("bSelection" + std::to_string(i)).c_str(), [this, i] { SetTool(itSelection, 1, i); },
        true);
    if (i == 0) b->setChecked(true);
    fShapeButtons.append(b);
  }
  // The compact form where the bar is narrow: one selection button showing the
  // chosen shape and "▼" stepping to the next one.
  bCreateSelection = tool(
      QString::fromUtf8(shapes[0].Glyph), QStringLiteral("Výběr"), "bCreateSelection",
      [this] { SetTool(itSelection, 1, fSelectionShape); }, true);
  // (fSelectionShape + 1) % 7 goes round: after shape 6 comes shape 0.
  bNextShape = tool(QStringLiteral("▼"), QStringLiteral("Další tvar výběru"), "bNextShape",
                    [this] { SetTool(itSelection, 1, (fSelectionShape + 1) % 7); });
  // Checked whenever a selection shape is the tool, beside the shape buttons.
  bCreateSelection->setAutoExclusive(false);
  // Not auto-exclusive, so it stays checked beside whichever shape button is checked.
  bCreateSelection->setChecked(true);
  bCreateSelection->hide();
  bNextShape->hide();
  // Kept for RelayoutToolBar, which measures and folds this bar.
  fToolBar = aBar;
  struct TSized {
    const char* Glyph;
    const char* Hint;
    const char* Name;
    TTool Tool;
    int Size;
  };
  // Each entry becomes one button that passes its tool and size to SetTool. Equal glyphs are told
  // apart by font size, set below.
  const TSized brushes[] = {
      {"•", "Kruh", "bSizeDot", itCircle, 1},
      {"•", "Kruh", "bSizeSmall", itCircle, 3},
      {"•", "Kruh", "bSizeMiddle", itCircle, 6},
      {"•", "Kruh", "bSizeLarge", itCircle, 12},
      {"•", "Kruh", "bSizeHuge", itCircle, 36},
      {"▪", "Čtverec", "bSquareSmall", itSquare, 3},
      {"▪", "Čtverec", "bSquareMIddle", itSquare, 6},
      {"▪", "Čtverec", "bSquareLarge", itSquare, 12},
      {"▪", "Čtverec", "bSquareHuge", itSquare, 36},
      {"©", "Vrátit originál", "bClearSmall", itClear, 3},
      {"©", "Vrátit originál", "bClearMiddle", itClear, 6},
      {"©", "Vrátit originál", "bClearLarge", itClear, 12},
      {"©", "Vrátit originál", "bClearHuge", itClear, 36},
      {"◘", "Vyplnit barvou", "bFilling", itFilling, 4},
      {"ʄ", "Získat barvu z obrazovky", "bPicker", itPicker, 1},
      {"ﬥ", "Kreslení čáry", "bDrawingLine", itLine, 1},
      {"✚", "Odstranit škrábance a skvrny: přetřete je, vyplní se z okolí", "bRepairSmall",
       itRepair, 3},
      {"✚", "Odstranit škrábance a skvrny: přetřete je, vyplní se z okolí", "bRepairMiddle",
       itRepair, 6},
      {"✚", "Odstranit škrábance a skvrny: přetřete je, vyplní se z okolí", "bRepairLarge",
       itRepair, 12},
  };
  for (const TSized& s : brushes) {
    // The square and "Vrátit originál" brushes and the line tool are the
    // further brushes of the second bar.
    target = s.Tool == itSquare || s.Tool == itClear || s.Tool == itLine || s.Tool == itRepair
                 ? aBar2
                 : aBar;
    QToolButton* b = tool(
        QString::fromUtf8(s.Glyph), QString::fromUtf8(s.Hint), s.Name,
        [this, t = s.Tool, size = s.Size] { SetTool(t, size); }, true);
    QFont f = b->font();
    // Glyphs grow with brush size up to 12, by the factor 0.7 + min(size, 12) / 12 × 0.6. Size 3
    // gives 0.85, size 6 gives 1.0, and sizes 12 and 36 give 1.3.
    if (s.Tool == itCircle || s.Tool == itSquare || s.Tool == itClear || s.Tool == itRepair)
      f.setPointSizeF(f.pointSizeF() * (0.7 + std::min(s.Size, 12) / 12.0 * 0.6));
    b->setFont(f);
  }
  // The face button goes at the end of the second bar, before its stretch.
  target = aBar2;
  tool(QStringLiteral("Obličej"),
       QStringLiteral("Oříznout na obličej: najde obličeje a ořízne na poměr rámečku"), "bFaceCrop",
       [this] { CropToFace(); });
  aBar2->addStretch(1);
  target = aBar;
  bColor = tool(QStringLiteral("barva"), QStringLiteral("Barva štětce"), "bColor",
                [this] { ChooseColor(); });
  // Brush opacity from 1 to 255, starting at 20. Its handler writes the rounded value straight
  // into fDoc.BrushAlpha.
  nsAlpha = new TNiceSlider(this);
  nsAlpha->setObjectName(QStringLiteral("nsAlpha"));
  nsAlpha->Caption = QStringLiteral("Sytost barvy - průhlednosti");
  nsAlpha->SetRange(1, 255);
  nsAlpha->SetSteps(25);
  nsAlpha->SetMinStep(1);
  nsAlpha->SetValue(20);
  nsAlpha->ResetValue = 20;
  // Room for the caption with the widest value, so it never reaches the
  // buttons beside the slider.
  nsAlpha->setMinimumWidth(
      nsAlpha->fontMetrics().horizontalAdvance(nsAlpha->Caption + QStringLiteral(" 255")) + 16);
  // The value is rounded because the slider reports a double, for example 19.6 gives 20.
  nsAlpha->OnChange = [this] { fDoc.BrushAlpha = int(std::lround(nsAlpha->Value())); };
  aBar->addWidget(nsAlpha);
  aBar->addSpacing(6);
  bUndo = tool(QStringLiteral("↶"), QStringLiteral("Krok zpět"), "bUndo", [this] { Undo(); });
  bRedo = tool(QStringLiteral("↷"), QStringLiteral("Krok vpřed"), "bRedo", [this] { Redo(); });
  // The stretch pushes the file and closing buttons to the right end of the bar.
  aBar->addStretch(1);
  tool(QStringLiteral("Načíst"), QStringLiteral("Načíst ze souboru"), "bLoad",
       [this] { LoadDialog(); });
  tool(QStringLiteral("Uložit do souboru"), QStringLiteral("Uložit do souboru"), "bSaveToFile",
       [this] { SaveDialog(); });
  bSave = tool(QStringLiteral("Uložit"), QStringLiteral("Uložit a zavřít"), "bSave",
               [this] { Save(); });
  bCancel = tool(QStringLiteral("Storno"), QStringLiteral("Zavřít bez uložení"), "bCancel",
                 [this] { QDialog::reject(); });
  SetColor(fDoc.ColorRGB);
}

// Makes one slider per kFilters entry, at the same index in fSliders and tints. Each change writes
// the rounded value into fDoc.Filters through the entry's member pointer and restarts the 8 ms
// filter timer. A double-click sets the slider back to 0.
QWidget* TfImgEditor::BuildFilterPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("panFilters"));
  panel->setFixedWidth(190);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* buttons = new QHBoxLayout;
  bApply = new QToolButton(panel);
  bApply->setObjectName(QStringLiteral("bApply"));
  bApply->setText(QStringLiteral("Aplikovat"));
  bApply->setToolTip(QStringLiteral("Provést aktuální efekty trvale do obrázku"));
  connect(bApply, &QToolButton::clicked, this, [this] { ApplyFilters(); });
  auto* reset = new QToolButton(panel);
  reset->setObjectName(QStringLiteral("bReset"));
  reset->setText(QStringLiteral("Vynulovat"));
  reset->setToolTip(QStringLiteral("Vynulovat všechny efekty"));
  connect(reset, &QToolButton::clicked, this, [this] { ResetFilters(); });
  buttons->addWidget(bApply, 1);
  buttons->addWidget(reset);
  layout->addLayout(buttons);
  // One tint per filter, in kFilters order.
  const QColor tints[kFilterCount] = {Qt::darkGreen,   Qt::darkBlue,  Qt::black,
                                      Qt::darkGray,    Qt::darkCyan,  Qt::blue,
                                      Qt::darkMagenta, Qt::magenta,   Qt::darkYellow,
                                      Qt::red,         Qt::darkRed,   QColor(0xC0, 0x90, 0x00),
                                      Qt::darkGray,    Qt::darkGreen, Qt::darkBlue};
  for (int i = 0; i < kFilterCount; ++i) {
    auto* s = new TNiceSlider(panel);
    s->setObjectName(QString::fromLatin1(kFilters[i].Name));
    s->Caption = QString::fromUtf8(kFilters[i].Caption);
    // A symmetric range, where 0, set on start, on reset and by double-click, leaves the filter
    // off.
    s->SetRange(-kFilters[i].Range, kFilters[i].Range);
    s->SetSteps(50);
    s->SetMinStep(1);
    s->SetValue(0);
    s->ShowValue = true;
    s->OnDoubleClick = [s] { s->SetValue(0); };
    s->OnChange = [this, i, s, tint = tints[i]] {
      fDoc.Filters.*(kFilters[i].Field) = int(std::lround(s->Value()));
      // The bar grows more opaque as the value moves away from 0. A value of 0 gives alpha 0.25,
      // ±255 gives 1, and Barevnost at ±100 gives about 0.54.
      const double share = std::min(1.0, std::abs(s->Value()) / 255.0);
      QColor c = tint;
      c.setAlphaF(0.25 + 0.75 * share);
      s->SelectionColor = c;
      if (kFilters[i].Field == &TImgFilterValues::Barevnost) RecolourPalette();
      tmrInvalidateFilters.start();
    };
    // fSliders is indexed like kFilters, and SyncFilterSliders relies on that.
    fSliders[size_t(i)] = s;
    layout->addWidget(s);
  }
  // The preview sits under the sliders and gets its pictures from fPreviewJobs.
  fPreview = new TImgPreview(*this);
  fPreview->setParent(panel);
  layout->addWidget(fPreview);
  layout->addStretch(1);
  return panel;
}

void TfImgEditor::SizeWindow() {
  if (isMinimized() || isMaximized() || !fDoc.HasPicture()) return;
  // The main window's rectangle (the screen's when there is none) less 120 by 80
  // on each side; a smaller picture gets a window round it with 210 by 100 to
  // spare on each side. The window only ever grows.
  QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
  QRect target =
      main ? main->geometry() : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 720));
  target.adjust(120, 80, -120, -80);
  const QSize picture(fDoc.SourceWidth(), fDoc.SourceHeight());
  // Example with a 1920 x 1080 main window: the target becomes 1680 x 920. An 800 x 600 picture
  // gives an 800 x 600 box centred there, which grows to 1220 x 800.
  if (picture.width() < target.width() || picture.height() < target.height()) {
    QRect around(QPoint(0, 0), QSize(std::min(picture.width(), target.width() - 210),
                                     std::min(picture.height(), target.height() - 100)));
    around.moveCenter(target.center());
    target = around.adjusted(-210, -100, 210, 100);
  }
  // expandedTo keeps the larger of each side, so the window does not shrink here.
  const QSize grown = size().expandedTo(target.size());
  // Centred on the first picture and whenever it grows; otherwise it stays
  // where the user put it.
  if (grown == size() && fPlaced) return;
  fPlaced = true;
  resize(grown);
  move(target.center() - QPoint(grown.width() / 2, grown.height() / 2));
}

// Resets the per-picture state. Filters go to 0 on the sliders and in the document, the edit count
// is taken as saved, and zoom goes to 1 before it is fitted.
void TfImgEditor::SetSource(TBitmap32* aBitmap) {
  fDoc.SetSource(aBitmap);
  SizeWindow();
  fCreatingDrawing = nullptr;
  for (TNiceSlider* s : fSliders) s->SetValue(0);
  fDoc.Filters.Reset();
  PictureChanged();
  // PictureChanged has just raised fEdits, so a freshly set picture starts with no unsaved edits.
  fSavedEdits = fEdits;
  // Zoom is set to 1 first, so ZoomFit only shrinks from 100 % or leaves it there.
  SetScaling(1.0);
  ZoomFit();
  if (fLayers) fLayers->Refresh();
  UpdateButtons();
  UpdateCaption();
}

// A failed load of a picture that is too large falls back to ReadReducedPicture, which asks the
// user first. Any other failure shows the document's error and keeps the current picture.
bool TfImgEditor::LoadFile(const QString& aFileName) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QString error;
  bool ok = fDoc.LoadFile(aFileName, &error);
  QApplication::restoreOverrideCursor();
  if (!ok && PictureFileTooLarge(aFileName)) {
    TBitmap32 reduced;
    if (!ReadReducedPicture(aFileName, reduced)) return false;
    // The document is reset to a 1 x 1 picture, and the reduced bitmap is then assigned over its
    // source.
    fDoc.NewPicture(1, 1);
    fDoc.Source().Assign(reduced);
    fDoc.Source().SetOuterColor(clWhite32);
    ok = true;
  } else if (!ok) {
    ShowWarning(error);
    return false;
  }
  fSourceFileName = aFileName;
  SetSource(&fDoc.Source());
  return true;
}

// Returns false without a message when the file is not too large or the user declines. An
// exception while reducing leaves an empty bitmap, which is reported as a failure.
bool TfImgEditor::ReadReducedPicture(const QString& aFileName, TBitmap32& aPicture) {
  QSize size;
  // size receives the file's dimensions for the question to the user.
  if (!PictureFileTooLarge(aFileName, kMaxPicturePixels, &size)) return false;
  const QString name = QFileInfo(aFileName).fileName();
  if (!AskConfirmation(ReducePictureQuestion(name, size))) return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    RawPictureToBitmap(ReducePictureFile(aFileName), aPicture);
  } catch (...) {
    aPicture.Delete();
  }
  QApplication::restoreOverrideCursor();
  if (aPicture.Empty()) {
    ShowWarning(QStringLiteral("Obrázek „%1“ se nepodařilo zmenšit.").arg(name));
    return false;
  }
  return true;
}

void TfImgEditor::SetSourceFileName(const QString& aName) {
  fSourceFileName = aName;
  UpdateCaption();
}

void TfImgEditor::SetStandalone() {
  fStandalone = true;
  bSave->setText(QStringLiteral("Zavřít"));
  bCancel->hide();
}

// The title ends with the size and zoom: 800 x 600 at zoom 0.75 ends in "800 x 600 | 75 %". The
// file part appears only when a name is set.
void TfImgEditor::UpdateCaption() {
  QString caption = QStringLiteral("Úprava obrázku");
  if (!fSourceFileName.isEmpty()) caption = QStringLiteral("%1 | %2").arg(caption, fSourceFileName);
  caption = QStringLiteral("%1 | %2 x %3 | %4 %")
                .arg(caption)
                .arg(fDoc.SourceWidth())
                .arg(fDoc.SourceHeight())
                .arg(fDoc.Zoom * 100, 0, 'f', 0);
  setWindowTitle(caption);
}

// Sets the buttons from the document's state. The apply button switches to bold capitals and
// starts blinking only on the change from no filters to some, because its text check stops later
// calls from restarting the blink. With no filters it goes back to the application font.
void TfImgEditor::UpdateButtons() {
  const bool filters = fDoc.Filters.Any();
  bApply->setEnabled(filters);
  QFont f = bApply->font();
  if (filters && bApply->text() != QStringLiteral("APLIKOVAT")) {
    bApply->setText(QStringLiteral("APLIKOVAT"));
    f.setPointSizeF(QApplication::font().pointSizeF() + 1);
    f.setBold(true);
    fBlink = 0;
    tmrFilter.start();
  } else if (!filters) {
    bApply->setText(QStringLiteral("Aplikovat"));
    f = QApplication::font();
    tmrFilter.stop();
  }
  bApply->setFont(f);
  bUndo->setEnabled(fDoc.UndoHistory().CanUndo());
  bRedo->setEnabled(fDoc.UndoHistory().CanRedo());
  bSave->setEnabled(fDoc.HasPicture());
  // The paint box is hidden while there is no picture.
  pbxPicture->setVisible(fDoc.HasPicture());
}

// Zoom is kept within 0.25..12.5, and the paint box is sized to the scaled picture, rounded up:
// 801 x 600 at 0.5 gives 401 x 300.
void TfImgEditor::SetScaling(double aZoom) {
  fDoc.Zoom = std::clamp(aZoom, 0.25, 12.5);
  if (fDoc.HasPicture())
    pbxPicture->resize(int(std::ceil(fDoc.SourceWidth() * fDoc.Zoom)),
                       int(std::ceil(fDoc.SourceHeight() * fDoc.Zoom)));
  // With the frame effect on, a zoom change also needs a new composition.
  if (fDoc.Filters.Ramecek) fComposedValid = false;
  UpdateCaption();
  InvalidatePicture();
}

// Lowers the zoom by 0.1 from its current value until the picture fits the viewport less 10
// pixels, stopping at 0.25. For example, 2000 x 1000 in an 810 x 610 viewport (box 800 x 600) goes
// from 1.0 down to about 0.4, where 800 fits.
void TfImgEditor::ZoomFit() {
  if (!fDoc.HasPicture()) return;
  const QSize box = sbPicture->viewport()->size() - QSize(10, 10);
  double z = fDoc.Zoom;
  while (z > 0.25 &&
         (fDoc.SourceWidth() * z > box.width() || fDoc.SourceHeight() * z > box.height()))
    z -= 0.1;
  SetScaling(std::max(z, 0.25));
}

void TfImgEditor::InvalidatePicture() {
  // Not restarted by further requests: while the pointer paints, the picture is
  // shown every 20 ms instead of only when the pointer rests.
  if (!tmrInvalidate.isActive()) tmrInvalidate.start();
  // Restarted on every request, so the preview waits for 400 ms without changes.
  tmrPreview.start();
  if (!tmrActions.isActive()) tmrActions.start();
}

// Renders the document at the current zoom into fComposed, which paintEvent draws over the scaled
// picture rectangle.
void TfImgEditor::RebuildBuffer() {
  fView.Render(fDoc, fDoc.Zoom, fComposed);
  fComposedValid = true;
}

// Every edit path calls this. It raises the count that HasUnsavedEdits compares, drops fView's
// cached pictures and marks the composition stale. It does not repaint by itself, so callers add
// InvalidatePicture.
void TfImgEditor::PictureChanged() {
  ++fEdits;
  fView.InvalidatePictures();
  fComposedValid = false;
}

// The same text again does not restart the 2 s timer, so it still disappears on time.
void TfImgEditor::ShowInfo(const QString& aText) {
  if (aText == fPbxInfoText) return;
  fPbxInfoText = aText;
  tmrInfo.start();
  pbxPicture->update();
}

// Writes the filters into the picture, then sets the sliders back to 0. ResetFilters also updates
// the buttons and repaints.
void TfImgEditor::ApplyFilters() {
  if (!fDoc.Filters.Any()) return;
  fDoc.ApplyFilters();
  PictureChanged();
  ResetFilters();
}

void TfImgEditor::ResetFilters() {
  for (TNiceSlider* s : fSliders) s->SetValue(0);
  fDoc.Filters.Reset();
  fComposedValid = false;
  UpdateButtons();
  InvalidatePicture();
}

// Stores a pending line undo at once, so the resting lines become their own step before the
// history is used for anything else.
void TfImgEditor::StorePendingLineUndo() {
  if (!tmrStoreUndoDrawing.isActive()) return;
  tmrStoreUndoDrawing.stop();
  fDoc.StoreDrawingsAtRest();
}

// A floating paste is placed into the picture before the undo.
void TfImgEditor::Undo() {
  PlaceFloating();
  StorePendingLineUndo();
  fCreatingDrawing = nullptr;
  // Sliders, paint box size and windows are refreshed only when a step was really undone.
  if (fDoc.Undo()) AfterWholeChange();
  UpdateButtons();
  InvalidatePicture();
}

void TfImgEditor::Redo() {
  StorePendingLineUndo();
  fCreatingDrawing = nullptr;
  if (fDoc.Redo()) AfterWholeChange();
  UpdateButtons();
  InvalidatePicture();
}

// Places the paste at its current rectangle. A placed area larger than 10 x 10 becomes the
// selection when none exists and the layers window is not shown. For example, a 50 x 40 paste at
// (10, 10) selects (10, 10) to (60, 50).
void TfImgEditor::PlaceFloating() {
  if (!fDoc.Floating()) return;
  const QRect r = FloatingRect();
  fDoc.PlaceFloating(r);
  if (r.width() > 10 && r.height() > 10 && !fDoc.Selection().Exists() &&
      !(fLayers && fLayers->isVisible()))
    fDoc.Selection().SetRectangle(r.topLeft(), r.bottomRight() + QPointF(1, 1), false);
  PictureChanged();
  UpdateButtons();
  InvalidatePicture();
}

// Scales the floating bitmap by fFloatScale, to at least 1 x 1, and centres it on fFloatCentre. A
// 100 x 60 paste at 0.5 around (200, 150) gives the rectangle (175, 135, 50, 30).
QRect TfImgEditor::FloatingRect() const {
  // Floating is called through a non-const reference here, and only its size is read.
  const TBitmap32* f = const_cast<TImgDocument&>(fDoc).Floating();
  if (!f) return {};
  const int w = std::max(1, int(std::lround(f->Width() * fFloatScale)));
  const int h = std::max(1, int(std::lround(f->Height() * fFloatScale)));
  return QRect(int(std::lround(fFloatCentre.x() - w / 2.0)),
               int(std::lround(fFloatCentre.y() - h / 2.0)), w, h);
}

// Unsaved means edits counted since the last save, any filter not yet applied, or a paste still
// floating.
bool TfImgEditor::HasUnsavedEdits() const {
  return fEdits != fSavedEdits || fDoc.Filters.Any() ||
         const_cast<TImgDocument&>(fDoc).Floating() != nullptr;
}

// Yes saves, through the file dialog when standalone or else through Save, which accepts the
// dialog. No allows closing without saving. Cancel or any other answer keeps the window.
bool TfImgEditor::MayClose() {
  if (!fDoc.HasPicture() || !HasUnsavedEdits()) return true;
  const QString name = QFileInfo(fSourceFileName).fileName();
  const QString question =
      fStandalone ? (name.isEmpty()
                         ? QStringLiteral("Obrázek obsahuje neuložené úpravy.\n\nChcete je uložit "
                                          "do souboru?")
                         : QStringLiteral("Obrázek „%1“ obsahuje neuložené úpravy.\n\nChcete je "
                                          "uložit do souboru?")
                               .arg(name))
                  : QStringLiteral("Obrázek obsahuje neuložené úpravy.\n\nChcete je převzít do "
                                   "parte?");
  const int answer = AskYesNoCancel(question);
  if (answer == kAnswerNo) return true;
  if (answer != kAnswerYes) return false;
  return fStandalone ? SaveDialog() : Save();
}

void TfImgEditor::reject() {
  // When Save has already accepted the dialog inside MayClose, the dialog is no longer visible, so
  // reject is not called over that result.
  if (MayClose() && isVisible()) QDialog::reject();
}

// Commits the floating paste and the filters, then writes the base picture to a PNG in the
// temporary folder and accepts the dialog. When standalone, MayClose first offers to save to a
// file, and declining there keeps the window.
bool TfImgEditor::Save() {
  if (!fDoc.HasPicture()) return false;
  if (fStandalone && !MayClose()) return false;
  PlaceFloating();
  fDoc.ApplyFilters();
  // The notice gets the base picture; lines and layers the user can see would
  // otherwise vanish from it without a word.
  if (!fStandalone && fDoc.CompositionDiffersFromBase() &&
      AskConfirmation(QStringLiteral("Obrázek obsahuje čáry nebo viditelné vrstvy. Mají se "
                                     "přenést do uloženého obrázku?\n\nPři volbě „Ne“ se uloží "
                                     "jen základní obrázek bez nich.")))
    fDoc.MergeIntoBase();
  // The file is named by date and time to the minute.
  const QString name =
      TempFile(QStringLiteral("AutoSave_%1.png")
                   .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmm"))));
  SavePNG(name, fDoc.Source(), true);
  accept();
  return true;
}

// Writes the composition to a PNG file. On success the edit count is taken as saved and the
// caption shows the new name.
bool TfImgEditor::SaveToFile(const QString& aFileName) {
  QString name = aFileName;
  // A name not ending in png (in any case) gets its suffix replaced, so "a.jpg" becomes "a.png".
  if (QFileInfo(name).suffix().compare(QStringLiteral("png"), Qt::CaseInsensitive) != 0)
    name =
        QFileInfo(name).path() + u'/' + QFileInfo(name).completeBaseName() + QStringLiteral(".png");
  PlaceFloating();
  QString error;
  // On failure the error is shown and nothing is marked as saved.
  if (!fDoc.SaveComposition(name, &error)) {
    ShowWarning(error);
    return false;
  }
  PictureChanged();
  ResetFilters();
  // PictureChanged has just raised fEdits, and that new count is the saved one.
  fSavedEdits = fEdits;
  fSourceFileName = name;
  UpdateCaption();
  return true;
}

// Proposes a name in the source's folder with the source's base name, adding today's date unless
// the name already contains it. Without a source it proposes a generic name with the date.
bool TfImgEditor::SaveDialog() {
  if (!fDoc.HasPicture()) return false;
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
  QString proposed;
  const QFileInfo info(fSourceFileName);
  if (!fSourceFileName.isEmpty() && fSourceFileName.contains(today, Qt::CaseInsensitive))
    proposed = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".png");
  else if (!fSourceFileName.isEmpty())
    proposed = info.path() + u'/' + info.completeBaseName() + u' ' + today + QStringLiteral(".png");
  else
    proposed = QStringLiteral("%1 %2.png").arg(QStringLiteral("obrázek"), today);
  QFileDialog dialog(this, QStringLiteral("Uložit do souboru"), proposed,
                     QStringLiteral("Obrázky PNG (*.png)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("png"));
  // The dialog's own overwrite check is off, and the question below asks instead.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.selectFile(proposed);
  // Cancel, or no file chosen, returns false, which MayClose passes on as keeping the window.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString name = dialog.selectedFiles().first();
  if (QFileInfo::exists(name) &&
      !AskConfirmationFmt(QStringLiteral("Chcete přepsat existující soubor \"%1\"?"), {name}))
    return false;
  return SaveToFile(name);
}

void TfImgEditor::LoadDialog() {
  // Opens in the folder of the current file when there is one.
  const QString folder = fSourceFileName.isEmpty() ? QString() : QFileInfo(fSourceFileName).path();
  const QString name = QFileDialog::getOpenFileName(
      this, QStringLiteral("Načíst ze souboru"), folder,
      QStringLiteral("Obrázky (*.png *.jpg *.jpeg *.bmp);;Všechny soubory (*)"));
  if (!name.isEmpty()) LoadFile(name);
}

// The suggested size is the selection's bounds when there is a selection, else the current size,
// and 600 x 600 when that is empty.
void TfImgEditor::NewPicture() {
  QSize size = fDoc.Selection().Exists() ? fDoc.Selection().BoundsRect().size()
                                         : QSize(fDoc.SourceWidth(), fDoc.SourceHeight());
  if (size.isEmpty()) size = QSize(600, 600);
  if (!TfNewImage::Ask(this, size)) return;
  fDoc.NewPicture(size.width(), size.height());
  fSourceFileName.clear();
  SetSource(&fDoc.Source());
}

void TfImgEditor::ChooseColor() {
  const QColor c =
      QColorDialog::getColor(QColor::fromRgb(fDoc.ColorRGB), this, QStringLiteral("Barva štětce"));
  // The alpha bits are masked off, so the brush colour keeps only RGB and its strength comes from
  // nsAlpha.
  if (c.isValid()) SetColor(c.rgb() & 0x00FFFFFFu);
}

void TfImgEditor::Paste(bool bTransparent) {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data) return;
  TBitmap32 picture;
  const QString text = data->hasText() ? data->text().trimmed() : QString();
  const QString path = text.startsWith(QStringLiteral("file://")) ? QUrl(text).toLocalFile() : text;
  if (!path.isEmpty() && QFileInfo(path).isFile()) {
    QString error;
    if (!ReadPictureFile(path, picture, kMaxPicturePixels, &error)) {
      ShowWarning(PictureReadProblemText(path, path));
      return;
    }
  } else if (data->hasImage()) {
    picture.AssignImage(qvariant_cast<QImage>(data->imageData()));
  }
  if (picture.Empty() || !fDoc.PasteFromBitmap(picture, bTransparent)) return;
  // The centre is the picture's middle, for example (400, 300) for 800 x 600.
  fFloatScale = fDoc.FloatingFitScale();
  fFloatCentre = QPointF(fDoc.SourceWidth() / 2.0, fDoc.SourceHeight() / 2.0);
  fFloatCropped = false;
  fLastAction.restart();
  InvalidatePicture();
}

// Copies the floating paste when there is one, else the selection; with nothing to copy it returns
// at once.
void TfImgEditor::Copy(bool bCut) {
  std::unique_ptr<TBitmap32> picture;
  if (TBitmap32* floating = fDoc.Floating())
    picture = std::make_unique<TBitmap32>(*floating);
  else
    picture = fDoc.CopySelection();
  if (!picture) return;
  QApplication::clipboard()->setImage(ToQImage(*picture));
  // A cut then drops the paste or clears the selection.
  if (!bCut) return;
  if (fDoc.Floating())
    fDoc.DropFloating();
  else
    fDoc.FillDeleteSelection(false);
  PictureChanged();
  UpdateButtons();
  InvalidatePicture();
}

// Lifts the selection into a floating bitmap at scale 1, centred where it was, and clears the
// selection and the filters. Nothing happens while a paste is already floating or when the cut is
// empty.
void TfImgEditor::CutOut(bool bClearBase) {
  if (fDoc.Floating()) return;
  const QRect area = fDoc.CutToFloating();
  if (area.isNull()) return;
  // With bClearBase the whole base picture is cleared to transparent white, leaving only the
  // lifted part.
  if (bClearBase) fDoc.Source().Clear(clTransparentWhite32);
  fFloatScale = 1;
  fFloatCentre = QRectF(area).center();
  fFloatCropped = true;
  fDoc.Selection().Clear();
  ResetFilters();
  fLastAction.restart();
  PictureChanged();
  UpdateButtons();
  InvalidatePicture();
}

// After the user confirms, stores a pending line undo and drops an unfinished line before the
// document crops. The zoom is then fitted to the smaller picture.
void TfImgEditor::CropToSelection() {
  if (!fDoc.Selection().Exists()) return;
  if (!AskConfirmation(QStringLiteral(
          "Oříznout obrázek na vybranou oblast?\n\nČáry, viditelné vrstvy a nastavené efekty "
          "se vloží do obrázku, mimo výběr zůstane bílá. Krok zpět vrátí celý obrázek.")))
    return;
  StorePendingLineUndo();
  fCreatingDrawing = nullptr;
  // A failed crop leaves the view unchanged.
  if (!fDoc.CropToSelection()) return;
  AfterWholeChange();
  SetScaling(1.0);
  ZoomFit();
}

void TfImgEditor::SetFrameAspect(double aAspect) {
  // Ratios outside 0.05..20, including 0 and negative values, fall back to kPortraitAspect.
  fFrameAspect = aAspect > 0.05 && aAspect < 20 ? aAspect : kPortraitAspect;
}

// Finds faces in the base picture. Finding none gives a warning, and a single face is cropped at
// once. Several faces are kept in fFaces, drawn with numbers, and wait for a choice passed to
// ChooseFace. Returns true only when a crop was done.
bool TfImgEditor::CropToFace() {
  if (!fDoc.HasPicture()) return false;
  ResetToolState();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QString error;
  std::vector<QRect> faces = DetectFaces(fDoc.Source(), &error);
  QApplication::restoreOverrideCursor();
  if (!error.isEmpty()) {
    ShowWarning(error);
    return false;
  }
  if (faces.empty()) {
    ShowWarning(QStringLiteral("Na obrázku se nepodařilo najít obličej. Vyberte oblast "
                               "obdélníkem a použijte „Oříznout“."));
    return false;
  }
  // Numbered as they stand, left to right.
  std::sort(faces.begin(), faces.end(),
            [](const QRect& a, const QRect& b) { return a.center().x() < b.center().x(); });
  fFaces = std::move(faces);
  // A single face is chosen through its own centre, so ChooseFace crops it without a click.
  if (fFaces.size() == 1) return ChooseFace(QRectF(fFaces.front()).center());
  tmrActions.start();
  ShowInfo(QStringLiteral("Obličejů je %1: klikněte na ten, na který se má oříznout")
               .arg(fFaces.size()));
  tmrInfo.stop(); // stays until the choice is made
  InvalidatePicture();
  return false;
}

// FaceAt gives the index of the face under the point, or a negative value for none. A miss leaves
// the faces on screen with a hint.
bool TfImgEditor::ChooseFace(QPointF aPos) {
  const int chosen = FaceAt(fFaces, aPos);
  if (chosen < 0) {
    if (!fFaces.empty()) ShowInfo(QStringLiteral("Klikněte do rámečku obličeje"));
    return false;
  }
  const std::vector<QRect> faces = std::move(fFaces);
  // fFaces is emptied before the crop, so the numbered frames go away even when the crop fails.
  fFaces.clear();
  StorePendingLineUndo();
  fCreatingDrawing = nullptr;
  if (!fDoc.CropToFace(faces[size_t(chosen)], fFrameAspect)) return false;
  AfterWholeChange();
  SetScaling(1.0);
  ZoomFit();
  ShowInfo(QStringLiteral("Oříznuto na obličej; krok zpět vrátí celý obrázek s výřezem k úpravě"));
  return true;
}

// Fills the marked areas from their surroundings with a wait cursor. Without marks it does
// nothing, and a failure shows the document's error.
void TfImgEditor::RepairMarked() {
  if (!fDoc.HasRepairMarks()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QString error;
  const bool done = fDoc.RepairMarked(&error);
  QApplication::restoreOverrideCursor();
  if (done)
    RefreshAfterEdit();
  else
    ShowWarning(error);
  InvalidatePicture();
}

// Like RepairMarked, but for the selection, and it runs even when nothing is marked.
void TfImgEditor::RepairSelection() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QString error;
  const bool done = fDoc.RepairSelection(&error);
  QApplication::restoreOverrideCursor();
  if (done)
    RefreshAfterEdit();
  else
    ShowWarning(error);
}

// Runs after the picture changed as a whole (undo, redo, crop). The sliders follow the document's
// filters, SetScaling at the same zoom resizes the paint box, and the layers and control windows
// are refreshed.
void TfImgEditor::AfterWholeChange() {
  SyncFilterSliders();
  PictureChanged();
  SetScaling(fDoc.Zoom);
  if (fLayers) fLayers->Refresh();
  if (fControlPanel) fControlPanel->SetPictureSize(fDoc.SourceWidth(), fDoc.SourceHeight());
}

// Goes by index through the same member pointers BuildFilterPanel used, and sets only sliders
// whose value differs.
void TfImgEditor::SyncFilterSliders() {
  for (size_t i = 0; i < fSliders.size(); ++i)
    if (fSliders[i]->Value() != fDoc.Filters.*(kFilters[i].Field))
      fSliders[i]->SetValue(fDoc.Filters.*(kFilters[i].Field));
}

// Created on first show and kept. With bShow false it only returns the window that exists, which
// may be null.
TfLayers* TfImgEditor::LayersWindow(bool bShow) {
  if (!fLayers && bShow) {
    fLayers = new TfLayers(this, fDoc);
    fLayers->OnRequestLayer = [this](int aCode) { RequestLayer(aCode); };
    // Placed near the editor's bottom-left corner.
    fLayers->move(mapToGlobal(QPoint(10, height() - fLayers->height() - 10)));
  }
  if (fLayers && bShow) {
    fLayers->Refresh();
    fLayers->show();
  }
  return fLayers;
}

// Same create-on-show pattern as LayersWindow. Its changes only repaint.
TfControlPanel* TfImgEditor::ControlPanel(bool bShow) {
  if (!fControlPanel && bShow) {
    fControlPanel = new TfControlPanel(this);
    fControlPanel->OnChange = [this] { InvalidatePicture(); };
    // Placed near the top right, 260 pixels further in than its own width from the right edge.
    fControlPanel->move(mapToGlobal(QPoint(width() - fControlPanel->width() - 260, 60)));
  }
  if (fControlPanel && bShow) {
    // The size slider's range is fitted to the picture each time the window is shown.
    fControlPanel->SetPictureSize(fDoc.SourceWidth(), fDoc.SourceHeight());
    fControlPanel->show();
  }
  return fControlPanel;
}

// Does nothing when the document refuses the request. Otherwise any unfinished line is dropped and
// the picture is repainted.
void TfImgEditor::RequestLayer(int aCode, const QString& aCaption) {
  if (!fDoc.RequestLayer(aCode, aCaption)) return;
  fCreatingDrawing = nullptr;
  PictureChanged();
  InvalidatePicture();
  // The refresh is queued rather than run inside this call, which can come from the layers
  // window's own OnRequestLayer.
  if (fLayers) QTimer::singleShot(1, fLayers, [w = fLayers] { w->Refresh(); });
}

// With a paste floating, the arrows move it by one picture pixel, Esc drops it and Enter places
// it. Otherwise Enter fills the selection with the brush colour and Esc resets the tool state.
// Other keys go to QDialog.
void TfImgEditor::keyPressEvent(QKeyEvent* e) {
  if (fDoc.Floating()) {
    const QPointF steps[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const int keys[4] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
    for (int i = 0; i < 4; ++i)
      if (e->key() == keys[i]) {
        fFloatCentre += steps[i];
        InvalidatePicture();
        return;
      }
    if (e->key() == Qt::Key_Escape) {
      fDoc.DropFloating();
      InvalidatePicture();
      return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      PlaceFloating();
      return;
    }
  }
  // Handled here and returned from, so Enter never reaches QDialog's own handling.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    fDoc.FillDeleteSelection(true);
    PictureChanged();
    UpdateButtons();
    InvalidatePicture();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    // Esc ends what the pointer was doing; it never closes the window, where it
    // would throw the work away ("Storno" and Alt+X do that on purpose).
    ResetToolState();
    InvalidatePicture();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Runs a modal editor with aBitmap as the document's source. A non-empty aFileName is loaded into
// aBitmap first, reduced when too large. Returns true when the dialog was accepted, and hands back
// the editor's file name.
bool TfImgEditor::EditImage(TBitmap32& aBitmap, QString& aFileName, QWidget* aParent,
                            double aFrameAspect) {
  const QString name = aFileName.trimmed();
  // A non-empty name that is not a file fails at once, without a message.
  if (!name.isEmpty() && !QFileInfo(name).isFile()) return false;
  TfImgEditor editor(aParent);
  editor.SetFrameAspect(aFrameAspect);
  if (!name.isEmpty()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TBitmap32 loaded;
    QString error;
    const bool ok = ReadPictureFile(name, loaded, kMaxPicturePixels, &error) ||
                    editor.ReadReducedPicture(name, loaded);
    QApplication::restoreOverrideCursor();
    if (!ok) {
      // ReadReducedPicture reports its own failures and refusals, so a warning here is only for an
      // oversized file that was not reduced.
      if (!loaded.Empty() || !PictureFileTooLarge(name))
        ShowWarning(PictureReadProblemText(name, name));
      return false;
    }
    aBitmap.Assign(loaded);
  }
  editor.SetSourceFileName(name);
  editor.show();
  // SetSource comes after show, so SizeWindow and ZoomFit work on the shown window and its
  // viewport.
  editor.SetSource(&aBitmap);
  if (editor.exec() != QDialog::Accepted) return false;
  aFileName = editor.SourceFileName();
  return true;
}

// Opens a standalone editor on one file, where Save closes and unsaved work is offered for saving
// to a file. A failed load returns false without running the dialog.
bool TfImgEditor::EditImageFile(const QString& aFileName) {
  TfImgEditor editor(nullptr);
  editor.SetStandalone();
  editor.show();
  if (!editor.LoadFile(aFileName)) return false;
  return editor.exec() == QDialog::Accepted;
}

// Makes a white picture of the chosen size and edits it.
bool TfImgEditor::CreateNewImage(QWidget* aParent) {
  QSize size(600, 600);
  if (!TfNewImage::Ask(aParent, size)) return false;
  TBitmap32 picture(size.width(), size.height());
  picture.Clear(clWhite32);
  QString name;
  if (!EditImage(picture, name, aParent)) return false;
  // Written only when a name came back and no file of that name exists yet. The suffix becomes
  // .png.
  if (!name.isEmpty() && !QFileInfo::exists(name)) {
    const QFileInfo info(name);
    const QString png = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".png");
    if (!SavePNG(png, picture, true)) {
      ShowWarning(QStringLiteral("Obrázek nelze uložit do souboru „%1“.").arg(png));
      return false;
    }
  }
  return true;
}
