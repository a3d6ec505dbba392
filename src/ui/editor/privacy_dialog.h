// TPrivacyDialog "Kontrola osobních údajů": the findings of the privacy check
// before the notice is published, one row each with what was found, where,
// why it matters, and the buttons "Odstranit" (takes it out of the notice at
// once, through the remove function) and "Ponechat". "Pokračovat" goes on
// with publishing, "Zrušit" stops it; what was removed stays removed.
#pragma once

#include "notice/privacy_check.h"

#include <QDialog>

#include <functional>
#include <vector>

class TPrivacyDialog : public QDialog {
  Q_OBJECT
public:
  // aRemove takes one finding out of the notice; false when nothing changed.
  TPrivacyDialog(const QString& aPurpose, std::vector<TPrivacyFinding> aFindings,
                 std::function<bool(const TPrivacyFinding&)> aRemove, QWidget* aParent = nullptr);
  int RemovedCount() const { return fRemoved; }

private:
  std::vector<TPrivacyFinding> fFindings;
  std::function<bool(const TPrivacyFinding&)> fRemove;
  int fRemoved = 0;
};

// The dialog shown modally; true when the user goes on.
bool ShowPrivacyDialog(QWidget* aParent, const QString& aPurpose,
                       const std::vector<TPrivacyFinding>& aFindings,
                       const std::function<bool(const TPrivacyFinding&)>& aRemove);
