// The shipped library's texts keep together what Czech typography never
// splits at a line's end: a one-letter preposition or conjunction and the next
// word, a number and what it counts, a day and its month, a short preposition
// and the time after it. Each such space is a non-breaking one.

#include "library/parte_library.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString kBundled = QStringLiteral(KALENO_SOURCE_DIR "/data/Library.xml");

TEST(BundledLibrarySpaces, NoBreakableSpaceWhereALineMustNotBreak) {
  TParteLibrary library;
  ASSERT_TRUE(library.LoadFromFile(kBundled)) << library.LastError().toStdString();
  struct TRule {
    const char* What;
    QRegularExpression Pattern;
  };
  const TRule rules[] = {
      {"jednopísmenná předložka nebo spojka",
       QRegularExpression(u"(?<![\\w.%])[vkszouaiVKSZOUAI] "_qs,
                          QRegularExpression::UseUnicodePropertiesOption)},
      {"číslo a jednotka",
       QRegularExpression(u"(\\d|%UDAJE\\.VEK(\\.NEDOZITY)?%) (let|roků|hodin)"_qs)},
      {"číslo a procento", QRegularExpression(u"\\d %"_qs)},
      {"den a měsíc",
       QRegularExpression(u"\\b\\d{1,2}\\. (\\d|ledna|února|března|dubna|května|června|července|"
                          u"srpna|září|října|listopadu|prosince)"_qs)},
      {"předložka a čas", QRegularExpression(u"\\b([Vv]e|[Oo]d|[Dd]o) (\\d|%POHREB\\.CAS)"_qs)},
      {"čas a hodiny", QRegularExpression(u"%POHREB\\.CAS(DO)?% hodin"_qs)},
  };
  int texts = 0, bound = 0;
  for (int i = 0; i < library.Count(); ++i) {
    const TLibraryEntry* entry = library.GetEntry(i);
    for (const TKeyedLines* list : {&entry->AllText, &entry->MenText, &entry->FemText})
      for (const TKeyedLine& line : list->Lines()) {
        ++texts;
        bound += line.Text.count(QChar(0x00A0));
        for (const TRule& rule : rules) {
          const QRegularExpressionMatch m = rule.Pattern.match(line.Text);
          EXPECT_FALSE(m.hasMatch())
              << entry->Name.toStdString() << ": " << rule.What << " \""
              << m.captured(0).toStdString() << "\" v \"" << line.Text.toStdString() << "\"";
        }
      }
  }
  // The library does carry its texts with the spaces bound.
  EXPECT_GT(texts, 100);
  EXPECT_GT(bound, 100);
}

} // namespace
