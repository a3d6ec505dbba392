// Envelopes and label sheets: the geometry the post and the label sheets ask
// for, and PDFs whose pages have the right size and whose text lands where the
// layout puts it (read back with pdfinfo and pdftotext -bbox).
#include "../support/poppler_tool.h"
#include "notice/mailing_output.h"

#include "../support/gui_application.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fonts need an application; made only for these tests, since other tests of
// this program check what happens without one.
class MailingPdf : public ::testing::Test {
protected:
  static void SetUpTestSuite() { EnsureGuiApplication(); }
};

constexpr double kPt = 72.0 / 25.4; // points per millimetre

// Each case gives an envelope's page size in millimetres. The address zone takes the right half
// and stays 15 mm from the right and bottom edges. For DL (220 × 110) that gives a zone from 110
// to 205 across, ending at 95, with its top at 55 or lower.
TEST(EnvelopeLayout, ZonesKeepThePostsStripsFree) {
  const struct {
    TEnvelopeFormat Format;
    QSizeF Page;
  } cases[] = {{TEnvelopeFormat::DL, {220, 110}},
               {TEnvelopeFormat::C5, {229, 162}},
               {TEnvelopeFormat::C6, {162, 114}}};
  for (const auto& c : cases) {
    const TEnvelopeLayout l = EnvelopeLayout(c.Format);
    SCOPED_TRACE(EnvelopeFormatCaption(c.Format).toStdString());
    EXPECT_EQ(l.Page, c.Page);
    const QRectF zone = l.AddressZone;
    EXPECT_DOUBLE_EQ(zone.left(), c.Page.width() / 2); // the right half
    EXPECT_DOUBLE_EQ(zone.right(), c.Page.width() - 15);
    EXPECT_DOUBLE_EQ(zone.bottom(), c.Page.height() - 15);
    EXPECT_GE(zone.top(), c.Page.height() / 2); // the lower part
    EXPECT_GE(zone.top(), l.Postage.bottom());
    // Six lines of 12 pt make 72 pt, which is 25.4 mm, so a 35 mm zone leaves about 9.6 mm for the
    // spacing between lines.
    EXPECT_GE(zone.height(), 35); // room for six lines of 12 pt
    // The postage area sits flush with the top and right edges, and the zone must start below it.
    EXPECT_EQ(l.Postage.topRight(), QPointF(c.Page.width(), 0));
    EXPECT_EQ(l.Sender.topLeft(), QPointF(10, 10));
    EXPECT_LE(l.Sender.right(), c.Page.width() / 2);
    // The sender block starts at (10, 10) mm in the left half and may overlap neither the postage
    // area nor the address zone.
    EXPECT_FALSE(l.Sender.intersects(l.Postage) || l.Sender.intersects(zone));
  }
}

// Label positions are numbered from 1, row by row. On 3x8 the last label, 24, is at column 2 and
// row 7, so its left is 2 × 70 = 140 and its top is 0.5 + 7 × 37 = 259.5. On 3x7 its top is 0.45 +
// 6 × 42.3 = 254.25.
TEST(LabelLayout, GridPositionsAndStartOffsets) {
  const struct {
    TLabelSheet Sheet;
    int PerSheet;
    QRectF First, Last;
  } cases[] = {
      {TLabelSheet::A4_3x8, 24, {0, 0.5, 70, 37}, {140, 259.5, 70, 37}},
      {TLabelSheet::A4_3x7, 21, {0, 0.45, 70, 42.3}, {140, 254.25, 70, 42.3}},
      {TLabelSheet::A4_2x8, 16, {0, 0.5, 105, 37}, {105, 259.5, 105, 37}},
  };
  for (const auto& c : cases) {
    const TLabelLayout l = LabelLayout(c.Sheet);
    SCOPED_TRACE(LabelSheetCaption(c.Sheet).toStdString());
    EXPECT_EQ(l.PerSheet(), c.PerSheet);
    for (const auto& [got, want] :
         {std::pair{l.LabelRect(1), c.First}, std::pair{l.LabelRect(c.PerSheet), c.Last}}) {
      // The tolerance of 1e-9 allows for floating-point rounding in sums such as 0.45 + 6 × 42.3,
      // where exact equality could fail.
      EXPECT_NEAR(got.left(), want.left(), 1e-9);
      EXPECT_NEAR(got.top(), want.top(), 1e-9);
      EXPECT_NEAR(got.width(), want.width(), 1e-9);
      EXPECT_NEAR(got.height(), want.height(), 1e-9);
    }
    // Position 2 is right of 1; the row below starts after the last column.
    EXPECT_DOUBLE_EQ(l.LabelRect(2).left(), l.Label.width());
    EXPECT_DOUBLE_EQ(l.LabelRect(l.Columns + 1).top(), l.LabelRect(1).bottom());
    // The text room is the label inset by 6 mm at the sides and 3 mm at the top and bottom. For
    // the first 3x8 label that is 6–64 across and 3.5–34.5 down.
    EXPECT_TRUE(l.TextRect(1).adjusted(-6, -3, 6, 3) == l.LabelRect(1));
    // A sheet used up to the one but last label: one label there, the rest on the next sheet.
    const std::vector<TLabelPlace> places = PlaceLabels(l, 3, c.PerSheet);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].Sheet, 0);
    EXPECT_EQ(places[0].Position, c.PerSheet);
    EXPECT_EQ(places[1].Sheet, 1);
    EXPECT_EQ(places[1].Position, 1);
    EXPECT_EQ(places[2].Position, 2);
  }
  const TLabelLayout l = LabelLayout(TLabelSheet::A4_3x8);
  // A start of 0 is raised to 1 and a start of 99 is lowered to 24. Then 49 labels from position 1
  // fill sheets 0 and 1 with 24 each, and the 49th lands on sheet 2.
  EXPECT_EQ(PlaceLabels(l, 1, 0)[0].Position, 1); // out of range: clamped
  EXPECT_EQ(PlaceLabels(l, 1, 99)[0].Position, 24);
  EXPECT_EQ(PlaceLabels(l, 49, 1).back().Sheet, 2);
}

// The name ends in the address's 1-based number and the house number is 100 plus the 0-based
// index. Address 3 therefore reads "Dvořáková3" and "Třída Svobody 102", so every page or label
// can be told apart.
std::vector<TPostalAddress> Addresses(int aCount) {
  std::vector<TPostalAddress> all;
  for (int i = 0; i < aCount; ++i) {
    TPostalAddress a;
    a.Name = QStringLiteral("Růžena Dvořáková%1").arg(i + 1);
    a.Street = QStringLiteral("Třída Svobody %1").arg(100 + i);
    a.PostCode = QStringLiteral("77900");
    a.Town = QStringLiteral("Olomouc");
    all.push_back(a);
  }
  return all;
}

struct TWord {
  QRectF Box; // points from the page's top left corner
  QString Text;
  int Page = 0;
};

// The words of a PDF with their boxes (pdftotext -bbox).
std::vector<TWord> Words(const QString& aPdf) {
  const QString html =
      RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), aPdf, QStringLiteral("-")});
  std::vector<TWord> words;
  // The page counter starts at -1 because each page tag raises it before that page's words. Words
  // of the first page then get 0, matching the 0-based page and sheet numbers of MailingPageBlocks
  // and PlaceLabels.
  int page = -1;
  // This is one pattern with two alternatives. A bare page tag only counts a page. A word element
  // gives xMin, yMin, xMax and yMax in captures 1–4 and its text in capture 5. It is static, so it
  // is compiled once for all calls.
  static const QRegularExpression re(
      QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                     "yMax=\"([0-9.]+)\">([^<]*)</word>"));
  auto it = re.globalMatch(html);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    // captured(0) is the whole match, and only the page alternative begins with "<page".
    if (m.captured(0).startsWith(u"<page")) {
      ++page;
      continue;
    }
    // The min and max coordinates become opposite corners of the box. pdftotext gives them in
    // points from the top left corner, so layout rectangles must go through Points before any
    // comparison.
    const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
    words.push_back(
        {QRectF(QPointF(x0, y0), QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
         m.captured(5), page});
  }
  return words;
}

// Both the corner and the size are scaled. For example, the DL zone's left edge at 110 mm becomes
// 311.811 pt.
QRectF Points(const QRectF& aMm) {
  return QRectF(aMm.topLeft() * kPt, aMm.size() * kPt);
}

// This returns the first word in pdftotext's order that has exactly aText on page aPage, or
// nullptr. The page argument keeps words such as "Olomouc", which recur on every page, apart.
const TWord* FindWord(const std::vector<TWord>& aWords, const QString& aText, int aPage) {
  for (const TWord& w : aWords)
    if (w.Page == aPage && w.Text == aText) return &w;
  return nullptr;
}

// The word lies inside aRoom (points), allowing for the glyphs' side bearings.
void ExpectInside(const TWord* aWord, const QRectF& aRoom, const char* aWhat) {
  // An ASSERT inside a void helper returns only from the helper. The failure is recorded, but the
  // calling test goes on.
  ASSERT_NE(aWord, nullptr) << aWhat;
  // The room is widened by 1 pt on every side before the whole word box must lie within it.
  EXPECT_TRUE(aRoom.adjusted(-1, -1, 1, 1).contains(aWord->Box))
      << aWhat << " '" << aWord->Text.toStdString() << "' at " << aWord->Box.x() << ","
      << aWord->Box.y() << " " << aWord->Box.width() << "x" << aWord->Box.height() << " outside "
      << aRoom.x() << "," << aRoom.y() << " " << aRoom.width() << "x" << aRoom.height();
}

// Three addresses make three pages, one envelope each. The expected sizes are the millimetre sizes
// times kPt, for example DL at 220 × 110 mm gives 623.622 × 311.811 pts.
TEST_F(MailingPdf, EnvelopePagesAndTheAddressInItsZone) {
  QTemporaryDir dir;
  const struct {
    TEnvelopeFormat Format;
    const char* Size;
  } cases[] = {{TEnvelopeFormat::DL, "623.622 x 311.811 pts"},
               {TEnvelopeFormat::C5, "649.134 x 459.213 pts"},
               {TEnvelopeFormat::C6, "459.213 x 323.15 pts"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(EnvelopeFormatCaption(c.Format).toStdString());
    TMailing m;
    m.Envelope = c.Format;
    m.Addresses = Addresses(3);
    m.Sender = {QStringLiteral("Pohřební služba Klid"), QStringLiteral("Hlavní 8"),
                QStringLiteral("110 00 Praha 1")};
    m.FontFamily = QStringLiteral("Times New Roman");
    const QString pdf = dir.filePath(QStringLiteral("envelopes.pdf"));
    ExportMailingPdf(m, pdf, QStringLiteral("Obálky"));

    QString errors;
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf}, &errors);
    EXPECT_TRUE(errors.trimmed().isEmpty()) << errors.toStdString();
    // The newline after the count makes a page count such as 30 fail the match.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QString::fromLatin1(c.Size))) << info.toStdString();

    const TEnvelopeLayout layout = EnvelopeLayout(c.Format);
    const std::vector<TWord> words = Words(pdf);
    for (int page = 0; page < 3; ++page) {
      // Of the two blocks on each page, the second is checked as the address. Its Rect is in
      // tenths of a millimetre, hence the division by 10 before Points.
      const std::vector<TTextBlock> blocks = MailingPageBlocks(m, page);
      ASSERT_EQ(blocks.size(), 2u);
      const QRectF block =
          Points(QRectF(blocks[1].Rect.topLeft() / 10, blocks[1].Rect.size() / 10));
      // Searching for "779" requires the post code 77900 to appear split, with 779 as a word of
      // its own. Each word must lie within both the layout's zone and the block actually placed.
      for (const char* w : {"Růžena", "Olomouc", "779"}) {
        const TWord* word = FindWord(words, QString::fromUtf8(w), page);
        ExpectInside(word, Points(layout.AddressZone), w);
        ExpectInside(word, block, w);
      }
      // The name starts the block at its left edge.
      const TWord* name = FindWord(words, QStringLiteral("Růžena"), page);
      ASSERT_NE(name, nullptr);
      EXPECT_NEAR(name->Box.left(), block.left(), 1.5);
      EXPECT_NEAR(name->Box.top(), block.top(), 4);
      // "Dvořáková1" on page 0, "Dvořáková2" on page 1 and so on show that the pages follow the
      // order of the addresses.
      ASSERT_NE(FindWord(words, QStringLiteral("Dvořáková%1").arg(page + 1), page), nullptr);
      for (const char* w : {"Pohřební", "Hlavní", "Praha"})
        ExpectInside(FindWord(words, QString::fromUtf8(w), page), Points(layout.Sender), w);
    }
  }
}

// For 3x8 from position 23, four labels put 23 and 24 on the first sheet and 1 and 2 on the
// second. For 3x7 from position 5, positions 5–21 take 17 labels and 3 go on a second sheet. For
// 2x8, 16 labels exactly fill one sheet.
TEST_F(MailingPdf, LabelsFromAStartPositionOnSeveralSheets) {
  QTemporaryDir dir;
  const struct {
    TLabelSheet Sheet;
    int Start;
    int Count;
    int Pages;
  } cases[] = {{TLabelSheet::A4_3x8, 23, 4, 2},
               {TLabelSheet::A4_3x7, 5, 20, 2},
               {TLabelSheet::A4_2x8, 1, 16, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(LabelSheetCaption(c.Sheet).toStdString());
    TMailing m;
    m.Kind = TMailingKind::Labels;
    m.Labels = c.Sheet;
    m.StartPosition = c.Start;
    m.Addresses = Addresses(c.Count);
    m.Sender = {QStringLiteral("Nikdy na štítku")};
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    ExportMailingPdf(m, pdf);
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    // This is A4, 210 × 297 mm, times kPt.
    EXPECT_TRUE(info.contains(QStringLiteral("595.276 x 841.89 pts (A4)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(c.Pages))))
        << info.toStdString();

    const TLabelLayout layout = LabelLayout(c.Sheet);
    const std::vector<TWord> words = Words(pdf);
    // Address i is expected at places[i], on that sheet and at that position.
    const std::vector<TLabelPlace> places = PlaceLabels(layout, c.Count, c.Start);
    for (int i = 0; i < c.Count; ++i) {
      const TLabelPlace& place = places[size_t(i)];
      const TWord* name = FindWord(words, QStringLiteral("Dvořáková%1").arg(i + 1), place.Sheet);
      ExpectInside(name, Points(layout.TextRect(place.Position)), "name");
      // The line starts at the text's left edge: the "Růžena" just before the name.
      const TWord* first = nullptr;
      // Several "Růžena" can share the name's line when labels in the same row stand side by side.
      // The one ending nearest left of the name, with the largest right edge, belongs to this
      // label.
      for (const TWord& w : words)
        if (name && w.Page == place.Sheet && w.Text == u"Růžena" &&
            std::abs(w.Box.top() - name->Box.top()) < 1 && w.Box.right() <= name->Box.left() &&
            (!first || w.Box.right() > first->Box.right()))
          first = &w;
      ASSERT_NE(first, nullptr);
      EXPECT_NEAR(first->Box.left(), Points(layout.TextRect(place.Position)).left(), 1.5);
      // The house number 100 + i must itself be inside the text room, so the street line is not
      // cut short.
      ExpectInside(FindWord(words, QStringLiteral("%1").arg(100 + i), place.Sheet),
                   Points(layout.TextRect(place.Position)), "house number");
    }
    // The sender "Nikdy na štítku" must not appear; its first word is looked for on the first
    // sheet.
    EXPECT_EQ(FindWord(words, QStringLiteral("Nikdy"), 0), nullptr); // no sender on labels
  }
}

// Long lines take smaller type down to the smallest readable size, then wrap
// at their blanks keeping every word; only what cannot fit even so is
// shortened, and its address is named.
TEST_F(MailingPdf, LongLinesShrinkThenWrapThenShortenInsideTheirRoom) {
  // The rooms are in millimetres. FitTextBlock returns Rect in tenths of a millimetre, which is
  // why the room is scaled by 10 before the containment check.
  const QRectF label = LabelLayout(TLabelSheet::A4_3x8).TextRect(1);
  const QRectF label3x7 = LabelLayout(TLabelSheet::A4_3x7).TextRect(1);
  const QRectF zone = EnvelopeLayout(TEnvelopeFormat::DL).AddressZone;
  const auto address = [](const QString& aName, const QString& aStreet) {
    TPostalAddress a;
    a.Name = aName;
    a.Street = aStreet;
    a.PostCode = QStringLiteral("17000");
    a.Town = QStringLiteral("Praha 7");
    return a;
  };
  // Fits is false when some line had to be shortened. Wrapped means the result has more lines than
  // the address.
  struct {
    const char* What;
    TPostalAddress Address;
    QRectF Room;
    double MaxPt;
    bool Fits, Wrapped;
  } const cases[] = {
      {"a short address keeps its size",
       address(QStringLiteral("Jan Novák"), QStringLiteral("Lipová 12")), label, kLabelMaxPt, true,
       false},
      {"a long street on a 3x8 label",
       address(QStringLiteral("Bohumila Křenková"),
               QStringLiteral(
                   "Nábřeží Bratří Čapků u Zimního stadionu a sportovní haly Tatranu 1234/56a")),
       label, kLabelMaxPt, true, true},
      {"a long street on a 3x7 label",
       address(QStringLiteral("Bohumila Křenková"),
               QStringLiteral(
                   "Nábřeží Bratří Čapků u Zimního stadionu a sportovní haly Tatranu 1234/56a")),
       label3x7, kLabelMaxPt, true, true},
      {"a long name on an envelope",
       address(QStringLiteral("Prof. MUDr. Bohuslava Štěpánková-Vlčková, CSc., DrSc., primářka "
                              "oddělení a zástupkyně přednosty kliniky"),
               QStringLiteral("Nábřeží Kapitána Jaroše 1000/7")),
       zone, kAddressMaxPt, true, true},
      {"a word wider than the label",
       address(QStringLiteral("Nejneobhospodařovávatelnějšímunejneobhospodařovávatelnější"),
               QStringLiteral("Lipová 12")),
       label, kLabelMaxPt, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const TTextBlock block = FitTextBlock(c.Address.Lines(), QStringLiteral("Arial"), c.Room,
                                          c.MaxPt, kAddressMinPt, TBlockPlace::MiddleLeft);
    // The block stays inside its room even when its text does not fit.
    EXPECT_TRUE(QRectF(c.Room.topLeft() * 10, c.Room.size() * 10).contains(block.Rect));
    EXPECT_GE(block.PointSize, kAddressMinPt);
    EXPECT_EQ(block.Fits, c.Fits);
    if (!c.Fits) {
      // The word wider than the label is the name, the first line, so that line ends in an
      // ellipsis.
      EXPECT_TRUE(block.Lines.front().endsWith(u'…'));
      continue;
    }
    // Every word is there, in its order, the house number included.
    EXPECT_EQ(block.Lines.join(u' '), c.Address.Lines().join(u' '));
    EXPECT_EQ(block.Lines.size() > c.Address.Lines().size(), c.Wrapped);
    if (!c.Wrapped) EXPECT_EQ(block.Lines, c.Address.Lines());
  }

  TMailing mailing;
  mailing.Kind = TMailingKind::Labels;
  mailing.FontFamily = QStringLiteral("Arial");
  for (const auto& c : cases) mailing.Addresses.push_back(c.Address);
  // Addresses are counted from 0. Only the fifth, the one with the overlong word, is reported as
  // overflowing.
  EXPECT_EQ(MailingOverflows(mailing), std::vector<int>{4});

  // The sender text is split at its commas, and the blank after each comma is dropped.
  EXPECT_EQ(SenderLines(QStringLiteral("Rodina Novákova, Lipová 12, 602 00 Brno")),
            (QStringList{"Rodina Novákova", "Lipová 12", "602 00 Brno"}));
  // A default TMailing, which has no addresses, makes RenderMailingPdf throw std::runtime_error.
  EXPECT_THROW(RenderMailingPdf(TMailing{}), std::runtime_error);
}

} // namespace
