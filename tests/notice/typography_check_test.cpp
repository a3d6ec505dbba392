// The typographic check of the bundled designs and samples: each is filled with
// two sets of data (a short name with few survivors; a long name with a title,
// eight survivors and a long funeral place) and its drawn texts are measured.
// The same holds after "Rozložit obsah", and for every style with every survivors design.
// No two items' texts overlap, no text runs out of its item, nearer than 10 mm to the
// frame's inner edge or under a picture of the frame, no text is smaller than 8 pt when
// printed, no gap between flowing items is larger than three lines of the funeral text;
// one type family, the name the largest, the announcement and the funeral text at one
// size; frame lines black or grey. A failure names the design, the items and the measure.
#include "../support/gui_application.h"
#include "document/content_flow.h"
#include "document/draw_object.h"
#include "document/frame.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "document/text_layout.h"
#include "document/text_object.h"
#include "library/parte_library.h"
#include "notice/notice_values.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

namespace {

const QString kData = QStringLiteral(KALENO_SOURCE_DIR "/data/");

// A canvas unit is 0.1 mm and fonts are set at 96 pixels (units) per inch, so
// a font of s points is printed at s * 96 / 72 * 0.1 mm, in points:
constexpr double kPrintPointsPerSize = 96.0 / 72.0 * 0.1 / (25.4 / 72.0);
constexpr double kMinPrintPoints = 8.0;
constexpr int kMinMargin = 100; // 10 mm

QMap<QString, QString> ShortData() {
  return {
      {"UDAJE.TITUL", "pan"},
      {"UDAJE.JMENO", "Jan Malý"},
      {"UDAJE.NAROZENI", "12.03.1936"},
      {"UDAJE.UMRTI", "28.11.2026"},
      {"UDAJE.OZNAMENI", "S bolestí v srdci oznamujeme, že nás dne 28. listopadu 2026 "
                         "navždy opustil náš milovaný tatínek"},
      {"BASEN.TEXT", "Kdo v srdci žije, neumírá."},
      {"POHREB.TEXTEM", "Poslední rozloučení se uskuteční v pátek 4. prosince 2026 "
                        "v 10:00 hodin v obřadní síni v Brně."},
      {"ZAVER.DODATEK1", "Děkujeme za projevy soustrasti."},
      {"PRINT.PATA", "Pohřební služba Klid, Brno"},
      {"POZUST.UVOD", "Zarmoucená rodina"},
      {"POZUS.DOPLNEK", "a ostatní příbuzní"},
      {"POZUST01.VZTAH", "manželka"},
      {"POZUST01.JMENO", "Marie"},
      {"POZUST02.VZTAH", "syn"},
      {"POZUST02.JMENO", "Petr"},
  };
}

QMap<QString, QString> LongData() {
  QMap<QString, QString> data = ShortData();
  // 60 characters with the title.
  data["UDAJE.JMENO"] = "prof. MUDr. Jan Nepomuk Svatopluk Dvořák-Novotný, CSc., DrSc.";
  data["UDAJE.OZNAMENI"] =
      "S bolestí v srdci oznamujeme všem příbuzným, přátelům a známým, že nás dne "
      "28. listopadu 2026 ve věku 90 let navždy opustil náš milovaný manžel, tatínek, "
      "dědeček a bratr";
  data["BASEN.TEXT"] = "Odešel jsi tiše, jak jsi žil,\nsvou lásku a dobrotu jsi nám tu zanechal.";
  data["POHREB.TEXTEM"] =
      "Poslední rozloučení se zesnulým se uskuteční v pátek 4. prosince 2026 od 13:00 hodin "
      "v hlavní obřadní síni Ústředního hřbitova statutárního města Brna na Vídeňské ulici "
      "č. 96 v Brně-Štýřicích.";
  data["ZAVER.DODATEK1"] = "Děkujeme všem, kdo jej doprovodí na jeho poslední cestě.";
  data["PRINT.PATA"] = "Pohřební služba Klid, Husova 12, Brno";
  data["POZUS.DOPLNEK"] = "a ostatní příbuzní, přátelé a sousedé";
  const char* survivors[][2] = {
      {"manželka", "Marie"},         {"syn", "Petr s rodinou"},
      {"dcera", "Jana s rodinou"},   {"vnoučata", "Tomáš, Eliška a Štěpán"},
      {"bratr", "Jiří s manželkou"}, {"sestra", "Anna s rodinou"},
      {"švagrová", "Ludmila"},       {"pravnoučata", "Adéla a Vojtěch"},
  };
  for (int i = 0; i < 8; ++i) {
    const QString row = QStringLiteral("POZUST%1.").arg(i + 1, 2, 10, QChar(u'0'));
    data[row + "VZTAH"] = QString::fromUtf8(survivors[i][0]);
    data[row + "JMENO"] = QString::fromUtf8(survivors[i][1]);
  }
  return data;
}

// The rectangle an item's drawn text covers (empty when it draws none).
QRect DrawnTextRect(const TDrawObject& aItem) {
  QRect drawn;
  for (const TCaptionDraw& draw : LayoutCaptions(aItem)) {
    const TQtLayoutFont font(LayoutQFont(CaptionFont(aItem, draw.Secondary)));
    if (draw.Kind == TCaptionDraw::Line) {
      drawn |= QRect(draw.X, draw.Y, int(std::ceil(font.Width(draw.Text))), font.TextHeight());
      continue;
    }
    const TTextBlockLayout layout = LayoutTextBlock(font, draw.X, draw.Y, false, draw.Alignment, 0,
                                                    draw.Text, draw.Rect, draw.Rect);
    for (const TLaidOutLine& line : layout.Lines) {
      if (line.Text.trimmed().isEmpty()) continue;
      const double width = BoldLineWidth(font, line.Text, line.BoldStart, line.BoldEnd);
      drawn |= QRect(line.X, line.Y, int(std::ceil(width)), layout.LineHeight);
    }
  }
  return drawn;
}

std::string Describe(const QRect& r) {
  std::ostringstream out;
  out << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
  return out.str();
}

// The line height of the funeral text, the notice's body text; 0 without its style.
int BodyLineHeight(const TKalenoDrawer& aDrawer) {
  const TFont* style = aDrawer.GetFontStyle(QStringLiteral("Rozlouceni"));
  if (!style) return 0;
  TFont font = *style;
  font.Size = int(std::lround(font.Size * 2.54));
  return TQtLayoutFont(LayoutQFont(font)).LineHeight();
}

// Gaps between consecutive rows of flowing items (items whose heights overlap
// form a row) larger than three body lines. A text item counts by its drawn text.
QStringList FlowGapProblems(const TKalenoDrawer& aDrawer) {
  const int body = BodyLineHeight(aDrawer);
  if (body <= 0) return {};
  struct TRow {
    QString Names;
    int Top, Bottom;
  };
  QList<std::pair<const TDrawObject*, QRect>> flow;
  for (const TDrawObject* item : aDrawer.DrawList()) {
    if (!IsFlowItem(*item)) continue;
    const QRect drawn = item->ClassType() == TTextObject::StaticClass() ? DrawnTextRect(*item)
                                                                        : item->DrawRectangle(0, 0);
    if (!drawn.isEmpty()) flow.push_back({item, drawn});
  }
  std::stable_sort(flow.begin(), flow.end(),
                   [](const auto& a, const auto& b) { return a.second.top() < b.second.top(); });
  QList<TRow> rows;
  for (const auto& [item, drawn] : flow) {
    if (rows.isEmpty() || drawn.top() > rows.back().Bottom)
      rows.push_back({item->DisplayName(), drawn.top(), drawn.bottom()});
    else {
      rows.back().Names += QStringLiteral(" + ") + item->DisplayName();
      rows.back().Bottom = std::max(rows.back().Bottom, drawn.bottom());
    }
  }
  QStringList problems;
  for (qsizetype i = 1; i < rows.size(); ++i) {
    const int gap = rows[i].Top - rows[i - 1].Bottom - 1;
    if (gap > 3 * body)
      problems << QStringLiteral("%1 a %2: mezera %3 (víc než tři řádky textu po %4)")
                      .arg(rows[i - 1].Names, rows[i].Names)
                      .arg(gap)
                      .arg(body);
  }
  return problems;
}

struct TText {
  const TDrawObject* Item;
  QRect Drawn;
};

// The size a text is set in: its shared style's, else its own font's.
int SetSize(const TDrawObject& aItem) {
  if (const TFont* style = aItem.Drawer()->GetFontStyle(aItem.PrimaryFontStyle.trimmed()))
    return int(std::lround(style->Size * 2.54));
  return aItem.PrimaryFont.Size;
}

// One type family (its italic for verses), the name set the largest, the
// announcement and the funeral text at one size.
QStringList TypeProblems(const QList<TText>& aTexts) {
  QStringList problems, families;
  const TText* name = nullptr;
  for (const TText& text : aTexts) {
    const QString family = CaptionFont(*text.Item, false).Name.trimmed();
    if (!families.contains(family, Qt::CaseInsensitive)) families << family;
    if (text.Item->PrimaryCaption.contains(QStringLiteral("%UDAJE.JMENO%"))) name = &text;
  }
  if (families.size() > 1)
    problems << QStringLiteral("více rodin písma: %1").arg(families.join(QStringLiteral(", ")));
  if (name) {
    const int nameSize = CaptionFont(*name->Item, false).Size;
    for (const TText& text : aTexts)
      if (&text != name && CaptionFont(*text.Item, false).Size >= nameSize)
        problems << QStringLiteral("%1: písmo %2 není menší než jméno (%3)")
                        .arg(text.Item->DisplayName())
                        .arg(CaptionFont(*text.Item, false).Size)
                        .arg(nameSize);
  }
  const auto sizeOf = [&aTexts](const char* aStyle) {
    for (const TText& text : aTexts)
      if (text.Item->PrimaryFontStyle.trimmed() == QLatin1String(aStyle))
        return std::pair(text.Item, SetSize(*text.Item));
    return std::pair<const TDrawObject*, int>(nullptr, 0);
  };
  const auto [notice, noticeSize] = sizeOf("Oznameni");
  const auto [farewell, farewellSize] = sizeOf("Rozlouceni");
  if (notice && farewell && noticeSize != farewellSize)
    problems << QStringLiteral("%1 (%2) a %3 (%4): oznámení a rozloučení různě velké")
                    .arg(notice->DisplayName())
                    .arg(noticeSize)
                    .arg(farewell->DisplayName())
                    .arg(farewellSize);
  return problems;
}

// A frame is drawn opaque and neutral; a line darker than mid grey is meant
// black and is pure black (a near-black prints as a muddy grey).
QString FrameColourProblem(TColor32 aColour) {
  const int a = int(aColour >> 24), r = int(aColour >> 16) & 0xFF, g = int(aColour >> 8) & 0xFF,
            b = int(aColour) & 0xFF;
  if (a != 0xFF || r != g || g != b || (r > 0 && r < 0x80))
    return QStringLiteral("barva rámečku %1 není černá ani šedá").arg(aColour, 8, 16, QChar(u'0'));
  return {};
}

// The problems of one filled design, one line each.
QStringList CheckTypography(TKalenoDrawer& aDrawer) {
  QStringList problems;
  QList<TText> texts;
  QRect inner(0, 0, aDrawer.InnerWidth(), aDrawer.InnerHeight());
  QList<const TDrawObject*> framePictures;
  for (const TDrawObject* item : aDrawer.DrawList()) {
    if (!item->Visible) continue;
    if (item->LayerIndex == 1 && item->ClassType() == TFrame::StaticClass()) {
      // Its lines are drawn inwards from its rectangle.
      const int line = int(std::ceil(0.8 * (std::abs(item->OutSize) + 1)));
      inner &= item->DrawRectangle(0, 0).adjusted(line, line, -line, -line);
    }
    if (item->LayerIndex == 1 && item->ClassType() == TImageObject::StaticClass())
      framePictures << item;
    if (item->LayerIndex == 1 && item->ClassType() != TImageObject::StaticClass())
      if (const QString colour = FrameColourProblem(item->Color); !colour.isEmpty())
        problems << QStringLiteral("%1: %2").arg(item->DisplayName(), colour);
    if (item->ClassType() != TTextObject::StaticClass()) continue;
    const QRect drawn = DrawnTextRect(*item);
    if (drawn.isEmpty()) continue;
    texts << TText{item, drawn};
    const double points = CaptionFont(*item, false).Size * kPrintPointsPerSize;
    if (points < kMinPrintPoints - 1e-9)
      problems << QStringLiteral("%1: písmo %2 pt").arg(item->DisplayName()).arg(points, 0, 'f', 1);
    const QRect box = item->DrawRectangle(0, 0);
    if (!box.adjusted(-1, -1, 1, 1).contains(drawn))
      problems << QStringLiteral("%1: text %2 mimo položku %3")
                      .arg(item->DisplayName(), QString::fromStdString(Describe(drawn)),
                           QString::fromStdString(Describe(box)));
  }
  // A margin of at least 10 mm inside the frame.
  inner.adjust(kMinMargin, kMinMargin, -kMinMargin, -kMinMargin);
  for (const TText& text : texts) {
    if (!inner.contains(text.Drawn))
      problems << QStringLiteral("%1: text %2 blíž než 10 mm k okraji rámečku %3")
                      .arg(text.Item->DisplayName(), QString::fromStdString(Describe(text.Drawn)),
                           QString::fromStdString(Describe(inner)));
    for (const TDrawObject* picture : framePictures)
      if (text.Drawn.intersects(picture->DrawRectangle(0, 0)))
        problems << QStringLiteral("%1: text pod obrázkem rámečku %2")
                        .arg(text.Item->DisplayName(), picture->DisplayName());
  }
  problems << TypeProblems(texts);
  for (qsizetype i = 0; i < texts.size(); ++i)
    for (qsizetype j = i + 1; j < texts.size(); ++j)
      if (texts[i].Drawn.intersects(texts[j].Drawn)) {
        const QRect common = texts[i].Drawn & texts[j].Drawn;
        problems << QStringLiteral("%1 a %2: texty se překrývají o %3 x %4")
                        .arg(texts[i].Item->DisplayName(), texts[j].Item->DisplayName())
                        .arg(common.width())
                        .arg(common.height());
      }
  return problems;
}

class TypographyCheck : public ::testing::Test {
protected:
  static void SetUpTestSuite() { EnsureGuiApplication(); }
  void SetUp() override { ASSERT_TRUE(library.LoadFromFile(kData + "Library.xml")); }
  TParteLibrary library;
};

// Designs that do not pass yet; their problems are printed, not hidden.
const QStringList kKnownFailing = {};

// Copies the survivors (layer 4) of a design file into a style design, as the
// editor's survivors chooser does.
void AddSurvivors(TKalenoDrawer& aDrawer, const QString& aFile) {
  TKalenoDrawer source;
  ASSERT_TRUE(source.LoadFromFile(aFile)) << aFile.toStdString();
  for (const TDrawObject* item : source.DrawList())
    if (item->LayerIndex == 4) aDrawer.Add(item->ClassType(), true)->Assign(*item);
}

bool HasLayer(const TKalenoDrawer& aDrawer, int aLayer) {
  return std::any_of(aDrawer.DrawList().begin(), aDrawer.DrawList().end(),
                     [aLayer](const TDrawObject* i) { return i->LayerIndex == aLayer; });
}

TEST_F(TypographyCheck, BundledDesignsAndSamples) {
  // A notice to check: a design or sample, or a style with a survivors design.
  struct TNotice {
    QString File, Survivors;
  };
  QList<TNotice> notices;
  QDirIterator it(kData + "Template", {QStringLiteral("*.kaleno")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) notices.push_back({it.next(), {}});
  for (const QString& sample :
       QDir(kData + "Vzory").entryList({QStringLiteral("*.kaleno")}, QDir::Files, QDir::Name))
    notices.push_back({kData + "Vzory/" + sample, {}});
  std::sort(notices.begin(), notices.end(),
            [](const TNotice& a, const TNotice& b) { return a.File < b.File; });
  ASSERT_GT(notices.size(), 20);
  const auto isIn = [](const QString& aFile, const char* aFolder) {
    return aFile.contains(QStringLiteral("/Template/%1/").arg(QLatin1String(aFolder)));
  };
  const auto landscape = [](const QString& aFile) { return aFile.contains(u"na šířku"); };
  for (qsizetype i = 0, n = notices.size(); i < n; ++i)
    if (isIn(notices[i].File, "Styly"))
      for (qsizetype j = 0; j < n; ++j)
        if (isIn(notices[j].File, "Pozustali") &&
            landscape(notices[i].File) == landscape(notices[j].File))
          notices.push_back({notices[i].File, notices[j].File});

  const std::pair<const char*, QMap<QString, QString>> dataSets[] = {{"krátké údaje", ShortData()},
                                                                     {"dlouhé údaje", LongData()}};
  QStringList failing;
  for (const TNotice& notice : notices) {
    QString design = QDir(kData).relativeFilePath(notice.File);
    if (!notice.Survivors.isEmpty())
      design += " + " + QFileInfo(notice.Survivors).completeBaseName();
    for (const auto& [dataName, data] : dataSets) {
      // As bundled, and with its flowing texts spread by "Rozložit obsah".
      for (const bool distributed : {false, true}) {
        TKalenoDrawer drawer;
        ASSERT_NO_THROW(drawer.LoadFromFile(notice.File)) << design.toStdString();
        if (!notice.Survivors.isEmpty()) AddSurvivors(drawer, notice.Survivors);
        NoticeTextVariablesFromValues(data, drawer, &library);
        if (distributed) {
          drawer.SetEditing(true);
          if (!DistributeFlowItems(drawer)) continue;
        }
        QStringList problems = CheckTypography(drawer);
        // A style on its own leaves the survivors' place empty.
        if (HasLayer(drawer, 4) || !HasLayer(drawer, 2)) problems << FlowGapProblems(drawer);
        if (problems.isEmpty()) continue;
        if (!failing.contains(design)) failing << design;
        const std::string report = (design + " (" + QString::fromUtf8(dataName) +
                                    (distributed ? QStringLiteral(", rozloženo") : QString()) +
                                    "):\n  " + problems.join(QStringLiteral("\n  ")))
                                       .toStdString();
        if (kKnownFailing.contains(design))
          std::cout << "[známá chyba] " << report << "\n";
        else
          ADD_FAILURE() << report;
      }
    }
  }
  for (const QString& known : kKnownFailing)
    EXPECT_TRUE(failing.contains(known))
        << known.toStdString() << " passes now: take it off the list";
}

} // namespace
