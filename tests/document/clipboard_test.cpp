// Clipboard copies of canvas items: a group copied from one document and pasted
// into another keeps every field and stays one group of its own; repeated
// pastes move aside; text that holds no items pastes nothing.
#include "document/clipboard_copy.h"
#include "document/frame.h"
#include "document/kaleno_drawer.h"
#include "document/text_object.h"

#include <gtest/gtest.h>

namespace {

class ClipboardTest : public ::testing::Test {
protected:
  void SetUp() override {
    source.SetEditing(true);
    source.SetEditingLayer(4);
    text = source.Add<TTextObject>(true);
    text->SetBounds(300, 400, 500, 120);
    text->PrimaryCaption = QStringLiteral("Jménem rodiny %UDAJE.JMENO% – 😊");
    text->PrimaryFontStyle = QStringLiteral("JmenemRodiny");
    text->Color = 0x80112233u;
    text->LayerIndex = 4;
    line = source.Add<THorizontalLine>(true);
    line->SetBounds(300, 540, 500, 4);
    line->LayerIndex = 4;
    text->GroupIndex = line->GroupIndex = 3;
    other = source.Add<TCell>(true); // not copied
    other->SetBounds(0, 0, 50, 50);
    source.ChangeSelection(text); // brings the line along
    ASSERT_EQ(source.SelectionCount(), 2);

    target.SetEditing(true);
    target.SetEditingLayer(4);
    TDrawObject* grouped = target.Add<TCell>(true);
    grouped->GroupIndex = 1;
    grouped->LayerIndex = 4;
  }

  TKalenoDrawer source, target;
  TDrawObject *text = nullptr, *line = nullptr, *other = nullptr;
};

TEST_F(ClipboardTest, GroupRoundTripBetweenTwoDocuments) {
  const QString copy = CopySelectionToText(source);
  ASSERT_TRUE(copy.startsWith(QStringLiteral("<RuzozaClipboard"))) << copy.toStdString();

  ASSERT_EQ(PasteItemsFromText(target, copy), 2);
  ASSERT_EQ(target.DrawList().Count(), 3);
  const TDrawObject* pastedText = target.DrawList()[1];
  const TDrawObject* pastedLine = target.DrawList()[2];
  EXPECT_EQ(pastedText->ClassType(), TTextObject::StaticClass());
  EXPECT_EQ(pastedLine->ClassType(), THorizontalLine::StaticClass());
  EXPECT_EQ(pastedText->PrimaryCaption, text->PrimaryCaption);
  EXPECT_EQ(pastedText->PrimaryFontStyle, text->PrimaryFontStyle);
  EXPECT_EQ(pastedText->Color, text->Color);
  EXPECT_EQ(QRectF(pastedText->X, pastedText->Y, pastedText->Width, pastedText->Height),
            QRectF(300, 400, 500, 120));
  EXPECT_EQ(pastedLine->LayerIndex, 4);
  // One group, and not the group the target document already had.
  EXPECT_GT(pastedText->GroupIndex, 1);
  EXPECT_EQ(pastedText->GroupIndex, pastedLine->GroupIndex);
  EXPECT_EQ(target.SelectionCount(), 2);
  EXPECT_TRUE(target.Selected(pastedText));
  EXPECT_TRUE(target.Selected(pastedLine));

  // The same copy again goes beside the first one, and again further.
  ASSERT_EQ(PasteItemsFromText(target, copy), 2);
  EXPECT_DOUBLE_EQ(target.DrawList()[3]->X, 320);
  EXPECT_DOUBLE_EQ(target.DrawList()[4]->Y, 560);
  EXPECT_NE(target.DrawList()[3]->GroupIndex, pastedText->GroupIndex);
  ASSERT_EQ(PasteItemsFromText(target, copy), 2);
  EXPECT_DOUBLE_EQ(target.DrawList()[5]->X, 340);
}

TEST_F(ClipboardTest, CutRemovesAndPasteRestores) {
  const QString copy = CutSelectionToText(source);
  EXPECT_EQ(source.DrawList().Count(), 1);
  EXPECT_EQ(PasteItemsFromText(source, copy), 2);
  EXPECT_EQ(source.DrawList().Count(), 3);
  EXPECT_DOUBLE_EQ(source.DrawList()[1]->X, 300); // the place is free again
}

TEST_F(ClipboardTest, NothingIsPastedFromOtherTextOrOutsideEditing) {
  const QString copy = CopySelectionToText(source);
  for (const QString& foreign :
       {QString(), QStringLiteral("Hluboce zarmouceni oznamujeme"),
        QStringLiteral("<RuzozaClipboard><Item class=\"text\""), QStringLiteral("<a/>")}) {
    SCOPED_TRACE(foreign.toStdString());
    EXPECT_EQ(PasteItemsFromText(target, foreign), 0);
    EXPECT_EQ(target.DrawList().Count(), 1);
  }
  target.SetEditingLayer(0); // the paper layer takes no items
  EXPECT_EQ(PasteItemsFromText(target, copy), 0);
  target.SetEditingLayer(4);
  target.SetEditing(false);
  EXPECT_EQ(PasteItemsFromText(target, copy), 0);
  EXPECT_EQ(target.DrawList().Count(), 1);

  source.SelectNone();
  EXPECT_TRUE(CopySelectionToText(source).isEmpty());
}

} // namespace
