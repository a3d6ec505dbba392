/*
 * Copies one file over another through QSaveFile, after the checks of ExistingFileRefusesReplace,
 * so the target is either fully replaced or left as it was.
 */
#include "base/file_replace.h"

#include <QFile>
#include <QSaveFile>

bool ReplaceFileWith(const QString& aTarget, const QString& aSource, QString* aError) {
  // Each failure stores its reason only when aError is given, and returns false.
  auto fail = [aError](const QString& aText) {
    if (aError) *aError = aText;
    return false;
  };
  if (!QFileInfo(aSource).isFile()) return fail(QStringLiteral("%1 is no file").arg(aSource));
  if (QFileInfo(aSource).absoluteFilePath() == QFileInfo(aTarget).absoluteFilePath())
    return fail(QStringLiteral("%1 is the file itself").arg(aSource));
  if (ExistingFileRefusesReplace(aTarget))
    return fail(QStringLiteral("Cannot override file %1").arg(aTarget));
  QFile source(aSource);
  if (!source.open(QIODevice::ReadOnly))
    return fail(QStringLiteral("Cannot read %1: %2").arg(aSource, source.errorString()));
  QSaveFile target(aTarget);
  // Without direct-write fallback, QSaveFile does not write the target in place when it cannot
  // write a temporary file beside it.
  target.setDirectWriteFallback(false);
  if (!target.open(QIODevice::WriteOnly))
    return fail(QStringLiteral("Cannot create %1: %2").arg(aTarget, target.errorString()));
  QByteArray block;
  while (!source.atEnd()) {
    // Blocks of 1 MiB are copied one at a time, so large files need not fit in memory.
    block = source.read(1 << 20);
    if (block.isEmpty() && source.error() != QFileDevice::NoError) break;
    if (target.write(block) != block.size()) break;
  }
  if (source.error() != QFileDevice::NoError || !source.atEnd()) {
    target.cancelWriting();
    target.commit(); // removes the temporary file
    return fail(QStringLiteral("Cannot read %1: %2").arg(aSource, source.errorString()));
  }
  if (!target.commit())
    return fail(QStringLiteral("Cannot write %1: %2").arg(aTarget, target.errorString()));
  return true;
}
