// TfAbout: the About window - the program name, its line, the makers' lines
// and the version; "OK" or any key closes it.
#pragma once

#include <QDialog>

class TfAbout : public QDialog {
  Q_OBJECT
public:
  explicit TfAbout(QWidget* aParent = nullptr);

protected:
  void keyPressEvent(QKeyEvent* aEvent) override;
};

// Shows the About window modally; a failure is logged as "ShowAbout.EXCEPTION".
void ShowAbout(QWidget* aParent);
