// TNiceEditor: the labelled multi-line text box. It shares caption, side
// buttons, value code and the OnChange/OnChangeLater notification with the
// one-line field (TCustomNiceEditor) and adds what a text editor needs:
// word wrap, undo and redo, ten bookmarks, search and replace with dialogs,
// indenting of selected lines, full screen and word completion.
//
// Keys: Ctrl+C/Ctrl+Insert copy, Ctrl+X/Shift+Delete cut, Ctrl+V/Shift+Insert
// paste, Ctrl+A all, Ctrl+Z undo, Ctrl+Y redo, Ctrl+F search, F3/Shift+F3
// search again forwards/backwards, Ctrl+R replace, Ctrl+Shift+I/U and
// Tab/Shift+Tab over a selection indent/unindent, Ctrl+0..9 go to a bookmark,
// Ctrl+Shift+0..9 set it, Ctrl+F11 full screen, Ctrl+Space completion.
//
// Text() gives the lines joined by "\n"; SetText accepts any line breaks.
// The search text and direction are shared by all editors of the program.
#pragma once

#include "ui/controls/custom_nice_editor.h"

#include <QPlainTextEdit>
#include <array>

class TNiceEditor;
class TNiceAutoFillWindow;

class TNiceMemoBox : public QPlainTextEdit {
  Q_OBJECT
public:
  explicit TNiceMemoBox(TNiceEditor* aOwner);
  // Room for the side buttons at the right of the text.
  void SetRightMargin(int aWidth) { setViewportMargins(0, 0, aWidth, 0); }

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  TNiceEditor* fOwner;
};

// The remembered search of all editors.
struct TNiceSearchState {
  QString Text;
  bool Backwards = false;
};
TNiceSearchState& NiceSearchState();

class TNiceEditor : public TCustomNiceEditor {
  Q_OBJECT
public:
  explicit TNiceEditor(QWidget* aParent = nullptr);
  ~TNiceEditor() override;

  QString Text() const override;
  void SetText(const QString& aText) override;
  QStringList Lines() const;
  TNiceMemoBox* MemoBox() const { return fMemo; }

  bool WordWrap() const;
  void SetWordWrap(bool b);
  bool UndoEnabled() const;
  void SetUndoEnabled(bool b);
  bool AutoSearching() const { return fAutoSearching; }
  void SetAutoSearching(bool b) { fAutoSearching = b; }
  bool AutoFillEnabled() const { return fAutoFillEnabled; }
  void SetAutoFillEnabled(bool b) { fAutoFillEnabled = b; }
  bool AutoFillHistory() const { return fAutoFillHistory; }
  void SetAutoFillHistory(bool b) { fAutoFillHistory = b; }
  // Candidates for completing aWord, added to aList.
  std::function<void(TNiceEditor* Sender, const QString& aWord, QStringList& aList)> OnAutoFill;

  // Searches aWhat ignoring case from the caret (or from the start/end of the
  // text with bFromStart); a hit is selected with the caret at its end.
  bool SearchText(const QString& aWhat, bool bBackwards, bool bFromStart);
  // The remembered search once more (bReverse: the other direction); when
  // nothing more is found, once more from the start (end) of the text.
  bool SearchAgain(bool bReverse);
  // Replaces the selected hit (or the next one) and selects the following hit.
  bool ReplaceNext(const QString& aWhat, const QString& aWith, bool bBackwards, bool bFromStart);
  // Every hit from the caret (or the text's start/end) in that direction, as one
  // undo step; the number of replacements.
  int ReplaceAll(const QString& aWhat, const QString& aWith, bool bBackwards, bool bFromStart);
  // The dialogs "Vyhledat..." and "Nahradit...".
  void ShowSearchDialog();
  void ShowReplaceDialog();

  // Selected lines moved right by two blanks or left by up to two.
  void IndentSelection(bool bUnindent);
  void SetBookmark(int aIndex);
  bool GotoBookmark(int aIndex);
  void ToggleFullScreen();

  // Completes the word before the caret; true when something was offered.
  bool AutoFill();
  QStringList AutoFillCandidates(const QString& aWord) const;
  TNiceAutoFillWindow* AutoFillWindow() const { return fAutoFillWindow; }
  // Replaces the word before the caret by aText (called by the list too).
  void ReplaceWordBeforeCaret(const QString& aText);
  QString WordBeforeCaret() const;

protected:
  void SetBoxText(const QString& aText) override;
  QString BoxText() const override;
  void ApplyReadOnly() override;
  void LayoutButtons() override;

private:
  friend class TNiceMemoBox;
  bool MemoKeyPress(QKeyEvent* e);

  TNiceMemoBox* fMemo = nullptr;
  TNiceAutoFillWindow* fAutoFillWindow = nullptr;
  bool fAutoSearching = true;
  bool fAutoFillEnabled = true;
  bool fAutoFillHistory = true;
  std::array<int, 10> fBookmarks;
  bool fFullScreen = false;
};
