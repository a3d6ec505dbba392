// The typographic check of the bundled designs and samples: each is filled with
// two sets of data (a short name with few survivors; a long name with a title,
// eight survivors and a long funeral place) and its drawn texts are measured.
// The same holds after "Rozložit obsah". No two items' texts overlap, no text runs out of its item,
// past the frame's inner edge or under a picture of the frame, and no text is smaller than 8 pt
// when printed. A failure names the design, the items and the measure.
#include "document/content_flow.h"
#include "document/draw_object.h"
#include "document/frame.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "document/text_layout.h"
#include "library/parte_library.h"
#include "notice/notice_values.h"

#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>

namespace {

const QString kData = QStringLiteral(KALENO_SOURCE_DIR "/data/");

// A canvas unit is 0.1 mm and fonts are set at 96 pixels (units) per inch, so
// a font of s points is printed at s * 96 / 72 * 0.1 mm, in points:
constexpr double kPrintPointsPerSize = 96.0 / 72.0 * 0.1 / (25.4 / 72.0);
constexpr double kMinPrintPoints = 8.0;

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

// The problems of one filled design, one line each.
QStringList CheckTypography(TKalenoDrawer& aDrawer) {
  QStringList problems;
  struct TText {
    const TDrawObject* Item;
    QRect Drawn;
  };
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
  for (const TText& text : texts) {
    if (!inner.contains(text.Drawn))
      problems << QStringLiteral("%1: text %2 za vnitřním okrajem rámečku %3")
                      .arg(text.Item->DisplayName(), QString::fromStdString(Describe(text.Drawn)),
                           QString::fromStdString(Describe(inner)));
    for (const TDrawObject* picture : framePictures)
      if (text.Drawn.intersects(picture->DrawRectangle(0, 0)))
        problems << QStringLiteral("%1: text pod obrázkem rámečku %2")
                        .arg(text.Item->DisplayName(), picture->DisplayName());
  }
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
  static void SetUpTestSuite() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kaleno_notice_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
  }
  void SetUp() override { ASSERT_TRUE(library.LoadFromFile(kData + "Library.xml")); }
  TParteLibrary library;
};

// Designs that do not pass yet; their problems are printed, not hidden.
const QStringList kKnownFailing = {};

TEST_F(TypographyCheck, BundledDesignsAndSamples) {
  QStringList files;
  QDirIterator it(kData + "Template", {QStringLiteral("*.kaleno")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  for (const QString& sample :
       QDir(kData + "Vzory").entryList({QStringLiteral("*.kaleno")}, QDir::Files, QDir::Name))
    files << kData + "Vzory/" + sample;
  files.sort();
  ASSERT_GT(files.size(), 20);

  const std::pair<const char*, QMap<QString, QString>> dataSets[] = {{"krátké údaje", ShortData()},
                                                                     {"dlouhé údaje", LongData()}};
  QStringList failing;
  for (const QString& file : files) {
    const QString design = QDir(kData).relativeFilePath(file);
    for (const auto& [dataName, data] : dataSets) {
      // As bundled, and with its flowing texts spread by "Rozložit obsah".
      for (const bool distributed : {false, true}) {
        TKalenoDrawer drawer;
        ASSERT_NO_THROW(drawer.LoadFromFile(file)) << design.toStdString();
        NoticeTextVariablesFromValues(data, drawer, &library);
        if (distributed) {
          drawer.SetEditing(true);
          if (!DistributeFlowItems(drawer)) continue;
        }
        const QStringList problems = CheckTypography(drawer);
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
