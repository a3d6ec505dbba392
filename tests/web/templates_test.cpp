// The template cache: include lines, currency, and the guards against cycles,
// depth and size.
#include "web/simple_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class TemplatesTest : public ::testing::Test {
protected:
  // SetRoot must run before any read. Read always passes a full path under Web/.
  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    fRoot = fDir.path() + "/Web/";
    ASSERT_TRUE(QDir().mkpath(fRoot));
    fCache.SetRoot(fRoot);
  }
  void Write(const QString& aName, const QByteArray& aText) {
    QFile file(fRoot + aName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(aText);
  }
  QString Read(const QString& aName) { return fCache.ReadFile(fRoot + aName); }

  QTemporaryDir fDir;
  QString fRoot;
  TSimpleFileProcessor fCache;
};

TEST_F(TemplatesTest, IncludeLinesAreReplacedByTheExpandedFiles) {
  // Lines are included by "<?" or "<?=" at the very start of a line, and text after "?>" is
  // ignored. A line that begins with a space stays literal. A missing include leaves an empty
  // line. Every output line, including one left by a trailing newline, ends in CRLF. Nested
  // include paths are relative to the Web root.
  Write("page.html", "<html>\n<? head.inc ?> trailing ignored\n <? not.inc\n<?=missing.inc\nend");
  Write("head.inc", "<title>T</title>\r\n<?=deep/part.inc\n");
  QDir().mkpath(fRoot + "deep");
  Write("deep/part.inc", "part");
  Write("not.inc", "NOT");
  EXPECT_EQ(Read("page.html"),
            "<html>\r\n<title>T</title>\r\npart\r\n\r\n\r\n <? not.inc\r\n\r\nend\r\n");
  EXPECT_EQ(Read("missing.html"), "");
}

TEST_F(TemplatesTest, ChangingAnIncludedFileExpandsItsIncludersAgain) {
  // The page itself never changes. It is expanded again whenever an included file changes,
  // vanishes or appears later.
  Write("page.html", "A\n<? part.inc\n");
  Write("part.inc", "one");
  EXPECT_EQ(Read("page.html"), "A\r\none\r\n\r\n");
  Write("part.inc", "three"); // another size
  EXPECT_EQ(Read("page.html"), "A\r\nthree\r\n\r\n");
  QFile::remove(fRoot + "part.inc");
  EXPECT_EQ(Read("page.html"), "A\r\n\r\n");
  Write("part.inc", "back"); // a file that appears later is picked up too
  EXPECT_EQ(Read("page.html"), "A\r\nback\r\n\r\n");
}

TEST_F(TemplatesTest, EmptyExpansionIsNeverCurrentAndNamesAreCaseSensitive) {
  // An empty expansion is never treated as current, so writing "x" afterwards shows up. Names
  // differing only in case are separate files.
  Write("empty.html", "");
  EXPECT_EQ(Read("empty.html"), "");
  Write("empty.html", "x");
  EXPECT_EQ(Read("empty.html"), "x\r\n");
  Write("Case.html", "upper");
  Write("case.html", "lower");
  EXPECT_EQ(Read("Case.html"), "upper\r\n");
  EXPECT_EQ(Read("case.html"), "lower\r\n");
}

TEST_F(TemplatesTest, IncludesAreConfinedToTheWebFolder) {
  QFile outside(fDir.path() + "/secret.txt");
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.write("SECRET");
  outside.close();
  ASSERT_TRUE(QFile::link(fDir.path() + "/secret.txt", fRoot + "link.inc"));
  // The parent path, the absolute path, the symlink that points outside and the backslash parent
  // each expand to an empty line.
  Write("page.html", "<? ../secret.txt\n<? " + QFile::encodeName(fDir.path()) +
                         "/secret.txt\n<? link.inc\n<? ..\\secret.txt\nok");
  EXPECT_EQ(Read("page.html"), "\r\n\r\n\r\n\r\nok\r\n");
  EXPECT_EQ(fCache.ReadFile(fDir.path() + "/secret.txt"), "");
}

TEST_F(TemplatesTest, CyclesDepthAndSizeGiveAnErrorTextInsteadOfRecursing) {
  Write("self.html", "a\n<? self.html\nb");
  // Both a direct and an indirect cycle produce the cycle error text instead of recursing. Asking
  // again gives the same bounded text.
  EXPECT_TRUE(Read("self.html").contains("vkládá sám sebe"));
  Write("x.html", "<? y.html");
  Write("y.html", "<? x.html");
  const QString x = Read("x.html");
  EXPECT_TRUE(x.contains("vkládá sám sebe")) << x.toStdString();
  EXPECT_EQ(Read("x.html"), x); // asked again: still answered, still bounded

  for (int i = 0; i < 30; ++i)
    Write(QString("d%1.inc").arg(i), "<? d" + QByteArray::number(i + 1) + ".inc");
  // A chain 30 files deep goes past the depth limit and gives the depth error text.
  EXPECT_TRUE(Read("d0.inc").contains("příliš hluboké"));

  // Each level includes the one below twice: 4096 copies of the bottom if unchecked.
  Write("w12.inc", QByteArray(10000, 'w'));
  for (int i = 0; i < 12; ++i)
    Write(QString("w%1.inc").arg(i),
          "<? w" + QByteArray::number(i + 1) + ".inc\n<? w" + QByteArray::number(i + 1) + ".inc");
  // Unchecked, this would be 4096 copies of 10000 characters, over 40 million. The result must
  // stay under three times kMaxExpandedSize and carry the size error text.
  const QString wide = Read("w0.inc");
  EXPECT_LT(wide.size(), 3 * TSimpleFileProcessor::kMaxExpandedSize);
  EXPECT_TRUE(wide.contains("příliš velký"));
}

TEST_F(TemplatesTest, TextEncodings) {
  Write("utf8.html", "\xC5\xBEluť");
  Write("bom.html", "\xEF\xBB\xBFx\xC5\xBE");
  Write("ansi.html", "\x9E\x9A"); // "žš" in Windows-1250
  Write("utf16.html", QByteArray("\xFF\xFEz\x00\x7E\x01", 6));
  // A UTF-8 BOM is dropped. Bytes that are not valid UTF-8 are read as Windows-1250. The FF FE
  // mark selects little-endian UTF-16 and is dropped too.
  EXPECT_EQ(Read("utf8.html"), QString::fromUtf8("žluť\r\n"));
  EXPECT_EQ(Read("bom.html"), QString::fromUtf8("xž\r\n"));
  EXPECT_EQ(Read("ansi.html"), QString::fromUtf8("žš\r\n"));
  EXPECT_EQ(Read("utf16.html"), QString::fromUtf8("zž\r\n"));
}

TEST_F(TemplatesTest, InvalidateFilesKeepsTextButExpandsAgain) {
  Write("page.html", "v1");
  EXPECT_EQ(Read("page.html"), "v1\r\n");
  // InvalidateFiles drops only the expansions, so the next read builds the same text again.
  fCache.InvalidateFiles();
  EXPECT_EQ(Read("page.html"), "v1\r\n");
  auto stream = fCache.OpenFile(fRoot + "page.html");
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->readAll(), "v1\r\n");
  // OpenFile gives a stream of the expanded text, or null for a missing file.
  EXPECT_FALSE(fCache.OpenFile(fRoot + "none.html"));
  // Accept takes "shtml" but not "htm".
  EXPECT_TRUE(TSimpleFileProcessor::Accept(u"shtml"));
  EXPECT_FALSE(TSimpleFileProcessor::Accept(u"htm"));
}

} // namespace
