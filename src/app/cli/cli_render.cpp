// kaleno-cli render IN.kaleno --out OUT.png|OUT.jpg|OUT.pdf [--width W] [--quality Q]
//                   [--set CODE=VALUE]... [--values FILE.json]
//
// Renders the whole sheet as the printed notice (output mode, one pixel per
// document unit, 2100 x 2970 for an A4 notice) and writes it as PNG or JPEG.
// A .pdf output is one page of the paper's size with text as text (no --width).
// --width scales the picture keeping its aspect. Text variables come from
// --values (a JSON object of code to text) and then --set, a later value of a
// code replacing an earlier one; without either, the values saved in the
// notice. Pictures come from files named in the
// document, the picture folders of the data folder ("Images", then the data
// folder itself, subfolders included), the document's own folder, the bundled
// pictures, and last the pictures embedded in the document. The output is written under a temporary
// name and renamed over the target, so a failure leaves no partial file.
#include "cli.h"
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
#include "notice/notice_values.h"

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

struct TRenderOptions {
  QString Input;
  QString Output;
  TOutputKind Kind = TOutputKind::PNG;
  std::optional<int> Width;
  int Quality = kDefaultJpegQuality;
  QString ValuesFile;
  std::vector<std::pair<QString, QString>> Sets;
};

int ParseInt(const QString& aText, int aMin, int aMax, const char* aOption) {
  bool ok = false;
  const int value = aText.trimmed().toInt(&ok);
  if (!ok || value < aMin || value > aMax)
    throw UsageError(QStringLiteral("%1 needs a whole number from %2 to %3, got: %4")
                         .arg(QLatin1StringView(aOption))
                         .arg(aMin)
                         .arg(aMax)
                         .arg(aText));
  return value;
}

std::pair<QString, QString> ParseAssignment(const QString& aText) {
  const qsizetype at = aText.indexOf(u'=');
  if (at <= 0 || aText.left(at).trimmed().isEmpty())
    throw UsageError("--set needs CODE=VALUE, got: " + aText);
  return {aText.left(at).trimmed(), aText.mid(at + 1)};
}

TRenderOptions ParseOptions(const QStringList& aArgs) {
  TRenderOptions options;
  QStringList inputs;
  for (qsizetype i = 0; i < aArgs.size(); ++i) {
    QString arg = aArgs[i];
    QString value;
    bool hasValue = false;
    if (arg.startsWith(u"--") && arg.contains(u'=')) {
      value = arg.mid(arg.indexOf(u'=') + 1);
      arg = arg.left(arg.indexOf(u'='));
      hasValue = true;
    }
    auto next = [&]() -> QString {
      if (hasValue) return value;
      if (i + 1 >= aArgs.size()) throw UsageError(arg + " needs a value");
      return aArgs[++i];
    };
    if (arg == u"--out")
      options.Output = next();
    else if (arg == u"--width")
      options.Width = ParseInt(next(), 1, MaxBitmap32Side, "--width");
    else if (arg == u"--quality")
      options.Quality = ParseInt(next(), 1, 100, "--quality");
    else if (arg == u"--set")
      options.Sets.push_back(ParseAssignment(next()));
    else if (arg == u"--values")
      options.ValuesFile = next();
    else if (arg.startsWith(u"--"))
      throw UsageError("unknown option: " + arg);
    else
      inputs << arg;
  }
  if (inputs.size() != 1) throw UsageError("expects exactly one document");
  options.Input = inputs.front();
  if (options.Output.isEmpty()) throw UsageError("--out is required");
  options.Kind = cli::OutputKindOf(options.Output);
  if (options.Kind == TOutputKind::PDF && options.Width)
    throw UsageError("--width does not apply to a .pdf output");
  return options;
}

// Code -> text of a JSON object; texts, numbers and booleans are taken as text,
// null as an empty value.
std::vector<std::pair<QString, QString>> ReadValuesFile(const QString& aFileName) {
  QFile file(aFileName);
  if (!QFileInfo(aFileName).isFile() || !file.open(QIODevice::ReadOnly))
    throw InputError(QStringLiteral("cannot read %1").arg(aFileName));
  if (file.size() > kMaxValuesFileSize)
    throw InputError(QStringLiteral("%1 is too large for a values file").arg(aFileName));
  QJsonParseError error;
  const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError)
    throw InputError(
        QStringLiteral("%1 is not valid JSON: %2").arg(aFileName, error.errorString()));
  if (!json.isObject())
    throw InputError(QStringLiteral("%1 must hold a JSON object of code to text").arg(aFileName));
  std::vector<std::pair<QString, QString>> result;
  const QJsonObject object = json.object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QString code = it.key().trimmed();
    if (code.isEmpty() || code.contains(u'='))
      throw InputError(QStringLiteral("%1: invalid code \"%2\"").arg(aFileName, it.key()));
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
      throw InputError(QStringLiteral("%1: the value of %2 must be a text").arg(aFileName, code));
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
// shows a notice it opens.
QStringList NoticeVariables(const std::vector<std::pair<QString, QString>>& aAssignments,
                            TCustomRuzozaDrawer& aDrawer) {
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
  QStringList variables = NoticeTextVariablesFromValues(values, aDrawer, library.get(), &unknown);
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
  } catch (const std::exception& e) {
    throw InputError(QStringLiteral("cannot encode the picture: %1").arg(e.what()));
  }
  if (!WriteFileAtomically(aOutput, encoded))
    throw InputError(QStringLiteral("cannot write %1").arg(aOutput));
}

} // namespace

void cli::PrepareNotice(TKalenoDrawer& aDrawer, const QString& aFileName,
                        const std::vector<std::pair<QString, QString>>& aAssignments) {
  cli::LoadNotice(aDrawer, aFileName);
  aDrawer.FTextVariables = NoticeVariables(aAssignments, aDrawer);
  auto finder = std::make_shared<cli::TPictureFinder>(QFileInfo(aFileName).absolutePath() + u'/');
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
  throw UsageError("--out must name a .png, .jpg, .jpeg or .pdf file: " + aFileName);
}

void cli::WriteNotice(TKalenoDrawer& aDrawer, const QString& aOutput, OutputKind aKind,
                      std::optional<int> aWidth, int aQuality, const QString& aTitle) {
  if (aKind == TOutputKind::PDF) {
    try {
      ExportNoticeToPdf(aDrawer, aOutput, aTitle);
    } catch (const std::exception& e) {
      throw InputError(
          QStringLiteral("cannot write %1: %2").arg(aOutput, QString::fromUtf8(e.what())));
    }
    return;
  }

  const int innerWidth = aDrawer.InnerWidth(), innerHeight = aDrawer.InnerHeight();
  const int width = aWidth.value_or(innerWidth);
  const long long height = Rnd(double(innerHeight) / innerWidth * width);
  if (height < 1 || height > MaxBitmap32Side)
    throw UsageError(QStringLiteral("--width %1 gives a picture height out of range").arg(width));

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
      throw UsageError(QStringLiteral("--width %1 gives a picture size out of range").arg(width));
    WritePicture(aOutput, aKind, aQuality, scaled, scaled.BoundsRect());
  }
}

QByteArray cli::RunRender(const QStringList& aArgs) {
  const TRenderOptions options = ParseOptions(aArgs);

  std::vector<std::pair<QString, QString>> assignments;
  if (!options.ValuesFile.isEmpty()) assignments = ReadValuesFile(options.ValuesFile);
  assignments.insert(assignments.end(), options.Sets.begin(), options.Sets.end());

  TKalenoDrawer drawer;
  cli::PrepareNotice(drawer, options.Input, assignments);
  cli::WriteNotice(drawer, options.Output, options.Kind, options.Width, options.Quality,
                   QFileInfo(options.Input).completeBaseName());
  return {};
}
