// kaleno-cli catalog: catalogues of designs.
//   catalog info FILE.katalog            the catalogue and its pages as JSON
//   catalog add CAT.katalog DOC.kaleno... appends pages (a missing CAT is
//                                        created) and saves CAT atomically
//   catalog extract CAT.katalog N OUT    writes page N (from 1) byte for byte
// Nothing is written unless every input could be read.
#include "cli.h"
#include "json_out.h"

#include "base/date_utils.h"
#include "catalog/kaleno_katalog.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

QString DateText(double aDay) {
  return aDay > 0 ? DayNumberToDateTime(aDay).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                  : QString();
}

void Load(TKalenoKatalog& aKatalog, const QString& aFileName) {
  if (!aKatalog.LoadFromFile(aFileName))
    throw cli::InputError(
        QStringLiteral("cannot read %1: %2").arg(aFileName, aKatalog.LastError()));
}

QByteArray Info(const QStringList& aArgs) {
  if (aArgs.size() != 1) throw cli::UsageError("catalog info expects one catalogue file");
  TKalenoKatalog k;
  Load(k, aArgs[0]);
  cli::JsonValue::Array pages;
  for (int i = 1; i <= k.Count(); ++i)
    if (TKalenoKatalogPage* p = k.PageNumber(i))
      pages.push_back(cli::JsonValue::Object{{"caption", p->Caption()},
                                             {"originalFileName", p->PageOriginalFileName()},
                                             {"bytes", int64_t(p->PageData().size())}});
  return cli::JsonValue(cli::JsonValue::Object{{"caption", k.Caption()},
                                               {"author", k.Author()},
                                               {"version", k.Version()},
                                               {"description", k.Popis()},
                                               {"created", DateText(k.CreationDate())},
                                               {"modified", DateText(k.LastModifiedDate())},
                                               {"pages", std::move(pages)}})
      .Dump();
}

QByteArray Add(const QStringList& aArgs) {
  if (aArgs.size() < 2)
    throw cli::UsageError("catalog add expects a catalogue and at least one document");
  TKalenoKatalog k;
  const QString file = aArgs[0];
  if (QFileInfo::exists(file))
    Load(k, file);
  else
    k.SetCaption(QFileInfo(file).completeBaseName());
  for (const QString& doc : aArgs.mid(1)) {
    QString reason;
    TKalenoKatalogPage* page = k.AddPage();
    if (!page->LoadFromFile(doc, &reason))
      throw cli::InputError(QStringLiteral("cannot read %1: %2").arg(doc, reason));
    page->SetTabVisible(true);
  }
  if (!k.SaveToFile(file))
    throw cli::InputError(QStringLiteral("cannot write %1: %2").arg(file, k.LastError()));
  return {};
}

QByteArray Extract(const QStringList& aArgs) {
  if (aArgs.size() != 3)
    throw cli::UsageError("catalog extract expects a catalogue, a page number and an output file");
  bool ok = false;
  const int number = aArgs[1].toInt(&ok);
  if (!ok) throw cli::UsageError("the page number must be a whole number from 1");
  TKalenoKatalog k;
  Load(k, aArgs[0]);
  TKalenoKatalogPage* page = k.PageNumber(number);
  if (!page)
    throw cli::InputError(QStringLiteral("%1 has no page %2 (it has %3 entries)")
                              .arg(aArgs[0])
                              .arg(number)
                              .arg(k.Count()));
  QSaveFile out(aArgs[2]);
  if (!out.open(QIODevice::WriteOnly) || out.write(page->PageData()) != page->PageData().size() ||
      !out.commit())
    throw cli::InputError(QStringLiteral("cannot write %1: %2").arg(aArgs[2], out.errorString()));
  return {};
}

} // namespace

QByteArray cli::RunCatalog(const QStringList& aArgs) {
  if (aArgs.isEmpty()) throw UsageError("catalog expects info, add or extract");
  const QString sub = aArgs[0];
  if (sub == u"info") return Info(aArgs.mid(1));
  if (sub == u"add") return Add(aArgs.mid(1));
  if (sub == u"extract") return Extract(aArgs.mid(1));
  throw UsageError(QStringLiteral("unknown catalog command %1").arg(sub));
}
