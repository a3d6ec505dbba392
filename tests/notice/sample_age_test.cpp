// Every bundled sample opens with the age of the deceased filled in: opening
// a file shows its stored values and computes nothing, so a sample whose
// dates are filled must carry the age they give.
#include "base/date_utils.h"
#include "document/kaleno_drawer.h"
#include "notice/notice_values.h"

#include "../support/gui_application.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(BundledSamples, OpenWithTheAgeTheirDatesGive) {
  EnsureGuiApplication();
  const QString folder = QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/");
  const QStringList samples =
      QDir(folder).entryList({QStringLiteral("*.kaleno")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(samples.isEmpty());
  for (const QString& sample : samples) {
    SCOPED_TRACE(sample.toStdString());
    TKalenoDrawer drawer;
    ASSERT_NO_THROW(drawer.LoadFromFile(folder + sample));
    TNoticeValues values;
    values.LoadStoredValues(drawer.FStoredVariables);
    const double birth = ReadFieldDate(values.FindEditorByName(u"eDatNarozeni")->Text);
    const double death = ReadFieldDate(values.FindEditorByName(u"eDatUmrti")->Text);
    ASSERT_GT(birth, 1000);
    ASSERT_GT(death, birth);
    EXPECT_EQ(values.FindEditorByName(u"eVek")->Text,
              QString::number(CompletedYears(DayNumberToDate(birth), DayNumberToDate(death))));
  }
}

} // namespace
