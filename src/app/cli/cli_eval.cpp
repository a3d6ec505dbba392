// kaleno-cli eval [--var NAME=VALUE]... TEXT: a text with its placeholders filled.
#include "cli.h"
#include "messages.h"

#include "document/text_values.h"

QByteArray cli::RunEval(const QStringList& aArgs) {
  QStringList variables;
  QStringList texts;
  for (qsizetype i = 0; i < aArgs.size(); ++i) {
    const QString& arg = aArgs[i];
    if (arg == u"--var") {
      if (i + 1 >= aArgs.size()) throw UsageError("--var potřebuje JMÉNO=HODNOTA");
      const QString assignment = aArgs[++i];
      if (assignment.indexOf(u'=') <= 0)
        throw UsageError("--var potřebuje JMÉNO=HODNOTA, zadáno: " + assignment);
      variables << assignment;
    } else if (arg.startsWith(u"--var=")) {
      const QString assignment = arg.sliced(6);
      if (assignment.indexOf(u'=') <= 0)
        throw UsageError("--var potřebuje JMÉNO=HODNOTA, zadáno: " + assignment);
      variables << assignment;
    } else if (arg == u"--") {
      texts << aArgs.mid(i + 1);
      break;
    } else if (arg.startsWith(u"--")) {
      throw UsageError("neznámá volba " + arg);
    } else {
      texts << arg;
    }
  }
  if (texts.size() != 1) throw UsageError("očekává právě jeden TEXT");
  return (EqualizeTextValue(variables, texts.front()) + u'\n').toUtf8();
}
