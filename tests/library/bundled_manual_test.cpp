// The manual that ships with the program opens on its first page and explains
// every process step of the editor, on the page the help panel finds for the
// step's button, each with a picture of the step; every picture a page names
// is carried by the program, and no picture is carried for nothing.

#include "library/library_exports.h"
#include "library/parte_library.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

namespace {

class BundledManual : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(
        fLibrary.LoadManualsFromFile(QStringLiteral(KALENO_SOURCE_DIR "/data/manual/manual.xml")))
        << fLibrary.LastError().toStdString();
  }
  TParteLibrary fLibrary;
};

TEST_F(BundledManual, LoadsWithItsFirstPage) {
  const TManualEntry* first = fLibrary.GetManuals(u"a0000");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Poradi, 1);
  EXPECT_EQ(first->Caption(), u"Nápověda k programu"_qs);
  EXPECT_TRUE(first->AllText.join(u' ').contains(u"bez diakritiky"));
  TKeyedLines order;
  EXPECT_EQ(fLibrary.ReadPoradiList(order), fLibrary.ManualCount())
      << "every page has its own place";
}

TEST_F(BundledManual, EveryProcessStepHasItsPage) {
  const struct {
    const char* button;
    const char* step;
  } steps[] = {{"bProcessRam", "Vzhled"},        {"bProcessPoezie", "Obrázek"},
               {"bProcessUdaje", "Údaje"},       {"bProcessProlog", "Sdělení"},
               {"bProcessPohreb", "Rozloučení"}, {"bProcessRodina", "Pozůstalí"},
               {"bProcessOthers", "Závěr"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.button);
    QList<TManualEntry*> pages;
    ASSERT_EQ(fLibrary.ReadManuals(QStringLiteral("panProcessButtons.") + QLatin1String(s.button),
                                   pages, false),
              1);
    EXPECT_TRUE(pages[0]->Caption().contains(QString::fromUtf8(s.step)));
    EXPECT_GE(pages[0]->AllText.join(u' ').size(), 150) << "a page worth reading";
    EXPECT_GT(pages[0]->Poradi, 0);
    bool picture = false;
    for (const QString& line : pages[0]->AllText)
      picture = picture || !ManualPictureName(line).isEmpty();
    EXPECT_TRUE(picture) << "the step is shown";
  }
}

TEST_F(BundledManual, PicturesNamedAreCarriedAndNoneIsCarriedForNothing) {
  QSet<QString> named;
  for (int i = 0; i < fLibrary.ManualCount(); ++i)
    for (const QString& line : fLibrary.GetManual(i)->AllText)
      if (const QString name = ManualPictureName(line); !name.isEmpty()) {
        named.insert(name);
        EXPECT_FALSE(ManualPicture(name).isEmpty()) << name.toStdString();
      }
  const QStringList files = QDir(QStringLiteral(KALENO_SOURCE_DIR "/data/manual"))
                                .entryList({QStringLiteral("*.png")}, QDir::Files);
  for (const QString& file : files) {
    EXPECT_TRUE(named.contains(file)) << file.toStdString() << " is named by no page";
    // Kept small: the pictures travel inside the program and in every HTML manual.
    EXPECT_LE(QFileInfo(QDir(QStringLiteral(KALENO_SOURCE_DIR "/data/manual")), file).size(),
              80 * 1024)
        << file.toStdString();
  }
}

} // namespace
