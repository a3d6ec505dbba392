// TfParteWait: the wait window shown while the program works ("Čekejte,
// program pracuje" with the current message and, strictly between 0 and 1, a
// progress bar), and the functions ShowWait / UpdateWait / HideWait that keep
// one such window for the program. While it is open, pending events are
// processed at most every 50 ms, only on the user-interface thread, and user
// input to the other windows is not delivered.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

class TfParteWait : public QWidget {
  Q_OBJECT
public:
  explicit TfParteWait(QWidget* aParent = nullptr);
  void SetState(const QString& aMsg, double aProgress);
  QString Message() const;
  bool ProgressShown() const;

private:
  QLabel* fMessage;
  QProgressBar* fProgress;
};

void ShowWait(const QString& aMsg, double aProgress = 0);
void UpdateWait(const QString& aMsg, double aProgress = 0);
void HideWait();
// The open wait window, or null.
TfParteWait* WaitWindow();
