// Reading and writing whole documents: layout, references, encodings, the
// tolerant parts of the reader and its failures.
#include "xml/xml_data.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>

#include <memory>

namespace {

// Builds a QString from UTF-8 source text, so literals with Czech letters keep their characters.
QString U(const char* aUtf8) {
  return QString::fromUtf8(aUtf8);
}

} // namespace

TEST(XmlTree, WritesFixedLayout) {
  TXmlData x;
  x.OpenSection("Root");
  x.AppendAttribute("Version", 3);
  x.AppendAttribute("Scale", 3.0);
  x.AppendAttribute("Zoom", 12.5);
  x.AppendAttribute("Size", qint64(5000000000));
  x.OpenSection("Empty");
  x.CloseSection();
  x.OpenSection("OnlyAttrs");
  x.AppendAttribute("a", "1");
  x.CloseSection();
  x.AppendValue("Text", "hello");
  x.OpenSection("Mixed");
  x.AppendValue("Child", 7);
  XmlSetValue(x.CurrentSection(), "tail");
  x.CloseSection();
  x.CloseSection();
  // Expected layout: CRLF line ends, two spaces per level, self-closing /> for elements with
  // neither children nor text, floats always with a decimal point, 64-bit integers written whole,
  // and text after children on a line of its own.
  EXPECT_EQ(x.SaveToString(), QByteArray("<Root Version=\"3\" Scale=\"3.0\" Zoom=\"12.5\" "
                                         "Size=\"5000000000\">\r\n"
                                         "  <Empty />\r\n"
                                         "  <OnlyAttrs a=\"1\" />\r\n"
                                         "  <Text>hello</Text>\r\n"
                                         "  <Mixed>\r\n"
                                         "    <Child>7</Child>\r\n"
                                         "    tail\r\n"
                                         "  </Mixed>\r\n"
                                         "</Root>\r\n"));
  // Closing the root leaves no current section.
  EXPECT_EQ(x.CurrentSection(), nullptr);

  x.SetIdent(4);
  // With SetIdent(4) the part's own element starts at column 0 and each level below it adds four
  // spaces.
  EXPECT_EQ(x.SavePartToString(XmlFindElement(x.RootSection(), u"mixed")),
            QByteArray("<Mixed>\r\n    <Child>7</Child>\r\n    tail\r\n</Mixed>\r\n"));
  EXPECT_TRUE(x.SavePartToString(nullptr).isEmpty());
}

TEST(XmlTree, EmptyTreeWritesNothing) {
  TXmlData x;
  // A tree with no root writes no bytes, and SaveToStream reports that as failure.
  EXPECT_TRUE(x.SaveToString().isEmpty());
  QByteArray sink;
  QBuffer buf(&sink);
  buf.open(QIODevice::WriteOnly);
  EXPECT_FALSE(x.SaveToStream(buf));
  EXPECT_TRUE(sink.isEmpty());
}

TEST(XmlTree, SpecialAndCzechCharactersRoundTripAsAscii) {
  const QString value = U("<a> & \"b\" 'c' Příliš žluťoučký kůň ŇŘ 😀");
  TXmlData x;
  x.OpenSection("r");
  x.AppendAttribute("v", value);
  x.AppendValue("t", value);
  const QByteArray out = x.SaveToString();
  const QByteArray encoded = "&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos; P&#x159;&#xED;li&#x161; "
                             "&#x17E;lu&#x165;ou&#x10D;k&#xFD; k&#x16F;&#x148; &#x147;&#x158; "
                             "&#xD83D;&#xDE00;";
  // Every non-ASCII character becomes a hexadecimal reference, the emoji as its two UTF-16
  // surrogates, and quotes and apostrophes are escaped in attributes and text alike.
  EXPECT_EQ(out, "<r v=\"" + encoded + "\">\r\n  <t>" + encoded + "</t>\r\n</r>\r\n");
  for (char c : out) EXPECT_LT(uchar(c), 0x80);

  TXmlData y;
  ASSERT_TRUE(y.LoadFromString(out));
  EXPECT_EQ(XmlReadString(y.RootSection(), u"v"), value);
  EXPECT_EQ(XmlReadString(y.RootSection(), u"t"), value);
  // Reading back and writing again must give the same bytes.
  EXPECT_EQ(y.SaveToString(), out);
}

TEST(XmlTree, ControlCharactersSurviveAsReferences) {
  TXmlData x;
  x.OpenSection("r");
  x.AppendAttribute("v", QString(QChar(0)) + "a\tb\x01" + "c\r\nd");
  const QByteArray out = x.SaveToString();
  // NUL and 0x01 become references; tab, CR and LF stay literal even inside the attribute.
  EXPECT_EQ(out, QByteArray("<r v=\"&#x0;a\tb&#x1;c\r\nd\" />\r\n"));
  TXmlData y;
  ASSERT_TRUE(y.LoadFromString(out));
  EXPECT_EQ(XmlReadString(y.RootSection(), u"v"), XmlReadString(x.RootSection(), u"v"));
}

TEST(XmlTree, ElementTextIsTrimmedAttributeValuesAreNot) {
  TXmlData x;
  ASSERT_TRUE(x.LoadFromString("<r a=\"  two words \r\n\" b='x y' c=plain d = \"sp\">\r\n"
                               "  \t some text \r\n</r>"));
  const PElement r = x.RootSection();
  // Attribute values keep their spaces and line break; single quotes, unquoted values and spaces
  // around = are accepted.
  EXPECT_EQ(XmlReadString(r, u"a"), "  two words \r\n");
  EXPECT_EQ(XmlReadString(r, u"b"), "x y");
  EXPECT_EQ(XmlReadString(r, u"c"), "plain");
  EXPECT_EQ(XmlReadString(r, u"d"), "sp");
  // Element text is trimmed of the surrounding spaces, tab and line breaks.
  EXPECT_EQ(XmlElementValue(r), "some text");
}

TEST(XmlTree, ReadsValuesFromAttributesOrChildrenWithoutRegardToCase) {
  TXmlData x;
  ASSERT_TRUE(x.LoadFromString("<Item Color=\"red\" Empty=\"\"><SIZE>12,5</SIZE><Count>4</Count>"
                               "<Row n=\"1\"/><other/><row n=\"2\"/><ROW n=\"3\"/></Item>"));
  const PElement item = x.RootSection();
  // Names match without regard to case, and XmlReadString takes an attribute or a child element's
  // text alike.
  EXPECT_EQ(XmlReadString(item, u"color"), "red");
  EXPECT_EQ(XmlReadString(item, u"size"), "12,5");
  // A present but empty value returns empty, not the default.
  EXPECT_EQ(XmlReadString(item, u"empty", "dflt"), "");
  EXPECT_EQ(XmlReadString(item, u"missing", "dflt"), "dflt");
  EXPECT_EQ(XmlReadString(nullptr, u"color", "dflt"), "dflt");
  // XmlReadFloat accepts the decimal comma.
  EXPECT_DOUBLE_EQ(XmlReadFloat(item, u"Size", 0), 12.5);
  EXPECT_EQ(XmlReadInteger(item, u"count", -1), 4);
  // Non-numeric text gives the integer default.
  EXPECT_EQ(XmlReadInteger(item, u"color", -1), -1);
  EXPECT_EQ(XmlFindAttribute(item, u"count"), nullptr); // a child element, not an attribute

  QStringList rows;
  // XmlNextSibling moves to the next sibling of the same name in any case, so <other/> is skipped
  // and the loop yields 1, 2, 3.
  for (PElement e = XmlFindElement(item, u"row"); e; e = XmlNextSibling(e))
    rows << XmlReadString(e, u"N");
  EXPECT_EQ(rows, QStringList({"1", "2", "3"}));
}

TEST(XmlTree, CDataAndTextAfterChildren) {
  TXmlData x;
  ASSERT_TRUE(x.LoadFromString("<r><a><![CDATA[x < y && <b>]]></a>"
                               "<b><c/>lost</b><d><c></c>kept</d><e>first<c/></e></r>"));
  const PElement r = x.RootSection();
  // CDATA content is kept literally and creates no child element.
  EXPECT_EQ(XmlReadString(r, u"a"), "x < y && <b>");
  // Text after a self-closing child is expected to be dropped, text after a child closed by its
  // own tag kept, and text before a child kept.
  EXPECT_EQ(XmlElementValue(XmlFindElement(r, u"b")), "");
  EXPECT_EQ(XmlElementValue(XmlFindElement(r, u"d")), "kept");
  EXPECT_EQ(XmlElementValue(XmlFindElement(r, u"e")), "first");
  EXPECT_EQ(XmlFindElement(r, u"a")->FirstElement(), nullptr);
}

TEST(XmlTree, SkipsDeclarationsCommentsAndDoctype) {
  TXmlData x;
  ASSERT_TRUE(x.LoadFromString("<?xml version=\"1.0\"?>\r\n<!DOCTYPE r>\r\n"
                               "<!-- the author's \"note\" > here -->\r\n"
                               "<r><?pi a>b ?><a v=\"1>2\" /></r >"));
  EXPECT_EQ(XmlElementName(x.RootSection()), "r");
  EXPECT_EQ(XmlReadString(x.RootSection(), u"a"), "");
  // A > inside a quoted value does not end the tag.
  EXPECT_EQ(XmlReadString(XmlFindElement(x.RootSection(), u"a"), u"v"), "1>2");
  // Without a UTF-8 declaration the document is read in the 8-bit code page.
  EXPECT_EQ(x.Encoding(), TXmlEncoding::Ansi);
}

TEST(XmlTree, Utf8DeclarationDecodesValuesFromTheirBytes) {
  // "ň" is C5 88 and "Ř" C5 98: both trail bytes are undefined in Windows-1250.
  const QByteArray doc =
      "<?xml version='1.0' ENCODING=\"UTF-8\"?><Kůň jméno=\"ňŘé\">Žluťoučký ň</Kůň>";
  TXmlData x;
  ASSERT_TRUE(x.LoadFromString(doc));
  // The encoding name matches regardless of case, and element names, attribute names and text are
  // all decoded as UTF-8.
  EXPECT_EQ(x.Encoding(), TXmlEncoding::Utf8);
  EXPECT_EQ(XmlElementName(x.RootSection()), U("Kůň"));
  EXPECT_EQ(XmlReadString(x.RootSection(), U("jméno")), U("ňŘé"));
  EXPECT_EQ(XmlElementValue(x.RootSection()), U("Žluťoučký ň"));

  // The next load of the same tree starts over in the 8-bit code page.
  ASSERT_TRUE(x.LoadFromString("<r v=\"\xE9\xF8\" />"));
  EXPECT_EQ(x.Encoding(), TXmlEncoding::Ansi);
  EXPECT_EQ(XmlReadString(x.RootSection(), u"v"), U("éř"));
}

TEST(XmlTree, ReadsUtf16WithAndWithoutByteOrderMark) {
  const QString doc = U("<r jméno=\"Řehoř 😀\"><t>Ů</t></r>");
  QByteArray le;
  // Writes each UTF-16 code unit low byte first; the emoji is two surrogate units, four bytes.
  for (QChar c : doc) le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  // Once with the FF FE byte order mark and once without it; both must be read as UTF-16.
  for (const QByteArray& input : {QByteArray("\xFF\xFE") + le, le}) {
    TXmlData x;
    ASSERT_TRUE(x.LoadFromString(input));
    EXPECT_EQ(XmlReadString(x.RootSection(), U("JMÉNO")), U("Řehoř 😀"));
    EXPECT_EQ(XmlReadString(x.RootSection(), u"t"), U("Ů"));
  }
}

TEST(XmlTree, ZeroBytesInEightBitTextDoNotMakeItUtf16) {
  // Zero bytes that do not pair up into zero code units, near the start and
  // past the first 129 code units' worth: still 8-bit text.
  const QByteArray text = QByteArray("<r v=\"1\"><t>a\0b\0c\0d\0e</t>", 25) + QByteArray(200, ' ') +
                          QByteArray("<u>\0x\0y\0z\0</u></r>", 18);
  ASSERT_EQ(text.count('\0'), 8);
  TXmlData x;
  ASSERT_TRUE(x.LoadFromString(text));
  EXPECT_EQ(x.Encoding(), TXmlEncoding::Ansi);
  EXPECT_EQ(XmlReadString(x.RootSection(), u"v"), u"1");
  EXPECT_EQ(XmlElementName(XmlFindElement(x.RootSection(), u"u")), u"u");
}

TEST(XmlTree, BadInputFailsCleanly) {
  struct Case {
    const char* name;
    QByteArray input;
  } cases[] = {
      {"too short", "<r/>"},
      {"no root", "just some text"},
      {"tag never closed", "<r><a v=\"1\"</r>"},
      {"unterminated quote", "<r a='x></r>"},
      {"inner element left open", "<r><a><b></b>"},
      {"unterminated comment", "<r><!-- x </r>"},
  };
  for (const auto& c : cases) {
    TXmlData x;
    // Each input must be refused, the four-byte <r/> included.
    EXPECT_FALSE(x.LoadFromString(c.input)) << c.name;
  }
  // An unclosed root is accepted; a stray closing tag is ignored.
  TXmlData x;
  // The same tree is loaded again; each load replaces the previous content.
  EXPECT_TRUE(x.LoadFromString("<r><a></a></zz>"));
  // A closing tag names the nearest open element, closing those inside it.
  EXPECT_TRUE(x.LoadFromString("<r><a><b></a><c/></r>"));
  EXPECT_NE(XmlFindElement(x.RootSection(), u"c"), nullptr);
}

TEST(XmlTree, HostileNestingFailsWithoutCrashing) {
  const auto nested = [](int aDepth) {
    return QByteArray("<a>").repeated(aDepth) + QByteArray("</a>").repeated(aDepth);
  };
  TXmlData x;
  // Exactly XmlMaxDepth levels load; one more fails.
  EXPECT_TRUE(x.LoadFromString(nested(XmlMaxDepth)));

  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(x.LoadFromString(nested(XmlMaxDepth + 1)));
  // 2,000,000 opening tags, 6,000,000 bytes, far past the depth limit; the 2 s bound covers both
  // failing loads.
  EXPECT_FALSE(x.LoadFromString(QByteArray(2000000, 'x').replace('x', "<a>")));
  EXPECT_LT(t.elapsed(), 2000);

  // A tree built by the program may be deeper; writing and freeing it must not recurse.
  auto deep = std::make_unique<TXmlData>();
  // No indentation: at two spaces per level the 200000 nested levels would need about 8·10¹⁰ bytes
  // of spaces, opening and closing lines together.
  deep->SetIdent(0);
  // Sections are opened and never closed; the save still has to write every closing tag.
  for (int i = 0; i < 200000; ++i) deep->OpenSection("a");
  EXPECT_TRUE(deep->SaveToString().endsWith("</a>\r\n"));
  deep.reset();
}

TEST(XmlTree, SectionsAndAppends) {
  TXmlData x;
  // Closing with nothing open returns null.
  EXPECT_EQ(x.CloseSection(), nullptr);
  const PElement attrRootless = x.AppendAttribute("first", 1); // empty tree: becomes the root
  EXPECT_EQ(x.RootSection(), attrRootless);
  x.Clear();

  const PElement r = x.OpenSection("Root");
  const PElement a = x.OpenSection("A");
  x.OpenSection("B");
  // A name that is not open closes nothing and returns null.
  EXPECT_EQ(x.CloseSection("nope"), nullptr);
  EXPECT_EQ(XmlElementName(x.CurrentSection()), "B");
  // Case is ignored; the result is the section that becomes current, here Root.
  EXPECT_EQ(x.CloseSection("a"), r); // closes B and A
  // Closing the root leaves nothing current, so the result is null.
  EXPECT_EQ(x.CloseSection("ROOT"), nullptr);
  EXPECT_EQ(x.CurrentSection(), nullptr);

  // With no current section, appends go to the root.
  const PElement late = x.AppendValue("Late", "v");
  EXPECT_EQ(late->Parent, r);
  // AppendAttributeEx skips a value that is only whitespace and returns null; a value with text is
  // added.
  EXPECT_EQ(x.AppendAttributeEx("blank", " \t"), nullptr);
  EXPECT_NE(x.AppendAttributeEx("set", " x "), nullptr);

  TXmlData other;
  other.OpenSection("Other");
  EXPECT_EQ(x.OpenExistingSection(other.RootSection()), other.RootSection());
  EXPECT_EQ(x.CurrentSection(), nullptr); // ignored: not a node of this tree
  EXPECT_EQ(x.OpenExistingSection(a), a);
  EXPECT_EQ(x.CurrentSection(), a);
  EXPECT_EQ(a->RootElement(), r);
  EXPECT_TRUE(r->HasElements());
  EXPECT_TRUE(r->HasAttributes());
  // The blank attribute was never added, so set comes first; attributes and child elements are
  // separate lists, so A's next element is Late.
  EXPECT_EQ(XmlElementName(r->FirstAttribute()), "set");
  EXPECT_EQ(r->FirstElement(), a);
  EXPECT_EQ(a->NextElement(), late);
}

TEST(XmlTree, EqualStringsArePooledAndEmptyReadsBackEmpty) {
  TXmlData x;
  x.OpenSection("r");
  const PElement a = x.AppendAttribute("name", "same");
  const PElement b = x.AppendAttribute("name", "same");
  const PElement c = x.AppendAttribute("other", "");
  // Equal names and values share one pooled entry; an empty value stores no entry at all.
  EXPECT_EQ(a->NameID, b->NameID);
  EXPECT_EQ(a->ValueID, b->ValueID);
  EXPECT_EQ(c->ValueID, nullptr);
  EXPECT_TRUE(XmlElementValue(c).isEmpty());
  // XmlSetRawValue stores the text as given, while XmlSetValue decodes references first.
  XmlSetRawValue(a, "&amp;");
  EXPECT_EQ(XmlElementValue(a), "&amp;");
  XmlSetValue(a, "&amp;");
  EXPECT_EQ(XmlElementValue(a), "&");
}

TEST(XmlTree, WrittenNamesCannotTurnIntoOtherMarkup) {
  // A name that starts with a character outside the code page would be written
  // "?..." and read back as a declaration; control bytes would break the file.
  TXmlData x;
  x.OpenSection(U("😀root"));
  x.OpenSection("/closing");
  x.AppendAttribute(QString("a") + QChar(0) + "b", "1");
  x.CloseSection();
  const QByteArray out = x.SaveToString();
  // Expected: the emoji-led name is written _?root, /closing as _closing, and the NUL inside the
  // attribute name as _.
  EXPECT_EQ(out, QByteArray("<_?root>\r\n  <_closing a_b=\"1\" />\r\n</_?root>\r\n"));
  TXmlData y;
  ASSERT_TRUE(y.LoadFromString(out));
  // The written form is stable under a reload and a second save.
  EXPECT_EQ(y.SaveToString(), out);
}
