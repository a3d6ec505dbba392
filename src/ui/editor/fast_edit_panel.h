// TFastEditPanel: the quick-edit strip above the canvas. It repeats the most
// used fields of the " Editace " page for the first selected item: the primary
// text, the secondary text, the picture name (picture items only) and the
// colour, sharing the strip's width, the colour at the right end.
//
// What it promises:
// - It refills (captions, lists, values) when the first selected item changes
//   or after Forget(); otherwise it only brings the fields it does not have
//   the focus in up to date, so typing is never overwritten.
// - A delayed change of a quick field goes to the big field it mirrors and to
//   the items that were selected when the typing began, unless the value is
//   what the item already holds; one change, one undo step.
#pragma once

#include <QWidget>

#include <vector>

class TCustomRuzozaDrawer;
class TDrawObject;
class TItemEditPanel;
class TNiceEdit;

class TFastEditPanel : public QWidget {
  Q_OBJECT
public:
  TFastEditPanel(TItemEditPanel& aBig, QWidget* aParent);

  // Shows the first selected item of the canvas (all fields disabled without one).
  void Follow(TCustomRuzozaDrawer& aDrawer);
  // The next Follow refills every field.
  void Forget() { fLastFastEditItem = nullptr; }
  // Applies the fields whose delayed change is still pending.
  void CommitPending();
  void SetDrawer(TCustomRuzozaDrawer* aDrawer) { fDrawer = aDrawer; }

  TNiceEdit* eFastInput1 = nullptr; // primary text
  TNiceEdit* eFastInput2 = nullptr; // secondary text
  TNiceEdit* eFastInput3 = nullptr; // picture name
  TNiceEdit* eFastColor = nullptr;  // colour

private:
  struct TMirror {
    TNiceEdit* Fast = nullptr;
    TNiceEdit* Big = nullptr;
    std::vector<TDrawObject*> Items; // selected when the typing began
    bool Armed = false;
    bool Committed = false; // applied ahead of its delay by CommitPending
  };
  TMirror* Mirror(TNiceEdit* aFast);
  void Changed(TNiceEdit* aFast);
  QString ItemValue(const TMirror& aMirror, const TDrawObject& aItem) const;

  TItemEditPanel& fBig;
  TCustomRuzozaDrawer* fDrawer = nullptr;
  std::vector<TMirror> fMirrors;
  // Compared, never followed: the item may be gone.
  const TDrawObject* fLastFastEditItem = nullptr;
};
