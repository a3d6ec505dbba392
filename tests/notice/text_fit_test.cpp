// Texts against the room their items give them: a long name shrinks its font
// (not below 60 % of its style's size) before it runs over the texts below
// it, and a text that still does not fit is named as a problem of its field.
// The bundled samples with their own values fit as they are.
#include "../support/gui_application.h"
#include "document/content_flow.h"
#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "document/text_layout.h"
#include "library/parte_library.h"
#include "notice/notice_values.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QString kSamples = QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/");

class TextFit : public ::testing::Test {
protected:
  static void SetUpTestSuite() { EnsureGuiApplication(); }
  void SetUp() override {
    ASSERT_TRUE(library.LoadFromFile(QStringLiteral(KALENO_SOURCE_DIR "/data/Library.xml")));
  }
  static QMap<QString, QString> SampleValues(const QString& aSample) {
    QFile file(kSamples + aSample + QStringLiteral(".values.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << aSample.toStdString();
    QMap<QString, QString> values;
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = json.begin(); it != json.end(); ++it) values.insert(it.key(), it->toString());
    return values;
  }
  // The sample with its boxes where they are: its texts do not spread by
  // themselves (content_flow.h), so what grows must fit its own box.
  static void LoadFixed(TKalenoDrawer& aDrawer, const QString& aSample) {
    ASSERT_NO_THROW(aDrawer.LoadFromFile(kSamples + aSample + QStringLiteral(".kaleno")));
    for (TDrawObject* item : aDrawer.DrawList())
      while (item->Name.startsWith(FlowItemMark)) item->Name.remove(0, 1);
    ASSERT_FALSE(FlowsByItself(aDrawer));
  }
  static TDrawObject* NameItem(TKalenoDrawer& aDrawer) {
    for (TDrawObject* item : aDrawer.DrawList())
      if (item->PrimaryCaption.contains(QStringLiteral("%UDAJE.JMENO%"))) return item;
    return nullptr;
  }
  TParteLibrary library;
};

TEST_F(TextFit, BundledSamplesFitWithTheirValues) {
  const QStringList samples =
      QDir(kSamples).entryList({QStringLiteral("*.values.json")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(samples.isEmpty());
  for (const QString& json : samples) {
    const QString sample = json.left(json.size() - int(strlen(".values.json")));
    SCOPED_TRACE(sample.toStdString());
    TKalenoDrawer drawer;
    ASSERT_NO_THROW(drawer.LoadFromFile(kSamples + sample + QStringLiteral(".kaleno")));
    NoticeTextVariablesFromValues(SampleValues(sample), drawer, &library);
    for (const TDrawObject* item : drawer.DrawList())
      EXPECT_EQ(CaptionOverflow(*item), 0) << item->DisplayName().toStdString();
    // The name keeps its style's size.
    if (TDrawObject* name = NameItem(drawer)) {
      EXPECT_EQ(CaptionFont(*name, false).Size,
                int(std::lround(drawer.GetFontStyle(name->PrimaryFontStyle)->Size * 2.54)));
    }
  }
}

TEST_F(TextFit, ALongNameShrinksThenIsReported) {
  TKalenoDrawer drawer;
  LoadFixed(drawer, QStringLiteral("vzor01"));
  TNoticeValues values(&library);
  values.SetPainter(&drawer);
  QMap<QString, QString> sample = SampleValues(QStringLiteral("vzor01"));
  for (auto it = sample.cbegin(); it != sample.cend(); ++it)
    values.SetValueByName(it.key(), it.value());
  TDrawObject* name = NameItem(drawer);
  ASSERT_TRUE(name);
  const int full = CaptionFont(*name, false).Size;

  const struct {
    const char* Name;
    bool Shrinks;
    bool Fits;
  } cases[] = {
      {"Josef Dvořák", false, true},
      {"MUDr. Jan Nepomuk Dvořák-Svatopluk", true, true},
      {"Ing. arch. Mgr. Jan Nepomuk Maria Svatopluk Dvořák-Novotný z Krásné Lípy, CSc., DrSc., "
       "a Ing. Marie Terezie Dvořáková-Novotná z Krásné Lípy, rozená Svatoplukova z Brna",
       true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    values.SetText(*values.FindEditorByName(u"eJmeno"), QString::fromUtf8(c.Name),
                   TTextSource::User);
    values.StoreValues();
    const int size = CaptionFont(*name, false).Size;
    EXPECT_EQ(size < full, c.Shrinks) << size << " of " << full;
    EXPECT_GE(size * 100, full * MinShrinkPercent);
    EXPECT_EQ(CaptionOverflow(*name) == 0, c.Fits);
    QString message;
    QList<const TValueField*> missing;
    values.CheckStoringState(message, &missing);
    EXPECT_EQ(missing.contains(values.FindEditorByName(u"eJmeno")), !c.Fits)
        << message.toStdString();
    EXPECT_EQ(message.contains(QStringLiteral("Jméno a příjmení zesnulého v části Osobní údaje "
                                              "zemřelého: text se nevejde na své místo")),
              !c.Fits)
        << message.toStdString();
  }
}

// Every item the data fills shrinks the same way, not the name alone: a long
// funeral text and a long announcement shrink, and one far too long is reported
// with its field.
TEST_F(TextFit, EveryFilledTextShrinksThenIsReported) {
  TKalenoDrawer drawer;
  LoadFixed(drawer, QStringLiteral("vzor01"));
  TNoticeValues values(&library);
  values.SetPainter(&drawer);
  const QMap<QString, QString> sample = SampleValues(QStringLiteral("vzor01"));
  for (auto it = sample.cbegin(); it != sample.cend(); ++it)
    values.SetValueByName(it.key(), it.value());
  values.StoreValues();
  for (const char* code : {"POHREB.TEXTEM", "UDAJE.OZNAMENI"}) {
    SCOPED_TRACE(code);
    const QString placeholder = u'%' + QString::fromLatin1(code) + u'%';
    TDrawObject* item = nullptr;
    for (TDrawObject* each : drawer.DrawList())
      if (each->PrimaryCaption.contains(placeholder)) item = each;
    ASSERT_TRUE(item);
    TValueField* field = values.FindEditorByCode(QString::fromLatin1(code));
    ASSERT_TRUE(field);
    const int full = CaptionFont(*item, false).Size;
    const QString text = sample.value(QString::fromLatin1(code));
    // The sample's boxes hold its own texts closely: twice the text fits
    // shrunk, twelve times does not.
    for (const int times : {1, 2, 12}) {
      SCOPED_TRACE(times);
      values.SetText(*field, QStringList(times, text).join(u' '), TTextSource::User);
      values.StoreValues();
      const int size = CaptionFont(*item, false).Size;
      const bool fits = times < 12;
      EXPECT_EQ(size<full, times> 1) << size << " of " << full;
      EXPECT_GE(size * 100, full * MinShrinkPercent);
      EXPECT_EQ(CaptionOverflow(*item) == 0, fits);
      QString message;
      QList<const TValueField*> missing;
      values.CheckStoringState(message, &missing);
      EXPECT_EQ(missing.contains(field), !fits) << message.toStdString();
    }
    values.SetText(*field, text, TTextSource::User);
  }
}

} // namespace
