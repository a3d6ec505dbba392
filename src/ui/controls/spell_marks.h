// Red wavy underlines under misspelled words in a field, and the proposals
// on the field's context menu.
//
// The controls know no dictionary: a field is given TSpellHooks (which words
// of a text are wrong, what to propose for a word, how to learn a word) and
// marks what the hooks report. EnableSpellMarks on a one-line box formats its
// text through the input method's text formats (a QLineEdit has no other way
// to format parts of its text) again whenever the text or the cursor moves;
// on a multi-line box a highlighter does it. A field without hooks shows
// nothing.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QWidget;

struct TSpellHooks {
  // Start and length of each misspelled word of the text.
  std::function<QList<QPair<qsizetype, qsizetype>>(QStringView)> Misspelled;
  std::function<QStringList(const QString&)> Suggest;
  std::function<void(const QString&)> Learn;
  explicit operator bool() const { return bool(Misspelled); }
};

void EnableSpellMarks(QLineEdit* aBox, const TSpellHooks& aHooks);
void EnableSpellMarks(QPlainTextEdit* aBox, const TSpellHooks& aHooks);
// Marks the text of a box given hooks by EnableSpellMarks again, for hooks
// that have come to know more (a dictionary read later); nothing for another box.
void RemarkSpelling(QWidget* aBox);

// Puts the proposals for the misspelled word at aPosition of aText at the top
// of aMenu ("Přidat do slovníku" last); aReplace puts a proposal in place of
// the word (its start, length, the proposal). Nothing when the word is right.
void AddSpellProposals(QMenu* aMenu, const TSpellHooks& aHooks, const QString& aText,
                       qsizetype aPosition,
                       const std::function<void(qsizetype, qsizetype, const QString&)>& aReplace);
