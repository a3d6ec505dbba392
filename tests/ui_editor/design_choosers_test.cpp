// The layer designs on the real editor: the choosers of "Vzhled" show, after
// a notice is opened again, the designs it was made of; a design taken over
// from another document forgets them; "Vlož jinou vrstvu" on " Editace "
// offers the designs of the current layer and replaces that layer; "Dokument"
// offers where the design comes from.
#include "ui_test_support.h"

#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "ui/controls/nice_edit.h"
#include "ui/editor/item_edit_panel.h"
#include "ui/editor/parte_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DesignChoosers : public testing::Test {
protected:
  void SetUp() override {
    const QString from = QStringLiteral(KALENO_SOURCE_DIR "/data/Template");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      const QString to = box.Root() + QStringLiteral("Template") + file.mid(from.size());
      QDir().mkpath(QFileInfo(to).path());
      QFile::copy(file, to);
    }
    QDir().mkpath(box.Root() + QStringLiteral("Parte"));
    form = ShowEditor(box);
    ASSERT_TRUE(form);
    form->Commands().SetNewKalenoPending(false);
    ASSERT_TRUE(form->LoadFromFile(box.Sample(), false));
    form->processTimers();
  }

  QComboBox* Chooser(const char* aName) {
    return form->findChild<QComboBox*>(QString::fromLatin1(aName));
  }
  // Picks an entry of a chooser as the user does.
  void Choose(QComboBox* aChooser, const QString& aDesign) {
    const int at = aChooser->findText(aDesign);
    ASSERT_GT(at, 0) << aDesign.toStdString();
    aChooser->setCurrentIndex(at);
    Q_EMIT aChooser->activated(at);
    form->processTimers();
  }
  int ItemsInLayer(int aLayer) {
    int n = 0;
    for (const TDrawObject* item : form->Painter()->DrawList()) n += item->LayerIndex == aLayer;
    return n;
  }

  TEditorSandbox box;
  std::unique_ptr<TfParteForm> form;
};

} // namespace

TEST_F(DesignChoosers, ANoticeOpenedAgainShowsTheDesignsItWasMadeOf) {
  QComboBox* frame = Chooser("eDesignVrstvaRamecek");
  QComboBox* style = Chooser("eDesignVrstvaStyl");
  QComboBox* survivors = Chooser("eDesignVrstvaPozustali");
  ASSERT_TRUE(frame && style && survivors);
  EXPECT_EQ(style->currentText(), QString()) << "the sample records no designs";
  Choose(frame, QStringLiteral("Rámeček s vavřínem"));
  Choose(style, QStringLiteral("Styl šedý"));
  EXPECT_GT(ItemsInLayer(2), 0);

  const QString saved = box.Root() + QStringLiteral("Parte/novakova.kaleno");
  ASSERT_TRUE(form->SaveToFile(saved, true, false));
  ASSERT_TRUE(form->LoadFromFile(box.Sample(), false));
  form->processTimers();
  EXPECT_EQ(frame->currentText(), QString());
  EXPECT_EQ(style->currentText(), QString());

  ASSERT_TRUE(form->LoadFromFile(saved, false));
  form->processTimers();
  EXPECT_EQ(frame->currentText(), QStringLiteral("Rámeček s vavřínem"));
  EXPECT_EQ(style->currentText(), QStringLiteral("Styl šedý"));
  EXPECT_EQ(survivors->currentText(), QString());

  // A design taken over from another document is none of those designs.
  box.OpenFileAnswer = box.BundledSample(QStringLiteral("vzor02.kaleno"));
  form->bLoadDesignClick(TfParteForm::TDesignSource::File);
  form->processTimers();
  EXPECT_EQ(frame->currentText(), QString());
  EXPECT_EQ(style->currentText(), QString());
}

TEST_F(DesignChoosers, SwitchLayerOffersTheCurrentLayersDesignsAndReplacesIt) {
  form->SetActivePage(pgEditor);
  form->processTimers();
  auto* button = form->findChild<QAbstractButton*>(QStringLiteral("bEditSwitchLayer"));
  QComboBox* designs = Chooser("eEditSwitchLayer");
  ASSERT_TRUE(button && designs);
  EXPECT_FALSE(designs->isEnabled()) << "closed until the button asks for it";

  // On the background paper the button asks for a layer first ...
  form->Painter()->SetEditingLayer(0);
  button->click();
  EXPECT_FALSE(button->isChecked());
  EXPECT_FALSE(designs->isEnabled());
  // ... and opens the designs of the layer once one is chosen.
  TNiceEdit* layer = form->EditPanel()->Field(u"eEditingLayer");
  ASSERT_TRUE(layer);
  layer->SetItemIndex(1);
  QTest::qWait(300);
  form->processTimers();
  ASSERT_EQ(form->Painter()->EditingLayer(), 1);
  EXPECT_TRUE(button->isChecked());
  ASSERT_TRUE(designs->isEnabled());
  QStringList offered;
  for (int i = 1; i < designs->count(); ++i) offered << designs->itemText(i);
  EXPECT_TRUE(offered.contains(QStringLiteral("Rámeček s vavřínem")));
  EXPECT_FALSE(offered.contains(QStringLiteral("Styl šedý"))) << "a style has no frame";

  const int styleItems = ItemsInLayer(2);
  Choose(designs, QStringLiteral("Rámeček s vavřínem"));
  EXPECT_GT(ItemsInLayer(1), 0);
  EXPECT_EQ(ItemsInLayer(2), styleItems) << "only the current layer is replaced";
  form->SetActivePage(pgDesign);
  form->processTimers();
  EXPECT_EQ(Chooser("eDesignVrstvaRamecek")->currentText(), QStringLiteral("Rámeček s vavřínem"));
}

TEST_F(DesignChoosers, DokumentOffersSamplesTemplatesAndFiles) {
  QMenu* popup = form->DesignPopup();
  ASSERT_TRUE(popup);
  QStringList captions;
  for (const QAction* a : popup->actions()) captions << a->text();
  EXPECT_EQ(captions,
            (QStringList{QStringLiteral("Ze souboru z disku"), QStringLiteral("Z náhledu vzorů"),
                         QStringLiteral("Z náhledu šablon")}));
  // Each one takes over the chosen design and keeps the data.
  form->Values().SetValueByName(u"UDAJE.JMENO", QStringLiteral("Marie Svobodová"));
  const int before = form->Painter()->DrawList().Count();
  box.OpenFileAnswer = box.BundledSample(QStringLiteral("vzor02.kaleno"));
  popup->actions().at(0)->trigger();
  form->processTimers();
  EXPECT_NE(form->Painter()->DrawList().Count(), before);
  EXPECT_EQ(form->Values().FindEditByCode(u"UDAJE.JMENO")->Text, QStringLiteral("Marie Svobodová"));
  EXPECT_TRUE(form->SaveEnabled());
}
