/*
 * Tests TNiceEditor, the multi-line field, through its memo box. The tests cover delayed change
 * signals, case-insensitive search and replace with wrap-around, indenting, bookmarks and word
 * completion. The fixture shows a focused editor in an active window. Caret, Selected and CaretPos
 * place and read the memo's text cursor, so searches can start at known positions.
 */
#include "ui/controls/nice_editor.h"
#include "ui/controls/nice_search.h"

#include "test_app.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class NiceEditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureTestApp();
    fWindow = std::make_unique<QWidget>();
    fEditor = new TNiceEditor(fWindow.get());
    fEditor->setGeometry(10, 10, 300, 120);
    fWindow->resize(320, 140);
    fWindow->show();
    fWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWindow.get()));
    fEditor->setFocus();
  }
  // Places the caret (no selection) at aPos.
  void Caret(int aPos) {
    QTextCursor c = fEditor->MemoBox()->textCursor();
    c.setPosition(aPos);
    fEditor->MemoBox()->setTextCursor(c);
  }
  QString Selected() const { return fEditor->MemoBox()->textCursor().selectedText(); }
  int CaretPos() const { return fEditor->MemoBox()->textCursor().position(); }

  std::unique_ptr<QWidget> fWindow;
  TNiceEditor* fEditor = nullptr;
};

// Return inserts a line instead of leaving the field, so "ab", Return and "c" give four changes
// and two lines. The 50 ms late interval lets QTRY_COMPARE see the single delayed signal quickly.
TEST_F(NiceEditorTest, TypingAndDelayedChange) {
  QSignalSpy change(fEditor, &TCustomNiceEditor::OnChange);
  QSignalSpy later(fEditor, &TCustomNiceEditor::OnChangeLater);
  fEditor->SetLateInterval(50);
  TypeText(fEditor->MemoBox(), QStringLiteral("ab"));
  QTest::keyClick(fEditor->MemoBox(), Qt::Key_Return); // a new line, not the next control
  TypeText(fEditor->MemoBox(), QStringLiteral("c"));
  EXPECT_EQ(change.count(), 4);
  EXPECT_EQ(fEditor->Lines(), QStringList({QStringLiteral("ab"), QStringLiteral("c")}));
  QTRY_COMPARE(later.count(), 1);

  // SetInnerText is silent and turns CRLF into LF. Undo followed by redo returns to the same text.
  fEditor->SetInnerText(QStringLiteral("x\r\ny"));
  EXPECT_EQ(fEditor->Text(), QStringLiteral("x\ny"));
  EXPECT_EQ(change.count(), 4);
  QTest::keyClick(fEditor->MemoBox(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(fEditor->MemoBox(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(fEditor->Text(), QStringLiteral("x\ny"));
}

// In "Rose a rosa\nROSE" the caret at 1 is past the "Rose" at 0, and "rosa" differs. The forward
// search therefore selects "ROSE" at 12 to 16. A second search finds nothing more, but with the
// second flag set the search finds the hit at 0.
TEST_F(NiceEditorTest, SearchIgnoresCaseAndWrapsAround) {
  fEditor->SetText(QStringLiteral("Rose a rosa\nROSE"));
  Caret(1);
  ASSERT_TRUE(fEditor->SearchText(QStringLiteral("rose"), false, false));
  EXPECT_EQ(Selected(), QStringLiteral("ROSE"));
  EXPECT_EQ(CaretPos(), 16); // the caret at the end of the hit
  EXPECT_FALSE(fEditor->SearchText(QStringLiteral("rose"), false, false));
  ASSERT_TRUE(fEditor->SearchText(QStringLiteral("rose"), true, false));
  EXPECT_EQ(fEditor->MemoBox()->textCursor().selectionStart(), 0);

  // F3 repeats the remembered search and starts over at the end of the text.
  NiceSearchState() = {QStringLiteral("ros"), false};
  Caret(0);
  QTest::keyClick(fEditor->MemoBox(), Qt::Key_F3);
  QTest::keyClick(fEditor->MemoBox(), Qt::Key_F3);
  EXPECT_EQ(fEditor->MemoBox()->textCursor().selectionStart(), 7);
  QTest::keyClick(fEditor->MemoBox(), Qt::Key_F3);
  QTest::keyClick(fEditor->MemoBox(), Qt::Key_F3);
  EXPECT_EQ(fEditor->MemoBox()->textCursor().selectionStart(), 0);
  QTest::keyClick(fEditor->MemoBox(), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(fEditor->MemoBox()->textCursor().selectionStart(), 12);
}

// Inserted replacements are not searched again, so "x" to "yx" and later to "xx" each replace
// exactly the three original hits. Undo reverses a whole ReplaceAll in one step. With the first
// flag set, the replacement covers the whole text even from a caret at its end.
TEST_F(NiceEditorTest, ReplaceAllIsOneUndoStep) {
  fEditor->SetText(QStringLiteral("aXa\nxx"));
  Caret(0);
  EXPECT_EQ(fEditor->ReplaceAll(QStringLiteral("x"), QStringLiteral("yx"), false, false), 3);
  EXPECT_EQ(fEditor->Text(), QStringLiteral("ayxa\nyxyx"));
  fEditor->MemoBox()->undo();
  EXPECT_EQ(fEditor->Text(), QStringLiteral("aXa\nxx"));

  Caret(6);
  EXPECT_EQ(fEditor->ReplaceAll(QStringLiteral("x"), QStringLiteral("xx"), true, false), 3);
  EXPECT_EQ(fEditor->Text(), QStringLiteral("axxa\nxxxx"));

  fEditor->SetText(QStringLiteral("ab ab ab"));
  Caret(0);
  // Each call replaces the next hit and selects the one after it.
  ASSERT_TRUE(fEditor->ReplaceNext(QStringLiteral("AB"), QStringLiteral("c"), false, false));
  EXPECT_EQ(fEditor->Text(), QStringLiteral("c ab ab"));
  EXPECT_EQ(fEditor->MemoBox()->textCursor().selectionStart(), 2);
  ASSERT_TRUE(fEditor->ReplaceNext(QStringLiteral("AB"), QStringLiteral("c"), false, false));
  EXPECT_EQ(fEditor->Text(), QStringLiteral("c c ab"));
  EXPECT_EQ(Selected(), QStringLiteral("ab"));
}

TEST_F(NiceEditorTest, IndentBookmarksAndKeys) {
  fEditor->SetText(QStringLiteral("a\n b\nc"));
  QTextCursor c = fEditor->MemoBox()->textCursor();
  c.setPosition(0);
  c.setPosition(4, QTextCursor::KeepAnchor); // lines 1 and 2
  fEditor->MemoBox()->setTextCursor(c);
  QTest::keyClick(fEditor->MemoBox(), Qt::Key_Tab);
  EXPECT_EQ(fEditor->Text(), QStringLiteral("  a\n   b\nc"));
  QTest::keyClick(fEditor->MemoBox(), Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(fEditor->MemoBox(), Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(fEditor->Text(), QStringLiteral("a\nb\nc"));

  // Ctrl+Shift+3 stores bookmark 3 at the caret and Ctrl+3 returns to it. Bookmark 4 was never
  // set, so GotoBookmark fails.
  Caret(3);
  QTest::keyClick(fEditor->MemoBox(), Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
  Caret(0);
  QTest::keyClick(fEditor->MemoBox(), Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(CaretPos(), 3);
  EXPECT_FALSE(fEditor->GotoBookmark(4));
}

// Candidates combine the words of the text that start with "mil", regardless of case, with the
// OnAutoFill additions. "milovaný" comes from both sources and is listed once.
TEST_F(NiceEditorTest, WordCompletion) {
  fEditor->SetText(QStringLiteral("Milovaná maminka, milovaný tatínek a mil"));
  fEditor->MemoBox()->moveCursor(QTextCursor::End);
  fEditor->OnAutoFill = [](TNiceEditor*, const QString& aWord, QStringList& aList) {
    aList << aWord + QStringLiteral("ovaný") << QStringLiteral("Milost");
  };
  EXPECT_EQ(fEditor->WordBeforeCaret(), QStringLiteral("mil"));
  EXPECT_EQ(fEditor->AutoFillCandidates(QStringLiteral("mil")),
            QStringList({QStringLiteral("Milost"), QStringLiteral("Milovaná"),
                         QStringLiteral("milovaný")}));

  // Ctrl+Space opens the list of three. Down then Space picks "Milovaná", closes the list and adds
  // a space.
  QTest::keyClick(fEditor->MemoBox(), Qt::Key_Space, Qt::ControlModifier);
  ASSERT_TRUE(fEditor->AutoFillWindow() && fEditor->AutoFillWindow()->isVisible());
  QListWidget* list = fEditor->AutoFillWindow()->List();
  EXPECT_EQ(list->count(), 3);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_FALSE(fEditor->AutoFillWindow()->isVisible());
  EXPECT_TRUE(fEditor->Text().endsWith(QStringLiteral(" a Milovaná ")));

  // A single candidate replaces the word at once.
  fEditor->OnAutoFill = nullptr;
  fEditor->SetAutoFillHistory(true);
  TypeText(fEditor->MemoBox(), QStringLiteral("tat"));
  QTest::keyClick(fEditor->MemoBox(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_TRUE(fEditor->Text().endsWith(QStringLiteral("Milovaná tatínek")));
}

} // namespace
