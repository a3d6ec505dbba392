// kaleno-cli: the pieces its commands share.
//
// A command takes its arguments (without the command name) and returns the bytes
// to print on stdout. It reports wrong usage by throwing UsageError (exit 2) and
// bad input by throwing InputError (exit 1); main prints the message on stderr
// and nothing on stdout, so a failed command never leaves half an output.
#pragma once

#include "document/pdf_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class TCustomRuzozaDrawer;
class TKalenoDrawer;

namespace cli {

struct UsageError : std::runtime_error {
  explicit UsageError(const QString& aMessage) : std::runtime_error(aMessage.toStdString()) {}
};

struct InputError : std::runtime_error {
  explicit InputError(const QString& aMessage) : std::runtime_error(aMessage.toStdString()) {}
};

// Loads the notice document aFileName into aDrawer; an InputError
// "cannot read FILE: why" when it cannot be read.
void LoadNotice(TCustomRuzozaDrawer& aDrawer, const QString& aFileName);

// Loads aFileName into aDrawer as render shows it: text variables from
// aAssignments (code, value) through the notice model, or the values saved in
// the notice when there are none; with bOverSaved the assignments change only
// the values they name and the notice's other saved values stay. Pictures
// come from the document itself, then the files it names by an absolute path,
// the picture folders of the data folder, the document's own folder and the
// bundled pictures (picture_finder.h).
void PrepareNotice(TKalenoDrawer& aDrawer, const QString& aFileName,
                   const std::vector<std::pair<QString, QString>>& aAssignments = {},
                   bool bOverSaved = false);

enum class OutputKind { PNG, JPEG, PDF };

// The output a file name asks for by its extension (.png, .jpg/.jpeg, .pdf);
// UsageError for another.
OutputKind OutputKindOf(const QString& aFileName);

// Writes the prepared notice to aOutput: a picture of the whole sheet (one
// pixel per document unit, or aWidth pixels wide keeping the aspect; JPEG at
// aQuality) or one PDF page of the paper's size titled aTitle. The file
// appears whole or not at all. UsageError for a width out of range,
// InputError when it cannot be written.
void WriteNotice(TKalenoDrawer& aDrawer, const QString& aOutput, OutputKind aKind,
                 std::optional<int> aWidth, int aQuality, const QString& aTitle,
                 const TPdfOutput& aPdf = {});

// A command that found what it looks for (privacy-check): aOut goes to stdout
// and the exit code is 3.
struct Findings {
  explicit Findings(QByteArray aOut) : Out(std::move(aOut)) {}
  QByteArray Out;
};
inline constexpr int kFindingsExitCode = 3;

// The version of the notice's content as the program computes it when it
// opens the notice (notice_approval.h).
QString NoticeVersion(TKalenoDrawer& aDrawer);

using CommandFn = QByteArray (*)(const QStringList& aArgs);

struct Command {
  const char* name;
  const char* usage; // one line, after "kaleno-cli "
  CommandFn run;
};

// Every command, declared here and defined in its own cli_<name>.cpp.
QByteArray RunInfo(const QStringList& aArgs);
QByteArray RunConvert(const QStringList& aArgs);
QByteArray RunXml(const QStringList& aArgs);
QByteArray RunEval(const QStringList& aArgs);
QByteArray RunDate(const QStringList& aArgs);
QByteArray RunDecline(const QStringList& aArgs);
QByteArray RunRender(const QStringList& aArgs);
QByteArray RunServe(const QStringList& aArgs);
QByteArray RunValues(const QStringList& aArgs);
QByteArray RunLibrary(const QStringList& aArgs);
QByteArray RunCatalog(const QStringList& aArgs);
QByteArray RunCatalogGenerate(const QStringList& aArgs);
QByteArray RunImage(const QStringList& aArgs);
QByteArray RunCloudServe(const QStringList& aArgs);
QByteArray RunCloudSync(const QStringList& aArgs);
QByteArray RunReleaseSign(const QStringList& aArgs);
QByteArray RunReleasePublish(const QStringList& aArgs);
QByteArray RunUpdateCheck(const QStringList& aArgs);
QByteArray RunBatch(const QStringList& aArgs);
QByteArray RunCompanion(const QStringList& aArgs);
QByteArray RunEnvelopes(const QStringList& aArgs);
QByteArray RunLabels(const QStringList& aArgs);
QByteArray RunProof(const QStringList& aArgs);
QByteArray RunApprove(const QStringList& aArgs);
QByteArray RunPrivacyCheck(const QStringList& aArgs);

} // namespace cli
