// kaleno-cli render IN.kaleno --out OUT.png|OUT.jpg|OUT.pdf [--width W] [--quality Q]
//                   [--set CODE=VALUE]... [--values FILE.json]
//                   [--paper a4|a4-landscape|a5|dl] [--bleed MM] [--crop-marks]
//                   [--require-approval] [--allow-missing]
//
// Renders the whole sheet as the printed notice (output mode, one pixel per
// document unit, 2100 x 2970 for an A4 notice) and writes it as PNG or JPEG.
// A .pdf output is one page of the paper's size with text as text (no --width);
// for a print shop with --bleed (millimetres) and --crop-marks (pdf_export.h),
// which make it a PDF/X with black as black ink alone (print_shop_pdf.h).
// --paper puts the notice on another paper, scaled to fit (ApplyPaper).
// --require-approval refuses (exit 1) a notice the family has not approved or
// that changed since (notice_approval.h); values given with it count as a change.
// --width scales the picture keeping its aspect. Text variables come from
// --values (a JSON object of code to text: the notice's values anew) and then
// --set, a later value of a code replacing an earlier one; --set without
// --values changes only the values it names, the others stay as saved in the
// notice. Pictures come from the document itself (the pictures it embeds),
// files it names by an absolute path, and by file name from the picture
// folders of the data folder ("Images", then the data folder itself,
// subfolders included), the document's own folder and the bundled pictures;
// never from the working directory. A picture found nowhere stops the render
// with a message naming it (exit 1); --allow-missing draws the notice without
// it and names it on stderr. The output is written under a temporary name and
// renamed over the target, so a failure leaves no partial file.
#include "arg_reader.h"
#include "cli.h"
#include "messages.h"
#include "picture_finder.h"

#include "base/content_install.h"
#include "base/data_folders.h"
#include "base/rounding.h"
#include "document/kaleno_drawer.h"
#include "document/pdf_export.h"
#include "graphics/bitmap32.h"
#include "graphics/jpeg_io.h"
#include "graphics/picture_cache.h"
#include "graphics/png_io.h"
#include "library/parte_library.h"
#include "notice/companion_prints.h"
#include "notice/notice_approval.h"
#include "notice/notice_values.h"
#include "notice/paper_size.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMap>
#include <memory>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace {

using cli::InputError;
using cli::UsageError;

constexpr qint64 kMaxValuesFileSize = 16 * 1024 * 1024;
constexpr int kDefaultJpegQuality = 90;

using TOutputKind = cli::OutputKind;

enum class TPaper { Own, A4, A4Landscape, A5, DL };

struct TRenderOptions {
  TPaper Paper = TPaper::Own;
  double BleedMm = 0;
  bool CropMarks = false;
  bool RequireApproval = false;
  bool AllowMissing = false;
  QString Input;
  QString Output;
  TOutputKind Kind = TOutputKind::PNG;
  std::optional<int> Width;
  int Quality = kDefaultJpegQuality;
  QString ValuesFile;
  std::vector<std::pair<QString, QString>> Sets;
};

TPaper ParsePaper(const QString& aText) {
  const QString paper = aText.trimmed().toLower();
  if (paper == u"a4") return TPaper::A4;
  if (paper == u"a4-landscape") return TPaper::A4Landscape;
  if (paper == u"a5") return TPaper::A5;
  if (paper == u"dl") return TPaper::DL;
  throw UsageError("--paper musí být a4, a4-landscape, a5 nebo dl, zadáno: " + aText);
}

// Puts the notice on the paper asked for: a paper other than the sheet's own
// takes the sheet scaled to fit and centred (SheetOnPaper), its proportions
// kept, so pictures and frames are never stretched.
void ApplyPaper(const TKalenoDrawer& aDrawer, TPaper aPaper, TPdfOutput& xPdf) {
  const QSizeF sheet = PaperSizeMillimetres(aDrawer);
  const bool landscape = sheet.width() > sheet.height();
  QSizeF paper;
  switch (aPaper) {
  case TPaper::Own:
    return;
  case TPaper::A4:
    paper = QSizeF(210, 297);
    break;
  case TPaper::A4Landscape:
    paper = QSizeF(297, 210);
    break;
  case TPaper::A5:
    paper = landscape ? QSizeF(210, 148) : QSizeF(148, 210);
    break;
  case TPaper::DL:
    paper = QSizeF(kPaperWidthDL / 10.0, kPaperHeightDL / 10.0);
    break;
  }
  if (std::abs(paper.width() - sheet.width()) < 0.05 &&
      std::abs(paper.height() - sheet.height()) < 0.05)
    return;
  xPdf.PaperMm = paper;
}

std::pair<QString, QString> ParseAssignment(const QString& aText) {
  const qsizetype at = aText.indexOf(u'=');
  if (at <= 0 || aText.left(at).trimmed().isEmpty())
    throw UsageError("--set potřebuje KÓD=HODNOTA, zadáno: " + aText);
  return {aText.left(at).trimmed(), aText.mid(at + 1)};
}

TRenderOptions ParseOptions(const QStringList& aArgs) {
  TRenderOptions options;
  QStringList inputs;
  cli::TArgReader args(aArgs);
  while (args.Next()) {
    const QString& arg = args.Arg();
    auto next = [&args] { return args.Value(); };
    if (arg == u"--out")
      options.Output = next();
    else if (arg == u"--width")
      options.Width = cli::ParseWholeNumber(next(), 1, MaxBitmap32Side, "--width");
    else if (arg == u"--quality")
      options.Quality = cli::ParseWholeNumber(next(), 1, 100, "--quality");
    else if (arg == u"--set")
      options.Sets.push_back(ParseAssignment(next()));
    else if (arg == u"--values")
      options.ValuesFile = next();
    else if (arg == u"--paper")
      options.Paper = ParsePaper(next());
    else if (arg == u"--bleed")
      options.BleedMm = cli::ParseWholeNumber(next(), 0, int(kMaxBleedMm), "--bleed");
    else if (arg == u"--crop-marks" && !args.HasInlineValue())
      options.CropMarks = true;
    else if (arg == u"--require-approval" && !args.HasInlineValue())
      options.RequireApproval = true;
    else if (arg == u"--allow-missing" && !args.HasInlineValue())
      options.AllowMissing = true;
    else if (arg.startsWith(u"--"))
      throw UsageError("neznámá volba " + arg);
    else
      inputs << arg;
  }
  if (inputs.size() != 1) throw UsageError("očekává právě jeden dokument");
  options.Input = inputs.front();
  if (options.Output.isEmpty()) throw UsageError("chybí volba --out");
  options.Kind = cli::OutputKindOf(options.Output);
  if (options.Kind == TOutputKind::PDF && options.Width)
    throw UsageError("--width nelze použít pro výstup .pdf");
  if (options.Kind != TOutputKind::PDF && (options.BleedMm > 0 || options.CropMarks))
    throw UsageError("--bleed a --crop-marks platí jen pro výstup .pdf");
  return options;
}

// Code -> text of a JSON object; texts, numbers and booleans are taken as text,
// null as an empty value.
std::vector<std::pair<QString, QString>> ReadValuesFile(const QString& aFileName) {
  QFile file(aFileName);
  if (!QFileInfo(aFileName).isFile() || !file.open(QIODevice::ReadOnly))
    throw InputError(cli::CannotRead(aFileName));
  if (file.size() > kMaxValuesFileSize)
    throw InputError(
        cli::CannotRead(aFileName, QStringLiteral("soubor je na hodnoty příliš velký")));
  QJsonParseError error;
  const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError)
    throw InputError(cli::CannotRead(
        aFileName,
        QStringLiteral("není to platný JSON (chyba na %1. znaku)").arg(error.offset + 1)));
  if (!json.isObject())
    throw InputError(
        cli::CannotRead(aFileName, QStringLiteral("musí obsahovat objekt JSON kódů a textů")));
  std::vector<std::pair<QString, QString>> result;
  const QJsonObject object = json.object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QString code = it.key().trimmed();
    if (code.isEmpty() || code.contains(u'='))
      throw InputError(
          QStringLiteral("soubor %1: neplatný kód „%2“").arg(cli::Quoted(aFileName), it.key()));
    const QJsonValue value = it.value();
    if (value.isString())
      result.emplace_back(code, value.toString());
    else if (value.isDouble())
      result.emplace_back(code, value.toVariant().toString());
    else if (value.isBool())
      result.emplace_back(code, value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    else if (value.isNull())
      result.emplace_back(code, QString());
    else
      throw InputError(
          QStringLiteral("soubor %1: hodnota %2 musí být text").arg(cli::Quoted(aFileName), code));
  }
  return result;
}

// "CODE=VALUE" lines, one per code (compared without regard to case), the last
// value given for a code winning.
QStringList TextVariables(const std::vector<std::pair<QString, QString>>& aAssignments) {
  QStringList codes, values;
  for (const auto& [code, value] : aAssignments) {
    qsizetype at = codes.size() - 1;
    while (at >= 0 && codes[at].compare(code, Qt::CaseInsensitive) != 0) --at;
    if (at >= 0) {
      values[at] = value;
    } else {
      codes << code;
      values << value;
    }
  }
  QStringList result;
  for (qsizetype i = 0; i < codes.size(); ++i) result << codes[i] + u'=' + values[i];
  return result;
}

// The text variables the editor would make of these values: codes of the value
// fields go through the notice model (sex, age, composed sentences), codes no
// field has are set as they are, for placeholders of the design's own. Without
// any value given, the values saved in the notice are shown, as the editor
// shows a notice it opens; with bOverSaved the values given change those.
QStringList NoticeVariables(const std::vector<std::pair<QString, QString>>& aAssignments,
                            TCustomRuzozaDrawer& aDrawer, bool bOverSaved) {
  QMap<QString, QString> values;
  for (const auto& [code, value] : aAssignments) values.insert(code.trimmed().toUpper(), value);
  if (values.isEmpty() && aDrawer.FStoredVariables.isEmpty()) return {};
  const std::unique_ptr<TParteLibrary> library = cli::OpenLibrary();
  if (values.isEmpty()) {
    TNoticeValues model(library.get());
    model.SetPainter(&aDrawer);
    model.LoadStoredValues(aDrawer.FStoredVariables);
    model.StoreValues();
    return aDrawer.FTextVariables;
  }
  QStringList unknown;
  QStringList variables =
      NoticeTextVariablesFromValues(values, aDrawer, library.get(), &unknown, {},
                                    bOverSaved ? aDrawer.FStoredVariables : QStringList());
  std::vector<std::pair<QString, QString>> raw;
  for (const QString& code : unknown) raw.emplace_back(code, values.value(code));
  variables << TextVariables(raw);
  return variables;
}

void WritePicture(const QString& aOutput, TOutputKind aKind, int aQuality, const TBitmap32& aSheet,
                  const QRect& aArea) {
  const TColor32* bits = aSheet.PixelPtr(aArea.x(), aArea.y());
  QByteArray encoded;
  try {
    encoded = aKind == TOutputKind::PNG
                  ? EncodePNG(bits, aArea.width(), aArea.height(), aSheet.Width(), false)
                  : EncodeJPEG(bits, aArea.width(), aArea.height(), aSheet.Width(), aQuality);
  } catch (const std::exception&) {
    throw InputError(cli::CannotWrite(aOutput, QStringLiteral("obrázek nelze zakódovat")));
  }
  if (!WriteFileAtomically(aOutput, encoded)) throw InputError(cli::CannotWrite(aOutput));
}

// The picture of a paper of aPaperMm (one pixel per document unit, or aWidth
// pixels wide) with the sheet drawn on it at its place (SheetOnPaper), white
// around it.
void WriteOnPaper(TKalenoDrawer& aDrawer, const QString& aOutput, TOutputKind aKind,
                  std::optional<int> aWidth, int aQuality, QSizeF aPaperMm) {
  const QSizeF paper = aPaperMm * 10;
  const int width = aWidth.value_or(Rnd(paper.width()));
  const long long height = Rnd(paper.height() / paper.width() * width);
  if (height < 1 || height > MaxBitmap32Side)
    throw UsageError(QStringLiteral("--width %1 gives a picture height out of range").arg(width));
  const double pixels = width / paper.width();
  const QRectF place = SheetOnPaper(QSizeF(aDrawer.InnerWidth(), aDrawer.InnerHeight()), paper);
  TBitmap32 sheet;
  aDrawer.InitOutputPrinting();
  const bool rendered =
      aDrawer.RenderSheetTo(sheet, std::max(1, Rnd(place.width() * pixels)), clWhite32, true);
  aDrawer.FinishOutputPrinting();
  if (!rendered)
    throw UsageError(QStringLiteral("--width %1 gives a picture size out of range").arg(width));
  TBitmap32 page;
  page.SetSize(width, int(height));
  page.Clear(clWhite32);
  // Centred as drawn: a sheet a pixel taller than its place loses half a
  // pixel row at each edge rather than being stretched.
  page.Draw((width - sheet.Width()) / 2, (int(height) - sheet.Height()) / 2, sheet);
  WritePicture(aOutput, aKind, aQuality, page, page.BoundsRect());
}

} // namespace

void cli::PrepareNotice(TKalenoDrawer& aDrawer, const QString& aFileName,
                        const std::vector<std::pair<QString, QString>>& aAssignments,
                        bool bOverSaved) {
  cli::LoadNotice(aDrawer, aFileName);
  // A newspaper print is black and white, its pictures too.
  if (const auto source = CompanionSourceOf(aDrawer.FStoredVariables))
    aDrawer.fGrayScale = CompanionIsMonochrome(*source);
  aDrawer.FTextVariables = NoticeVariables(aAssignments, aDrawer, bOverSaved);
  auto finder = std::make_shared<cli::TPictureFinder>(QFileInfo(aFileName).absolutePath());
  aDrawer.FOnImageBuffer = [finder](TCustomRuzozaDrawer* aSender, TDrawObject* aItem,
                                    const QString& aImageName, TBitmap32& aBuffer) {
    const QString file = finder->Find(aImageName);
    if (file.isEmpty()) return;
    if (aItem)
      LoadPictureFileSized(aBuffer, file,
                           QSize(Rnd(std::abs(aItem->Width)), Rnd(std::abs(aItem->Height))),
                           aSender->fGrayScale);
    else
      LoadPictureFile(aBuffer, file, aSender->fGrayScale);
  };
}

cli::OutputKind cli::OutputKindOf(const QString& aFileName) {
  const QString suffix = QFileInfo(aFileName).suffix().toLower();
  if (suffix == u"png") return TOutputKind::PNG;
  if (suffix == u"jpg" || suffix == u"jpeg") return TOutputKind::JPEG;
  if (suffix == u"pdf") return TOutputKind::PDF;
  throw UsageError("--out musí být soubor .png, .jpg, .jpeg nebo .pdf, zadáno: " + aFileName);
}

void cli::WriteNotice(TKalenoDrawer& aDrawer, const QString& aOutput, OutputKind aKind,
                      std::optional<int> aWidth, int aQuality, const QString& aTitle,
                      const TPdfOutput& aPdf) {
  if (aKind == TOutputKind::PDF) {
    try {
      ExportNoticeToPdf(aDrawer, aOutput, aTitle, aPdf);
    } catch (const std::exception& e) {
      throw InputError(cli::CannotWrite(aOutput));
    }
    return;
  }

  if (!aPdf.PaperMm.isEmpty()) {
    WriteOnPaper(aDrawer, aOutput, aKind, aWidth, aQuality, aPdf.PaperMm);
    return;
  }
  const int innerWidth = aDrawer.InnerWidth(), innerHeight = aDrawer.InnerHeight();
  const int width = aWidth.value_or(innerWidth);
  const long long height = Rnd(double(innerHeight) / innerWidth * width);
  if (height < 1 || height > MaxBitmap32Side)
    throw UsageError(QStringLiteral("--width %1 dává obrázek nepřípustné výšky").arg(width));

  aDrawer.InitOutputPrinting();
  if (width == innerWidth) {
    aDrawer.RenderBuffer(innerWidth, innerHeight, true);
    aDrawer.FinishOutputPrinting();
    WritePicture(aOutput, aKind, aQuality, aDrawer.Buffer(), QRect(0, 0, innerWidth, innerHeight));
  } else {
    // Smaller pictures are drawn at their own scale, not shrunk from a full render.
    TBitmap32 scaled;
    const bool rendered = aDrawer.RenderSheetTo(scaled, width, clWhite32, true);
    aDrawer.FinishOutputPrinting();
    if (!rendered)
      throw UsageError(QStringLiteral("--width %1 dává obrázek nepřípustné velikosti").arg(width));
    WritePicture(aOutput, aKind, aQuality, scaled, scaled.BoundsRect());
  }
}

QByteArray cli::RunRender(const QStringList& aArgs) {
  const TRenderOptions options = ParseOptions(aArgs);

  std::vector<std::pair<QString, QString>> assignments;
  if (!options.ValuesFile.isEmpty()) assignments = ReadValuesFile(options.ValuesFile);
  assignments.insert(assignments.end(), options.Sets.begin(), options.Sets.end());

  TKalenoDrawer drawer;
  cli::PrepareNotice(drawer, options.Input, assignments, options.ValuesFile.isEmpty());
  if (options.RequireApproval) {
    // Values given here change the notice: it is then no longer what was approved.
    const TApprovalState state = assignments.empty()
                                     ? ApprovalStateOf(drawer.fApproval, cli::NoticeVersion(drawer))
                                     : TApprovalState::Outdated;
    if (state == TApprovalState::None)
      throw InputError(
          QStringLiteral("parte %1 není schválené rodinou").arg(cli::Quoted(options.Input)));
    if (state == TApprovalState::Outdated)
      throw InputError(QStringLiteral("parte %1 bylo po schválení rodinou změněno")
                           .arg(cli::Quoted(options.Input)));
  }
  TPdfOutput pdf;
  pdf.BleedMm = options.BleedMm;
  pdf.CropMarks = options.CropMarks;
  // A print shop takes PDF/X with black as black ink alone.
  pdf.PrintShop = options.BleedMm > 0 || options.CropMarks;
  ApplyPaper(drawer, options.Paper, pdf);
  cli::CheckPictures(drawer, options.Input, options.AllowMissing);
  cli::WriteNotice(drawer, options.Output, options.Kind, options.Width, options.Quality,
                   QFileInfo(options.Input).completeBaseName(), pdf);
  return {};
}
