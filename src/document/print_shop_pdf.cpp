// The print shop's PDF/X variant made by Ghostscript (see print_shop_pdf.h).
#include "document/print_shop_pdf.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

constexpr int kConversionTimeoutMs = 180 * 1000;

// The profile Debian's Ghostscript installs (libgs-common), and where a
// Ghostscript of its own version keeps it.
const char* const kCmykProfiles[] = {
    "/usr/share/color/icc/ghostscript/default_cmyk.icc",
    "/usr/share/ghostscript/iccprofiles/default_cmyk.icc",
};

// A PostScript string of any text: UTF-16 with its byte order mark, in hex.
QByteArray PostScriptText(const QString& aText) {
  QByteArray utf16("\xFE\xFF", 2);
  for (const QChar c : aText) {
    utf16.append(char(c.unicode() >> 8));
    utf16.append(char(c.unicode() & 0xFF));
  }
  return '<' + utf16.toHex() + '>';
}

QByteArray QuotedPath(const QString& aPath) {
  QByteArray path = QFile::encodeName(aPath);
  path.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)");
  return '(' + path + ')';
}

// The PDF/X marks Ghostscript writes into the file: the version keys, the
// output intent with the profile embedded and the document's title.
QByteArray PdfXDefinitions(const QString& aProfile, const QString& aTitle) {
  return "%!\n"
         "[ /GTS_PDFXVersion (PDF/X-1:2001) /GTS_PDFXConformance (PDF/X-1a:2001)\n"
         "  /Title " +
         PostScriptText(aTitle) +
         " /Trapped /False /DOCINFO pdfmark\n"
         "[/_objdef {icc_PDFX} /type /stream /OBJ pdfmark\n"
         "[{icc_PDFX} << /N 4 >> /PUT pdfmark\n"
         "[{icc_PDFX} " +
         QuotedPath(aProfile) +
         " (r) file /PUT pdfmark\n"
         "[/_objdef {OutputIntent_PDFX} /type /dict /OBJ pdfmark\n"
         "[{OutputIntent_PDFX} << /Type /OutputIntent /S /GTS_PDFX\n"
         "  /OutputCondition " +
         PostScriptText(QFileInfo(aProfile).completeBaseName()) +
         "\n  /OutputConditionIdentifier (Custom) /RegistryName (http://www.color.org)\n"
         "  /Info (CMYK) /DestOutputProfile {icc_PDFX} >> /PUT pdfmark\n"
         "[{Catalog} << /OutputIntents [ {OutputIntent_PDFX} ] >> /PUT pdfmark\n";
}

} // namespace

QString PrintShopCmykProfile() {
  for (const char* file : kCmykProfiles)
    if (QFileInfo(QString::fromLatin1(file)).isFile()) return QString::fromLatin1(file);
  return {};
}

QByteArray PrintShopPdf(const QByteArray& aPdf, const QString& aTitle) {
  const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
  if (gs.isEmpty()) throw TPrintShopToolMissing("chybí program Ghostscript (gs)");
  const QString profile = PrintShopCmykProfile();
  if (profile.isEmpty()) throw TPrintShopToolMissing("chybí profil CMYK programu Ghostscript");
  QTemporaryDir dir;
  if (!dir.isValid()) throw std::runtime_error("nelze vytvořit dočasnou složku");
  const auto write = [&dir](const char* aName, const QByteArray& aData) {
    const QString path = dir.filePath(QString::fromLatin1(aName));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(aData) != aData.size() || !file.flush())
      throw std::runtime_error("nelze zapsat dočasný soubor");
    return path;
  };
  const QString input = write("in.pdf", aPdf);
  const QString definitions = write("pdfx.ps", PdfXDefinitions(profile, aTitle));
  // Text, lines and pictures take no colour profile: their RGB goes through
  // the PostScript formulas, and with black generation and undercolour
  // removal both taking the whole grey part, a neutral colour is black ink
  // alone (a black symbol, a grey photograph too) while a colour keeps its
  // hue. A profile's conversion would print every black in four inks.
  const QString objects =
      write("objects.txt", "Graphic_RGB\tNone\nText_RGB\tNone\nImage_RGB\tNone\n");
  const QString output = dir.filePath(QStringLiteral("out.pdf"));
  const QStringList arguments = {
      QStringLiteral("-q"),
      QStringLiteral("-dNOPAUSE"),
      QStringLiteral("-dBATCH"),
      QStringLiteral("-dSAFER"),
      QStringLiteral("--permit-file-read=") + dir.path() + u'/',
      QStringLiteral("--permit-file-read=") + profile,
      QStringLiteral("-sDEVICE=pdfwrite"),
      QStringLiteral("-dPDFX"),
      QStringLiteral("-dCompatibilityLevel=1.3"),
      QStringLiteral("-sColorConversionStrategy=CMYK"),
      QStringLiteral("-sProcessColorModel=DeviceCMYK"),
      QStringLiteral("-sSourceObjectICC=") + objects,
      QStringLiteral("-dEmbedAllFonts=true"),
      QStringLiteral("-dSubsetFonts=true"),
      QStringLiteral("-dAutoRotatePages=/None"),
      // Pictures as they are: no downsampling, no lossy recompression.
      QStringLiteral("-dDownsampleColorImages=false"),
      QStringLiteral("-dDownsampleGrayImages=false"),
      QStringLiteral("-dAutoFilterColorImages=false"),
      QStringLiteral("-dAutoFilterGrayImages=false"),
      QStringLiteral("-sColorImageFilter=FlateEncode"),
      QStringLiteral("-sGrayImageFilter=FlateEncode"),
      QStringLiteral("-sOutputFile=") + output,
      QStringLiteral("-c"),
      QStringLiteral("{} setblackgeneration {} setundercolorremoval"),
      QStringLiteral("-f"),
      definitions,
      input,
  };
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(gs, arguments);
  if (!process.waitForStarted())
    throw TPrintShopToolMissing("program Ghostscript (gs) nelze spustit");
  if (!process.waitForFinished(kConversionTimeoutMs)) {
    process.kill();
    process.waitForFinished();
    throw std::runtime_error("Ghostscript nedokončil převod do PDF/X");
  }
  const QByteArray messages = process.readAll().trimmed();
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    throw std::runtime_error("Ghostscript nepřevedl PDF do PDF/X: " +
                             messages.left(500).toStdString());
  QFile result(output);
  if (!result.open(QIODevice::ReadOnly))
    throw std::runtime_error("Ghostscript nezapsal žádné PDF/X");
  QByteArray pdf = result.readAll();
  if (!pdf.startsWith("%PDF-")) throw std::runtime_error("Ghostscript nezapsal žádné PDF/X");
  return pdf;
}
