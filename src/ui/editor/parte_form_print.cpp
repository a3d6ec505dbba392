// TfParteForm: printing, the export of the notice to JPEG, PNG and PDF, and
// the paper's orientation.
//
// The printer gets the notice as vectors (text as text, pictures at their own
// resolution) stretched over its whole page, as the PDF export draws it; the
// picture exports render the sheet in output mode.
#include "base/data_folders.h"
#include "base/debug_log.h"
#include "document/kaleno_drawer.h"
#include "document/pdf_export.h"
#include "document/print_shop_pdf.h"
#include "notice/document_commands.h"
#include "notice/paper_size.h"
#include "notice/print_output.h"
#include "notice/spell_check.h"
#include "notice/value_fields.h"
#include "ui/controls/wait_cursor.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/export_choice.h"
#include "ui/editor/parte_form.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

QString TfParteForm::MisspelledValuesText() const {
  // Asked before printing: worth the wait for a dictionary still being read.
  TSpellChecker* checker = fSpelling ? fSpelling->Get(true) : nullptr;
  if (!checker) return {};
  QStringList lines;
  for (const TValueField& field : fValues.Fields()) {
    if (!field.Visible || IsNameField(*field.Def)) continue;
    const TValueKind kind = field.Kind();
    if (kind != TValueKind::Line && kind != TValueKind::Lines && kind != TValueKind::List &&
        kind != TValueKind::CheckList)
      continue;
    QStringList words;
    for (const TSpellSpan& s : checker->Misspelled(field.Text)) {
      const QString word = field.Text.mid(s.Start, s.Length);
      if (!words.contains(word)) words << word;
    }
    if (words.isEmpty()) continue;
    // Fields without a caption of their own are named by what they are for.
    QString caption = field.Caption.trimmed();
    if (caption.isEmpty()) caption = field.Def->Hint.trimmed();
    if (caption.isEmpty()) caption = ValuePanelCaption(field.Def->Panel, false).trimmed();
    lines << QStringLiteral("%1: %2").arg(caption, words.join(QStringLiteral(", ")));
  }
  return lines.join(QStringLiteral("\r\n"));
}

void TfParteForm::PreparePrinter(QPrinter& aPrinter) {
  const int width = fPainter->InnerWidth(), height = fPainter->InnerHeight();
  const QSizeF upright(std::min(width, height) / 10.0, std::max(width, height) / 10.0);
  // 210 x 297 mm is matched to the printer's A4 by name.
  aPrinter.setPageSize(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
  aPrinter.setPageOrientation(width > height ? QPageLayout::Landscape : QPageLayout::Portrait);
  aPrinter.setFullPage(true);
  aPrinter.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  aPrinter.setFromTo(1, 1);
  const TValueField* name = fValues.FindEditorByName(u"eJmeno");
  aPrinter.setDocName(
      PrintJobTitle(name ? name->Text : QString(), fCommands->SaveDialogFileName()));
}

bool TfParteForm::PrintTo(QPrinter& aPrinter) {
  const TWaitCursor wait;
  QPainter painter;
  if (!painter.begin(&aPrinter)) {
    EditorWarning(T(QStringLiteral("Print.Failed"),
                    QStringLiteral("Tisk se nepodařilo zahájit. Zkontrolujte tiskárnu.")));
    return false;
  }
  // The whole sheet, stretched over the whole page the printer reports. No
  // white strip along the edges: drawn as vectors, the sheet has no blurred
  // border to hide, and a frame that runs to the paper's edge stays whole.
  const QRectF page(QPointF(0, 0), aPrinter.paperRect(QPrinter::DevicePixel).size());
  try {
    DrawNoticeOnPage(*fPainter, painter, page);
  } catch (...) {
    painter.end();
    throw;
  }
  painter.end();
  return true;
}

void TfParteForm::bPrintClick() {
  try {
    processTimers();
    QString missing;
    bool complete = fValues.CheckStoringState(missing);
    // Pictures not chosen or whose files cannot be found are named too.
    if (const QString pictures = MissingPicturesText(); !pictures.isEmpty()) {
      complete = false;
      missing += (missing.isEmpty() ? QString() : QStringLiteral("\r\n")) + pictures;
    }
    // Possible typos do not stop the print; they are named in the question.
    const QString typos = MisspelledValuesText();
    const QString typosPart = typos.isEmpty()
                                  ? QString()
                                  : QStringLiteral("\r\n\r\n%1:\r\n\r\n%2")
                                        .arg(T(QStringLiteral("PrintTypos.List"),
                                               QStringLiteral("V textech jsou možná překlepy")),
                                             typos);
    if (!complete &&
        !EditorYesNo(QStringLiteral("%1\r\n\r\n%2:\r\n\r\n%3%4")
                         .arg(T(QStringLiteral("PrintIncomplete.Confirm1"),
                                QStringLiteral("Opravdu chcete vytisknout nedokončený dokument?")),
                              T(QStringLiteral("PrintIncomplete.Confirm2"),
                                QStringLiteral("Ještě chybí tyto údaje")),
                              missing, typosPart)))
      return;
    if (!ConfirmApprovedOutput()) return;
    if (complete && !typos.isEmpty() &&
        !EditorYesNo(T(QStringLiteral("PrintTypos.Confirm"),
                       QStringLiteral("Opravdu chcete dokument vytisknout?")) +
                     typosPart))
      return;
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer);
    ProposePrintFile(printer, fRootPath);
    bool confirmed;
    if (FOnPrintDialog) {
      confirmed = FOnPrintDialog(printer);
    } else {
      QPrintDialog dialog(&printer, this);
      dialog.setMinMax(1, 1);
      dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
      confirmed = dialog.exec() == QDialog::Accepted;
    }
    if (!confirmed) return;
    if (!PrintTo(printer)) return;
    // Like a save or an export, the status line says where the notice went.
    const QString file = printer.outputFileName();
    // The next print to a file starts where this one went.
    RememberPrintFile(fRootPath, file);
    ShowNote(file.isEmpty()
                 ? T(QStringLiteral("Print.Sent"), QStringLiteral("Odesláno k tisku: %1"))
                       .arg(printer.printerName())
                 : T(QStringLiteral("Print.ToFile"), QStringLiteral("Vytištěno do souboru: %1"))
                       .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())));
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.bPrintClick.EXCEPTION");
    EditorWarning(T(QStringLiteral("Print.Error"), QStringLiteral("Tisk se nepodařil.")));
  }
}

void TfParteForm::bPrintAndSaveClick() {
  processTimers();
  const bool saved = fCommands->Save();
  UpdateSaveState();
  // A save that was cancelled or failed has told the user already; printing
  // now would hide that the notice is not on disk.
  if (saved) bPrintClick();
}

QString TfParteForm::ExportFile(const QString& aCaption, QStringView aExtension,
                                const QString& aFilter) {
  processTimers();
  const TValueField* name = fValues.FindEditorByName(u"eJmeno");
  return ChooseExportFile(this, fRootPath, name ? name->Text : QString(), aCaption, aExtension,
                          aFilter,
                          T(QStringLiteral("ExportManual.Delete"),
                            QStringLiteral("Chcete přepsat existující soubor?")));
}

void TfParteForm::miPrintToJpegClick(bool bFullSize) {
  try {
    // The half-size picture is for e-mail: it leaves the family's hands.
    if (!bFullSize && !CheckPrivacyBeforePublishing(QStringLiteral("obrázek pro e-mail"))) return;
    const QString file = ExportFile(QStringLiteral("Vytisknout do obrázku"), u"jpg",
                                    QStringLiteral("Obrázek JPEG (*.jpg *.jpeg)"));
    if (file.isEmpty()) return;
    bool written;
    {
      const TWaitCursor wait;
      written = ExportNoticeToJpeg(*fPainter, file,
                                   bFullSize ? TJpegExportSize::Full : TJpegExportSize::Half);
    }
    if (!written)
      EditorWarning(QStringLiteral("Obrázek se nepodařilo uložit do souboru %1.").arg(file));
    else
      ShowNote(QStringLiteral("Uloženo: %1").arg(QDir::toNativeSeparators(file)));
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.miPrintToJpegClick.EXCEPTION");
    EditorWarning(QStringLiteral("Obrázek se nepodařilo uložit."));
  }
}

void TfParteForm::miSaveAsPngClick() {
  try {
    const QString file = ExportFile(QStringLiteral("Uložit jako PNG"), u"png",
                                    QStringLiteral("Obrázek PNG (*.png)"));
    if (file.isEmpty()) return;
    bool written;
    {
      const TWaitCursor wait;
      fPainter->InitOutputPrinting();
      try {
        written = fPainter->RenderToPNGFile(file, fPainter->InnerWidth(), false);
      } catch (...) {
        fPainter->FinishOutputPrinting();
        throw;
      }
      fPainter->FinishOutputPrinting();
    }
    if (!written)
      EditorWarning(QStringLiteral("Obrázek se nepodařilo uložit do souboru %1.").arg(file));
    else
      ShowNote(QStringLiteral("Uloženo: %1").arg(QDir::toNativeSeparators(file)));
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.miSaveAsPngClick.EXCEPTION");
    EditorWarning(QStringLiteral("Obrázek se nepodařilo uložit."));
  }
}

void TfParteForm::miSaveAsPdfClick() {
  ExportPdf({});
}

void TfParteForm::ExportPdf(const TPdfOutput& aOutput) {
  try {
    // What goes to a print shop is printed: the same question as before printing.
    if (aOutput.PrintShop && !ConfirmApprovedOutput()) return;
    processTimers();
    const TValueField* name = fValues.FindEditorByName(u"eJmeno");
    // The print shop's file never takes the plain export's name, nor a proof's.
    const QString file = ChooseExportFile(this, fRootPath, name ? name->Text : QString(),
                                          QStringLiteral("Uložit jako PDF"), u"pdf",
                                          QStringLiteral("Dokument PDF (*.pdf)"),
                                          T(QStringLiteral("ExportManual.Delete"),
                                            QStringLiteral("Chcete přepsat existující soubor?")),
                                          aOutput.PrintShop ? u"tiskarna" : u"");
    if (file.isEmpty()) return;
    const TWaitCursor wait;
    const TUnfocusedOutput unfocused(*fPainter);
    ExportNoticeToPdf(*fPainter, file,
                      PrintJobTitle(name ? name->Text : QString(), fCommands->SaveDialogFileName()),
                      aOutput);
    ShowNote(QStringLiteral("Uloženo: %1").arg(QDir::toNativeSeparators(file)));
  } catch (const TPrintShopToolMissing&) {
    DebugLogCurrentException(u"ParteForm.miSaveAsPdfClick.EXCEPTION");
    EditorWarning(QStringLiteral("PDF pro tiskárnu vytváří program Ghostscript, který na tomto "
                                 "počítači chybí. Nainstalujte balíček „ghostscript“ a zkuste to "
                                 "znovu."));
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.miSaveAsPdfClick.EXCEPTION");
    EditorWarning(QStringLiteral("Dokument PDF se nepodařilo uložit."));
  }
}

void TfParteForm::AddPdfExports(QMenu* aMenu, const QString& aPlainCaption) {
  connect(aMenu->addAction(aPlainCaption), &QAction::triggered, this,
          [this] { miSaveAsPdfClick(); });
  QAction* printShop =
      aMenu->addAction(QStringLiteral("PDF pro tiskárnu (spadávka 3 mm, ořezové značky)"));
  printShop->setObjectName(QStringLiteral("miSaveAsPrintShopPdf"));
  connect(printShop, &QAction::triggered, this, [this] {
    TPdfOutput output;
    output.BleedMm = 3;
    output.CropMarks = true;
    output.PrintShop = true;
    ExportPdf(output);
  });
  QAction* a5 = aMenu->addAction(QStringLiteral("PDF zmenšené na papír A5"));
  a5->setObjectName(QStringLiteral("miSaveAsA5Pdf"));
  connect(a5, &QAction::triggered, this, [this] {
    TPdfOutput output;
    const bool landscape = GetPaperWidth() > GetPaperHeight();
    output.PaperMm = landscape ? QSizeF(210, 148) : QSizeF(148, 210);
    ExportPdf(output);
  });
}

void TfParteForm::SetPaperSize(int aWidth, int aHeight) {
  fPainter->SetInnerSize(aWidth, aHeight);
  LayoutPaper(true);
}

void TfParteForm::ForcePaperSize(int aWidth, int aHeight, bool bMoveItems) {
  if (aWidth == GetPaperWidth() && aHeight == GetPaperHeight()) return;
  const bool wasDL = IsPaperDL(GetPaperWidth(), GetPaperHeight());
  ForceDrawerPaperSize(*fPainter, aWidth, aHeight, bMoveItems,
                       [this](int w, int h) { SetPaperSize(w, h); });
  // The narrow insert takes smaller type, and gives it back when left.
  const bool isDL = IsPaperDL(aWidth, aHeight);
  if (bMoveItems && wasDL != isDL)
    ScaleDrawerType(*fPainter, isDL ? kTypeScaleDL : 1 / kTypeScaleDL);
  // The whole new paper in view, and the designs made for it offered.
  SetPageZoom(99);
  SetPageZoom(100);
  UpdateDesignChoosers();
  // A turned paper is an edit of the document (undo, save).
  if (fPainter->FOnEditing) fPainter->FOnEditing(fPainter.get());
}

void TfParteForm::AddPaperOrientationMenu(QMenu* aMenu) {
  QMenu* paper = aMenu->addMenu(QStringLiteral("Natočení a formát papíru"));
  paper->setObjectName(QStringLiteral("miPaperOrientation"));
  auto* group = new QActionGroup(paper);
  group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  QAction* upright = paper->addAction(QStringLiteral("Na výšku"));
  upright->setObjectName(QStringLiteral("miA4classic"));
  QAction* wide = paper->addAction(QStringLiteral("Na šířku"));
  wide->setObjectName(QStringLiteral("miA4wide"));
  QAction* dl = paper->addAction(QStringLiteral("Vložka do obálky DL (99 × 210 mm)"));
  dl->setObjectName(QStringLiteral("miPaperDL"));
  for (QAction* a : {upright, wide, dl}) {
    a->setCheckable(true);
    group->addAction(a);
  }
  const auto turn = [this](int aWidth, int aHeight) {
    try {
      ForcePaperSize(aWidth, aHeight, true);
    } catch (...) {
      DebugLogCurrentException(u"ParteForm.ForcePaperSize.EXCEPTION");
    }
  };
  connect(upright, &QAction::triggered, this, [turn] { turn(2100, 2970); });
  connect(wide, &QAction::triggered, this, [turn] { turn(2970, 2100); });
  connect(dl, &QAction::triggered, this, [turn] { turn(990, 2100); });
  connect(paper, &QMenu::aboutToShow, this, [this, upright, wide, dl] {
    const int w = GetPaperWidth(), h = GetPaperHeight();
    const bool isDL = w == 990 && h == 2100;
    upright->setChecked(h > w && !isDL);
    wide->setChecked(w > h);
    dl->setChecked(isDL);
  });
}
