// kaleno-cli envelopes IN.kaleno --addresses FILE.csv --format dl|c5|c6 --out OUT.pdf
//                     [--sender TEXT]
// kaleno-cli labels IN.kaleno --addresses FILE.csv --layout 3x8|3x7|2x8 [--start N]
//                  --out OUT.pdf
//
// The notice's mail as PDF: one envelope per address, or label sheets filled
// from position N of the first sheet (mailing_output.h). The text is set in the
// notice's font family. The envelope's sender is --sender (its lines parted by
// commas or line breaks; an empty text prints none), else the orderer's name
// and address saved in the notice, else none. An address that misses a part
// the post needs is printed all the same and named on stdout, one line each,
// as is one that fits its label or zone only shortened. An address file
// that is no list of addresses is an input error (exit 1) and writes nothing.
#include "arg_reader.h"
#include "cli.h"
#include "messages.h"

#include "document/kaleno_drawer.h"
#include "document/text_values.h"
#include "notice/address_list.h"
#include "notice/mailing_output.h"

#include <QFileInfo>

#include <optional>

namespace {

using cli::InputError;
using cli::UsageError;

struct TMailingOptions {
  QString Input, Addresses, Output;
  std::optional<QString> Sender;
  QString Format;
  int Start = 1;
};

TMailingOptions ParseOptions(const QStringList& aArgs, bool bLabels) {
  TMailingOptions options;
  QStringList inputs;
  cli::TArgReader args(aArgs);
  while (args.Next()) {
    const QString& arg = args.Arg();
    if (arg == u"--addresses")
      options.Addresses = args.Value();
    else if (arg == u"--out")
      options.Output = args.Value();
    else if (!bLabels && arg == u"--format")
      options.Format = args.Value();
    else if (!bLabels && arg == u"--sender")
      options.Sender = args.Value();
    else if (bLabels && arg == u"--layout")
      options.Format = args.Value();
    else if (bLabels && arg == u"--start")
      options.Start = cli::ParseWholeNumber(args.Value(), 1, 24, "--start");
    else if (args.IsOption())
      throw UsageError("neznámá volba " + arg);
    else
      inputs << arg;
  }
  if (inputs.size() != 1) throw UsageError("očekává právě jedno parte");
  options.Input = inputs.front();
  if (options.Addresses.isEmpty()) throw UsageError("chybí volba --addresses");
  if (options.Output.isEmpty()) throw UsageError("chybí volba --out");
  if (QFileInfo(options.Output).suffix().toLower() != u"pdf")
    throw UsageError("--out musí být soubor .pdf, zadáno: " + options.Output);
  return options;
}

// The orderer's name and address saved in the notice, read as the notice's
// texts read them (a value saved as empty is empty); none without both.
QStringList SenderOfNotice(const TKalenoDrawer& aDrawer) {
  const QString name = EqualizeTextValue(aDrawer.FTextVariables, u"%OBJ.JMENO%").trimmed();
  const QString address = EqualizeTextValue(aDrawer.FTextVariables, u"%OBJ.ADRESA%").trimmed();
  if (name.isEmpty() || address.isEmpty()) return {};
  return QStringList{name} + SenderLines(address);
}

QByteArray RunMailing(const QStringList& aArgs, bool bLabels) {
  const TMailingOptions options = ParseOptions(aArgs, bLabels);
  TMailing mailing;
  if (bLabels) {
    const std::optional<TLabelSheet> sheet = LabelSheetOf(options.Format);
    if (!sheet) throw UsageError("--layout musí být 3x8, 3x7 nebo 2x8");
    mailing.Kind = TMailingKind::Labels;
    mailing.Labels = *sheet;
    if (options.Start > LabelLayout(*sheet).PerSheet())
      throw UsageError(
          QStringLiteral("--start musí být od 1 do %1").arg(LabelLayout(*sheet).PerSheet()));
    mailing.StartPosition = options.Start;
  } else {
    const std::optional<TEnvelopeFormat> format = EnvelopeFormatOf(options.Format);
    if (!format) throw UsageError("--format musí být dl, c5 nebo c6");
    mailing.Envelope = *format;
  }

  if (!QFileInfo(options.Addresses).isFile()) throw InputError(cli::CannotRead(options.Addresses));
  TAddressList list;
  try {
    list = ReadAddressFile(options.Addresses);
  } catch (const TAddressListError& e) {
    throw InputError(cli::CannotRead(options.Addresses, cli::Reason(e.Message())));
  }
  TKalenoDrawer drawer;
  cli::PrepareNotice(drawer, options.Input);
  mailing.Addresses = std::move(list.Addresses);
  mailing.FontFamily = MailingFontFamily(drawer);
  if (!bLabels)
    mailing.Sender = options.Sender ? SenderLines(*options.Sender) : SenderOfNotice(drawer);
  try {
    ExportMailingPdf(mailing, options.Output, QFileInfo(options.Input).completeBaseName());
  } catch (const std::exception& e) {
    throw InputError(cli::CannotWrite(options.Output));
  }
  // Incomplete addresses are printed all the same; the user learns which, and
  // which were printed shortened.
  QByteArray out;
  for (const QString& problem : list.Problems) out += problem.toUtf8() + '\n';
  for (const int i : MailingOverflows(mailing))
    out += QStringLiteral("%1. adresa (%2): nevejde se %3 ani písmem %4 bodů, vytištěna zkrácená\n")
               .arg(i + 1)
               .arg(mailing.Addresses[size_t(i)].Name,
                    bLabels ? QStringLiteral("na štítek") : QStringLiteral("do adresního pole"))
               .arg(kAddressMinPt)
               .toUtf8();
  return out;
}

} // namespace

QByteArray cli::RunEnvelopes(const QStringList& aArgs) {
  return RunMailing(aArgs, false);
}

QByteArray cli::RunLabels(const QStringList& aArgs) {
  return RunMailing(aArgs, true);
}
