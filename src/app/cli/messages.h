// kaleno-cli: the words of its messages, in one style for every command.
//
// A message names the file in Czech quotes („parte.kaleno“) and says what is
// wrong with it after a colon: "nelze přečíst „seznam.csv“: soubor neexistuje".
// The reasons are the program's own words, never the system's or a library's
// English text.
#pragma once

#include <QString>

namespace cli {

// The file name as a message shows it: „name“.
QString Quoted(const QString& aFileName);

// Why aFileName cannot be read as a file: "soubor neexistuje", "je to
// složka", "chybí oprávnění ke čtení"; "soubor nelze otevřít" otherwise.
QString ReadProblem(const QString& aFileName);

// Why aFileName cannot be written: "složka … neexistuje", "chybí oprávnění
// k zápisu do složky …", "je to složka"; "zápis se nezdařil" otherwise.
QString WriteProblem(const QString& aFileName);

// A Czech reason given by a library ("Soubor katalogu je poškozený.") as a
// message's part after a colon: first letter small, no closing full stop.
QString Reason(const QString& aText);

// The server's log line aText as the user reads it: a listener started,
// refused or ended, a certificate refused; empty for a line not shown.
QString ServerLogLine(const QString& aText);

// "nelze přečíst „FILE“: REASON" (ReadProblem when aReason is empty).
QString CannotRead(const QString& aFileName, const QString& aReason = {});
// "nelze zapsat „FILE“: REASON" (WriteProblem when aReason is empty).
QString CannotWrite(const QString& aFileName, const QString& aReason = {});

} // namespace cli
