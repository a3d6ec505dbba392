// TfParteForm: the two background pictures of step "Vzhled" (the screen-only
// picture and the print-under picture of the document), the canvas's
// background painting with the grid, and archiving the unused pictures.
#include "base/data_folders.h"
#include "base/debug_log.h"
#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "notice/canvas_grid.h"
#include "notice/picture_archive.h"
#include "ui/controls/cis_buttons.h"
#include "ui/controls/nice_edit.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/paper_view.h"
#include "ui/editor/parte_form.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QThread>

#include <exception>

namespace {

// Starting value of both transparency sliders on their 0..255 scale. LoadBackgroundFields replaces
// it on the print-under slider with a loaded document's alpha, but only when that document names a
// picture.
constexpr int kTransparencyStart = 100;

// Builds a hidden slider over 0..255 that moves by 5 per step and 25 per page.
// UpdateBackgroundControls shows it only when its picture field names an existing file.
QSlider* TransparencySlider(QWidget* aParent, const char* aName) {
  auto* slider = new QSlider(Qt::Horizontal, aParent);
  slider->setObjectName(QString::fromLatin1(aName));
  slider->setRange(0, 255);
  slider->setSingleStep(5);
  slider->setPageStep(25);
  slider->setValue(kTransparencyStart);
  slider->setToolTip(QStringLiteral("Průhlednost"));
  slider->setVisible(false);
  return slider;
}

// The row under a picture field: the state label and the slider beside it.
QLabel* SliderRow(QFrame* aPanel, QSlider* aSlider, const char* aLabelName) {
  // Precondition: the panel's layout must be a QBoxLayout, because the static_cast does not check
  // it. The label starts empty and CheckBackgroundImage sets its text later.
  auto* row = new QHBoxLayout();
  auto* label = new QLabel(aPanel);
  label->setObjectName(QString::fromLatin1(aLabelName));
  row->addWidget(label);
  row->addWidget(aSlider, 1);
  static_cast<QBoxLayout*>(aPanel->layout())->addLayout(row);
  return label;
}

} // namespace

// The sliders and labels are placed in the frame that the field lambda created; that frame is
// reached again through the edit's parentWidget().
void TfParteForm::CreateBackgroundPanels() {
  // Each field gets a file-choice button and a late interval of 200. It returns the edit so that
  // the caller can hang the slider and the label on the edit's parent frame.
  auto field = [&](const char* aPanel, const QString& aCaption, const char* aName) {
    QFrame* frame = CreateDesignPanel(QString::fromLatin1(aPanel), aCaption);
    auto* edit = new TNiceEdit(frame);
    edit->setObjectName(QString::fromLatin1(aName));
    edit->SetLateInterval(200);
    edit->CisButtons().Add(bsFile, QStringLiteral("vyberte soubor"));
    frame->layout()->addWidget(edit);
    return edit;
  };
  eDesignBackground = field("panDesignBackground",
                            QStringLiteral("Obrázek zobrazený pouze na obrazovce (tisk do parte)"),
                            "eDesignBackground");
  nsBackgroundTransparency =
      TransparencySlider(eDesignBackground->parentWidget(), "nsBackgroundTransparency");
  lbImageLoading = SliderRow(static_cast<QFrame*>(eDesignBackground->parentWidget()),
                             nsBackgroundTransparency, "lbImageLoading");

  eDesignBackPrint =
      field("panDesignBackPrint", QStringLiteral("Obrázek natištěný pod parte (tisk s podkladem)"),
            "eDesignBackPrint");
  nsBackPrintTransparency =
      TransparencySlider(eDesignBackPrint->parentWidget(), "nsBackPrintTransparency");
  lbImageLoadingBackPrint = SliderRow(static_cast<QFrame*>(eDesignBackPrint->parentWidget()),
                                      nsBackPrintTransparency, "lbImageLoadingBackPrint");

  // BackgroundImageLoaded receives the result on the form's thread and lets Accept decide whether
  // it still belongs to the loader.
  fBackgroundImage = std::make_unique<TScreenPicture>(
      [guard = QPointer<TfParteForm>(this)](const QString& aFileName,
                                            std::shared_ptr<TBitmap32> aBitmap) {
        // Runs on the loading job's thread: the picture goes to the form's
        // thread, and only if the form still exists when it arrives.
        QCoreApplication* app = QCoreApplication::instance();
        // Without an application object there is nowhere to queue the call, so the bitmap is
        // dropped.
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [guard, aFileName, aBitmap] {
              if (guard) guard->BackgroundImageLoaded(aFileName, aBitmap);
            },
            Qt::QueuedConnection);
      });

  // PainterBackground paints the screen picture into the canvas buffer, so a change needs a full
  // redraw and not just a refresh.
  auto repaint = [this] {
    if (fPainter) fPainter->RequestFullRedraw();
    LateRefresh(false);
  };
  connect(eDesignBackground, &TCustomNiceEditor::OnChangeLater, this, repaint);
  connect(nsBackgroundTransparency, &QSlider::valueChanged, this, repaint);
  // The print-under picture is not painted by PainterBackground, so no full redraw is requested
  // here.
  connect(eDesignBackPrint, &TCustomNiceEditor::OnChangeLater, this,
          [this] { LateRefresh(false); });
  // Only a slider that has the focus, usually one the user is moving, starts a refresh.
  // LoadBackgroundFields also blocks the signals while it sets the value.
  connect(nsBackPrintTransparency, &QSlider::valueChanged, this, [this] {
    // Set by a loaded document, the value is the document's already.
    if (nsBackPrintTransparency->hasFocus()) LateRefresh(false);
  });
}

// Dereferences fPainter without a check, so the painter must already exist. popMainPopup must
// exist too.
void TfParteForm::InitBackground() {
  fPainter->FOnBackground = [this](TCustomRuzozaDrawer* aSender, TBitmap32& aBuffer) {
    PainterBackground(aSender, aBuffer);
  };
  popMainPopup->addSeparator();
  QAction* clear = popMainPopup->addAction(QStringLiteral("Vyčistit složku obrázků"));
  clear->setObjectName(QStringLiteral("miClearImagesFolder"));
  connect(clear, &QAction::triggered, this, [this] { miClearImagesFolderClick(); });
}

// Returns whether the field names an existing file. It also requests that file from the loader, or
// clears the loader, and updates both labels. Example: " a.png " is trimmed to "a.png". While that
// file is loading, the label shows the loading text. Once the bitmap exists, it shows the
// transparency caption. A missing file leaves the label empty.
bool TfParteForm::CheckBackgroundImage() {
  const QString name = eDesignBackground->Text().trimmed();
  const bool present = !name.isEmpty() && QFileInfo(name).isFile();
  if (present)
    fBackgroundImage->Request(name);
  else if (fBackgroundImage->State() != TScreenPicture::TState::None)
    fBackgroundImage->Clear();

  QString state;
  if (present && fBackgroundImage->State() == TScreenPicture::TState::Loading)
    state =
        T(QStringLiteral("lbImageLoading.Loading"), QStringLiteral("Načítání souboru obrázku..."));
  else if (present && fBackgroundImage->Bitmap())
    state = T(QStringLiteral("lbImageLoading.Caption"), QStringLiteral("Průhlednost obrázku:"));
  // This runs on every paint of the canvas. Comparing first keeps an unchanged text from being set
  // again.
  if (lbImageLoading->text() != state) lbImageLoading->setText(state);
  // The print-under label depends only on the field being non-empty. It does not check whether the
  // file exists.
  const QString backPrint = eDesignBackPrint->Text().trimmed().isEmpty()
                                ? QString()
                                : T(QStringLiteral("lbImageLoadingBackPrint.Caption"),
                                    QStringLiteral("Sytost (průhlednost) obrázku:"));
  if (lbImageLoadingBackPrint->text() != backPrint) lbImageLoadingBackPrint->setText(backPrint);
  return present;
}

// Null until CreateBackgroundPanels has built the loader, and while no picture is held.
TBitmap32* TfParteForm::BackgroundImage() const {
  return fBackgroundImage ? fBackgroundImage->Bitmap() : nullptr;
}

// Exceptions are logged here and not passed on, because the call comes from the event loop.
void TfParteForm::BackgroundImageLoaded(const QString& aFileName,
                                        std::shared_ptr<TBitmap32> aBitmap) {
  try {
    if (!fBackgroundImage->Accept(aFileName, std::move(aBitmap))) return;
    CheckBackgroundImage();
    if (fPainter) fPainter->RequestFullRedraw();
    LateRefresh(false);
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.BackgroundImageLoaded.EXCEPTION");
  }
}

// The screen picture is passed only when CheckBackgroundImage confirms the file. The alpha and the
// grid flag are passed either way.
void TfParteForm::PainterBackground(TCustomRuzozaDrawer* aSender, TBitmap32& aBuffer) {
  // Only the form's own paints: the fields and the picture belong to its thread.
  if (!aSender || QThread::currentThread() != thread()) return;
  try {
    TCanvasBackground state;
    if (CheckBackgroundImage()) state.ScreenPicture = fBackgroundImage->Bitmap();
    state.ScreenAlpha = nsBackgroundTransparency->value();
    state.ShowGrid = fSettings.miShowGridChecked;
    // Only the main painter's look is recorded, so CheckGridLook compares against what the visible
    // canvas painted last.
    if (aSender == fPainter.get()) fPaintedGridLook = GridLook();
    PaintCanvasBackground(*aSender, aBuffer, state);
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.PainterBackground.EXCEPTION");
  }
}

// Encodes the grid's appearance as one number: 0 means no grid, otherwise 1 + 2 if all lines are
// drawn + 4 × thickness. Example: thickness 2 with all lines gives 1+2+8 = 11, and thickness 1
// without them gives 5. Every combination therefore gets its own value.
int TfParteForm::GridLook() const {
  if (!fPainter || !fPainter->Editing() || fPainter->fPrinting || !fSettings.miShowGridChecked)
    return 0;
  const int width = fPainter->InnerWidth();
  // The grid depends on the inner width and its scaled pixel width, so a zoom can change the
  // thickness or which lines are drawn.
  const TCanvasGrid grid =
      CanvasGridFor(CanvasGridSize(true), width, width * fPainter->FScaleWidth);
  return 1 + (grid.AllLines ? 2 : 0) + grid.Thickness * 4;
}

void TfParteForm::CheckGridLook() {
  const int look = GridLook();
  // A look of 0 means nothing is drawn, so there is nothing to compare. The miShowGrid handler
  // requests its own redraw.
  if (look == 0 || look == fPaintedGridLook) return;
  fPaintedGridLook = look;
  fPainter->RequestFullRedraw();
}

bool TfParteForm::BackPrintFileExists() {
  const QString name = eDesignBackPrint->Text().trimmed();
  if (name.isEmpty()) return false;
  // The name also counts as existing when fPictureFiles resolves it to a non-empty file name.
  return QFileInfo(name).isFile() || !fPictureFiles.GetImageFileName(name).isEmpty();
}

void TfParteForm::ApplyBackPrintImage() {
  if (!fPainter) return;
  const QString name = eDesignBackPrint->Text().trimmed();
  // Without a picture the document keeps its own alpha, so merely opening a
  // notice never changes it.
  const int alpha =
      name.isEmpty() ? fPainter->fBackgroundImageAlpha : nsBackPrintTransparency->value();
  // Returning early when nothing changed keeps the redraw and the editing timer from marking an
  // unchanged document as changed.
  if (fPainter->fBackgroundImageName == name && fPainter->fBackgroundImageAlpha == alpha) return;
  fPainter->fBackgroundImageName = name;
  fPainter->fBackgroundImageAlpha = alpha;
  fPainter->RequestFullRedraw();
  tmrEditing->start(); // the document changed
}

// While the picture is still loading, the slider is shown but disabled. It becomes enabled once
// the bitmap has arrived.
void TfParteForm::UpdateBackgroundControls() {
  const bool present = CheckBackgroundImage();
  const bool loaded = present && fBackgroundImage->Bitmap();
  nsBackgroundTransparency->setVisible(present);
  nsBackgroundTransparency->setEnabled(loaded);
  nsBackPrintTransparency->setVisible(BackPrintFileExists());
}

// Copies the document's picture name and alpha into the fields, the reverse of
// ApplyBackPrintImage. The field is rewritten only when its text differs.
void TfParteForm::LoadBackgroundFields() {
  if (!fPainter) return;
  const QString name = fPainter->fBackgroundImageName.trimmed();
  if (eDesignBackPrint->Text().trimmed() != name) {
    eDesignBackPrint->BeginUpdate();
    eDesignBackPrint->SetInnerText(name);
    eDesignBackPrint->EndUpdate();
  }
  // An empty name leaves the slider alone, which matches ApplyBackPrintImage keeping the
  // document's alpha when the field is empty.
  if (!name.isEmpty()) {
    const QSignalBlocker block(nsBackPrintTransparency);
    nsBackPrintTransparency->setValue(fPainter->fBackgroundImageAlpha);
  }
  UpdateBackgroundControls();
}

void TfParteForm::miClearImagesFolderClick() {
  if (!EditorYesNo(T(QStringLiteral("ParteForm.miClearImagesFolder1"),
                     QStringLiteral("Opravdu budete chtít archivovat složku obrázků a odstranit "
                                    "nepoužívané soubory?"))))
    return;
  // plan is declared outside the try block so that it survives it. The wait cursor is restored on
  // both the failing path and the normal one.
  TPictureArchivePlan plan;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    TPictureArchiveFolders folders;
    folders.RootFolder = fRootPath;
    folders.KatalogFolder = fSettings.ePathKatalogy;
    folders.ImagesFolder = fSettings.ePathImages;
    plan = PlanPictureArchive(folders);
  } catch (...) {
    QApplication::restoreOverrideCursor();
    DebugLogCurrentException(u"ParteForm.miClearImagesFolderClick.EXCEPTION");
    return;
  }
  QApplication::restoreOverrideCursor();
  // With no documents found at all, nothing shows which pictures are in use, so the archiving
  // stops.
  if (plan.Documents.isEmpty() && plan.Unreadable.isEmpty()) {
    EditorWarning(T(QStringLiteral("ParteForm.miClearImagesFolder2"),
                    QStringLiteral("Program nenalezl žádné soubory .kaleno")));
    return;
  }
  if (!plan.Unreadable.isEmpty()) {
    // Any of these might name a picture; archiving without them could take
    // away pictures a notice still needs.
    EditorWarning(T(QStringLiteral("ParteForm.miClearImagesFolder5"),
                    QStringLiteral("Tyto dokumenty nelze přečíst, a proto nebyly archivovány "
                                   "žádné obrázky:")) +
                  QStringLiteral("\r\n\r\n") + plan.Unreadable.join(QStringLiteral("\r\n")));
    return;
  }
  if (plan.Unused.isEmpty()) {
    EditorWarning(T(QStringLiteral("ParteForm.miClearImagesFolder4"),
                    QStringLiteral("Program nenalezl žádné nepoužívané obrázky!")));
    return;
  }
  // The translated text uses %d markers, which the loop fills in order with the unused, total and
  // used counts. Example: 12, 40 and 28 give "archivovat 12 z 40 obrázků (28 použitých)". A
  // translation with fewer markers just gets fewer numbers.
  const QString question = T(QStringLiteral("ParteForm.miClearImagesFolder3"),
                             QStringLiteral("Opravdu chcete archivovat %d z %d obrázků (%d "
                                            "použitých)?"));
  QString text = question;
  for (const qsizetype n :
       {plan.Unused.size(), plan.Pictures.size(), qsizetype(plan.UsedCount())}) {
    const qsizetype at = text.indexOf(QStringLiteral("%d"));
    if (at < 0) break;
    text.replace(at, 2, QString::number(n));
  }
  if (!EditorYesNo(text)) return;

  // The archive folder is derived from the data folder and the current date and time.
  const QString folder = PictureArchiveFolder(DataFolder(), QDateTime::currentDateTime());
  TPictureArchiveResult result;
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Any exception from ArchivePictures is reported as a failure to create the folder. Files that
    // could not be moved come back in result.Failed instead.
    result = ArchivePictures(plan.Unused, folder);
    QApplication::restoreOverrideCursor();
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    DebugLog(u"ParteForm.miClearImagesFolderClick", QString::fromUtf8(e.what()));
    EditorWarning(T(QStringLiteral("ParteForm.miClearImagesFolder6"),
                    QStringLiteral("Nepodařilo se vytvořit složku %1!"))
                      .arg(QDir::toNativeSeparators(folder)));
    return;
  }
  if (!result.Failed.isEmpty())
    EditorWarning(T(QStringLiteral("ParteForm.miClearImagesFolder7"),
                    QStringLiteral("Tyto obrázky se nepodařilo přesunout:")) +
                  QStringLiteral("\r\n\r\n") + result.Failed.join(QStringLiteral("\r\n")));
  // The cache is refreshed even after partial failures, because some files may already have moved.
  fPictureFiles.UpdateImageCache();
}
