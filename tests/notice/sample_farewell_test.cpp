// A farewell sentence of a bundled sample composed from a library text that
// names the deceased in the instrumental: the declined name is filled in, and
// the user's correction of it reaches the printed sentence.
#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "library/parte_library.h"
#include "notice/notice_values.h"

#include "../support/gui_application.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

class SampleFarewell : public ::testing::Test {
protected:
  // The sample's texts are measured with fonts.
  static void SetUpTestSuite() { EnsureGuiApplication(); }
  void SetUp() override {
    ASSERT_TRUE(library.LoadFromFile(QStringLiteral(KALENO_SOURCE_DIR "/data/Library.xml")));
    values.SetPainter(&drawer);
  }
  TValueField& Fld(const char* aName) {
    return *values.FindEditorByName(QString::fromLatin1(aName));
  }
  void Set(const char* aName, const QString& aText) {
    values.SetText(Fld(aName), aText, TTextSource::User);
  }
  TParteLibrary library;
  TKalenoDrawer drawer;
  TNoticeValues values{&library};
};

TEST_F(SampleFarewell, NamesTheDeceasedInTheInstrumental) {
  ASSERT_NO_THROW(
      drawer.LoadFromFile(QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor02.kaleno")));
  values.LoadStoredValues(drawer.FStoredVariables);
  values.StoreValues();
  Set("eJmeno", QStringLiteral("Ing. Božena Kučerová"));
  values.StoreValues();
  // The library's farewell openings show the name filled in; choosing one
  // composes the sentence the sample prints.
  TValueField& uvod = Fld("ePohrebUvod");
  const QString choice =
      QStringLiteral("Poslední rozloučení s\u00a0paní Ing. Boženou Kučerovou se bude konat");
  const int at = int(uvod.Items.indexOf(choice));
  ASSERT_GE(at, 0) << uvod.Items.join(u'|').toStdString();
  values.RecomposeAuto(Fld("ePohrebText"));
  values.SetItemIndex(uvod, at);
  values.StoreValues();
  TDrawObject* farewell = nullptr;
  for (TDrawObject* item : drawer.DrawList())
    if (item->PrimaryCaption == u"%POHREB.TEXTEM%") farewell = item;
  ASSERT_NE(farewell, nullptr);
  EXPECT_TRUE(drawer.EqualizeTextValue(farewell, farewell->PrimaryCaption).startsWith(choice));
  // A correction of the form reaches the printed sentence.
  Set("eJmeno7Pad", QStringLiteral("Ing. Boženou Kučerovou-Novou"));
  values.StoreValues();
  EXPECT_TRUE(drawer.EqualizeTextValue(farewell, farewell->PrimaryCaption)
                  .contains(QStringLiteral("paní Ing. Boženou Kučerovou-Novou se")));
}

} // namespace
