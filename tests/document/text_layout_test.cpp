// Text layout: wrapping with the short-word rule, tab tables, caption blanks,
// block layout (alignment, line height, bold runs, cutting), and the pure parts
// of the block renderer. Widths come from a fixed-pitch fake font so every
// position is exact.
#include "../support/param_names.h"
#include "document/text_layout.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The QGuiApplication that fonts need comes from the test program's global
// environment (render_test_support.cpp).

// Every character 10 wide (12 in bold), lines 20 high: line height 19, margin 20.
class TFixedFont : public TLayoutFont {
public:
  double Width(QStringView aText) const override { return 10.0 * aText.size(); }
  double BoldWidth(QStringView aText) const override { return 12.0 * aText.size(); }
  int TextHeight() const override { return 20; }
};
const TFixedFont kFont;
const QRect kBigClip(-10000, -10000, 20000, 20000);

QString Nbsp(QString s) {
  return s.replace(u'_', NoBreakSpace);
}

// ---- wrapping ----------------------------------------------------------------------

struct TWrapCase {
  const char* Line;
  double Width;
  QStringList Expected;
};

class WrapTextLineCases : public ::testing::TestWithParam<TWrapCase> {};

TEST_P(WrapTextLineCases, Wraps) {
  const TWrapCase& c = GetParam();
  QStringList expected;
  for (const QString& line : c.Expected) expected << Nbsp(line);
  EXPECT_EQ(WrapTextLine(Nbsp(QString::fromUtf8(c.Line)), c.Width, kFont.Margin(), kFont, true),
            expected)
      << c.Line;
}

// With width 200 and margin 20 the short-word rule applies past 200 - 160 = 40.
INSTANTIATE_TEST_SUITE_P(
    TextLayout, WrapTextLineCases,
    ::testing::Values(
        TWrapCase{"Jan Novák", 60, {"Jan", "Novák"}}, TWrapCase{"Jan Novák", 100, {"Jan Novák"}},
        // The collected text must stay strictly narrower than the width.
        TWrapCase{"Jan Novák", 90, {"Jan", "Novák"}},
        // One-letter prepositions and conjunctions never end a line.
        TWrapCase{"bydlel dlouho v Praze", 200, {"bydlel dlouho", "v Praze"}},
        TWrapCase{"bydlel dlouho s rodinou", 200, {"bydlel dlouho", "s rodinou"}},
        TWrapCase{"šel pomalu k domovu", 190, {"šel pomalu", "k domovu"}},
        TWrapCase{"vrátil se z daleka", 160, {"vrátil se", "z daleka"}},
        TWrapCase{"matka otec a děti", 160, {"matka otec", "a děti"}},
        TWrapCase{"sestry bratři i vnuci", 190, {"sestry bratři", "i vnuci"}},
        TWrapCase{"prosíme jen o tichou", 190, {"prosíme jen", "o tichou"}},
        TWrapCase{"smuteční hostina u Lípy", 190, {"smuteční hostina", "u Lípy"}},
        // Two-letter words too.
        TWrapCase{"poslední rozloučení ve středu", 250, {"poslední rozloučení", "ve středu"}},
        // Only when the following word has two or more letters.
        TWrapCase{"domov a k", 90, {"domov a", "k"}},
        // Far from the right edge the rule changes nothing.
        TWrapCase{"a b c", 1000, {"a b c"}},
        // The first word of a line is taken even when too wide.
        TWrapCase{"Nejupřímnější díky", 50, {"Nejupřímnější", "díky"}},
        // No-break spaces hold words together; runs of blanks collapse.
        TWrapCase{"Jan_Novák  st.", 100, {"Jan_Novák", "st."}}, TWrapCase{"   ", 100, {}}),
    NamedCases([](const TWrapCase& c) { return c.Line + (" " + std::to_string(int(c.Width))); }));

// Czech rules at widths where a plain wrap would break inside the phrase (shown
// by the first line a plain wrap would give).
INSTANTIATE_TEST_SUITE_P(
    CzechBreaks, WrapTextLineCases,
    ::testing::Values(
        // plain: "zemřel dne 28." / "listopadu 2026"
        TWrapCase{"zemřel dne 28. listopadu 2026", 200, {"zemřel dne", "28. listopadu 2026"}},
        // plain: "pohřeb dne 28.11." / "2026"
        TWrapCase{"pohřeb dne 28.11. 2026", 180, {"pohřeb dne", "28.11. 2026"}},
        // plain: "zemřela v listopadu" / "2026"
        TWrapCase{"zemřela v listopadu 2026", 200, {"zemřela", "v listopadu 2026"}},
        // plain: "odešel náš milý Ing." / "Jan Novák"
        TWrapCase{"odešel náš milý Ing. Jan Novák", 210, {"odešel náš milý", "Ing. Jan Novák"}},
        TWrapCase{
            "ošetřující lékař MUDr. Karel Veselý", 250, {"ošetřující lékař", "MUDr. Karel Veselý"}},
        // plain: "v kostele sv." / "Jakuba"
        TWrapCase{"v kostele sv. Jakuba", 140, {"v kostele", "sv. Jakuba"}},
        TWrapCase{"za všechny Mgr. Eva Malá", 160, {"za všechny", "Mgr. Eva Malá"}},
        TWrapCase{"s panem J. Novákem", 110, {"s panem", "J. Novákem"}},
        // plain: "obřad začne v 13:30" / "hodin v obřadní"
        TWrapCase{"obřad začne v 13:30 hodin v obřadní síni",
                  230,
                  {"obřad začne", "v 13:30 hodin", "v obřadní síni"}},
        TWrapCase{"rozloučení v 10:00 hodin", 200, {"rozloučení", "v 10:00 hodin"}},
        // plain: "v domě čp." / "125"
        TWrapCase{"v domě čp. 125", 120, {"v domě", "čp. 125"}},
        TWrapCase{"nás opustil ve věku 100 let", 240, {"nás opustil ve věku", "100 let"}},
        // plain: "odešel tiše" / "– navždy"
        TWrapCase{"odešel tiše – navždy", 130, {"odešel", "tiše –", "navždy"}},
        // A no-break space typed by the user holds, and the rules see its pieces.
        TWrapCase{"zemřela dne_28. listopadu", 200, {"zemřela", "dne_28. listopadu"}},
        // Words kept together that are wider than a line break after all.
        TWrapCase{"28. listopadu 2026", 150, {"28.", "listopadu 2026"}}),
    NamedCases([](const TWrapCase& c) { return c.Line + (" " + std::to_string(int(c.Width))); }));

TEST(TextLayout, CzechRulesKeepWordsTogether) {
  const struct {
    const char *Word, *Next;
    bool Together;
  } cases[] = {
      {"28.", "listopadu", true},
      {"28.", "11.", true},
      {"11.", "2026", true},
      {"28.11.", "2026", true},
      {"listopadu", "2026", true},
      {"ledna", "2027,", true},
      {"Ing.", "Jan", true},
      {"MUDr.", "Karel", true},
      {"Mgr.", "Eva", true},
      {"prof.", "PhDr.", true},
      {"J.", "Novák", true},
      {"sv.", "Jakuba", true},
      {"č.", "12", true},
      {"10:00", "hodin", true},
      {"13:30", "hodin", true},
      {"85", "let", true},
      {"5", "%", true},
      {"Novák", ")", true},
      {"tiše", "–", true},
      {"(", "Praha", true},
      {"§Ing.", "Jan§", true},
      // not together
      {"Jan", "Novák", false},
      {"2026", "v", false},
      {"2026", "zemřel", false},
      {"85", "a", false},
      {"hod.", "Rozloučení", false},
      {"listopadu", "v", false},
      {"Novák", "J.", false},
      {"2026.", "Rozloučení", false},
  };
  for (const auto& c : cases) {
    QString word = QString::fromUtf8(c.Word), next = QString::fromUtf8(c.Next);
    word.replace(u'§', BoldMarker);
    next.replace(u'§', BoldMarker);
    EXPECT_EQ(KeepsWordsTogether(word, next), c.Together) << c.Word << " | " << c.Next;
  }
}

TEST(TextLayout, WrapStopsAtTheLineLimit) {
  const QString words = QString("slovo ").repeated(1000);
  EXPECT_EQ(WrapTextLine(words, 60, 20, kFont, true, 3).size(), 3);
}

// ---- tables and blanks ---------------------------------------------------------------

struct TTabCase {
  const char* Text;
  int ColumnWidth;
  int MinRows;
  const char* Expected;
};

class TabLayoutCases : public ::testing::TestWithParam<TTabCase> {};

TEST_P(TabLayoutCases, PadsCells) {
  const TTabCase& c = GetParam();
  EXPECT_EQ(TabLayout(QString::fromUtf8(c.Text), c.ColumnWidth, c.MinRows),
            QString::fromUtf8(c.Expected));
}

INSTANTIATE_TEST_SUITE_P(
    TextLayout, TabLayoutCases,
    ::testing::Values(
        // Two rows of two cells, column 4, at least 3 rows: a blank third row.
        TTabCase{"syn\tJan\r\ndcera\tEva", 4, 3, "syn Jan \t\r\ndcera   Eva \t\r\n"},
        // A cell that fills its column exactly gets a whole column more.
        TTabCase{"abcd\tx", 4, 0, "abcd    x   "},
        // Leading and trailing tabs give empty cells.
        TTabCase{"\tx", 4, 0, "    x   "}, TTabCase{"x\t", 4, 0, "x       "},
        // Lines without tabs stay as they are; the column width is clamped to 2..20.
        TTabCase{"nadpis\r\na\tb", 1, 0, "nadpis\t\r\na b "},
        TTabCase{"a\tb", 99, 0, "a                   b                   "}),
    NamedCases([](const TTabCase& c) {
      return c.Text + (" " + std::to_string(c.ColumnWidth) + " " + std::to_string(c.MinRows));
    }));

TEST(TextLayout, TabLayoutCapsRows) {
  EXPECT_EQ(SplitTextLines(TabLayout("a\tb", 4, 2000000000)).size(), MaxTableRows);
}

TEST(TextLayout, KeepCaptionBlanks) {
  const std::pair<const char*, const char*> cases[] = {
      {"Jan  Novák", "Jan  Novák"}, // two blanks alone change nothing
      {"Jan   Novák", "Jan__ Novák"},         {"Jan   Novák  st.", "Jan__ Novák__st."},
      {"první\r\n druhý", "první\r\n_druhý"}, {"první\n  druhý", "první\n__druhý"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(KeepCaptionBlanks(QString::fromUtf8(text)), Nbsp(QString::fromUtf8(expected)))
        << text;
}

TEST(TextLayout, SplitTextLinesTakesEveryBreakKind) {
  EXPECT_EQ(SplitTextLines("a\r\nb\rc\nd\n"), (QStringList{"a", "b", "c", "d", ""}));
}

// ---- block layout ----------------------------------------------------------------------

TEST(TextLayout, SingleLineAlignment) {
  // "Jan" is 30 wide in the rectangle 100..300.
  const QRect rect(100, 50, 200, 100);
  const struct {
    int Alignment;
    int X;
  } cases[] = {{0, 105}, {1, 270}, {2, 185}};
  for (const auto& c : cases) {
    const TTextBlockLayout layout =
        LayoutTextBlock(kFont, 105, 60, false, c.Alignment, 0, "Jan", rect, kBigClip);
    ASSERT_EQ(layout.Lines.size(), 1);
    EXPECT_EQ(layout.Lines[0], (TLaidOutLine{"Jan", c.X, 60})) << c.Alignment;
  }
  // Centred vertically: the rectangle's centre minus half the text height, never
  // above the rectangle's top.
  EXPECT_EQ(LayoutTextBlock(kFont, 100, 0, true, 0, 0, "Jan", rect, kBigClip).Lines[0].Y, 90);
  EXPECT_EQ(
      LayoutTextBlock(kFont, 100, 0, true, 0, 0, "Jan", QRect(0, 0, 200, 10), kBigClip).Lines[0].Y,
      0);
}

TEST(TextLayout, BlockLinesAlignAndStepByTheLineHeight) {
  // Three lines in a rectangle 200 wide; line height 19.
  const QRect rect(0, 0, 200, 100);
  const QString text = "Jan\r\nMarie Nová\nEva";
  const struct {
    int Alignment;
    int X[3];
  } cases[] = {{0, {7, 7, 7}}, {1, {170, 100, 170}}, {2, {85, 50, 85}}};
  for (const auto& c : cases) {
    const TTextBlockLayout layout =
        LayoutTextBlock(kFont, 7, 3, false, c.Alignment, 0, text, rect, kBigClip);
    ASSERT_EQ(layout.Lines.size(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(layout.Lines[i].X, c.X[i]) << c.Alignment << " line " << i;
      EXPECT_EQ(layout.Lines[i].Y, 3 + 19 * i);
    }
  }
  // Centred vertically: 3 lines of 19 around the centre 50.
  EXPECT_EQ(LayoutTextBlock(kFont, 0, 0, true, 0, 0, text, rect, kBigClip).Lines[0].Y, 22);
}

TEST(TextLayout, BlockWrapsLongLinesAndKeepsShortWordsWithTheirNoun) {
  const TTextBlockLayout layout =
      LayoutTextBlock(kFont, 0, 0, false, 0, 0, "Zemřel náhle v Praze ve věku 80 let",
                      QRect(0, 0, 200, 400), kBigClip);
  QStringList lines;
  for (const TLaidOutLine& line : layout.Lines) lines << line.Text;
  EXPECT_EQ(lines, (QStringList{"Zemřel náhle", "v Praze ve věku", "80 let"}));
}

TEST(TextLayout, BlockIsCutAfterTheLastWholeLine) {
  // Height 50 holds two lines of 19 (bottoms 19 and 38); the third would end at 57.
  const TTextBlockLayout layout =
      LayoutTextBlock(kFont, 0, 0, false, 0, 0, "a\nb\nc\nd", QRect(0, 0, 200, 50), kBigClip);
  ASSERT_EQ(layout.Lines.size(), 2);
  EXPECT_EQ(layout.Lines[1].Text, "b");
  // Lines whose bottom lies above the bitmap are skipped, the rest still drawn.
  const TTextBlockLayout above =
      LayoutTextBlock(kFont, 0, -30, false, 0, 0, "a\nb\nc", QRect(0, -40, 200, 100), kBigClip);
  ASSERT_EQ(above.Lines.size(), 2);
  EXPECT_EQ(above.Lines[0], (TLaidOutLine{"b", 0, -11}));
}

TEST(TextLayout, BlockDrawsNothingWhenItCannot) {
  const QRect rect(0, 0, 200, 100);
  EXPECT_TRUE(LayoutTextBlock(kFont, 0, 0, false, 0, 0, " \r\n ", rect, kBigClip).Lines.empty());
  EXPECT_TRUE(
      LayoutTextBlock(kFont, 0, 0, false, 0, 0, "a", QRect(0, 0, 3, 100), kBigClip).Lines.empty());
  EXPECT_TRUE(
      LayoutTextBlock(kFont, 0, 0, false, 0, 0, "a", rect, QRect(500, 500, 10, 10)).Lines.empty());
  // A line whose average character is wider than the rectangle is dropped.
  const TTextBlockLayout narrow =
      LayoutTextBlock(kFont, 0, 0, false, 0, 0, "abc\nd", QRect(0, 0, 6, 100), kBigClip);
  EXPECT_TRUE(narrow.Lines.empty());
}

TEST(TextLayout, BlockClipIsTheRectangleGrownByTheAntialiasLevelWithinTheBitmapClip) {
  const QRect rect(10, 10, 200, 100);
  EXPECT_EQ(LayoutTextBlock(kFont, 10, 10, false, 0, 2, "a\nb", rect, kBigClip).Clip,
            QRect(8, 8, 204, 104));
  // A partial redraw's clip is never widened.
  EXPECT_EQ(LayoutTextBlock(kFont, 10, 10, false, 0, 2, "a\nb", rect, QRect(0, 0, 50, 50)).Clip,
            QRect(8, 8, 42, 42));
}

TEST(TextLayout, TableRowsAreSpreadOverTheRectangleAndKeepTheirBlanks) {
  // Two rows of two cells, column width 4, at least 3 rows, in a rectangle 90
  // high: row height rnd(90 / 3) - 1 = 29.
  const QString table = TabLayout("syn\tJan\r\ndcera\tEva", 4, 3);
  const TTextBlockLayout layout =
      LayoutTextBlock(kFont, 0, 0, false, 0, 0, table, QRect(0, 0, 200, 90), kBigClip);
  ASSERT_EQ(layout.Lines.size(), 3);
  EXPECT_EQ(layout.Lines[0], (TLaidOutLine{"syn Jan ", 0, 0}));
  EXPECT_EQ(layout.Lines[1], (TLaidOutLine{"dcera   Eva ", 0, 29}));
  EXPECT_EQ(layout.Lines[2], (TLaidOutLine{"", 0, 58}));
  // Right-aligned rows keep their trailing blanks too.
  EXPECT_EQ(
      LayoutTextBlock(kFont, 0, 0, false, 1, 0, table, QRect(0, 0, 200, 90), kBigClip).Lines[0].X,
      120);
}

TEST(TextLayout, BoldRuns) {
  const QString b(BoldMarker);
  const struct {
    QString Text;
    QString Drawn;
    int Start, End;
  } cases[] = {
      // Between two markers.
      {"Jan " + b + "Novák" + b + " st.", "Jan Novák st.", 4, 9},
      // A single marker makes the rest of the line bold.
      {b + "Jan Novák, st.", "Jan Novák, st.", 0, 14},
      {"Jan " + b + "Novák", "Jan Novák", 4, 9},
      // Further markers are never drawn.
      {b + "a" + b + " b" + b + "c", "a bc", 0, 1},
  };
  for (const auto& c : cases) {
    const TTextBlockLayout layout =
        LayoutTextBlock(kFont, 0, 0, false, 0, 0, c.Text, QRect(0, 0, 400, 100), kBigClip);
    ASSERT_EQ(layout.Lines.size(), 1) << c.Drawn.toStdString();
    EXPECT_EQ(layout.Lines[0].Text, c.Drawn);
    EXPECT_EQ(layout.Lines[0].BoldStart, c.Start) << c.Drawn.toStdString();
    EXPECT_EQ(layout.Lines[0].BoldEnd, c.End) << c.Drawn.toStdString();
  }
  // Over 100 characters, the run ends at the last blank among the next 100.
  const QString longLine = b + QString("slovo ").repeated(30);
  const TTextBlockLayout layout =
      LayoutTextBlock(kFont, 0, 0, false, 0, 0, longLine, QRect(0, 0, 4000, 100), kBigClip);
  ASSERT_EQ(layout.Lines.size(), 1);
  EXPECT_EQ(layout.Lines[0].BoldEnd, 95);
  // Aligning counts the run at its bold width: 4*10 + 5*12 + 4*10 = 140.
  const TTextBlockLayout right =
      LayoutTextBlock(kFont, 0, 0, false, 1, 0, cases[0].Text, QRect(0, 0, 400, 100), kBigClip);
  EXPECT_EQ(right.Lines[0].X, 260);
}

TEST(TextLayout, HugeTextsAreLaidOutOnlyAsFarAsTheyCanBeDrawn) {
  const QString text = QString("řádek\n").repeated(200000);
  const TTextBlockLayout layout =
      LayoutTextBlock(kFont, 0, 0, true, 2, 0, text, QRect(0, 0, 200, 1000), kBigClip);
  // 1000 / 19 whole lines, starting at the top as the block is taller than the rectangle.
  ASSERT_EQ(layout.Lines.size(), 52);
  EXPECT_EQ(layout.Lines[0].Y, 0);

  // One line of ten million characters (a value from a damaged file): only
  // the first MaxLayoutTextChars are measured and wrapped.
  const QString endless = QString("slovo ").repeated(2'000'000);
  const TTextBlockLayout wide =
      LayoutTextBlock(kFont, 0, 0, false, 0, 0, endless, QRect(0, 0, 20000, 20000), kBigClip);
  qsizetype laidOut = 0;
  for (const TLaidOutLine& line : wide.Lines) laidOut += line.Text.size();
  EXPECT_GT(laidOut, 0);
  EXPECT_LE(laidOut, MaxLayoutTextChars);
}

} // namespace
