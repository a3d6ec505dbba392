/*
 * Shows one picture in a floating tool window at an adjustable scale. SetPicture converts the
 * image to ARGB32, sizes the window through Resize and PictureArea, and writes an autosave PNG.
 * SetScaling, the wheel and the user's own resizing all end in Resize, which the fSizing flag
 * keeps resizeEvent from answering. Menu actions with a shortcut are also added to the widget, so
 * their keys work while the menu is closed. Dragging moves the window, and the release offers the
 * picture to OnDropBack.
 */
#include "ui/imagebrowser/img_view.h"

#include "base/data_folders.h"
#include "graphics/bitmap32.h"
#include "graphics/png_io.h"
#include "graphics/shell_open.h"
#include "ui/imagebrowser/img_browser.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

// Stamps are to the minute, so every picture set within one minute gets the same file name.
QString Stamp() {
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmm"));
}

} // namespace

TfImgView::TfImgView(QWidget* aOwner, const QImage& aPicture, double aScaling)
    : QWidget(aOwner, Qt::Tool), FScaling(aScaling > 0 ? aScaling : 1.0) {
  setObjectName(QStringLiteral("fImgView"));
  // The window frees itself when closed, so a pointer returned by ShowImageView is dangling after
  // close().
  setAttribute(Qt::WA_DeleteOnClose);
  AskYesNo = [this](const QString& aText) {
    return QMessageBox::question(this, windowTitle(), aText) == QMessageBox::Yes;
  };
  BuildMenu();
  SetPicture(aPicture);
}

TfImgView* TfImgView::ShowImageView(QWidget* aOwner, const QImage& aPicture, QPoint aPoint,
                                    double aScaling) {
  auto* view = new TfImgView(aOwner, aPicture, aScaling);
  // A null QPoint is (0, 0), so a request to centre on the screen origin centres on the pointer
  // instead.
  const QPoint centre = aPoint.isNull() ? QCursor::pos() : aPoint;
  // The constructor has already sized the window; a 200 x 100 window centred on (500, 400) is
  // moved to (400, 350).
  view->move(centre - QPoint(view->width() / 2, view->height() / 2));
  view->show();
  return view;
}

void TfImgView::BuildMenu() {
  popImgMenu = new QMenu(this);
  // An action with an empty key sequence is only in the menu.
  auto add = [this](const QString& aCaption, const QKeySequence& aKey, auto aSlot) {
    QAction* a = popImgMenu->addAction(aCaption, this, aSlot);
    if (!aKey.isEmpty()) {
      a->setShortcut(aKey);
      addAction(a);
    }
    return a;
  };
  add(QStringLiteral("Uložit do souboru"), QKeySequence(Qt::CTRL | Qt::Key_S),
      [this] { SaveAs(false); });
  add(QStringLiteral("Uložit a opravit v editoru"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
      [this] { SaveAs(true); });
  add(QStringLiteral("Načíst ze souboru"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] {
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Načíst ze souboru"), TfImgBrowser::Setup().PictureFolder,
        QStringLiteral("Obrázky (*.png *.jpg *.jpeg *.bmp);;Všechny soubory (*)"));
    // A cancelled dialog or an unreadable file leaves the current picture as it was.
    if (file.isEmpty()) return;
    QImageReader reader(file);
    const QImage image = reader.read();
    if (image.isNull())
      QMessageBox::warning(this, windowTitle(),
                           QStringLiteral("Obrázek %1 nelze načíst.").arg(file));
    else
      SetPicture(image);
  });
  popImgMenu->addSeparator();
  add(QStringLiteral("Zkopírovat do schránky"), QKeySequence(Qt::CTRL | Qt::Key_C),
      [this] { QApplication::clipboard()->setImage(FSource); });
  add(QStringLiteral("Přesunout do schránky"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] {
    QApplication::clipboard()->setImage(FSource);
    close();
  });
  add(QStringLiteral("Vložit ze schránky"), QKeySequence(Qt::CTRL | Qt::Key_V), [this] {
    const QImage image = QApplication::clipboard()->image();
    // The pasted picture opens in a new window under the same owner, centred 20 pixels right of
    // and below this window's centre.
    if (!image.isNull()) ShowImageView(parentWidget(), image, geometry().center() + QPoint(20, 20));
  });
  add(QStringLiteral("Vložit ze schránky do obrázku"),
      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), [this] {
        const QImage image = QApplication::clipboard()->image();
        if (image.isNull()) return;
        // The clipboard picture is stretched onto a transparent canvas of the current size, so the
        // picture's size stays the same.
        QImage own(FSource.size(), QImage::Format_ARGB32);
        own.fill(Qt::transparent);
        QPainter p(&own);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(own.rect(), image);
        p.end();
        SetPicture(own);
      });
  popImgMenu->addSeparator();
  add(QStringLiteral("Velikost okna 1:1"), QKeySequence(), [this] { SetScaling(1.0); });
  // The hatch only shows through the picture's transparent pixels, because paintEvent draws the
  // picture over the whole window.
  QAction* transparent = add(QStringLiteral("Průhledné pozadí"), QKeySequence(), [this] {
    FTransparentBackground = !FTransparentBackground;
    update();
  });
  transparent->setCheckable(true);
  add(QStringLiteral("Zavřít okno"), QKeySequence(Qt::Key_Escape), [this] { close(); });
}

void TfImgView::SetPicture(const QImage& aPicture) {
  // Every later step (saving, copying, painting) works on ARGB32.
  FSource = aPicture.convertToFormat(QImage::Format_ARGB32);
  Resize();
  // Loads and pastes also pass through here, so each of them is autosaved.
  AutoSave();
}

void TfImgView::SetScaling(double aScaling) {
  // The scale stays between 2% and 5000%.
  FScaling = std::clamp(aScaling, 0.02, 50.0);
  Resize();
}

QSize TfImgView::PictureArea() const {
  if (FSource.isNull()) return {100, 100};
  QSize size(int(std::lround(FSource.width() * FScaling)),
             int(std::lround(FSource.height() * FScaling)));
  // For example, 40 x 30 at scaling 2 gives 80 x 60, which is narrower than 100, so it becomes 100
  // x 75. The max(1, …) keeps a very flat picture at least one pixel high.
  if (size.width() < 100)
    size = QSize(100, std::max(1, int(std::lround(100.0 * FSource.height() / FSource.width()))));
  return size;
}

void TfImgView::Resize() {
  // The flag makes resizeEvent ignore this programmatic resize instead of recomputing FScaling
  // from it.
  fSizing = true;
  resize(PictureArea());
  fSizing = false;
  setWindowTitle(QStringLiteral("Obrázek %1 x %2 px | %3 % ")
                     .arg(FSource.width())
                     .arg(FSource.height())
                     .arg(std::lround(FScaling * 100)));
  update();
}

void TfImgView::AutoSave() {
  if (FSource.isNull()) return;
  const QString file = TempFile(QStringLiteral("AutoSave_%1.png").arg(Stamp()));
  // The name is remembered only after a successful save; otherwise the previous autosave file
  // stays reported.
  if (SaveToFile(file)) fAutoSaveFile = file;
}

bool TfImgView::SaveToFile(const QString& aFileName) {
  TBitmap32 bitmap;
  bitmap.AssignImage(FSource);
  return SavePNG(aFileName, bitmap, true);
}

void TfImgView::SaveAs(bool bEdit) {
  const QString start = TfImgBrowser::Setup().PictureFolder;
  // Qt's overwrite prompt is turned off because the extension is added afterwards; the question is
  // asked below, through AskYesNo.
  QString file = QFileDialog::getSaveFileName(
      this, QStringLiteral("Uložit do souboru"),
      WithDelimiter(start.isEmpty() ? DataFolder() : start) +
          QStringLiteral("WIN_%1.png").arg(Stamp()),
      QStringLiteral("*.png"), nullptr, QFileDialog::DontConfirmOverwrite);
  if (file.isEmpty()) return;
  // The check ignores case, so "a.PNG" keeps its name.
  if (!file.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) file += QStringLiteral(".png");
  if (QFileInfo::exists(file) &&
      !AskYesNo(QStringLiteral("Chcete přepsat existující soubor \"%1\"?").arg(file)))
    return;
  if (!SaveToFile(file)) {
    QMessageBox::warning(this, windowTitle(),
                         QStringLiteral("Soubor %1 se nepodařilo uložit.").arg(file));
    return;
  }
  // The saved file is opened with this very program.
  if (bEdit) ShellOpen(QCoreApplication::applicationFilePath(), {file});
}

void TfImgView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (FTransparentBackground)
    p.fillRect(rect(), QBrush(QColor(0xD0, 0xD0, 0xD0), Qt::BDiagPattern));
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(rect(), FSource);
}

void TfImgView::wheelEvent(QWheelEvent* e) {
  // Up steps multiply by 1.1 and anything else by 0.9, so two up notches take 1.0 to 1.21.
  SetScaling(FScaling * (e->angleDelta().y() > 0 ? 1.1 : 0.9));
  e->accept();
}

void TfImgView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  FMouseMoving = true;
  // The offset from the frame's corner keeps the grabbed point under the pointer while moving.
  FStartMousePosition = e->globalPosition().toPoint() - frameGeometry().topLeft();
  if (e->modifiers() & Qt::ControlModifier) {
    // The copy left behind gets no OnDropBack, unlike a double-click copy.
    auto* copy = new TfImgView(parentWidget(), FSource, FScaling);
    copy->move(pos());
    copy->show();
  }
}

void TfImgView::mouseMoveEvent(QMouseEvent* e) {
  if (FMouseMoving) move(e->globalPosition().toPoint() - FStartMousePosition);
}

void TfImgView::mouseReleaseEvent(QMouseEvent* e) {
  if (!FMouseMoving) return;
  FMouseMoving = false;
  // The window closes only when OnDropBack takes the picture.
  if (OnDropBack && OnDropBack(e->globalPosition().toPoint(), FSource)) close();
}

void TfImgView::mouseDoubleClickEvent(QMouseEvent*) {
  auto* copy = new TfImgView(parentWidget(), FSource, FScaling);
  copy->OnDropBack = OnDropBack;
  copy->move(pos() + QPoint(20, 20));
  copy->show();
}

void TfImgView::contextMenuEvent(QContextMenuEvent* e) {
  popImgMenu->popup(e->globalPos());
}

void TfImgView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The window's own resizes, an empty picture and a size already matching PictureArea are
  // ignored. For example, a picture 400 wide dragged to 600 gives FScaling 1.5, and Resize then
  // sets the height to match.
  if (fSizing || FSource.isNull() || e->size() == PictureArea()) return;
  // The user's resizing keeps the aspect: the width decides.
  FScaling = double(e->size().width()) / std::max(100, FSource.width());
  if (FSource.width() >= 100) FScaling = double(e->size().width()) / FSource.width();
  Resize();
}
