// The manual that ships with the program opens on its first page and explains
// every process step of the editor, on the page the help panel finds for the
// step's button.

#include "library/parte_library.h"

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
  }
}

} // namespace
