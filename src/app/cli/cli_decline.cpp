// kaleno-cli decline NAME [--female|--male] [--case 2|3|7]: a full name in the
// genitive, dative and instrumental, as the notice's declined name values give
// it. Without a sex the form of the name decides.
#include "arg_reader.h"
#include "cli.h"
#include "messages.h"

#include "notice/czech_declension.h"

#include <optional>

QByteArray cli::RunDecline(const QStringList& aArgs) {
  std::optional<TNameSex> sex;
  std::optional<TNameCase> nameCase;
  QString name;
  bool haveName = false;
  TArgReader args(aArgs);
  while (args.Next()) {
    if (args.Arg() == u"--female" || args.Arg() == u"--male") {
      if (args.HasInlineValue()) throw UsageError("volba " + args.Arg() + " nemá hodnotu");
      sex = args.Arg() == u"--female" ? TNameSex::Female : TNameSex::Male;
    } else if (args.Arg() == u"--case") {
      const QString value = args.Value().trimmed();
      if (value == u"2")
        nameCase = TNameCase::Genitive;
      else if (value == u"3")
        nameCase = TNameCase::Dative;
      else if (value == u"7")
        nameCase = TNameCase::Instrumental;
      else
        throw UsageError("--case potřebuje 2, 3 nebo 7, zadáno: " + value);
    } else if (args.IsOption()) {
      throw UsageError("neznámá volba " + args.Arg());
    } else {
      if (haveName) throw UsageError("očekává právě jedno JMÉNO");
      name = args.Arg();
      haveName = true;
    }
  }
  if (!haveName || name.trimmed().isEmpty()) throw UsageError("očekává právě jedno JMÉNO");
  const TNameSex s = sex.value_or(GuessNameSex(name));
  if (nameCase) return (DeclineName(name, s, *nameCase) + u'\n').toUtf8();
  QString out;
  out += QStringLiteral("2. pád (koho): ") + DeclineName(name, s, TNameCase::Genitive) + u'\n';
  out += QStringLiteral("3. pád (komu): ") + DeclineName(name, s, TNameCase::Dative) + u'\n';
  out += QStringLiteral("7. pád (s kým): ") + DeclineName(name, s, TNameCase::Instrumental) + u'\n';
  return out.toUtf8();
}
