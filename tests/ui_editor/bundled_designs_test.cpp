// The bundled designs in the editor: the layer choosers offer the designs made
// for the paper's orientation, and the font styles on "Styly" drive the text
// of a bundled sample.
#include "base/rounding.h"
#include "document/content_flow.h"
#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "document/text_layout.h"
#include "notice/document_commands.h"
#include "ui/editor/font_styles_page.h"
#include "ui/editor/paper_view.h"
#include "ui/editor/parte_form.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>

namespace {

class BundledDesigns : public testing::Test {
protected:
  void SetUp() override {
    // The bundled templates go where the editor looks for them.
    const QString from = QStringLiteral(KALENO_SOURCE_DIR "/data/Template");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      const QString to = box.Root() + QStringLiteral("Template") + file.mid(from.size());
      QDir().mkpath(QFileInfo(to).path());
      QFile::copy(file, to);
    }
  }

  std::unique_ptr<TfParteForm> OpenSample(const QString& aSample) {
    const QString file = box.BundledSample(aSample);
    auto form = ShowEditor(box);
    EXPECT_TRUE(form);
    if (!form) return form;
    form->Commands().SetNewKalenoPending(false);
    EXPECT_TRUE(form->LoadFromFile(file, false));
    form->processTimers();
    return form;
  }

  // The names a chooser offers, without its empty first entry.
  static QStringList Offered(TfParteForm& aForm, const char* aChooser) {
    QStringList names;
    auto* c = aForm.findChild<QComboBox*>(QString::fromLatin1(aChooser));
    EXPECT_TRUE(c) << aChooser;
    for (int i = 1; c && i < c->count(); ++i) names << c->itemText(i);
    return names;
  }

  TEditorSandbox box;
};

// By its name without the marks of a flowing item ("~jmeno" is "jmeno").
TDrawObject* ItemNamed(TKalenoDrawer& aDrawer, const QString& aName) {
  for (TDrawObject* item : aDrawer.DrawList()) {
    QString name = item->Name;
    while (name.startsWith(FlowItemMark)) name.remove(0, 1);
    if (name == aName) return item;
  }
  return nullptr;
}

} // namespace

TEST_F(BundledDesigns, ChoosersOfferTheDesignsMadeForThePapersOrientation) {
  // Opened on the design page, where the choosers are: the sheet and the
  // choosers follow the landscape sample at once.
  auto form = OpenSample(QStringLiteral("vzor05.kaleno"));
  ASSERT_TRUE(form);
  ASSERT_EQ(form->ActivePage(), pgDesign);
  EXPECT_GT(form->PaperView()->width(), form->PaperView()->height());
  struct TCase {
    const char* Chooser;
    const char* Upright;   // one design the upright paper is offered
    const char* Landscape; // and one of the landscape paper
  };
  const TCase cases[] = {
      {"eDesignVrstvaRamecek", "Rámeček jednoduchý", "Rámeček dvojitá linka na šířku"},
      {"eDesignVrstvaStyl", "Styl klasický s fotografií", "Styl s fotografií na šířku"},
      {"eDesignVrstvaPozustali", "Pozůstalí na střed", "Pozůstalí na střed na šířku"},
  };
  for (const bool landscape : {true, false}) {
    if (!landscape) {
      form->ForcePaperSize(2100, 2970, true);
      EXPECT_LT(form->PaperView()->width(), form->PaperView()->height());
    }
    for (const TCase& c : cases) {
      const QStringList offered = Offered(*form, c.Chooser);
      SCOPED_TRACE(testing::Message() << c.Chooser << ": " << offered.join(u", ").toStdString());
      EXPECT_GE(offered.size(), 3);
      EXPECT_TRUE(offered.contains(QString::fromUtf8(landscape ? c.Landscape : c.Upright)));
      for (const QString& name : offered) {
        EXPECT_EQ(name.endsWith(QStringLiteral(" na šířku")), landscape) << name.toStdString();
        EXPECT_FALSE(name.startsWith(QStringLiteral("vzor"))) << name.toStdString();
      }
    }
  }
}

TEST_F(BundledDesigns, ChangingAFontStyleChangesTheSampleAtOnce) {
  auto form = OpenSample(QStringLiteral("vzor05.kaleno"));
  ASSERT_TRUE(form);
  TKalenoDrawer& drawer = *form->Painter();
  TDrawObject* name = ItemNamed(drawer, QStringLiteral("jmeno"));
  TDrawObject* farewell = ItemNamed(drawer, QStringLiteral("rozlouceni"));
  ASSERT_TRUE(name && farewell);
  const TFont farewellBefore = CaptionFont(*farewell, false);

  TFontStylesPage* page = form->FontStylesPage();
  // The user reads the style's Czech name.
  EXPECT_TRUE(page->StyleLabel(QStringLiteral("JmenoPrijmeni"))
                  ->toolTip()
                  .contains(QStringLiteral("Jméno a příjmení")));
  page->FChooseFont = [](QWidget*, const TFont& aFont) -> std::optional<TFont> {
    TFont chosen = aFont;
    chosen.Name = QStringLiteral("Liberation Sans");
    chosen.Size = 40;
    return chosen;
  };
  page->EditStyle(QStringLiteral("JmenoPrijmeni"));
  form->processTimers();

  const TFont now = CaptionFont(*name, false);
  EXPECT_EQ(now.Name, QStringLiteral("Liberation Sans"));
  EXPECT_EQ(now.Size, Rnd(40 * 2.54));
  // The other styles stay as they were.
  EXPECT_EQ(CaptionFont(*farewell, false), farewellBefore);
}
