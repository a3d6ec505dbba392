// kaleno-cli companion IN.kaleno --kind dekovani|vyroci|noviny|vyveska
//                     --out OUT.kaleno|OUT.pdf|OUT.png|OUT.jpg [--column-mm N]
//                     [--allow-missing]
//
// Makes a companion print of a notice (companion_prints.h): a thank-you card,
// an anniversary remembrance, a newspaper notice (--column-mm wide, 92 mm
// unless given; only for noviny) or a notice-board copy. A .kaleno output is
// the new document, which keeps the values and a reference to IN; a picture
// or a PDF is the print itself, which a picture that cannot be found stops
// unless --allow-missing (as for render). The output appears whole or not at
// all; nothing is printed on stdout.
#include "arg_reader.h"
#include "cli.h"
#include "messages.h"
#include "picture_finder.h"

#include "document/kaleno_drawer.h"
#include "graphics/png_io.h"
#include "library/parte_library.h"
#include "notice/companion_prints.h"

#include <QFile>
#include <QFileInfo>

namespace cli {

namespace {

constexpr qint64 kMaxNoticeBytes = 256 * 1024 * 1024;

QString KindKeys() {
  QStringList keys;
  for (const TCompanionKindInfo& info : CompanionKinds()) keys << info.Key;
  return keys.join(u'|');
}

} // namespace

QByteArray RunCompanion(const QStringList& aArgs) {
  QStringList inputs;
  QString output;
  std::optional<TCompanionKind> kind;
  std::optional<int> column;
  bool allowMissing = false;
  TArgReader args(aArgs);
  while (args.Next()) {
    const QString& arg = args.Arg();
    if (arg == u"--out") {
      output = args.Value();
    } else if (arg == u"--kind") {
      const QString key = args.Value();
      kind = CompanionKindFromKey(key);
      if (!kind) throw UsageError("--kind musí být " + KindKeys() + ", zadáno: " + key);
    } else if (arg == u"--column-mm") {
      column = ParseWholeNumber(args.Value(), kMinColumnMm, kMaxColumnMm, "--column-mm");
    } else if (arg == u"--allow-missing" && !args.HasInlineValue()) {
      allowMissing = true;
    } else if (args.IsOption()) {
      throw UsageError("neznámá volba " + arg);
    } else {
      inputs << arg;
    }
  }
  if (inputs.size() != 1) throw UsageError(QStringLiteral("očekává právě jedno parte"));
  if (!kind) throw UsageError(QStringLiteral("chybí volba --kind"));
  if (output.isEmpty()) throw UsageError(QStringLiteral("chybí volba --out"));
  if (column && *kind != TCompanionKind::Noviny)
    throw UsageError(QStringLiteral("--column-mm platí jen pro --kind noviny"));
  const bool document = QFileInfo(output).suffix().compare(u"kaleno", Qt::CaseInsensitive) == 0;
  const OutputKind outputKind = document ? OutputKind::PNG : OutputKindOf(output);

  const QString input = inputs.front();
  QFile file(input);
  if (!QFileInfo(input).isFile() || !file.open(QIODevice::ReadOnly))
    throw InputError(cli::CannotRead(input));
  if (file.size() > kMaxNoticeBytes)
    throw InputError(cli::CannotRead(input, QStringLiteral("soubor je na parte příliš velký")));

  const std::unique_ptr<TParteLibrary> library = OpenLibrary();
  TCompanionRequest request;
  request.Kind = *kind;
  request.SourceDocument = file.readAll();
  request.SourceFile = input;
  request.ColumnMm = column.value_or(kDefaultColumnMm);
  request.Library = library.get();
  TKalenoDrawer drawer;
  try {
    BuildCompanion(drawer, request);
  } catch (const std::exception& e) {
    throw InputError(QStringLiteral("z parte %1 nelze vytvořit tisk „%2“: není to dokument parte, "
                                    "nebo je poškozený")
                         .arg(cli::Quoted(input), CompanionKindInfo(*kind).Key));
  }

  if (document) {
    const QByteArray bytes = CompanionDocumentBytes(drawer);
    if (!WriteFileAtomically(output, bytes)) throw InputError(cli::CannotWrite(output));
    return {};
  }
  TPictureFinder finder(QFileInfo(input).absolutePath());
  finder.Attach(drawer);
  CheckPictures(drawer, input, allowMissing);
  WriteNotice(drawer, output, outputKind, std::nullopt, 90, drawer.FDescription);
  return {};
}

} // namespace cli
