// Running a poppler command-line tool (pdfinfo, pdftotext, pdftoppm, ...)
// from a test: a missing tool or a failed run is a failed assertion.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// The tool's standard output; its error output into aErrors when given.
inline QString RunTool(const QString& aProgram, const QStringList& aArgs,
                       QString* aErrors = nullptr) {
  if (QStandardPaths::findExecutable(aProgram).isEmpty()) {
    ADD_FAILURE() << aProgram.toStdString() << " is missing (poppler-utils, scripts/setup-deps.sh)";
    return {};
  }
  QProcess process;
  process.start(aProgram, aArgs);
  process.waitForFinished(120000);
  if (aErrors) *aErrors = QString::fromUtf8(process.readAllStandardError());
  EXPECT_EQ(process.exitCode(), 0) << aProgram.toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}
