// The survivors in two columns: of n survivors the first ceil(n / 2) stand on
// the left, the rest on the right, whichever rows the user filled; a document
// printed from a catalogue shows the same columns from its stored values.
#include "document/kaleno_drawer.h"
#include "document/text_object.h"
#include "notice/notice_values.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

QString Row(int aRow, const char* aPart) {
  return QStringLiteral("POZUST%1.%2").arg(aRow, 2, 10, QChar(u'0')).arg(QLatin1String(aPart));
}

TEST(SurvivorColumns, SplitsTheFilledRowsHalfAndHalfRoundingUpOnTheLeft) {
  struct TCase {
    std::vector<int> Filled; // rows with a name
    const char* Left;
    const char* Right;
  };
  const TCase cases[] = {
      {{}, "", ""},
      {{1}, "syn 1", ""},
      {{1, 2, 3, 4, 5}, "syn 1\nsyn 2\nsyn 3", "syn 4\nsyn 5"},
      {{1, 2, 3, 4, 5, 6, 7, 8}, "syn 1\nsyn 2\nsyn 3\nsyn 4", "syn 5\nsyn 6\nsyn 7\nsyn 8"},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       "syn 1\nsyn 2\nsyn 3\nsyn 4\nsyn 5",
       "syn 6\nsyn 7\nsyn 8\nsyn 9\nsyn 10"},
      // An empty row in between takes no line.
      {{1, 2, 4}, "syn 1\nsyn 2", "syn 4"},
  };
  for (const TCase& c : cases) {
    QMap<QString, QString> texts;
    for (int row : c.Filled) {
      texts[Row(row, "VZTAH")] = QStringLiteral(" syn ");
      texts[Row(row, "JMENO")] = QString::number(row);
    }
    const auto [left, right] =
        SurvivorColumns([&texts](const QString& aCode) { return texts.value(aCode); });
    EXPECT_EQ(left, QString::fromUtf8(c.Left)) << c.Filled.size();
    EXPECT_EQ(right, QString::fromUtf8(c.Right)) << c.Filled.size();
  }
}

TEST(SurvivorColumns, FillTheColumnPlaceholdersOfANotice) {
  TKalenoDrawer drawer;
  for (const char16_t* code : kSurvivorColumnCodes)
    drawer.Add<TTextObject>(true)->PrimaryCaption = u'%' + QString::fromUtf16(code) + u'%';
  QMap<QString, QString> values;
  const char* names[] = {"Marie", "Petr", "Jana"};
  for (int row = 1; row <= 3; ++row) {
    values[Row(row, "VZTAH")] = row == 1 ? QStringLiteral("manželka") : QStringLiteral("dítě");
    values[Row(row, "JMENO")] = QString::fromUtf8(names[row - 1]);
  }
  NoticeTextVariablesFromValues(values, drawer, nullptr);
  EXPECT_EQ(drawer.EqualizeTextValue(nullptr, QStringLiteral("%POZUST.SLOUPEC1%")),
            QStringLiteral("manželka Marie\r\ndítě Petr"));
  EXPECT_EQ(drawer.EqualizeTextValue(nullptr, QStringLiteral("%POZUST.SLOUPEC2%")),
            QStringLiteral("dítě Jana"));
}

} // namespace
