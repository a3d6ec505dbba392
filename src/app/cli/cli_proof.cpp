// kaleno-cli proof IN.kaleno --out OUT.pdf [--allow-missing]
// kaleno-cli approve IN.kaleno --by NAME [--out OUT.kaleno]
// kaleno-cli privacy-check IN.kaleno
//
// proof: the notice as a PDF for the family to approve by e-mail: the word
// "NÁHLED" across every page, a line with the date and the notice's version at
// its foot, pictures reduced to 150 pixels per inch. A picture that cannot be
// found stops it, as it stops render, unless --allow-missing.
// approve: records the family's approval (who, now, the version of the
// content) in the notice, written back into IN (or to OUT); the rest of the
// document is written as convert writes it.
// privacy-check: what the notice would reveal when published (home address,
// the ceremony time with it, birth numbers, phone numbers, e-mail addresses),
// one line each; exit 0 when nothing is found, 3 when something is.
#include "arg_reader.h"
#include "cli.h"
#include "messages.h"
#include "picture_finder.h"

#include "document/kaleno_drawer.h"
#include "document/pdf_export.h"
#include "library/parte_library.h"
#include "notice/notice_approval.h"
#include "notice/notice_privacy.h"
#include "notice/notice_values.h"

#include <QDateTime>
#include <QFileInfo>

#include <memory>

namespace {

using cli::InputError;
using cli::UsageError;

constexpr int kProofPictureDpi = 150;

struct TOptions {
  QString Input, Out, By;
  bool AllowMissing = false;
};

TOptions ReadOptions(const QStringList& aArgs, bool aWantsOut, bool aWantsBy, bool aDraws = false) {
  TOptions options;
  QStringList inputs;
  cli::TArgReader args(aArgs);
  while (args.Next()) {
    const QString& arg = args.Arg();
    if (aWantsOut && arg == u"--out")
      options.Out = args.Value();
    else if (aWantsBy && arg == u"--by")
      options.By = args.Value().trimmed();
    else if (aDraws && arg == u"--allow-missing" && !args.HasInlineValue())
      options.AllowMissing = true;
    else if (args.IsOption())
      throw UsageError("neznámá volba " + arg);
    else
      inputs << arg;
  }
  if (inputs.size() != 1) throw UsageError("očekává právě jeden dokument");
  options.Input = inputs.front();
  return options;
}

} // namespace

QString cli::NoticeVersion(TKalenoDrawer& aDrawer) {
  const std::unique_ptr<TParteLibrary> library = cli::OpenLibrary();
  return OpenedNoticeVersion(aDrawer, library.get());
}

QByteArray cli::RunProof(const QStringList& aArgs) {
  const TOptions options = ReadOptions(aArgs, true, false, true);
  if (options.Out.isEmpty()) throw UsageError("chybí volba --out");
  if (cli::OutputKindOf(options.Out) != cli::OutputKind::PDF)
    throw UsageError("--out musí být soubor .pdf, zadáno: " + options.Out);
  TKalenoDrawer drawer;
  cli::PrepareNotice(drawer, options.Input);
  TPdfOutput pdf;
  pdf.Watermark = QStringLiteral("NÁHLED");
  pdf.FooterLine = ProofFooterLine(QDateTime::currentDateTime(), cli::NoticeVersion(drawer));
  pdf.MaxPictureDpi = kProofPictureDpi;
  cli::CheckPictures(drawer, options.Input, options.AllowMissing);
  cli::WriteNotice(drawer, options.Out, cli::OutputKind::PDF, std::nullopt, 0,
                   QFileInfo(options.Input).completeBaseName(), pdf);
  return {};
}

QByteArray cli::RunApprove(const QStringList& aArgs) {
  const TOptions options = ReadOptions(aArgs, true, true);
  if (options.By.isEmpty()) throw UsageError("chybí volba --by JMÉNO");
  const QString out = options.Out.isEmpty() ? options.Input : options.Out;
  TKalenoDrawer drawer;
  cli::PrepareNotice(drawer, options.Input);
  QDateTime now = QDateTime::currentDateTime();
  now = now.addMSecs(-now.time().msec()); // whole seconds, as the file keeps them
  drawer.fApproval = {options.By, now, cli::NoticeVersion(drawer)};
  try {
    // A document that brought its pictures along keeps them.
    if (drawer.FPictureStore.Count() > 0)
      drawer.SaveAllToFile(out);
    else
      drawer.SaveToFile(out);
  } catch (const std::exception& e) {
    throw InputError(cli::CannotWrite(out));
  }
  return ApprovalStateText(drawer.fApproval, TApprovalState::Approved).toUtf8() + '\n';
}

QByteArray cli::RunPrivacyCheck(const QStringList& aArgs) {
  const TOptions options = ReadOptions(aArgs, false, false);
  TKalenoDrawer drawer;
  cli::LoadNotice(drawer, options.Input);
  const std::unique_ptr<TParteLibrary> library = cli::OpenLibrary();
  TNoticeValues model(library.get());
  model.SetPainter(&drawer);
  model.LoadStoredValues(drawer.FStoredVariables);
  const QStringList lines = PrivacyFindingLines(CheckNoticePrivacy(model, drawer));
  if (lines.isEmpty()) return {};
  throw cli::Findings(lines.join(u'\n').toUtf8() + '\n');
}
