/*
 * Implements the multi-line editor: a QPlainTextEdit subclass forwards keys, double clicks, focus
 * loss, painting and resizes to its TNiceEditor owner, which holds the text, bookmarks, search,
 * replace, indenting and word completion. MemoKeyPress sees each key before the text box does, and
 * a true result keeps the box's own handling from running. Search and replace work by moving the
 * box's text cursor, so each step starts from the current selection or caret. The last search text
 * and direction live in one process-wide TNiceSearchState, which the dialogs write and F3 reads.
 */
#include "ui/controls/nice_editor.h"

#include "ui/controls/nice_search.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// The digit of Ctrl(+Shift)+0..9, also when Shift turned it into a symbol on
// the keyboard's layout; -1 for other keys.
int BookmarkDigit(int aKey) {
  // Key codes for the digits are consecutive, so for example Key_7 minus Key_0 gives 7.
  if (aKey >= Qt::Key_0 && aKey <= Qt::Key_9) return aKey - Qt::Key_0;
  // Each symbol sits at the index of the digit that gives it under Shift, so Ctrl+Shift+2 arriving
  // as Key_At yields 2 and Key_ParenRight yields 0.
  static constexpr int kShifted[] = {Qt::Key_ParenRight,  Qt::Key_Exclam,    Qt::Key_At,
                                     Qt::Key_NumberSign,  Qt::Key_Dollar,    Qt::Key_Percent,
                                     Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,
                                     Qt::Key_ParenLeft};
  for (int i = 0; i < 10; ++i)
    if (kShifted[i] == aKey) return i;
  return -1;
}

// Characters of a completion word, and the same set WordBeforeCaret scans back over.
bool IsWordChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_';
}

} // namespace

// A function-local static, so every editor reads and writes the same search and it is created on
// first use.
TNiceSearchState& NiceSearchState() {
  static TNiceSearchState state;
  return state;
}

TNiceMemoBox::TNiceMemoBox(TNiceEditor* aOwner) : QPlainTextEdit(aOwner), fOwner(aOwner) {}

void TNiceMemoBox::keyPressEvent(QKeyEvent* e) {
  // A true result from the owner means it consumed the key, so QPlainTextEdit never inserts or
  // acts on it.
  if (!fOwner->MemoKeyPress(e)) QPlainTextEdit::keyPressEvent(e);
}

void TNiceMemoBox::focusOutEvent(QFocusEvent* e) {
  QPlainTextEdit::focusOutEvent(e);
  // Focus that leaves for a popup, such as a combo list or the completion window, does not count
  // as leaving the editor, so OnExit stays silent.
  if (e->reason() != Qt::PopupFocusReason)
    fOwner->Guarded([this] { Q_EMIT fOwner->OnExit(fOwner); });
}

void TNiceMemoBox::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!fOwner->HandleDoubleClick()) QPlainTextEdit::mouseDoubleClickEvent(e);
}

void TNiceMemoBox::paintEvent(QPaintEvent* e) {
  QPlainTextEdit::paintEvent(e);
  // An empty caption draws nothing, and the check comes before a painter is opened.
  const QString caption = fOwner->ShownInnerCaption();
  if (caption.isEmpty()) return;
  // Faded in the lower right corner; with Hiding only while the box is empty.
  if (fOwner->CaptionOptions().Hiding && !document()->isEmpty()) return;
  QPainter p(viewport());
  const QColor color = fOwner->CaptionOptions().FontColor.isValid()
                           ? fOwner->CaptionOptions().FontColor
                           : palette().color(QPalette::PlaceholderText);
  p.setPen(color);
  // Inset by 4 pixels on the sides and 2 at the top and bottom, so the text keeps clear of the
  // viewport edge.
  const QRect area = viewport()->rect().adjusted(4, 2, -4, -2);
  const Qt::Alignment align = fOwner->CaptionOptions().Hiding ? (Qt::AlignLeft | Qt::AlignTop)
                                                              : (Qt::AlignRight | Qt::AlignBottom);
  p.drawText(area, align, caption);
}

void TNiceMemoBox::resizeEvent(QResizeEvent* e) {
  QPlainTextEdit::resizeEvent(e);
  // Each resize re-places the side buttons and the right margin kept free for them.
  fOwner->LayoutButtons();
}

TNiceEditor::TNiceEditor(QWidget* aParent) : TCustomNiceEditor(aParent) {
  // A value of -1 marks a bookmark as unset, and GotoBookmark refuses any negative entry.
  fBookmarks.fill(-1);
  fEnterIsTab = false;
  fMemo = new TNiceMemoBox(this);
  // Tab stays in the text, so with no selection a plain Tab reaches QPlainTextEdit and inserts a
  // tab character.
  fMemo->setTabChangesFocus(false);
  // The strip of the side buttons has the colour of the text area.
  fMemo->setBackgroundRole(QPalette::Base);
  fMemo->setAutoFillBackground(true);
  SetBox(fMemo);
  // Edits made by the user and by setPlainText both reach BoxTextChanged.
  connect(fMemo, &QPlainTextEdit::textChanged, this, [this] { BoxTextChanged(); });
}

TNiceEditor::~TNiceEditor() = default;

QString TNiceEditor::BoxText() const {
  return fMemo->toPlainText();
}

void TNiceEditor::SetBoxText(const QString& aText) {
  QString text = aText;
  // Windows pairs are replaced first, then any lone CR, so "a\r\nb\rc" becomes "a\nb\nc" and never
  // "a\n\nb".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  // setPlainText clears the undo history and moves the caret, so equal text is left untouched.
  if (fMemo->toPlainText() != text) fMemo->setPlainText(text);
}

QString TNiceEditor::Text() const {
  return BoxText();
}
void TNiceEditor::SetText(const QString& aText) {
  SetBoxText(aText);
}
QStringList TNiceEditor::Lines() const {
  // An empty text still gives one empty line.
  return BoxText().split(u'\n');
}

bool TNiceEditor::WordWrap() const {
  return fMemo->lineWrapMode() != QPlainTextEdit::NoWrap;
}
void TNiceEditor::SetWordWrap(bool b) {
  fMemo->setLineWrapMode(b ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}
bool TNiceEditor::UndoEnabled() const {
  return fMemo->isUndoRedoEnabled();
}
void TNiceEditor::SetUndoEnabled(bool b) {
  fMemo->setUndoRedoEnabled(b);
}

void TNiceEditor::ApplyReadOnly() {
  fMemo->setReadOnly(fReadOnly);
}

void TNiceEditor::LayoutButtons() {
  // Returns while the memo box is not yet created.
  if (!fMemo) return;
  // The button height is the font's line height plus 4, at least 16: a 13-pixel line gives 17.
  const int h = std::max(fMemo->fontMetrics().height() + 4, 16);
  const int frame = fMemo->frameWidth();
  const int used = PlaceCisButtons(frame + 1, frame + 1, h);
  // The width PlaceCisButtons reports becomes the viewport's right margin, so text never runs
  // under the buttons.
  fMemo->SetRightMargin(used);
}

bool TNiceEditor::MemoKeyPress(QKeyEvent* e) {
  const int key = e->key();
  // The keypad flag is dropped, so Ctrl+7 on the numeric keypad matches the same cases as on the
  // main row.
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  // The base class gets the first chance; when it consumes the key, nothing below runs.
  if (HandleKeyFirst(key, mods)) return true;
  const bool ctrl = mods == Qt::ControlModifier;
  const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
  const bool shift = mods == Qt::ShiftModifier;
  const bool editable = !fReadOnly;
  // Mixing in any further modifier, such as Alt, keeps the key out of the bookmark handling.
  if ((ctrl || ctrlShift) && BookmarkDigit(key) >= 0) {
    if (ctrlShift)
      SetBookmark(BookmarkDigit(key));
    else
      GotoBookmark(BookmarkDigit(key));
    return true;
  }
  if (ctrl) {
    switch (key) {
    case Qt::Key_Insert:
      fMemo->copy();
      return true;
    case Qt::Key_Y:
      // Returns true even when read-only, so the key is swallowed rather than handed to the box.
      if (editable) fMemo->redo();
      return true;
    case Qt::Key_F:
      ShowSearchDialog();
      return true;
    case Qt::Key_R:
      if (editable) ShowReplaceDialog();
      return true;
    case Qt::Key_F11:
      ToggleFullScreen();
      return true;
    case Qt::Key_Space:
      if (editable && fAutoFillEnabled) AutoFill();
      return true;
    default:
      break;
    }
  }
  if (ctrlShift && editable && (key == Qt::Key_I || key == Qt::Key_U)) {
    IndentSelection(key == Qt::Key_U);
    return true;
  }
  if (shift && key == Qt::Key_Delete && editable) {
    fMemo->cut();
    return true;
  }
  if (shift && key == Qt::Key_Insert && editable) {
    fMemo->paste();
    return true;
  }
  if (fAutoSearching && key == Qt::Key_F3 && (mods == Qt::NoModifier || shift)) {
    SearchAgain(shift);
    return true;
  }
  // Tab or Shift+Tab with a selection indents whole lines instead of replacing the selection with
  // a tab.
  if (editable && fMemo->textCursor().hasSelection() &&
      ((key == Qt::Key_Tab && mods == Qt::NoModifier) || key == Qt::Key_Backtab)) {
    IndentSelection(key == Qt::Key_Backtab);
    return true;
  }
  if (fEnterIsTab && mods == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
    focusNextChild();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Search and replace

bool TNiceEditor::SearchText(const QString& aWhat, bool bBackwards, bool bFromStart) {
  // An empty search text is never searched and counts as no hit.
  if (aWhat.isEmpty()) return false;
  QTextCursor from = fMemo->textCursor();
  if (bFromStart) {
    from.movePosition(bBackwards ? QTextCursor::End : QTextCursor::Start);
  } else {
    // Forward searches start behind the selection and backward ones before it, so the hit already
    // selected is not found again.
    const int pos = bBackwards ? from.selectionStart() : from.selectionEnd();
    from.setPosition(pos);
  }
  const QTextCursor hit = fMemo->document()->find(
      aWhat, from, bBackwards ? QTextDocument::FindBackward : QTextDocument::FindFlags());
  if (hit.isNull()) return false;
  // A fresh cursor puts the anchor at the hit's start and the caret at its end, whatever the
  // direction.
  QTextCursor select(fMemo->document());
  select.setPosition(hit.selectionStart());
  select.setPosition(hit.selectionEnd(), QTextCursor::KeepAnchor);
  fMemo->setTextCursor(select);
  fMemo->ensureCursorVisible();
  return true;
}

bool TNiceEditor::SearchAgain(bool bReverse) {
  const TNiceSearchState& state = NiceSearchState();
  if (state.Text.isEmpty()) return false;
  // The remembered direction is flipped by bReverse: stored Backwards=true with Shift+F3 searches
  // forwards.
  const bool backwards = state.Backwards != bReverse;
  // When nothing is left in that direction, a second search wraps to the start (or end) of the
  // text.
  return SearchText(state.Text, backwards, false) || SearchText(state.Text, backwards, true);
}

bool TNiceEditor::ReplaceNext(const QString& aWhat, const QString& aWith, bool bBackwards,
                              bool bFromStart) {
  if (aWhat.isEmpty() || fReadOnly) return false;
  QTextCursor cursor = fMemo->textCursor();
  // The selection counts as the hit when it equals aWhat ignoring case, matching how SearchText
  // finds it.
  if (!bFromStart && cursor.hasSelection() &&
      cursor.selectedText().compare(aWhat, Qt::CaseInsensitive) == 0) {
    cursor.insertText(aWith);
    // Backwards, the caret goes to the replacement's start, so the next backward search does not
    // find it again.
    if (bBackwards) cursor.setPosition(cursor.position() - int(aWith.size()));
    fMemo->setTextCursor(cursor);
    SearchText(aWhat, bBackwards, false);
    return true;
  }
  if (!SearchText(aWhat, bBackwards, bFromStart)) return false;
  // SearchText has just selected a hit, so this call takes the first branch and recursion stops at
  // one level.
  return ReplaceNext(aWhat, aWith, bBackwards, false);
}

int TNiceEditor::ReplaceAll(const QString& aWhat, const QString& aWith, bool bBackwards,
                            bool bFromStart) {
  if (aWhat.isEmpty() || fReadOnly) return 0;
  QTextCursor edit = fMemo->textCursor();
  // The edit block makes all replacements a single undo step.
  edit.beginEditBlock();
  int count = 0;
  bool first = true;
  // Only the first search may jump to the start or end; later ones continue from the last
  // replacement.
  while (SearchText(aWhat, bBackwards, first && bFromStart)) {
    first = false;
    QTextCursor hit = fMemo->textCursor();
    // Forward, the caret ends behind the inserted text, so replacing "a" with "aa" does not loop.
    hit.insertText(aWith);
    // Continue behind (before) the replacement, so it is never searched again.
    if (bBackwards) hit.setPosition(hit.position() - int(aWith.size()));
    fMemo->setTextCursor(hit);
    ++count;
  }
  edit.endEditBlock();
  return count;
}

void TNiceEditor::ShowSearchDialog() {
  QString proposal = fMemo->textCursor().selectedText();
  // Without a selection, the first line of the clipboard is proposed.
  if (proposal.isEmpty()) proposal = QApplication::clipboard()->text().section(u'\n', 0, 0);
  TNiceSearchDialog dialog(this, false, proposal);
  dialog.SetBackwards(NiceSearchState().Backwards);
  if (dialog.exec() != QDialog::Accepted || dialog.Action() != TNiceSearchDialog::Search) return;
  // The search is remembered before it runs, so F3 repeats it even when this attempt finds
  // nothing.
  NiceSearchState() = {dialog.SearchFor(), dialog.Backwards()};
  if (!SearchText(dialog.SearchFor(), dialog.Backwards(), dialog.FromStart())) QApplication::beep();
}

void TNiceEditor::ShowReplaceDialog() {
  TNiceSearchDialog dialog(this, true, fMemo->textCursor().selectedText());
  dialog.SetBackwards(NiceSearchState().Backwards);
  if (dialog.exec() != QDialog::Accepted) return;
  NiceSearchState() = {dialog.SearchFor(), dialog.Backwards()};
  if (dialog.Action() == TNiceSearchDialog::ReplaceAll)
    ReplaceAll(dialog.SearchFor(), dialog.ReplaceWith(), dialog.Backwards(), dialog.FromStart());
  else if (dialog.Action() == TNiceSearchDialog::Replace)
    ReplaceNext(dialog.SearchFor(), dialog.ReplaceWith(), dialog.Backwards(), dialog.FromStart());
}

// ---------------------------------------------------------------------------
// Lines, bookmarks, full screen

void TNiceEditor::IndentSelection(bool bUnindent) {
  QTextCursor cursor = fMemo->textCursor();
  QTextDocument* doc = fMemo->document();
  const QTextBlock first = doc->findBlock(cursor.selectionStart());
  QTextBlock last = doc->findBlock(cursor.selectionEnd());
  // A selection that ends at the start of a line does not take that line.
  if (cursor.hasSelection() && last.position() == cursor.selectionEnd() && last != first)
    last = last.previous();
  cursor.beginEditBlock();
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    QTextCursor line(b);
    if (bUnindent) {
      const QString text = b.text();
      int remove = 0;
      if (text.startsWith(u'\t'))
        remove = 1;
      else
        while (remove < 2 && remove < text.size() && text[remove] == u' ') ++remove;
      line.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, remove);
      line.removeSelectedText();
    } else {
      line.insertText(QStringLiteral("  "));
    }
    if (b == last) break;
  }
  // All lines change within one undo step.
  cursor.endEditBlock();
  // Keep whole lines selected.
  QTextCursor select(doc);
  select.setPosition(first.position());
  // The block handles still refer to the same lines after the edits, and length minus 1 leaves out
  // the last line's separator.
  select.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
  fMemo->setTextCursor(select);
}

void TNiceEditor::SetBookmark(int aIndex) {
  if (aIndex >= 0 && aIndex < int(fBookmarks.size()))
    fBookmarks[aIndex] = fMemo->textCursor().position();
}

bool TNiceEditor::GotoBookmark(int aIndex) {
  if (aIndex < 0 || aIndex >= int(fBookmarks.size()) || fBookmarks[aIndex] < 0) return false;
  QTextCursor cursor = fMemo->textCursor();
  // The text may have shrunk since, so the offset is clamped to characterCount()-1, the last valid
  // caret position.
  cursor.setPosition(std::min(fBookmarks[aIndex], fMemo->document()->characterCount() - 1));
  fMemo->setTextCursor(cursor);
  fMemo->ensureCursorVisible();
  return true;
}

void TNiceEditor::ToggleFullScreen() {
  fFullScreen = !fFullScreen;
  // With the Window flag the editor leaves its parent's layout as a top-level window, and clearing
  // it embeds it again.
  setWindowFlag(Qt::Window, fFullScreen);
  if (fFullScreen)
    showFullScreen();
  else
    showNormal();
  // Changing the window flag hides the widget, so the show calls above and this focus call bring
  // it back into use.
  fMemo->setFocus();
}

// ---------------------------------------------------------------------------
// Word completion

QString TNiceEditor::WordBeforeCaret() const {
  const QTextCursor cursor = fMemo->textCursor();
  const QString line = cursor.block().text();
  // For "foo bar_1|" the scan stops at the blank and yields "bar_1". Any selection is ignored.
  int end = cursor.positionInBlock();
  int start = end;
  while (start > 0 && IsWordChar(line[start - 1])) --start;
  return line.mid(start, end - start);
}

void TNiceEditor::ReplaceWordBeforeCaret(const QString& aText) {
  QTextCursor cursor = fMemo->textCursor();
  // The selection is dropped, then exactly the word's length is taken to the left, so insertText
  // replaces just that word.
  cursor.clearSelection();
  cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(WordBeforeCaret().size()));
  cursor.insertText(aText);
  fMemo->setTextCursor(cursor);
  fMemo->setFocus(Qt::PopupFocusReason);
}

QStringList TNiceEditor::AutoFillCandidates(const QString& aWord) const {
  QStringList list;
  if (aWord.isEmpty()) return list;
  if (OnAutoFill) {
    try {
      // An exception thrown by the handler is swallowed, and the history words are still added.
      OnAutoFill(const_cast<TNiceEditor*>(this), aWord, list);
    } catch (...) {
    }
  }
  if (fAutoFillHistory) {
    static const QRegularExpression kWords(QStringLiteral("\\w+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    auto it = kWords.globalMatch(BoxText());
    while (it.hasNext()) {
      const QString w = it.next().captured();
      // Only words strictly longer than aWord count, so the typed word itself never appears.
      if (w.size() > aWord.size() && w.startsWith(aWord, Qt::CaseInsensitive)) list << w;
    }
  }
  // The sort is case-insensitive, with ties broken by exact order, so equal words become adjacent
  // for std::unique. "Foo" and "foo" are both kept.
  std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}

bool TNiceEditor::AutoFill() {
  const QString word = WordBeforeCaret();
  const QStringList candidates = AutoFillCandidates(word);
  if (candidates.isEmpty()) return false;
  if (candidates.size() == 1) {
    // A single candidate is inserted at once, without a list.
    ReplaceWordBeforeCaret(candidates.first());
    return true;
  }
  // Created on first use as a child of the editor and reused afterwards.
  if (!fAutoFillWindow) fAutoFillWindow = new TNiceAutoFillWindow(this);
  const QRect caret = fMemo->cursorRect();
  // The list opens at the lower left corner of the caret, in screen coordinates.
  fAutoFillWindow->Open(candidates, fMemo->viewport()->mapToGlobal(caret.bottomLeft()));
  return true;
}
