// kaleno-cli image IN --out OUT.png|OUT.jpg [--FILTER VALUE]... [--select X,Y,W,H]
//                  [--color RRGGBB] [--quality Q]
//
// Applies the image editor's filters to a picture as its "APLIKOVAT" does: one
// option per filter slider, in the slider's range (-255 ... 255, --colourfulness
// -100 ... 100, 0 = off). --select restricts them to a rectangle as a rectangular
// selection would. The photograph's corrections are --brightness ("Světlejší /
// tmavší"), --contrast, --auto-level ("Automaticky vyrovnat") and --soft-blur
// ("Rozostření", negative values sharpen); --color is the current colour of the colour wash and the
// frame (white unless given, as in the editor at start, at full strength). The picture is read like
// every picture (bounded size); the output is written atomically.
#include "app/cli/arg_reader.h"
#include "app/cli/cli.h"
#include "app/cli/messages.h"

#include "graphics/bitmap32.h"
#include "graphics/gr32_utils.h"
#include "graphics/jpeg_io.h"
#include "graphics/picture_io.h"
#include "graphics/png_io.h"
#include "imaging/img_document.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace cli {

namespace {

struct TFilterOption {
  const char* Name;
  int TImgFilterValues::*Field;
  int Range;
};

const TFilterOption kFilterOptions[] = {
    {"--fill-color", &TImgFilterValues::FillColor, 255},
    {"--frame", &TImgFilterValues::Ramecek, 255},
    {"--vignette", &TImgFilterValues::Vinetace, 255},
    {"--pixel-vignette", &TImgFilterValues::PixelVinetace, 255},
    {"--sphere-vignette", &TImgFilterValues::SphereVinetace, 255},
    {"--blur", &TImgFilterValues::Blur, 255},
    {"--smooth", &TImgFilterValues::Smooth, 255},
    {"--colourfulness", &TImgFilterValues::Barevnost, 100},
    {"--palette", &TImgFilterValues::Paleta, 255},
    {"--saturation", &TImgFilterValues::Sytost, 255},
    {"--original", &TImgFilterValues::Original, 255},
    {"--brightness", &TImgFilterValues::Brightness, 255},
    {"--contrast", &TImgFilterValues::Contrast, 255},
    {"--auto-level", &TImgFilterValues::AutoLevel, 255},
    {"--soft-blur", &TImgFilterValues::SoftBlur, 255},
};

} // namespace

QByteArray RunImage(const QStringList& aArgs) {
  QStringList inputs;
  QString output;
  QRect select;
  int quality = 90;
  TImgFilterValues values;
  TColor32 color = clWhite32;
  cli::TArgReader args(aArgs);
  while (args.Next()) {
    const QString& arg = args.Arg();
    auto next = [&args] { return args.Value(); };
    if (arg == u"--out") {
      output = next();
      continue;
    }
    if (arg == u"--quality") {
      quality = cli::ParseWholeNumber(next(), 1, 100, arg);
      continue;
    }
    if (arg == u"--select") {
      const QStringList parts = next().split(u',');
      if (parts.size() != 4) throw UsageError("--select potřebuje X,Y,Š,V");
      select = QRect(cli::ParseWholeNumber(parts[0], 0, MaxBitmap32Side, arg),
                     cli::ParseWholeNumber(parts[1], 0, MaxBitmap32Side, arg),
                     cli::ParseWholeNumber(parts[2], 1, MaxBitmap32Side, arg),
                     cli::ParseWholeNumber(parts[3], 1, MaxBitmap32Side, arg));
      continue;
    }
    if (arg == u"--color") {
      const QString text = next().trimmed().remove(u'#');
      static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
      if (!hex.match(text).hasMatch())
        throw UsageError("--color potřebuje RRGGBB, zadáno: " + text);
      color = 0xFF000000u | text.toUInt(nullptr, 16);
      continue;
    }
    bool known = false;
    for (const TFilterOption& f : kFilterOptions)
      if (arg == QLatin1StringView(f.Name)) {
        values.*(f.Field) = cli::ParseWholeNumber(next(), -f.Range, f.Range, arg);
        known = true;
      }
    if (known) continue;
    if (arg.startsWith(u"--")) throw UsageError("neznámá volba " + arg);
    inputs << arg;
  }
  if (inputs.size() != 1) throw UsageError("očekává právě jeden obrázek");
  if (output.isEmpty()) throw UsageError("chybí volba --out");
  const QString suffix = QFileInfo(output).suffix().toLower();
  const bool jpeg = suffix == u"jpg" || suffix == u"jpeg";
  if (!jpeg && suffix != u"png")
    throw UsageError("--out musí být soubor .png nebo .jpg, zadáno: " + output);

  TImgDocument doc(false);
  QString error;
  if (!QFileInfo(inputs.front()).isFile()) throw InputError(cli::CannotRead(inputs.front()));
  TBitmap32 picture;
  if (!ReadPictureFile(inputs.front(), picture, kMaxPicturePixels, &error))
    throw InputError(cli::CannotRead(
        inputs.front(), QStringLiteral("neznámý formát obrázku (umí PNG, JPEG a BMP), nebo je "
                                       "obrázek poškozený či příliš velký")));
  doc.SetSource(&picture);
  if (!select.isNull()) {
    if (!select.intersects(picture.BoundsRect()))
      throw UsageError(QStringLiteral("--select leží mimo obrázek %1 × %2")
                           .arg(picture.Width())
                           .arg(picture.Height()));
    doc.Selection().SetRectangle(select.topLeft(),
                                 QPointF(select.x() + select.width(), select.y() + select.height()),
                                 false);
  }
  doc.ColorRGB = color;
  doc.BrushAlpha = 255;
  doc.Filters = values;
  doc.ApplyFilters();
  const bool ok =
      jpeg ? WriteFileAtomically(output, EncodeJPEG(picture.Bits(), picture.Width(),
                                                    picture.Height(), picture.Width(), quality))
           : SavePNG(output, picture, HasOwnTransparency(picture));
  if (!ok) throw InputError(cli::CannotWrite(output));
  return {};
}

} // namespace cli
