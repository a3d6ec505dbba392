/*
 * A fixed-size, frameless About dialog of centred labels on a dark background, ending with the
 * compiled version and an OK button; any key also closes it. ShowAbout creates the dialog on the
 * stack, runs it modally and sends any exception to the debug log instead of letting it leave.
 */
#include "ui/shell/about.h"

#include "base/app_version.h"
#include "base/debug_log.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfAbout::TfAbout(QWidget* aParent) : QDialog(aParent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("fAbout"));
  // The rule is scoped by object name, so only the dialog itself gets the background and border;
  // every label gets white text.
  setStyleSheet(QStringLiteral(
      "#fAbout { background: #303030; border: 1px solid #808080; } QLabel { color: white; }"));
  auto* col = new QVBoxLayout(this);
  auto* name = new QLabel(QStringLiteral("Kaleno"), this);
  QFont big = name->font();
  big.setPointSize(30);
  name->setFont(big);
  name->setAlignment(Qt::AlignCenter);
  col->addWidget(name);
  auto* line = new QLabel(QStringLiteral("program pro tvorbu parte"), this);
  line->setAlignment(Qt::AlignCenter);
  col->addWidget(line);
  auto* makers = new QLabel(
      QStringLiteral("Tvorba, tisk a správa smutečních oznámení\npro pohřební služby"), this);
  makers->setAlignment(Qt::AlignCenter);
  col->addWidget(makers);
  auto* version = new QLabel(QStringLiteral(" verze %1 ").arg(CompiledVersion()), this);
  version->setAlignment(Qt::AlignCenter);
  col->addWidget(version);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  col->addWidget(ok, 0, Qt::AlignCenter);
  setFixedSize(420, 260);
}

// Every key accepts, Escape included, which would otherwise reject; the caller ignores the result
// either way.
void TfAbout::keyPressEvent(QKeyEvent*) {
  accept();
}

void ShowAbout(QWidget* aParent) {
  try {
    TfAbout about(aParent);
    about.exec();
  } catch (...) {
    DebugLogCurrentException(u"ShowAbout.EXCEPTION");
  }
}
