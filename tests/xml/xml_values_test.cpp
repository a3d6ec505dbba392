// Value forms: reference decoding, numbers and date-times.
#include "xml/xml_data.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(XmlValues, DecodesReferencesInOnePass) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a &amp; b", "a & b"},
      {"&LT;x&Gt; &quot;&apos;", "<x> \"'"},
      {"&amp;#x41;", "&#x41;"},     // one pass: the result is not decoded again
      {"caf&#xe9;", "caf\xC3\xA9"}, // hexadecimal, either case
      {"&#xD83D;&#xDE00;", "\xF0\x9F\x98\x80"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&#233; &nbsp;", "&#233; &nbsp;"}, // decimal and other named references stay
      {"&#xZZ; &#x;", "&#xZZ; &#x;"},     // malformed hexadecimal stays literal text
      {"R & D", "R & D"},
      {"a &amp\nb;", "a &amp\nb;"},
      {"x&amp", "x&amp"},
      {"&lt;", "<"},
      {"<![CDATA[a &amp; <b>]]>", "a & <b>"},
      {"<![CDATA[]]>", ""},
      {"<![CDATA[abc", "abc"},
      {"<![CDATA[x", "<![CDATA[x"},
  };
  // Named references in any case and hexadecimal ones are decoded, surrogate pairs joined into one
  // character; decimal and other named references, bare ampersands, and references broken by a
  // line end or missing the semicolon stay literal. Decoding is one pass, so &amp;#x41; becomes
  // &#x41; and no more.
  for (const auto& c : cases)
    EXPECT_EQ(XmlDecodeValue(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

  // With false as the last argument the CDATA wrapper is not removed.
  EXPECT_EQ(XmlDecodeValue(u"<![CDATA[x]]>", TXmlEncoding::Ansi, false), "<![CDATA[x]]>");
  // Asked for explicitly, the UTF-8 step takes 8-bit text back to its bytes:
  // "\xC3\xA9" read in Windows-1250 is "\u0102\u00A9".
  EXPECT_EQ(XmlDecodeValue(u"\u0102\u00A9", TXmlEncoding::Utf8), QString::fromUtf8("\xC3\xA9"));
}

TEST(XmlValues, EncodesReferences) {
  // The text &#x41; is escaped as plain text, and every character above 0x7F, 0xFFFF included,
  // becomes a reference.
  EXPECT_EQ(XmlEncodeValue(u"&#x41; <\xE9\x100\xFFFF>"),
            QByteArray("&amp;#x41; &lt;&#xE9;&#x100;&#xFFFF;&gt;"));
  // With false the result is bytes of the 8-bit code page instead of references.
  EXPECT_EQ(XmlEncodeValue(u"\xE9\x159", false), QByteArray("\xE9\xF8"));
}

TEST(XmlValues, FloatsAreWrittenShortAndReadWithEitherSeparator) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {{3, "3.0"},
               {12.5, "12.5"},
               {0, "0.0"},
               {-0.25, "-0.25"},
               {1e-11, "0.0"},
               {2100.00000000001, "2100.0"},
               {1.0 / 3, "0.3333333333"},
               {-1234567.125, "-1234567.125"}};
  // Written with at most ten decimals and always a point: 1/3 gives 0.3333333333, 1e-11 rounds to
  // 0.0 and 2100.00000000001 to 2100.0.
  for (const auto& c : cases) {
    EXPECT_EQ(XmlFloatToStr(c.v), c.text) << c.v;
    // Each written text must read back within 1e-9.
    EXPECT_NEAR(XmlStrToFloat(QString::fromLatin1(c.text), 99), c.v, 1e-9);
  }

  struct Parse {
    const char* text;
    double v;
  } parses[] = {{"12,5", 12.5},  {"12.5", 12.5}, {" -7,25 ", -7.25}, {"+2", 2},   {"1e3", 1000},
                {"1.234,5", 99}, {"abc", 99},    {"", 99},           {"nan", 99}, {"inf", 99},
                {"1e999", 99},   {"12.5x", 99},  {"+-1", 99}};
  // Comma or point, surrounding spaces, a sign and an exponent are accepted; a thousands
  // separator, nan, inf, an overflowing 1e999, trailing letters or two signs give the default 99.
  for (const auto& p : parses)
    EXPECT_EQ(XmlStrToFloat(QString::fromLatin1(p.text), 99), p.v) << p.text;
}

TEST(XmlValues, IntegersFallBackToTheDefault) {
  struct Case {
    const char* text;
    int v;
  } cases[] = {{"12", 12},
               {" -3 ", -3},
               {"+4", 4},
               {"$FF", 255},
               {"0x10", 16},
               {"$FFFFFFFF", -1},
               {"2147483647", 2147483647},
               {"2147483648", -9},
               {"1.5", -9},
               {"", -9},
               {"x", -9},
               {"$", -9},
               {"--1", -9}};
  for (const auto& c : cases) {
    TXmlData x;
    x.OpenSection("r");
    x.AppendAttribute("v", QString::fromLatin1(c.text));
    // $ and 0x mark hexadecimal; $FFFFFFFF wraps to -1 in 32 bits, while decimal 2147483648, one
    // past the int maximum, falls back to -9 like the other malformed texts.
    EXPECT_EQ(XmlReadInteger(x.RootSection(), u"v", -9), c.v) << c.text;
  }
  TXmlData x;
  x.OpenSection("r");
  x.AppendAttribute("big", qint64(-5000000000));
  EXPECT_EQ(XmlReadInt64(x.RootSection(), u"big"), -5000000000);
  // The same value overflows int, so XmlReadInteger returns its default 7.
  EXPECT_EQ(XmlReadInteger(x.RootSection(), u"big", 7), 7);
}

TEST(XmlValues, DateTimesUseTheProgramsFormatLetters) {
  const QDateTime t(QDate(2024, 3, 5), QTime(7, 8, 9, 45));
  EXPECT_EQ(XmlFormatDateTime(t, u"yyyy-mm-dd hh:nn:ss:zzz"), "2024-03-05 07:08:09:045");
  // mm right after h reads as minutes, elsewhere as month; text in single or double quotes is
  // copied without its quotes.
  EXPECT_EQ(XmlFormatDateTime(t, u"d.m.yy h:mm 'at' \"m\""), "5.3.24 7:08 at m");
  EXPECT_EQ(XmlFormatDateTime(QDateTime(), u"yyyy"), "");

  // Day 0 is 30 December 1899; the fraction is the time of day.
  const double day = QDate(1899, 12, 30).daysTo(QDate(2024, 3, 5)) + 0.75;
  // 0.75 of a day is 18 hours, so the time is 18:00.
  EXPECT_EQ(XmlDayNumberToDateTime(day), QDateTime(QDate(2024, 3, 5), QTime(18, 0)));
  // For -1.25 the whole part gives 29 December 1899 and the fraction 0.25 still counts forward, to
  // 06:00.
  EXPECT_EQ(XmlDayNumberToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
  EXPECT_FALSE(XmlDayNumberToDateTime(std::nan("")).isValid());

  TXmlData x;
  x.OpenSection("r");
  x.AppendAttributeDT("Modified", day);
  x.AppendValueDT("Created", t, "yyyy");
  // AppendAttributeDT writes the day number in the yyyy-mm-dd hh:nn:ss:zzz form; AppendValueDT
  // uses the format it is given.
  EXPECT_EQ(
      x.SaveToString(),
      QByteArray(
          "<r Modified=\"2024-03-05 18:00:00:000\">\r\n  <Created>2024</Created>\r\n</r>\r\n"));
}
