// kaleno-cli eval [--var NAME=VALUE]... TEXT: a text with its placeholders filled.
#include "cli.h"

#include "document/text_values.h"

QByteArray cli::RunEval(const QStringList& aArgs) {
  QStringList variables;
  QStringList texts;
  for (qsizetype i = 0; i < aArgs.size(); ++i) {
    const QString& arg = aArgs[i];
    if (arg == u"--var") {
      if (i + 1 >= aArgs.size()) throw UsageError("--var needs NAME=VALUE");
      const QString assignment = aArgs[++i];
      if (assignment.indexOf(u'=') <= 0)
        throw UsageError("--var needs NAME=VALUE, got: " + assignment);
      variables << assignment;
    } else if (arg.startsWith(u"--var=")) {
      const QString assignment = arg.sliced(6);
      if (assignment.indexOf(u'=') <= 0)
        throw UsageError("--var needs NAME=VALUE, got: " + assignment);
      variables << assignment;
    } else if (arg == u"--") {
      texts << aArgs.mid(i + 1);
      break;
    } else if (arg.startsWith(u"--")) {
      throw UsageError("unknown option: " + arg);
    } else {
      texts << arg;
    }
  }
  if (texts.size() != 1) throw UsageError("expected one TEXT");
  return (EqualizeTextValue(variables, texts.front()) + u'\n').toUtf8();
}
