/*
 * Pins the text helpers to concrete inputs and results: blank and case checks, joining and
 * splitting, cutting texts, number extraction and Czech plurals. It also covers file sizes and
 * float formats, sentence-case fitting, diacritic removal, percent and entity decoding,
 * HTML-to-text with inline marks, and shortcut parsing. Every test runs under the CLocaleTest
 * fixture.
 */
#include "base/html_text.h"
#include "base/shortcut_text.h"
#include "base/text_utils.h"
#include "c_locale_test.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

class TextUtils : public CLocaleTest {};

// Reduces pieces to their texts, so a split can be compared with a plain list when positions are
// not under test.
QStringList Pieces(const TTextPieces& aPieces) {
  QStringList r;
  for (const auto& p : aPieces) r << p.Text;
  return r;
}

TEST_F(TextUtils, BlankAndTrimmedComparisons) {
  // Control characters such as \x01 and \x1f count as blank alongside space, tab and line breaks,
  // both here and in TrimBlanks.
  EXPECT_TRUE(IsBlank(u" \t\r\n\x01"));
  EXPECT_FALSE(IsBlank(u" x "));
  EXPECT_EQ(TrimBlanks(u"\t a b \x1f"), u"a b");

  EXPECT_TRUE(SameTextTrimmed(u"  Kaleno ", u"KALENO"));
  EXPECT_TRUE(SameTextTrimmed(u"Čáp", u"Čáp"));
  // Only A-Z fold: Czech letters of different case are different.
  EXPECT_FALSE(SameTextTrimmed(u"čáp", u"ČÁP"));
  EXPECT_FALSE(SameTextTrimmed(u"ab", u"abc"));

  EXPECT_TRUE(SameStart(u"Parte", u"par"));
  EXPECT_TRUE(SameEnd(u"notice.KALENO", u"kaleno"));
  EXPECT_FALSE(SameEnd(u"notice.kaleno", u"katalog"));

  EXPECT_TRUE(ContainsText(u"Žluťoučký kůň", u"KŮŇ"));
  // An empty needle is reported as not found.
  EXPECT_FALSE(ContainsText(u"abc", u""));
  EXPECT_TRUE(InTextList(u"jpg", {u"PNG"_qs, u"JPG"_qs}));
  EXPECT_FALSE(InTextList(u"jpg", {u" jpg"_qs})); // lengths differ
  EXPECT_TRUE(ContainsAnyText(u"Vzor parte", {QString(), u"PARTE"_qs}));
  // Blank needles do not match either: "   " is not reported as containing " ".
  EXPECT_FALSE(ContainsAnyText(u"   ", {u" "_qs}));
  EXPECT_TRUE(ContainsAnyChar(u"a/b", u"\\/"));
  EXPECT_FALSE(ContainsAnyChar(u"ačb", u"č")); // beyond U+00FF does not count
  // CountChar takes the character first and the text second.
  EXPECT_EQ(CountChar(u';', u";a;;"), 3);
}

TEST_F(TextUtils, BuildingTexts) {
  QString dest;
  AddWithSeparator(u"a", dest, u", ");
  // A blank addition is dropped without a separator, so the result holds one ", " rather than two.
  AddWithSeparator(u"  ", dest, u", ");
  AddWithSeparator(u"b", dest, u", ");
  EXPECT_EQ(dest, u"a, b");
  // The chosen candidate comes back untrimmed.
  EXPECT_EQ(FirstNotBlank(u" ", u"\t", u" c "), u" c ");
  // With no non-blank candidate the result is empty rather than " ".
  EXPECT_EQ(FirstNotBlank(u"", u" "), u"");
  EXPECT_EQ(JoinLines({u"a"_qs, u"b"_qs}, u"\r\n"), u"a\r\nb");
}

TEST_F(TextUtils, SplitKeepsInnerEmptyPiecesAndPositions) {
  TTextPieces pieces;
  // The trailing separator gives no empty last piece. The empty piece between ";;" is kept, with
  // start 2, so three pieces are counted.
  EXPECT_EQ(SplitText(u"a;;b;", u";", pieces), 3);
  EXPECT_EQ(pieces, (TTextPieces{{u"a"_qs, 0}, {QString(), 2}, {u"b"_qs, 3}}));

  QStringList list{u"kept"_qs};
  EXPECT_EQ(SplitText(u";xANDyand", u"and", list), 2); // appends; separator ignores case
  EXPECT_EQ(list, (QStringList{u"kept"_qs, u";x"_qs, u"y"_qs}));
  list.clear();
  // An empty text, an empty separator or an empty character set each give zero pieces.
  EXPECT_EQ(SplitText(u"", u";", list), 0);
  EXPECT_EQ(SplitText(u"abc", u"", list), 0);
  EXPECT_EQ(SplitAtChars(u"abc", u"", list), 0);

  pieces.clear();
  // Commas inside single or double quotes do not split, a quote of the other kind inside is plain
  // text, and the quotes stay in the piece. The trailing comma adds no piece.
  EXPECT_EQ(SplitQuoted(u"x,'a,b',y,\"c,'d\",", u",", pieces), 4);
  EXPECT_EQ(Pieces(pieces), (QStringList{u"x"_qs, u"'a,b'"_qs, u"y"_qs, u"\"c,'d\""_qs}));
  // Start is an offset in the original text: "x,'a,b'," puts y at 8.
  EXPECT_EQ(pieces[2].Start, 8);

  list.clear();
  // Both space and dot separate, so the ". " between 23 and 8 gives one empty piece, 4 pieces in
  // all.
  EXPECT_EQ(SplitAtChars(u"23. 8.2022", u" .", list), 4);
  EXPECT_EQ(list, (QStringList{u"23"_qs, QString(), u"8"_qs, u"2022"_qs}));
  // Parts count from 0, and an index past the last part gives an empty text.
  EXPECT_EQ(NthPart(u"a|b|c", 1, u"|"), u"b");
  EXPECT_EQ(NthPart(u"a|b|c", 3, u"|"), u"");
}

TEST_F(TextUtils, CuttingTexts) {
  EXPECT_EQ(TextBefore(u"name=value", u"="), u"name");
  // Without the separator, TextBefore returns the whole text, while TextAfterLast returns an empty
  // one.
  EXPECT_EQ(TextBefore(u"name", u"="), u"name");
  EXPECT_EQ(TextAfterLast(u"a/b/c.png", u'/'), u"c.png");
  EXPECT_EQ(TextAfterLast(u"abc", u'/'), u"");
  EXPECT_EQ(TextBetween(u"x'abc'y", u'\''), u"abc");
  // A missing closing quote takes everything after the opening one.
  EXPECT_EQ(TextBetween(u"x'abc", u'\''), u"abc");
  // A limit of 8 gives "abcd...", seven characters long. A text already at the limit is unchanged,
  // and a limit of 2 still gives the three dots.
  EXPECT_EQ(CutText(u"abcdefghij", 8), u"abcd...");
  EXPECT_EQ(CutText(u"abcdefghij", 10), u"abcdefghij");
  EXPECT_EQ(CutText(u"abcdefghij", 2), u"...");
  // Only CRLF pairs are replaced; a lone LF stays.
  EXPECT_EQ(ReplaceLineBreaks(u"a\r\nb\nc", u" | "), u"a | b\nc");
  // Each "&&" disappears entirely rather than becoming "&", which leaves two spaces.
  EXPECT_EQ(RemoveAmpersands(u"&Uložit && konec"), u"Uložit  konec");
  // Capitalize trims the text and lowercases everything after the first letter, Czech letters
  // included.
  EXPECT_EQ(Capitalize(u"  ŽLUTÝ kůň "), u"Žlutý kůň");
  EXPECT_EQ(LowerFirst(u" Pan Novák"), u"pan Novák");
  EXPECT_EQ(DigitsOnly(u"+420 123-45"), u"42012345");
  EXPECT_EQ(DigitsValue(u"tel. 777 123"), 777123);
  EXPECT_EQ(DigitsValue(u"abc"), 0);
  // A digit run too long for qint64 saturates at its maximum.
  EXPECT_EQ(DigitsValue(u"99999999999999999999999"), std::numeric_limits<qint64>::max());
  // Spaces between digit groups and the currency are dropped, and the decimal comma becomes a dot.
  EXPECT_EQ(NumberText(u"-1 234,5 Kč"), u"-1234.5");
}

TEST_F(TextUtils, NumbersForPeople) {
  struct {
    qint64 n;
    const char16_t* expected;
  } plural[] = {{0, u"0 dokumentů"},  {1, u"1 dokument"},    {-1, u"-1 dokument"},
                {3, u"3 dokumenty"},  {-4, u"-4 dokumenty"}, {5, u"5 dokumentů"},
                {22, u"22 dokumentů"}};
  // 1 and -1 take the singular and 3 and -4 the second form, while 0, 5 and 22 take the third. So
  // the sign is ignored, and 22 is not treated like 2.
  for (const auto& c : plural)
    EXPECT_EQ(PluralCount(c.n, u"dokument", u"dokumenty", u"dokumentů"), QStringView(c.expected))
        << c.n;

  struct {
    qint64 n;
    const char16_t* expected;
  } sizes[] = {
      {0, u"0 B"},
      {1024, u"1024 B"},
      {1536, u"1.50 KB"},
      {1152, u"1.12 KB"}, // 1.125 rounds half to even
      {10024, u"9.79 KB"},
      {10025, u"9.8 KB"},
      {100024, u"97.7 KB"},
      {100025, u"98 KB"},
      {1073741824, u"1024 MB"},
      {5LL << 30, u"5.00 GB"},
      {200LL << 30, u"200 GB"},
  };
  // 1024 bytes stay "1024 B" and 1073741824 stays "1024 MB", so a value moves to the next unit
  // only past 1024 of the current one. Trailing zeros are kept, as in "1.50 KB" and "5.00 GB".
  for (const auto& c : sizes) EXPECT_EQ(FormatFileSize(c.n), QStringView(c.expected)) << c.n;

  EXPECT_EQ(FormatSignedFloat(u"0.00", -1.5), u"-1.50");
  EXPECT_EQ(FormatSignedFloat(u"#,##0.0#", 1234567.5), u"1,234,567.5");
  // 2.5 with "0" gives "2" and 3.25 with "0.0" gives "3.2", so halves round to even. Text around
  // the pattern is kept and outer spaces are trimmed.
  EXPECT_EQ(FormatSignedFloat(u"0", 2.5), u"2");
  EXPECT_EQ(FormatSignedFloat(u" 0.0 mm ", 3.25), u"3.2 mm");

  // Each style word appears only when its flag is set, and bold comes before underline.
  EXPECT_EQ(FontDescription(u"Arial", 12, true, false, true), u"Arial, 12 b., Tučně, Podtrženě");
  EXPECT_EQ(FontDescription(u"Times New Roman", 9, false, true, false),
            u"Times New Roman, 9 b., Kurzívou");
}

TEST_F(TextUtils, SentencePartChangesOnlyItsFirstLetter) {
  const struct {
    const char16_t* Part;
    bool SentenceStart;
    const char16_t* Expected;
  } cases[] = {
      // Inside a sentence an ordinary phrase begins small...
      {u"Náš otec", false, u"náš otec"},
      {u"Urna bude uložena", false, u"urna bude uložena"},
      {u"V kostele sv. Jakuba v Brně", false, u"v kostele sv. Jakuba v Brně"},
      {u"Ve smuteční síni", false, u"ve smuteční síni"},
      {u"Po obřadu. Urna bude uložena", false, u"po obřadu. Urna bude uložena"},
      // ...a name keeps every capital as typed...
      {u"Obřadní síň Ústředního hřbitova v Brně", false, u"Obřadní síň Ústředního hřbitova v Brně"},
      {u"Kostel sv. Jakuba", false, u"Kostel sv. Jakuba"},
      {u"ČSAD Brno", false, u"ČSAD Brno"},
      {u"Ing. Jan Novák", false, u"Ing. Jan Novák"},
      {u"v obřadní síni Ústředního hřbitova", false, u"v obřadní síni Ústředního hřbitova"},
      // ...and a sentence begins with a capital.
      {u"náš otec", true, u"Náš otec"},
      {u"ústřední hřbitov", true, u"Ústřední hřbitov"},
      {u" dne 12. dubna", false, u" dne 12. dubna"},
      {u"", false, u""},
  };
  // Only the first letter is ever changed. Text after a full stop keeps its capitals, and a part
  // starting with a space or an empty part comes back unchanged.
  for (const auto& c : cases)
    EXPECT_EQ(FitSentencePart(c.Part, c.SentenceStart), QString::fromUtf16(c.Expected))
        << QString::fromUtf16(c.Part).toStdString();
}

TEST_F(TextUtils, SearchFormWithoutDiacritics) {
  // With true the result is also lowercased; false keeps the case.
  EXPECT_EQ(SearchForm(u"Žluťoučký KŮŇ", true), u"zlutoucky kun");
  EXPECT_EQ(SearchForm(u"Žluťoučký KŮŇ", false), u"Zlutoucky KUN");
  // Only some letters lose their marks: ć, ä and ö are kept.
  EXPECT_EQ(RemoveDiacritics(u"ŽÁBA ÉĚÍÓÚÝČĎŇŘŠŤ ćäö"), u"ZABA EEIOUYCDNRST cäö");
}

TEST_F(TextUtils, PercentDecode) {
  // %e9 becomes é, so each escape is read as the character with that code, not as a UTF-8 byte.
  EXPECT_EQ(PercentDecode(u"a%20b%2fc%e9"), u"a b/cé");
  // Anything that is not % followed by two hex digits passes through untouched.
  EXPECT_EQ(PercentDecode(u"100% %zz %4"), u"100% %zz %4");
}

TEST_F(TextUtils, DecodeEntities) {
  // Only known named entities are decoded; &copy; stays as written.
  EXPECT_EQ(DecodeEntities(u"A &amp; B &copy; C"), u"A & B &copy; C");
  // A hex reference beyond U+FFFF becomes a surrogate pair, and the x may be upper case.
  EXPECT_EQ(DecodeEntities(u"&#x41;&#X10C;&#x1F600;"), u"AČ😀");
  // Entity names match regardless of case, and &nbsp; becomes a plain space.
  EXPECT_EQ(DecodeEntities(u"&LT;b&GT;&nbsp;&quot;&apos;"), u"<b> \"'");
  // Decimal references, a bare & and an entity without its semicolon are all left as they are.
  EXPECT_EQ(DecodeEntities(u"&#65; & amp; &amp"), u"&#65; & amp; &amp");
  EXPECT_EQ(DecodeEntities(u"<![CDATA[a &amp; b]]>"), u"a & b");
  EXPECT_EQ(DecodeEntities(u"<![CDATA[]]>"), u"<![CDATA[]]>"); // too short to be wrapped
  // Malformed hex digits, an empty reference, a value past U+10FFFF and a lone surrogate all throw
  // EntityError.
  for (const char16_t* bad : {u"x &#xZZ; y", u"&#x;", u"&#x110000;", u"&#xD800;"})
    EXPECT_THROW(DecodeEntities(bad), EntityError) << QString::fromUtf16(bad).toStdString();
}

TEST_F(TextUtils, HtmlToText) {
  // B and b hold the bold-on and bold-off marks that HtmlToText writes around bold text.
  const QString B = QChar(kMarkBoldOn), b = QChar(kMarkBoldOff);
  // Text without tags comes back as is, with its entities not decoded.
  EXPECT_EQ(HtmlToText(u"no tags &amp; all"), u"no tags &amp; all");
  // Paragraph tags add nothing, <br> becomes CRLF, and the space before <b> is dropped.
  EXPECT_EQ(HtmlToText(u"<p>Ahoj <b>světe</b></p><br>x"),
            u"Ahoj"_qs + B + u"světe"_qs + b + u"\r\nx"_qs);
  // Italic tags are removed without a mark, while the space between the two elements survives.
  EXPECT_EQ(HtmlToText(u"<b>a</b> <i>b</i>"), B + u"a"_qs + b + u" b"_qs);
  EXPECT_EQ(HtmlToText(u"<tr><td>1</td><td> 2 &lt; 3</td></tr>"), u"1 2 < 3");
  EXPECT_EQ(HtmlToText(u"<h2 id=x>Nadpis</h2>text<hr>"),
            QChar(kMarkHeadingStart) + B + u"Nadpis"_qs + QChar(kMarkHeadingEnd) + b +
                u"\r\n\r\ntext\r\n"_qs + QChar(kMarkRule));
  // Only the option marked SELECTED is kept, and the attribute matches regardless of case.
  EXPECT_EQ(HtmlToText(u"<select><option>A</option><option SELECTED>B</option></select>"), u"B");
  // A checked box becomes "[X]" with a bold X, an unchecked one "( )", and a text input becomes
  // its value. Each starts with a bold-off mark.
  EXPECT_EQ(HtmlToText(u"<input type=\"checkbox\" checked>|<input type=\"checkbox\">|"
                       u"<input name=x value=\"Jan Novák\">"),
            b + u"["_qs + B + u"X"_qs + b + u"]|"_qs + b + u"( )|"_qs + b + u"Jan Novák"_qs);
  // "<br />" with a space breaks the line, while "<br/>" is dropped.
  EXPECT_EQ(HtmlToText(u"a<br/>b<br />c"), u"ab\r\nc");
  EXPECT_EQ(HtmlToText(u"x < y"), u"xy"); // a "<" without ">" is dropped, runs are trimmed
  // A bad entity inside markup throws just as it does in DecodeEntities.
  EXPECT_THROW(HtmlToText(u"<p>&#xqq;</p>"), EntityError);
}

TEST_F(TextUtils, ShortCutTexts) {
  using Qt::Key;
  constexpr auto C = Qt::ControlModifier, A = Qt::AltModifier, S = Qt::ShiftModifier,
                 N = Qt::KeypadModifier;
  const auto combo = [](Qt::KeyboardModifiers m, Key k) { return QKeyCombination(m, k); };
  struct {
    const char16_t* text;
    QKeyCombination expected;
  } cases[] = {
      {u"Ctrl+S", combo(C, Qt::Key_S)},
      {u"Ctrl+s", combo(C, Qt::Key_S)}, // a lower-case letter names the same key
      {u"Shift+F10", combo(S, Qt::Key_F10)},
      {u"F1", combo({}, Qt::Key_F1)},
      {u"Ctrl+Alt+Del", combo(C | A, Qt::Key_Delete)},
      {u"control+shft+Home", combo(C | S, Qt::Key_Home)},
      {u"Menu+bksp", combo(A, Qt::Key_Backspace)},
      {u" Esc ", combo({}, Qt::Key_Escape)},
      {u"Num7", combo(N, Qt::Key_7)},
      {u"Num9", combo(N, Qt::Key_9)},
      {u"Num/", combo(N, Qt::Key_Slash)},
      {u"Num+", combo(N, Qt::Key_Plus)},
      {u"Ctrl+Num-", combo(C | N, Qt::Key_Minus)},
      {u"NumE", combo(N, Qt::Key_Enter)},
      {u"Ctrl++", combo(C, Qt::Key_Plus)},
      {u"Ctrl+-", combo(C, Qt::Key_Minus)},
      {u"Next", combo({}, Qt::Key_PageDown)},
      {u"Prior", combo({}, Qt::Key_PageUp)},
  };
  // Modifier and key names accept several spellings (control, shft, bksp), Menu means Alt, and Num
  // marks a keypad key. Next and Prior are the page keys, and a "+" after the separating "+" is
  // the key itself.
  for (const auto& c : cases)
    EXPECT_EQ(ParseShortCutText(c.text), c.expected) << QString::fromUtf16(c.text).toStdString();

  // Each of these gives an empty combination: an unknown key name, a lower-case "f1", F0 and F25,
  // a modifier with no key, and Num with an unknown key or none.
  for (const char16_t* none :
       {u"", u"Pause", u"Ctrl+", u"NumX", u"f1", u"F0", u"F25", u"Fx", u"Ctrl+Pause", u"Num"})
    EXPECT_EQ(ParseShortCutText(none).toCombined(), 0) << QString::fromUtf16(none).toStdString();
}

} // namespace
