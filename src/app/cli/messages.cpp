/*
 * Builds the parts of Czech messages. Quoted marks a file name. ReadProblem and WriteProblem look
 * at the file system to choose a reason. CannotRead and CannotWrite join the two, asking the file
 * system only when the caller gives no reason. Reason and ServerLogLine reshape text from
 * libraries and the server.
 */
#include "messages.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace cli {

QString Quoted(const QString& aFileName) {
  return u'„' + QDir::toNativeSeparators(aFileName) + u'“';
}

// The checks run from the plainest cause on; a missing file is also unreadable, so existence is
// tested first.
QString ReadProblem(const QString& aFileName) {
  const QFileInfo info(aFileName);
  if (!info.exists()) return QStringLiteral("soubor neexistuje");
  if (info.isDir()) return QStringLiteral("je to složka, ne soubor");
  if (!info.isReadable()) return QStringLiteral("chybí oprávnění ke čtení");
  return QStringLiteral("soubor nelze otevřít");
}

QString WriteProblem(const QString& aFileName) {
  const QFileInfo info(aFileName);
  if (info.isDir()) return QStringLiteral("je to složka, ne soubor");
  // The folder is the target's absolute parent, so "out/x.pdf" is judged by the folder out under
  // the working folder.
  const QFileInfo folder(info.absolutePath());
  if (!folder.isDir()) return QStringLiteral("složka %1 neexistuje").arg(Quoted(folder.filePath()));
  if (!folder.isWritable())
    return QStringLiteral("chybí oprávnění k zápisu do složky %1").arg(Quoted(folder.filePath()));
  if (info.exists() && !info.isWritable()) return QStringLiteral("soubor je jen pro čtení");
  return QStringLiteral("zápis se nezdařil");
}

QString Reason(const QString& aText) {
  // "Soubor je poškozený." becomes "soubor je poškozený", while "PDF nelze." keeps its capitals
  // because its second letter is not small.
  QString text = aText.trimmed();
  while (text.endsWith(u'.') || text.endsWith(u'!')) text.chop(1);
  // An abbreviation or a file name at the start keeps its capitals.
  if (text.size() > 1 && text[0].isUpper() && text[1].isLower()) text[0] = text[0].toLower();
  return text;
}

QString ServerLogLine(const QString& aText) {
  // The patterns are built once. "HTTP listening on 8080." captures HTTP and 8080 and gives "HTTP
  // naslouchá na portu 8080.".
  static const QRegularExpression listening(QStringLiteral("^(\\w+) listening on (\\d+)\\.$"));
  static const QRegularExpression refused(QStringLiteral("^(\\w+) cannot listen on (\\d+):"));
  static const QRegularExpression ended(
      QStringLiteral("^(?:(\\w+) WebServer|WebServer (\\w+)) ended\\.$"));
  static const QRegularExpression certificate(
      QStringLiteral("^HTTPS: cannot use the certificate (.*) with the key (.*)\\.$"));
  if (const auto m = listening.match(aText); m.hasMatch())
    return QStringLiteral("%1 naslouchá na portu %2.").arg(m.captured(1), m.captured(2));
  if (const auto m = refused.match(aText); m.hasMatch())
    return QStringLiteral("%1 nemůže naslouchat na portu %2 (port je obsazený nebo nepřípustný).")
        .arg(m.captured(1), m.captured(2));
  if (const auto m = ended.match(aText); m.hasMatch())
    return QStringLiteral("%1 server ukončen.")
        .arg(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
  if (const auto m = certificate.match(aText); m.hasMatch())
    return QStringLiteral("HTTPS: certifikát %1 nelze použít s klíčem %2.")
        .arg(Quoted(m.captured(1)), Quoted(m.captured(2)));
  return {};
}

QString CannotRead(const QString& aFileName, const QString& aReason) {
  // arg with both values fills %1 and %2 in one pass, so a % in a file name is not taken for a
  // placeholder.
  return QStringLiteral("nelze přečíst %1: %2")
      .arg(Quoted(aFileName), aReason.isEmpty() ? ReadProblem(aFileName) : aReason);
}

QString CannotWrite(const QString& aFileName, const QString& aReason) {
  return QStringLiteral("nelze zapsat %1: %2")
      .arg(Quoted(aFileName), aReason.isEmpty() ? WriteProblem(aFileName) : aReason);
}

} // namespace cli
