// The notice on a printer's page and as a JPEG picture (see print_output.h).
#include "notice/print_output.h"

#include "base/text_utils.h"
#include "document/ruzoza_drawer.h"
#include "document/vector_output.h"
#include "graphics/bitmap32.h"
#include "graphics/jpeg_io.h"

#include <QFileInfo>
#include <QPainter>

#include <array>

namespace {

// Month names as a Czech date in words shows them in the file name.
constexpr std::array<const char16_t*, 12> kMonthNames = {
    u"leden",    u"únor",  u"březen", u"duben", u"květen",   u"červen",
    u"červenec", u"srpen", u"září",   u"říjen", u"listopad", u"prosinec"};

// Czech letters through RemoveDiacritics, other accented Latin letters (Slovak
// ľ, ô, German ü ...) by dropping their combining marks.
QString PlainLetters(const QString& aText) {
  // RemoveDiacritics comes first; the decomposition then splits any accented letter it left into a
  // base letter and combining marks, which the loop drops, so "ľ" becomes "l".
  const QString decomposed = RemoveDiacritics(aText).normalized(QString::NormalizationForm_D);
  QString result;
  result.reserve(decomposed.size());
  for (const QChar c : decomposed)
    if (c.category() != QChar::Mark_NonSpacing) result += c;
  return result;
}

// Restores the painter after the draw, also on errors.
class TPainterState {
public:
  // Save here and restore in the destructor keep the painter balanced on every path out of the
  // draw.
  explicit TPainterState(QPainter& aPainter) : fPainter(aPainter) { fPainter.save(); }
  ~TPainterState() { fPainter.restore(); }
  TPainterState(const TPainterState&) = delete;
  TPainterState& operator=(const TPainterState&) = delete;

private:
  QPainter& fPainter;
};

class TOutputPrinting {
public:
  explicit TOutputPrinting(TCustomRuzozaDrawer& aDrawer) : fDrawer(aDrawer) {
    // Output mode is entered here and left in the destructor, so an early return from the render
    // still leaves it.
    fDrawer.InitOutputPrinting();
  }
  ~TOutputPrinting() { fDrawer.FinishOutputPrinting(); }
  TOutputPrinting(const TOutputPrinting&) = delete;
  TOutputPrinting& operator=(const TOutputPrinting&) = delete;

private:
  TCustomRuzozaDrawer& fDrawer;
};

} // namespace

TUnfocusedOutput::TUnfocusedOutput(TCustomRuzozaDrawer& aDrawer)
    : fDrawer(aDrawer), fFocused(aDrawer.OtherFocusedItem()) {
  fDrawer.SetOtherFocusedItem(nullptr);
}

TUnfocusedOutput::~TUnfocusedOutput() {
  fDrawer.SetOtherFocusedItem(fFocused);
}

QString PrintJobTitle(const QString& aName, const QString& aDocumentFileName) {
  QString subject = aName.trimmed();
  if (subject.isEmpty()) subject = QFileInfo(aDocumentFileName.trimmed()).fileName();
  // Trimming removes the space left by an empty subject, so a blank name and blank file name give
  // just "Parte".
  return QStringLiteral("Parte %1").arg(subject).trimmed();
}

QString FileNameDate(const QDate& aDate) {
  // A valid date's month is 1 to 12, giving index 0 to 11; for an invalid date the month part
  // stays empty.
  const QString month =
      aDate.isValid() ? PlainLetters(QString::fromUtf16(kMonthNames[size_t(aDate.month() - 1)]))
                      : QString();
  return aDate.toString(QStringLiteral("yyyy-MM-dd")) + u'-' + month;
}

QString FileNameSafe(QString aName) {
  for (QChar& c : aName)
    if (c.isSpace() || c.unicode() < 32 || QStringView(u"/\\:*?\"<>|").contains(c)) c = u'-';
  return aName;
}

namespace {

QString WithoutEndingDots(QString aName) {
  while (!aName.isEmpty() && (aName.back() == u'.' || aName.back().isSpace())) aName.chop(1);
  return aName;
}

} // namespace

QString ExportJpegFileName(const QDate& aDate, const QString& aName) {
  return ExportFileName(aDate, aName, u"jpg");
}

QString ExportFileName(const QDate& aDate, const QString& aName, QStringView aExtension,
                       QStringView aKind) {
  // Ending dots go before the diacritics and unsafe characters are handled: 5 March 2024 and "Jan
  // Novák" give "2024-03-05-brezen-Jan-Novak.jpg".
  QString name = WithoutEndingDots(aName.trimmed());
  if (name.isEmpty()) name = QStringLiteral("Beze Jména");
  QString file = FileNameDate(aDate) + u'-' + FileNameSafe(PlainLetters(name));
  if (!aKind.isEmpty()) file += u'-' + aKind.toString();
  return file + u'.' + aExtension.toString();
}

QString PrintFileName(const QString& aJobTitle) {
  QString name = aJobTitle.trimmed();
  // Unlike FileNameSafe, blanks are kept, so the PDF name reads like the job title.
  for (QChar& c : name)
    if (c.unicode() < 32 || QStringView(u"/\\:*?\"<>|").contains(c)) c = u'-';
  name = WithoutEndingDots(name);
  if (name.isEmpty()) name = QStringLiteral("Parte");
  return name + QStringLiteral(".pdf");
}

void DrawNoticeOnPage(TCustomRuzozaDrawer& aDrawer, QPainter& aPainter, const QRectF& aPage) {
  // The guard keeps the scale below from dividing by zero and skips drawing onto an empty page.
  if (aDrawer.InnerWidth() < 1 || aDrawer.InnerHeight() < 1 || aPage.isEmpty()) return;
  const TPainterState state(aPainter);
  // Declared after the painter state, so the focus comes back before the painter is restored.
  const TUnfocusedOutput unfocused(aDrawer);
  aPainter.translate(aPage.topLeft());
  // One paper unit becomes aPage.width() / InnerWidth() device units: a 2100-unit-wide paper on a
  // 4200-wide page is scaled by 2.
  aPainter.scale(aPage.width() / aDrawer.InnerWidth(), aPage.height() / aDrawer.InnerHeight());
  DrawDocumentVector(aDrawer, aPainter);
}

bool ExportNoticeToJpeg(TCustomRuzozaDrawer& aDrawer, const QString& aFileName,
                        TJpegExportSize aSize) {
  // Half halves both sides: a 2100-unit-wide paper gives a 1050-pixel picture.
  const int divisor = aSize == TJpegExportSize::Full ? 1 : 2;
  const int maxWidth = aDrawer.InnerWidth() / divisor, maxHeight = aDrawer.InnerHeight() / divisor;
  if (maxWidth < 1 || maxHeight < 1) return false;
  TBitmap32 sheet;
  {
    const TOutputPrinting output(aDrawer);
    // Drawn straight at the picture's size: sharper and quicker than shrinking
    // the full-size sheet afterwards.
    if (!aDrawer.RenderSheetTo(sheet, maxWidth, clWhite32, true)) return false;
  }
  return SaveJPEG(sheet, aFileName, kExportJpegQuality,
                  aSize == TJpegExportSize::Full ? kExportJpegFullMaxKB : kExportJpegMaxKB,
                  maxHeight, maxWidth);
}
