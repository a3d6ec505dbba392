// Qt's dialogs as the user meets them: the print dialog in Czech (every text it
// shows, its properties dialog included, comes from a translation: a spy
// translator records what the dialogs ask to translate, and a text no
// translation covers that a widget then shows is English on the user's
// screen), and the font dialog starting on the item's own style.
#include "ui_test_support.h"

#include "ui/editor/font_convert.h"
#include "ui/shell/kaleno_application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

class TSpyTranslator : public QTranslator {
public:
  QString translate(const char* aContext, const char* aSource, const char* aDisambiguation,
                    int) const override {
    if (aContext && aSource && *aSource)
      fAsked.insert({QString::fromUtf8(aContext), QString::fromUtf8(aSource),
                     QString::fromUtf8(aDisambiguation ? aDisambiguation : "")});
    return {};
  }
  bool isEmpty() const override { return false; }

  struct TAsked {
    QString Context, Source, Disambiguation;
    friend bool operator==(const TAsked&, const TAsked&) = default;
  };
  struct THash {
    size_t operator()(const TAsked& a) const { return qHash(a.Context + a.Source); }
  };
  mutable std::unordered_set<TAsked, THash> fAsked;
};

// The texts the widgets under aRoot show, with the "&" of their shortcuts taken out.
QSet<QString> ShownTexts(QWidget* aRoot) {
  QSet<QString> texts;
  const auto add = [&texts](QString aText) {
    aText.remove(u'&');
    if (!aText.trimmed().isEmpty()) texts.insert(aText.trimmed());
  };
  QList<QWidget*> widgets = aRoot->findChildren<QWidget*>();
  widgets << aRoot;
  for (QWidget* w : widgets) {
    add(w->windowTitle());
    if (auto* label = qobject_cast<QLabel*>(w)) add(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) add(button->text());
    if (auto* group = qobject_cast<QGroupBox*>(w)) add(group->title());
    if (auto* tabs = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i));
    if (auto* combo = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < combo->count(); ++i) add(combo->itemText(i));
  }
  return texts;
}

TEST(PrintDialog, ShowsNoEnglish) {
  TEditorSandbox box;
  ASSERT_TRUE(TestApp().QtTranslated());
  TSpyTranslator spy;
  QCoreApplication::installTranslator(&spy);
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QStringLiteral("Parte Eva Šťastná"));
  QSet<QString> shown;
  {
    QPrintDialog dialog(&printer);
    dialog.setMinMax(1, 1);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    // The options part and the properties dialog (page, advanced settings).
    QTimer::singleShot(0, &dialog, [&] {
      for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (b->objectName() == u"optionsButton" && b->isVisible()) b->click();
      shown += ShownTexts(&dialog);
      QTimer::singleShot(0, &dialog, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &dialog) {
          shown += ShownTexts(modal);
          qobject_cast<QDialog*>(modal)->reject();
        }
      });
      for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (b->objectName() == u"properties" && b->isEnabled()) b->click();
      dialog.reject();
    });
    dialog.exec();
  }
  QCoreApplication::removeTranslator(&spy);
  ASSERT_FALSE(shown.isEmpty());
  // Names Czech writes as they are: paper sizes, typographic units, "OK".
  const QStringList same = {QStringLiteral("OK"), QStringLiteral("Cicero (CC)"),
                            QStringLiteral("Didot (DD)"), QStringLiteral("Pica (P̸)")};
  QStringList english;
  for (const auto& asked : spy.fAsked) {
    const QString source = QString(asked.Source).remove(u'&').trimmed();
    if (!shown.contains(source) || asked.Context == u"QPageSize" || same.contains(source)) continue;
    const QString czech = QCoreApplication::translate(
        asked.Context.toUtf8().constData(), asked.Source.toUtf8().constData(),
        asked.Disambiguation.isEmpty() ? nullptr : asked.Disambiguation.toUtf8().constData());
    if (czech == asked.Source && source.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))))
      english << asked.Context + u'/' + asked.Source;
  }
  english.sort();
  EXPECT_TRUE(english.isEmpty()) << english.join(QStringLiteral("\n")).toStdString();
}

// The font dialog starts on the item's own style, whatever the face calls it.
TEST(FontDialog, StartsOnTheItemsOwnStyle) {
  TestApp();
  for (const bool bold : {false, true})
    for (const bool italic : {false, true}) {
      TFont font;
      font.Name = QStringLiteral("Times New Roman");
      font.Size = 12;
      font.SetStyle(fsBold, bold);
      font.SetStyle(fsItalic, italic);
      QFontDialog dialog(DialogStartFont(font));
      dialog.setOption(QFontDialog::DontUseNativeDialog);
      const QFont shown = dialog.currentFont();
      EXPECT_EQ(shown.bold(), bold) << "bold " << bold << ", italic " << italic;
      EXPECT_EQ(shown.italic(), italic) << "bold " << bold << ", italic " << italic;
      EXPECT_EQ(FontFromDialog(shown, font).Style, font.Style);
    }
}

} // namespace
