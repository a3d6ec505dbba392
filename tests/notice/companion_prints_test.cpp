// Companion prints made from a notice: each kind carries the notice's values,
// design choices and a reference to it; the newspaper notice is a column of the
// width asked for in black and white; the anniversary and the verbs follow the
// date and the sex; the reference survives saving and reloading.
#include "document/kaleno_drawer.h"
#include "document/text_object.h"
#include "graphics/bitmap32.h"
#include "notice/companion_prints.h"
#include "notice/companion_words.h"
#include "notice/notice_values.h"
#include "notice/stored_value.h"

#include "../support/gui_application.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Text is laid out and drawn: the fonts need an application.
class CompanionPrints : public ::testing::Test {
protected:
  // Runs once before the suite's tests, so text layout and drawing have the application they need.
  static void SetUpTestSuite() { EnsureGuiApplication(); }
};

// The same name keys the red bitmap in the picture store and the symbol item's ImageName, which
// ties the two together.
const QString kSymbol = QStringLiteral("cerveny_symbol.png");

struct TValue {
  const char* Code;
  const char* Text;
};

// A notice of an invented person, its name set in a face of its own and a red
// symbol carried inside the document.
QByteArray SourceNotice(const std::vector<TValue>& aValues) {
  // Loads the sample design from the source tree.
  TKalenoDrawer drawer;
  drawer.LoadFromFile(QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor01.kaleno"));
  for (TDrawObject* item : drawer.DrawList()) {
    // The name item and its shared style both get DejaVu Sans. A later test checks that the face
    // reaches every text of each print.
    if (item->PrimaryCaption.contains(u"%UDAJE.JMENO%")) {
      item->PrimaryFont.Name = "DejaVu Sans";
      // The shared style the name is set in decides its face.
      if (TFont* style = drawer.GetFontStyle(item->PrimaryFontStyle)) style->Name = "DejaVu Sans";
    }
    if (item->Name == u"symbol") item->ImageName = kSymbol;
  }
  TBitmap32 red(40, 40);
  red.Clear(0xFFD02020u);
  // The bitmap goes into the document's own picture store, so it travels inside the saved bytes.
  drawer.FPictureStore.AddBitmap(kSymbol, red, QStringLiteral("2026-03-20 10:00:00:000"));
  // Values are set by code on a model bound to this drawer. They are written into FStoredVariables
  // before saving, so the returned bytes carry them as stored values.
  TNoticeValues values;
  values.SetPainter(&drawer);
  for (const TValue& v : aValues)
    values.SetValueByName(QString::fromUtf8(v.Code), QString::fromUtf8(v.Text));
  values.SaveStoredValues(drawer.FStoredVariables);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  drawer.SaveAllToStream(buffer);
  return bytes;
}

// The notice of a woman, used by most tests. Index 1 is the name, which a later test replaces.
const std::vector<TValue> kWoman = {
    {"UDAJE.TITUL", "paní"},
    {"UDAJE.JMENO", "Vlasta Horáková"},
    {"UDAJE.NAROZENI", "02.07.1941"},
    {"UDAJE.UMRTI", "14.03.2026"},
    {"POHREB.TEXTEM", "Poslední rozloučení se zesnulou se koná v sobotu 21. března 2026."},
    {"POZUST.UVOD", "V tichém zármutku"},
    {"POZUST01.VZTAH", "manžel"},
    {"POZUST01.JMENO", "Karel"},
    {"POZUST02.VZTAH", "dcera"},
    {"POZUST02.JMENO", "Lenka s rodinou"},
};

// Every text the print shows, evaluated.
QString Shown(TCustomRuzozaDrawer& aDrawer) {
  // Collects each visible item with a non-empty caption. Each caption is evaluated with
  // EqualizeTextValue, and the results are joined by newlines so one contains() search covers them
  // all.
  QStringList texts;
  for (TDrawObject* item : aDrawer.DrawList())
    if (item->Visible && !item->PrimaryCaption.isEmpty())
      texts << aDrawer.EqualizeTextValue(item, item->PrimaryCaption);
  return texts.join(u'\n');
}

// Returns the first item with this name, or nullptr when there is none.
TDrawObject* Named(TCustomRuzozaDrawer& aDrawer, QStringView aName) {
  for (TDrawObject* item : aDrawer.DrawList())
    if (item->Name == aName) return item;
  return nullptr;
}

// Counts the items on layer 1, which these tests treat as the notice's frame.
int FrameItems(const TCustomRuzozaDrawer& aDrawer) {
  int n = 0;
  for (const TDrawObject* item : aDrawer.DrawList()) n += item->LayerIndex == 1;
  return n;
}

// The template path is the data folder, plus CompanionFolderName(), plus the kind's own template.
// Now is fixed at 25.3.2026 9:30, so the reference's Created text is predictable.
TCompanionRequest Request(TCompanionKind aKind, const QByteArray& aSource, const QString& aFile) {
  TCompanionRequest request;
  request.Kind = aKind;
  request.SourceDocument = aSource;
  request.SourceFile = aFile;
  request.TemplateFile = QStringLiteral(KALENO_SOURCE_DIR "/data/") + CompanionFolderName() + u'/' +
                         CompanionKindInfo(aKind).Template;
  request.Now = QDateTime(QDate(2026, 3, 25), QTime(9, 30));
  return request;
}

// Every kind in CompanionKinds() must pass. The original is loaded from the same bytes only to
// count its frame items.
TEST_F(CompanionPrints, EveryKindCarriesTheNoticesValuesDesignAndReference) {
  const QByteArray source = SourceNotice(kWoman);
  TKalenoDrawer original;
  QByteArray copy = source;
  QBuffer in(&copy);
  in.open(QIODevice::ReadOnly);
  ASSERT_TRUE(original.LoadFromStream(in));
  const QString file = QStringLiteral("/srv/parte/horakova.kaleno");

  for (const TCompanionKindInfo& kind : CompanionKinds()) {
    SCOPED_TRACE(kind.Key.toStdString());
    TKalenoDrawer print;
    BuildCompanion(print, Request(kind.Kind, source, file));
    const QString shown = Shown(print);
    EXPECT_TRUE(shown.contains(u"Vlasta Horáková")) << shown.toStdString();
    // The survivor's relation and name appear joined by a space.
    EXPECT_TRUE(shown.contains(u"dcera Lenka s rodinou")) << shown.toStdString();
    // No '%' may remain, so every placeholder in the print resolved.
    EXPECT_FALSE(shown.contains(u'%')) << shown.toStdString();

    const auto reference = CompanionSourceOf(print.FStoredVariables);
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->Kind, kind.Key);
    EXPECT_EQ(reference->FileName, file);
    // The reference stores NoticeContentId of the source bytes, which later lets a change in the
    // source be detected.
    EXPECT_EQ(reference->ContentId, NoticeContentId(source));
    EXPECT_EQ(reference->Created, QStringLiteral("25.03.2026 09:30"));

    // The notice's face, its symbol (with the picture) and, but in a
    // newspaper column, its frame.
    for (TDrawObject* item : print.DrawList())
      if (item->ClassName() == u"TTextObject")
        EXPECT_EQ(item->PrimaryFont.Name, QStringLiteral("DejaVu Sans"))
            << item->Name.toStdString();
    ASSERT_TRUE(Named(print, u"symbol"));
    EXPECT_EQ(Named(print, u"symbol")->ImageName, kSymbol);
    EXPECT_GE(print.FPictureStore.IndexOf(kSymbol), 0);
    // The newspaper column is the one kind that does not carry the notice's frame.
    if (kind.Kind != TCompanionKind::Noviny) EXPECT_EQ(FrameItems(print), FrameItems(original));
  }
}

TEST_F(CompanionPrints, ThankYouAndAnniversaryWordsFollowTheSexAndTheDateOfDeath) {
  struct TCase {
    const char* Title;
    const char* Name;
    const char* Death;
    const char* ThankYou;
    const char* Anniversary;
  };
  // The first anniversary of 14.03.2026 is 14 March 2027. Death on 29.02.2024 gives 28 February
  // 2025, since 2025 has no 29 February.
  const TCase cases[] = {
      {"paní", "Vlasta Horáková", "14.03.2026", "rozloučit s naší drahou Vlastou Horákovou,",
       "Dne 14. března 2027 uplyne rok, kdy nás navždy opustila naše drahá"},
      {"pan", "Bořivoj Kratochvíl", "29.02.2024",
       "rozloučit s naším drahým Bořivojem Kratochvílem,",
       "Dne 28. února 2025 uplyne rok, kdy nás navždy opustil náš drahý"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QByteArray source =
        SourceNotice({{"UDAJE.TITUL", c.Title}, {"UDAJE.JMENO", c.Name}, {"UDAJE.UMRTI", c.Death}});
    TKalenoDrawer thanks, remembrance;
    BuildCompanion(thanks, Request(TCompanionKind::Dekovani, source, {}));
    BuildCompanion(remembrance, Request(TCompanionKind::Vyroci, source, {}));
    // The thank-you sentence takes the name in the instrumental.
    EXPECT_TRUE(Shown(thanks).contains(QString::fromUtf8(c.ThankYou)))
        << Shown(thanks).toStdString();
    EXPECT_TRUE(Shown(remembrance).contains(QString::fromUtf8(c.Anniversary)))
        << Shown(remembrance).toStdString();
    // The title decides the pronoun: "ho" for "pan", "ji" otherwise.
    const QString plea = c.Title == std::string("pan") ? QStringLiteral("Kdo jste ho znali")
                                                       : QStringLiteral("Kdo jste ji znali");
    EXPECT_TRUE(Shown(remembrance).contains(plea));
  }
}

TEST_F(CompanionPrints, DeclinedNamesAreUsedWhenGivenAndTheNameStandsInOtherwise) {
  // A non-empty declined form is used as given. Empty text, blanks, "\e" and "\E" all fall back to
  // the nominative name.
  EXPECT_EQ(DeclinedNameOrNominative("Janem Novákem", "Jan Novák"), "Janem Novákem");
  for (const char* empty : {"", "  ", "\\e", "\\E"})
    EXPECT_EQ(DeclinedNameOrNominative(empty, "Jan Novák"), "Jan Novák") << empty;

  // Given only the name, the notice declines it itself.
  TKalenoDrawer drawer;
  // Given only the name, the text variables also get the instrumental and genitive forms, computed
  // from it.
  NoticeTextVariablesFromValues({{"UDAJE.JMENO", "Jan Novák"}}, drawer);
  EXPECT_EQ(drawer.EqualizeTextValue(nullptr, u"s %UDAJE.JMENO.7PAD%, bez %UDAJE.JMENO.2PAD%"),
            QStringLiteral("s Janem Novákem, bez Jana Nováka"));
  // FirstAnniversary maps 0 to 0.
  EXPECT_EQ(FirstAnniversary(0), 0);
}

// For 45 and 92 mm, InnerWidth is mm * 10, so the width unit is a tenth of a millimetre.
TEST_F(CompanionPrints, NewspaperNoticeIsTheColumnWideAsHighAsItsTextAndWithoutColour) {
  const QByteArray source = SourceNotice(kWoman);
  for (const int mm : {45, 92}) {
    SCOPED_TRACE(mm);
    TCompanionRequest request = Request(TCompanionKind::Noviny, source, {});
    request.ColumnMm = mm;
    TKalenoDrawer print;
    BuildCompanion(print, request);
    EXPECT_EQ(print.InnerWidth(), mm * 10);
    // The texts stand one under another inside the sheet, and the sheet ends
    // shortly below the last of them.
    double bottom = 0;
    for (TDrawObject* item : print.DrawList()) {
      // Frame items and hidden items are skipped. The bottom counts only items showing text, plus
      // the symbol.
      if (item->LayerIndex == 1 || !item->Visible) continue;
      EXPECT_GE(item->X, 0);
      EXPECT_LE(item->GetRight(), print.InnerWidth());
      if (!print.EqualizeTextValue(item, item->PrimaryCaption).isEmpty() || item->Name == u"symbol")
        bottom = std::max(bottom, item->GetBottom());
    }
    // Since the unit is a tenth of a millimetre, the sheet must be taller than 30 mm of text and
    // end less than 15 mm below the last item.
    EXPECT_GT(bottom, 300);
    EXPECT_LE(bottom, print.InnerHeight());
    EXPECT_LT(print.InnerHeight() - bottom, 150);

    TBitmap32 sheet;
    print.InitOutputPrinting();
    // The sheet is rendered at one pixel per unit of width on a white background, between
    // InitOutputPrinting and FinishOutputPrinting.
    ASSERT_TRUE(print.RenderSheetTo(sheet, print.InnerWidth(), clWhite32, true));
    print.FinishOutputPrinting();
    int coloured = 0, ink = 0;
    for (int y = 0; y < sheet.Height(); ++y)
      for (int x = 0; x < sheet.Width(); ++x) {
        const TColor32 c = sheet.Pixel(x, y);
        // The pixel is split as 0xAARRGGBB. It counts as coloured when its channels differ by more
        // than 8, and as ink when red is below 128.
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        coloured += std::max({r, g, b}) - std::min({r, g, b}) > 8;
        ink += r < 128;
      }
    EXPECT_EQ(coloured, 0);
    EXPECT_GT(ink, 1000); // the grey symbol and the texts are there
  }
}

// The source is written to a real file so that SourceChanged can read it again later.
TEST_F(CompanionPrints, SavedPrintReloadsWithItsReferenceAndNoticesAChangedSource) {
  QTemporaryDir dir;
  const QString sourceFile = dir.filePath(QStringLiteral("horakova.kaleno"));
  const auto write = [](const QString& aFile, const QByteArray& aBytes) {
    QFile f(aFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aBytes);
  };
  const QByteArray source = SourceNotice(kWoman);
  write(sourceFile, source);
  TKalenoDrawer print;
  BuildCompanion(print, Request(TCompanionKind::Vyroci, source, sourceFile));

  // Written, read, and through the editor's values model and back.
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  print.SaveToStream(out);
  TKalenoDrawer reloaded;
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  ASSERT_TRUE(reloaded.LoadFromStream(in));
  TNoticeValues values;
  values.SetPainter(&reloaded);
  // The reloaded stored values pass through the values model and are saved again, so the reference
  // must survive the editor's own save.
  values.LoadStoredValues(reloaded.FStoredVariables);
  EXPECT_EQ(values.FindEditByCode(u"UDAJE.JMENO")->Text, QStringLiteral("Vlasta Horáková"));
  QStringList stored;
  values.SaveStoredValues(stored);
  const auto reference = CompanionSourceOf(stored);
  ASSERT_TRUE(reference);
  EXPECT_EQ(reference->FileName, sourceFile);
  // The label gives the file's base name and the Created time of the reference.
  EXPECT_EQ(CompanionSourceLabel(*reference),
            QStringLiteral("Vytvořeno z parte: horakova.kaleno (25.03.2026 09:30)"));
  // The anniversary print keeps colour. The newspaper kind is the one tested as black and white
  // above.
  EXPECT_FALSE(CompanionIsMonochrome(*reference));

  // A print made from this print still names the notice.
  TKalenoDrawer second;
  // Building from a print, not a notice: the reference still names the original file and content
  // id, while Kind becomes the new print's.
  BuildCompanion(second, Request(TCompanionKind::Noviny, bytes, dir.filePath("vyroci.kaleno")));
  const auto inherited = CompanionSourceOf(second.FStoredVariables);
  ASSERT_TRUE(inherited);
  EXPECT_EQ(inherited->FileName, sourceFile);
  EXPECT_EQ(inherited->ContentId, reference->ContentId);
  EXPECT_EQ(inherited->Kind, QStringLiteral("noviny"));

  // The same notice written again (its stored values look different on every
  // write) is no change; another name is.
  write(sourceFile, SourceNotice(kWoman));
  EXPECT_FALSE(SourceChanged(*reference));
  std::vector<TValue> renamed = kWoman;
  renamed[1].Text = "Vlasta Horáková-Malá";
  write(sourceFile, SourceNotice(renamed));
  EXPECT_TRUE(SourceChanged(*reference));
  // A stored list without a reference yields an empty optional.
  EXPECT_FALSE(CompanionSourceOf(QStringList{QStringLiteral("eJmeno=") + EncodeStoredValue(u"x")}));
}

// Bytes that do not load as a notice throw, and so does a template path that cannot be opened.
TEST_F(CompanionPrints, UnreadableNoticeOrMissingDesignIsRefused) {
  TKalenoDrawer print;
  TCompanionRequest request = Request(TCompanionKind::Dekovani, "not a notice", {});
  EXPECT_THROW(BuildCompanion(print, request), std::runtime_error);
  request = Request(TCompanionKind::Dekovani, SourceNotice(kWoman), {});
  request.TemplateFile = QStringLiteral("/nonexistent/design.kaleno");
  EXPECT_THROW(BuildCompanion(print, request), std::runtime_error);
  // Keys are matched after trimming and without regard to case. An unknown key gives an empty
  // result.
  EXPECT_EQ(CompanionKindFromKey(u" Noviny "), TCompanionKind::Noviny);
  EXPECT_FALSE(CompanionKindFromKey(u"pohlednice"));
}

} // namespace
