// Files: the atomic save and the failures of loading.
#include "xml/xml_data.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray ReadAll(const QString& aPath) {
  QFile f(aPath);
  // A file that cannot be opened reads as <missing>, which no expected content equals.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& aPath, const QByteArray& aData) {
  QFile f(aPath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(aData);
}

struct XmlFile : ::testing::Test {
  QTemporaryDir dir;
  QString target = dir.filePath("notice.kaleno");
  // The save's temporary file: the target name with ~ before the extension.
  QString temp = dir.filePath("notice~.kaleno");
  TXmlData xml;

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    xml.OpenSection("Root");
    xml.AppendAttribute("v", "new");
  }
};

} // namespace

TEST_F(XmlFile, SavesBesideTheTargetAndLoadsBack) {
  WriteAll(target, "old");
  // A leftover temporary file must not stop the save and must be gone after it.
  WriteAll(temp, "stale temp from a crashed save");
  ASSERT_TRUE(xml.SaveToFile(target)) << xml.LastError().toStdString();
  EXPECT_EQ(ReadAll(target), xml.SaveToString());
  EXPECT_FALSE(QFile::exists(temp));

  TXmlData back;
  ASSERT_TRUE(back.LoadFromFile(target));
  EXPECT_EQ(XmlReadString(back.RootSection(), u"v"), "new");
  EXPECT_TRUE(back.LastError().isEmpty());
}

TEST_F(XmlFile, ReadOnlyTargetFailsAndStays) {
  WriteAll(target, "old");
  // With write permission removed the save is expected to fail and leave the old content.
  QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  EXPECT_FALSE(xml.SaveToFile(target));
  EXPECT_EQ(xml.LastError(), "Unable to store file!");
  EXPECT_EQ(ReadAll(target), "old");
}

TEST_F(XmlFile, FailedSavesLeaveThePreviousFileWhole) {
  WriteAll(target, "old");
  // The temporary name is taken by a folder that cannot be removed as a file.
  ASSERT_TRUE(QDir(dir.path()).mkpath("notice~.kaleno/inside"));
  EXPECT_FALSE(xml.SaveToFile(target));
  EXPECT_EQ(xml.LastError(), "Unable to prepare temp file!");
  EXPECT_EQ(ReadAll(target), "old");

  TXmlData empty;
  // A tree with no root is refused before any file, final or temporary, is created.
  EXPECT_FALSE(empty.SaveToFile(dir.filePath("empty.xml")));
  EXPECT_FALSE(QFile::exists(dir.filePath("empty.xml")));
  EXPECT_FALSE(QFile::exists(dir.filePath("empty~.xml")));

  EXPECT_FALSE(xml.SaveToFile(dir.filePath("no/such/folder/x.xml")));
  EXPECT_FALSE(xml.LastError().isEmpty());

  const QString noExt = dir.filePath("plain");
  // Without an extension the temporary name ends in ~, and that file must be gone too.
  EXPECT_TRUE(xml.SaveToFile(noExt));
  EXPECT_FALSE(QFile::exists(noExt + "~"));
}

TEST_F(XmlFile, LoadFailuresReportWhy) {
  TXmlData x;
  EXPECT_FALSE(x.LoadFromFile(dir.filePath("missing.xml")));
  EXPECT_EQ(x.LastError(), "File not found!");
  // A folder path exists but cannot be read as a file.
  EXPECT_FALSE(x.LoadFromFile(dir.path()));
  EXPECT_TRUE(x.LastError().startsWith("Failed to open XML file!"));

  WriteAll(target, "<Root><open>");
  EXPECT_FALSE(x.LoadFromFile(target));
  // Malformed content fails without an error text, and the partly read tree is kept.
  EXPECT_TRUE(x.LastError().isEmpty());
  EXPECT_EQ(XmlElementName(x.RootSection()), "Root"); // what was read stays
}
