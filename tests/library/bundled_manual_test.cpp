// The bundled manual explains every process step of the editor, on the page
// the help panel finds for the step's button.

#include "library/parte_library.h"

#include <gtest/gtest.h>

namespace {

TEST(BundledManual, EveryProcessStepHasItsPage) {
  TParteLibrary library;
  ASSERT_TRUE(
      library.LoadManualsFromFile(QStringLiteral(KALENO_SOURCE_DIR "/data/manual/manual.xml")))
      << library.LastError().toStdString();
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
    ASSERT_EQ(library.ReadManuals(QStringLiteral("panProcessButtons.") + QLatin1String(s.button),
                                  pages, false),
              1);
    EXPECT_TRUE(pages[0]->Caption().contains(QString::fromUtf8(s.step)));
    EXPECT_GE(pages[0]->AllText.join(u' ').size(), 150) << "a page worth reading";
    EXPECT_GT(pages[0]->Poradi, 0);
  }
}

} // namespace
