// TfTextEditor ("Textový editor"): a modal box for writing one longer text,
// such as a poem of the library or the text of a drawing item.
//
// What it promises:
// - It opens centred on its owner's window, at least half as wide and high as
//   that window; when it was closed larger (or elsewhere) earlier in this run,
//   it comes back at that size and place.
// - The box starts with the text, wholly selected when the text is one line.
// - Escape cancels and returns nothing; "OK" returns the text with "\n" line
//   breaks. For single-line use Enter confirms (Shift+Enter still breaks).
#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QPlainTextEdit;

class TfTextEditor : public QDialog {
  Q_OBJECT
public:
  TfTextEditor(QWidget* aOwner, const QString& aHeading, const QString& aText,
               bool bSingleLine = false);

  // The text as typed, line breaks as "\n".
  QString Text() const;
  QPlainTextEdit* Box() const { return eText; }
  QLabel* Heading() const { return lbHeading; }

  // Runs the dialog; the text on OK, nothing when cancelled.
  static std::optional<QString> Execute(QWidget* aOwner, const QString& aHeading,
                                        const QString& aText, bool bSingleLine = false);

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
  void done(int aResult) override;

private:
  void Place(QWidget* aOwner);

  QLabel* lbHeading = nullptr;
  QPlainTextEdit* eText = nullptr;
  bool fSingleLine = false;
};
