/*
 * Adds spelling marks and correction menus to one-line and multi-line text boxes, driven by a
 * TSpellHooks whose Misspelled returns start and length pairs. A line edit gets its marks as
 * input-method text-format attributes, recomputed on each text or caret change; a plain text
 * editor gets a syntax highlighter on its document. Both kinds of box get an event filter that
 * shows the box's standard context menu with proposals, a learn action and a separator added on
 * top whenever the clicked word is reported as misspelled. RemarkSpelling finds these marking
 * objects among the box's children to redraw the marks.
 */
#include "ui/controls/spell_marks.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextCursor>

namespace {

QTextCharFormat SpellFormat() {
  QTextCharFormat format;
  format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
  format.setUnderlineColor(QColor(0xD0, 0x10, 0x10));
  return format;
}

// QLineEdit reads format attribute starts relative to the cursor, hence start minus
// cursorPosition, and hence the marking is redone on every cursor move. A read-only box gets no
// attributes, which clears earlier marks.
void MarkLine(QLineEdit* aBox, const TSpellHooks& aHooks) {
  QList<QInputMethodEvent::Attribute> attributes;
  if (!aBox->isReadOnly())
    for (const auto& [start, length] : aHooks.Misspelled(aBox->text()))
      attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat,
                                                 int(start - aBox->cursorPosition()), int(length),
                                                 SpellFormat());
  // An empty preedit string leaves the text unchanged; the event only replaces the formats shown.
  QInputMethodEvent event(QString(), attributes);
  QCoreApplication::sendEvent(aBox, &event);
}

class TSpellHighlighter : public QSyntaxHighlighter {
public:
  TSpellHighlighter(QTextDocument* aDocument, TSpellHooks aHooks)
      : QSyntaxHighlighter(aDocument), fHooks(std::move(aHooks)) {}

protected:
  // Called per block by QSyntaxHighlighter, so the ranges from Misspelled are relative to the
  // block's text.
  void highlightBlock(const QString& aText) override {
    for (const auto& [start, length] : fHooks.Misspelled(aText))
      setFormat(int(start), int(length), SpellFormat());
  }

private:
  TSpellHooks fHooks;
};

// Starts a word at aPosition: the run of letters, inner hyphens and
// apostrophes round it.
QPair<qsizetype, qsizetype> WordAt(const QString& aText, qsizetype aPosition) {
  const auto inWord = [&](qsizetype i) {
    return i >= 0 && i < aText.size() &&
           (aText[i].isLetterOrNumber() || aText[i] == u'-' || aText[i] == u'\'');
  };
  // Example: in "foo-bar baz" at position 4 the run spreads both ways to start 0 and length 7;
  // between two spaces the length is 0.
  qsizetype start = aPosition, end = aPosition;
  while (inWord(start - 1)) --start;
  while (inWord(end)) ++end;
  return {start, end - start};
}

// The box's own context menu with the proposals on top.
class TSpellMenuFilter : public QObject {
public:
  TSpellMenuFilter(QWidget* aBox, TSpellHooks aHooks)
      : QObject(aBox), fBox(aBox), fHooks(std::move(aHooks)) {}
  const TSpellHooks& Hooks() const { return fHooks; }

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    // Only context menu events are handled; every other event goes on to the box.
    if (aEvent->type() != QEvent::ContextMenu) return false;
    auto* event = static_cast<QContextMenuEvent*>(aEvent);
    if (auto* line = qobject_cast<QLineEdit*>(fBox)) {
      std::unique_ptr<QMenu> menu(line->createStandardContextMenu());
      // The word is taken at the clicked character, not at the caret.
      AddSpellProposals(menu.get(), fHooks, line->text(), line->cursorPositionAt(event->pos()),
                        [line](qsizetype aStart, qsizetype aLength, const QString& aWord) {
                          // Selecting the word first makes insert replace it.
                          line->setSelection(int(aStart), int(aLength));
                          line->insert(aWord);
                        });
      menu->exec(event->globalPos());
      // Returning true keeps the box from opening its own menu as well.
      return true;
    }
    auto* memo = qobject_cast<QPlainTextEdit*>(fBox);
    // For a plain text editor the filter sits on the viewport, so the menu event must come from
    // there.
    if (!memo || aWatched != memo->viewport()) return false;
    std::unique_ptr<QMenu> menu(memo->createStandardContextMenu(event->pos()));
    const QTextCursor at = memo->cursorForPosition(event->pos());
    const QTextBlock block = at.block();
    AddSpellProposals(menu.get(), fHooks, block.text(), at.positionInBlock(),
                      [memo, block](qsizetype aStart, qsizetype aLength, const QString& aWord) {
                        // The ranges are relative to the block, so the block's position is added
                        // to get document positions.
                        QTextCursor c(block);
                        c.setPosition(block.position() + int(aStart));
                        c.setPosition(block.position() + int(aStart + aLength),
                                      QTextCursor::KeepAnchor);
                        c.insertText(aWord);
                        memo->setTextCursor(c);
                      });
    menu->exec(event->globalPos());
    return true;
  }

private:
  QWidget* fBox;
  TSpellHooks fHooks;
};

} // namespace

void AddSpellProposals(QMenu* aMenu, const TSpellHooks& aHooks, const QString& aText,
                       qsizetype aPosition,
                       const std::function<void(qsizetype, qsizetype, const QString&)>& aReplace) {
  if (!aHooks) return;
  const auto [start, length] = WordAt(aText, aPosition);
  if (length <= 0) return;
  bool wrong = false;
  // Proposals are offered only when a reported range matches the word under the click exactly; a
  // range of 0..7 against a word of 0..3 offers nothing.
  for (const auto& [s, l] : aHooks.Misspelled(aText)) wrong = wrong || (s == start && l == length);
  if (!wrong) return;
  const QString word = aText.mid(start, length);
  // Inserting before the menu's first action puts the spelling items above the standard ones, in
  // order; with an empty menu a null position appends them.
  QAction* first = aMenu->actions().isEmpty() ? nullptr : aMenu->actions().front();
  const QStringList proposals = aHooks.Suggest ? aHooks.Suggest(word) : QStringList();
  for (const QString& proposal : proposals) {
    QAction* a = new QAction(proposal, aMenu);
    QFont bold = a->font();
    bold.setBold(true);
    a->setFont(bold);
    QObject::connect(a, &QAction::triggered, aMenu,
                     [aReplace, start = start, length = length, proposal] {
                       aReplace(start, length, proposal);
                     });
    aMenu->insertAction(first, a);
  }
  if (proposals.isEmpty()) {
    QAction* none = new QAction(QStringLiteral("(žádné návrhy)"), aMenu);
    none->setEnabled(false);
    aMenu->insertAction(first, none);
  }
  if (aHooks.Learn) {
    QAction* learn = new QAction(QStringLiteral("Přidat do slovníku"), aMenu);
    // The hooks are copied into the lambda so Learn stays callable after aHooks goes away.
    const auto hooks = aHooks;
    QObject::connect(learn, &QAction::triggered, aMenu, [hooks, word] { hooks.Learn(word); });
    aMenu->insertAction(first, learn);
  }
  // The separator divides the spelling items from the standard menu entries.
  aMenu->insertSeparator(first);
}

void EnableSpellMarks(QLineEdit* aBox, const TSpellHooks& aHooks) {
  if (!aBox || !aHooks) return;
  QPointer<QLineEdit> box(aBox);
  // The QPointer skips marking once the box has been deleted.
  const auto mark = [box, aHooks] {
    if (box) MarkLine(box, aHooks);
  };
  QObject::connect(aBox, &QLineEdit::textChanged, aBox, mark);
  QObject::connect(aBox, &QLineEdit::cursorPositionChanged, aBox, mark);
  aBox->installEventFilter(new TSpellMenuFilter(aBox, aHooks));
  // Marks the text already in the box, before any change arrives.
  mark();
}

void EnableSpellMarks(QPlainTextEdit* aBox, const TSpellHooks& aHooks) {
  if (!aBox || !aHooks) return;
  // The highlighter takes the document as its parent, so the document owns it and no pointer is
  // kept here.
  new TSpellHighlighter(aBox->document(), aHooks);
  aBox->viewport()->installEventFilter(new TSpellMenuFilter(aBox, aHooks));
}

void RemarkSpelling(QWidget* aBox) {
  // The marking objects have no meta-object of their own: found by their C++ type.
  if (auto* line = qobject_cast<QLineEdit*>(aBox)) {
    // Only the first marking filter found is used to mark the line again.
    for (QObject* child : line->children())
      if (const auto* filter = dynamic_cast<const TSpellMenuFilter*>(child))
        return MarkLine(line, filter->Hooks());
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(aBox)) {
    for (QObject* child : memo->document()->children())
      if (auto* highlighter = dynamic_cast<TSpellHighlighter*>(child))
        return highlighter->rehighlight();
  }
}
