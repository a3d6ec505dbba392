// TfParteForm: the proof for the family ("Náhled ke schválení"), recording
// their approval, the approval state in the bottom bar, the question before
// printing an unapproved notice, and the privacy check before publishing.
#include "base/debug_log.h"
#include "document/kaleno_drawer.h"
#include "document/pdf_export.h"
#include "graphics/png_io.h"
#include "notice/document_commands.h"
#include "notice/notice_approval.h"
#include "notice/notice_privacy.h"
#include "notice/print_output.h"
#include "ui/controls/wait_cursor.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/export_choice.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/privacy_dialog.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <optional>

namespace {

// Pictures of a proof: enough for the screen and a home printer, small enough to e-mail.
constexpr int kProofPictureDpi = 150;

} // namespace

// Adds three actions to the given menu. The proof and approval actions call their click handlers.
// The third is a check box that holds only a copy of fSettings.miRequireApprovalChecked, so the
// setting stays the one value that counts.
void TfParteForm::AddApprovalCommands(QMenu* aMenu) {
  QAction* proof = aMenu->addAction(QStringLiteral("Náhled ke schválení..."));
  proof->setObjectName(QStringLiteral("miProof"));
  proof->setToolTip(QStringLiteral("PDF s vodoznakem NÁHLED k odeslání rodině e-mailem"));
  connect(proof, &QAction::triggered, this, [this] { miProofClick(); });
  QAction* approve = aMenu->addAction(QStringLiteral("Zaznamenat schválení..."));
  approve->setObjectName(QStringLiteral("miApprove"));
  connect(approve, &QAction::triggered, this, [this] { miApproveClick(); });
  QAction* require = aMenu->addAction(QStringLiteral("Před tiskem vyžadovat schválení rodinou"));
  require->setObjectName(QStringLiteral("miRequireApproval"));
  require->setCheckable(true);
  require->setChecked(fSettings.miRequireApprovalChecked);
  // Re-reads the setting each time the menu opens, so the check mark follows a change made
  // elsewhere. The context object is the action, so this connection ends when the action is
  // destroyed.
  connect(aMenu, &QMenu::aboutToShow, require,
          [this, require] { require->setChecked(fSettings.miRequireApprovalChecked); });
  // Writes the setting straight back and refreshes the label, because the requirement alone
  // decides whether a None state is shown at all.
  connect(require, &QAction::toggled, this, [this](bool bOn) {
    fSettings.miRequireApprovalChecked = bOn;
    UpdateApprovalState();
  });
}

TApprovalState TfParteForm::CurrentApprovalState() {
  // The state comes from the stored approval record together with the current content version, so
  // an edit after approval can change it without touching the record.
  return ApprovalStateOf(fPainter->fApproval, fCommands->ContentVersion());
}

void TfParteForm::UpdateApprovalState() {
  // Returns quietly while the label, the commands or the painter do not exist yet, so this may be
  // called during setup.
  if (!lbApproval || !fCommands || !fPainter) return;
  try {
    const TApprovalState state = CurrentApprovalState();
    // A notice nobody asked to approve says nothing, unless the service wants approvals.
    const bool shown = state != TApprovalState::None || fSettings.miRequireApprovalChecked;
    lbApproval->setVisible(shown);
    if (!shown) return;
    lbApproval->setText(ApprovalStateText(fPainter->fApproval, state));
    // Only Approved is green; every other visible state, including None shown because approvals
    // are required, gets the warning colour.
    lbApproval->setStyleSheet(state == TApprovalState::Approved
                                  ? QStringLiteral("color: #1d6b2a; padding: 0 8px;")
                                  : QStringLiteral("color: #a33a00; padding: 0 8px;"));
  } catch (...) {
    // A failure leaves the label as it was and is only logged, never shown to the user.
    DebugLogCurrentException(u"ParteForm.UpdateApprovalState.EXCEPTION");
  }
}

void TfParteForm::RequestApprovalState() {
  // Defers the update to tmrApproval instead of computing now; calling start on a running QTimer
  // restarts its interval. Does nothing if the timer does not exist.
  if (tmrApproval) tmrApproval->start();
}

// True means output may go on. That happens when approval is not required or the state is
// Approved; otherwise the user answers a yes/no question worded after the state.
bool TfParteForm::ConfirmApprovedOutput() {
  if (!fSettings.miRequireApprovalChecked) return true;
  const TApprovalState state = CurrentApprovalState();
  if (state == TApprovalState::Approved) return true;
  return EditorYesNo(UnapprovedPrintQuestion(state));
}

bool TfParteForm::CheckPrivacyBeforePublishing(const QString& aPurpose) {
  // Pending timers are processed first, so the scan below works on what the form holds after them.
  processTimers();
  const std::vector<TPrivacyFinding> findings = CheckNoticePrivacy(fValues, *fPainter);
  // With no findings, publishing proceeds without any dialog.
  if (findings.empty()) return true;
  // Called by the dialog for each finding the user chooses to remove. It returns false when
  // RemovePrivacyFinding changed nothing, so a removal with no effect is reported as such.
  const auto remove = [this](const TPrivacyFinding& aFinding) {
    const int changed = RemovePrivacyFinding(fValues, *fPainter, aFinding);
    if (changed == 0) return false;
    // An edit like any other: the change check stores the undo state.
    fPainter->RequestFullRedraw();
    if (fPainter->FOnEditing) fPainter->FOnEditing(fPainter.get());
    // Schedules the form refresh after the removal, so it is redrawn like after a manual edit.
    LateRefresh(true);
    return true;
  };
  // A FOnPrivacyDialog handler, when set, replaces the built-in dialog, and its answer is returned
  // unchanged; the second processTimers is then not run.
  if (FOnPrivacyDialog) return FOnPrivacyDialog(findings, remove);
  const bool go = ShowPrivacyDialog(this, aPurpose, findings, remove);
  // Timers run again after the dialog, so work queued by removals is done before the caller
  // exports.
  processTimers();
  return go;
}

// Runs the privacy check, asks for a file, renders a watermarked PDF, writes it and reports its
// size. A "no" in the privacy dialog or a cancelled file choice ends the action silently.
void TfParteForm::miProofClick() {
  try {
    processTimers();
    if (!CheckPrivacyBeforePublishing(QStringLiteral("náhled pro e-mail"))) return;
    // The eJmeno field may be absent; an empty name then feeds both the suggested file name and
    // the print title.
    const TValueField* name = fValues.FindEditorByName(u"eJmeno");
    // The proof never takes the name of the file for printing.
    const QString file = ChooseExportFile(this, fRootPath, name ? name->Text : QString(),
                                          QStringLiteral("Náhled ke schválení"), u"pdf",
                                          QStringLiteral("Dokument PDF (*.pdf)"),
                                          T(QStringLiteral("ExportManual.Delete"),
                                            QStringLiteral("Chcete přepsat existující soubor?")),
                                          u"nahled");
    // An empty path means the user cancelled the file choice.
    if (file.isEmpty()) return;
    TPdfOutput output;
    output.Watermark = QStringLiteral("NÁHLED");
    // The footer carries the current time and the same content version that the approval state is
    // computed from.
    output.FooterLine = ProofFooterLine(QDateTime::currentDateTime(), fCommands->ContentVersion());
    output.MaxPictureDpi = kProofPictureDpi;
    QByteArray pdf;
    {
      // The wait cursor and TUnfocusedOutput both end with this block, before the file is written
      // and before any warning appears.
      const TWaitCursor busy;
      const TUnfocusedOutput unfocused(*fPainter);
      pdf = RenderNoticePdf(
          *fPainter,
          QStringLiteral("Náhled: ") +
              PrintJobTitle(name ? name->Text : QString(), fCommands->SaveDialogFileName()),
          output);
    }
    // If writing fails, the path is named in a warning and no saved note is shown.
    if (!WriteFileAtomically(file, pdf)) {
      EditorWarning(QStringLiteral("Náhled se nepodařilo uložit do souboru %1.").arg(file));
      return;
    }
    // The size is rounded up to whole kB: 1 byte gives 1, 1024 gives 1, 1025 gives 2.
    ShowNote(QStringLiteral("Náhled ke schválení uložen (%1 kB): %2")
                 .arg((pdf.size() + 1023) / 1024)
                 .arg(QDir::toNativeSeparators(file)));
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.miProofClick.EXCEPTION");
    EditorWarning(QStringLiteral("Náhled ke schválení se nepodařilo uložit."));
  }
}

void TfParteForm::miApproveClick() {
  try {
    processTimers();
    // The prompt starts with the previously recorded approver's name.
    const std::optional<QString> by = EditorInputText(
        this, QStringLiteral("Kdo za rodinu parte schválil? (jméno)"), fPainter->fApproval.By);
    // Cancelling, or entering only spaces, records nothing.
    if (!by || by->trimmed().isEmpty()) return;
    // The name is stored as entered, untrimmed, together with the current time.
    fCommands->RecordApproval(*by, QDateTime::currentDateTime());
    // The record is part of the notice: the change check makes it unsaved and undoable.
    if (fPainter->FOnEditing) fPainter->FOnEditing(fPainter.get());
    // Refreshes the label at once instead of through the timer, so the note and the bottom bar
    // agree.
    UpdateApprovalState();
    ShowNote(QStringLiteral("%1. Uložte parte, aby schválení zůstalo v souboru.")
                 .arg(ApprovalStateText(fPainter->fApproval, TApprovalState::Approved)));
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.miApproveClick.EXCEPTION");
    EditorWarning(QStringLiteral("Schválení se nepodařilo zaznamenat."));
  }
}
