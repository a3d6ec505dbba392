// Misspelled words marked in a field, also when the hooks learn their words
// only after the field was filled (a dictionary read in the background).
#include "ui/controls/spell_marks.h"

#include "test_app.h"

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// Hooks that know "pohreb" for wrong once aKnows is set.
TSpellHooks LateHooks(const bool& aKnows) {
  TSpellHooks hooks;
  hooks.Misspelled = [&aKnows](QStringView aText) {
    QList<QPair<qsizetype, qsizetype>> spans;
    if (const qsizetype at = aText.indexOf(u"pohreb"); aKnows && at >= 0) spans.append({at, 6});
    return spans;
  };
  hooks.Suggest = [](const QString&) { return QStringList(); };
  hooks.Learn = [](const QString&) {};
  return hooks;
}

TEST(SpellMarks, WordsKnownLaterAreMarkedWhenTheFieldIsMarkedAgain) {
  EnsureTestApp();
  bool knows = false;
  QPlainTextEdit memo;
  memo.setPlainText(QStringLiteral("Poslední pohreb"));
  EnableSpellMarks(&memo, LateHooks(knows));
  const auto marks = [&] { return memo.document()->firstBlock().layout()->formats().size(); };
  EXPECT_EQ(marks(), 0);
  knows = true;
  RemarkSpelling(&memo);
  ASSERT_EQ(marks(), 1);
  EXPECT_EQ(memo.document()->firstBlock().layout()->formats().front().start, 9);

  QLineEdit line;
  line.resize(200, 30);
  line.setText(QStringLiteral("pohreb"));
  knows = false;
  EnableSpellMarks(&line, LateHooks(knows));
  const QImage before = line.grab().toImage();
  knows = true;
  RemarkSpelling(&line);
  const QImage after = line.grab().toImage();
  const auto reddish = [](const QImage& aImage) {
    int n = 0;
    for (int y = 0; y < aImage.height(); ++y)
      for (int x = 0; x < aImage.width(); ++x) {
        const QColor c = aImage.pixelColor(x, y);
        n += c.red() - c.green() > 60 && c.red() - c.blue() > 60;
      }
    return n;
  };
  EXPECT_EQ(reddish(before), 0);
  EXPECT_NE(before, after);
  EXPECT_GT(reddish(after), 0) << "the wavy underline";
  QLineEdit plain; // a box without hooks is left alone
  RemarkSpelling(&plain);
}

} // namespace
