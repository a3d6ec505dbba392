#include "notice/gallery_sample.h"

#include "base/date_utils.h"
#include "document/draw_object.h"
#include "document/ruzoza_drawer.h"
#include "document/text_values.h"
#include "notice/notice_pictures.h"
#include "notice/notice_values.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using TPairs = std::vector<std::pair<QString, QString>>;

enum class TWhat { Name, Dates, Survivors, Places, Family, Arrangement, Photo };

QString WhatInWords(TWhat aWhat) {
  switch (aWhat) {
  case TWhat::Name:
    return QStringLiteral("jméno zesnulého");
  case TWhat::Dates:
    return QStringLiteral("data a časy");
  case TWhat::Survivors:
    return QStringLiteral("jména pozůstalých");
  case TWhat::Places:
    return QStringLiteral("místa");
  case TWhat::Family:
    return QStringLiteral("jména rodičů a manžela/ky");
  case TWhat::Arrangement:
    return QStringLiteral("údaje o sjednání");
  case TWhat::Photo:
    return QStringLiteral("fotografie");
  }
  return {};
}

QString ShortDate(const QDate& aDate) {
  return aDate.toString(QString::fromUtf16(kCzechShortDateFormat));
}

// The usual written forms of a date, longest first where they overlap.
QStringList DateForms(const QDate& aDate) {
  if (!aDate.isValid()) return {};
  const QString d = QString::number(aDate.day()), m = QString::number(aDate.month()),
                y = QString::number(aDate.year());
  const double number = DateToDayNumber(aDate);
  return {DateInWords(number),
          d + QStringLiteral(". ") + MonthNameGenitive(number),
          ShortDate(aDate),
          d + u'.' + m + u'.' + y,
          d + QStringLiteral(". ") + m + QStringLiteral(". ") + y,
          d + u'.' + m + u'.',
          d + QStringLiteral(". ") + m + u'.'};
}

// Pairs every form of aFrom with the same form of aTo.
void AddDatePairs(TPairs& aPairs, const QDate& aFrom, const QDate& aTo) {
  const QStringList from = DateForms(aFrom), to = DateForms(aTo);
  if (from.size() != to.size()) return;
  for (qsizetype i = 0; i < from.size(); ++i) aPairs.emplace_back(from[i], to[i]);
}

void AddTimePairs(TPairs& aPairs, const QString& aFrom, const QString& aTo) {
  aPairs.emplace_back(aFrom, aTo);
  QString dottedFrom = aFrom, dottedTo = aTo;
  aPairs.emplace_back(dottedFrom.replace(u':', u'.'), dottedTo.replace(u':', u'.'));
}

// The full name, then each of its words that is long enough to be a name of
// its own ("Jan Novák" -> "Jan", "Novák").
void AddNamePairs(TPairs& aPairs, const QString& aFrom, const QString& aTo) {
  aPairs.emplace_back(aFrom, aTo);
  const QStringList from = aFrom.split(u' ', Qt::SkipEmptyParts),
                    to = aTo.split(u' ', Qt::SkipEmptyParts);
  if (from.size() < 2 || to.isEmpty()) return;
  const auto isName = [](const QString& aWord) {
    return aWord.size() >= 3 && aWord.front().isUpper() && !aWord.contains(u'.');
  };
  const QString toFirst = to.front(), toLast = to.back();
  QStringList words;
  for (const QString& w : from)
    if (isName(w)) words << w;
  if (words.size() >= 2) {
    aPairs.emplace_back(words.front(), toFirst);
    aPairs.emplace_back(words.back(), toLast);
  }
}

// Replaces whole-word occurrences, longest original first so that a full
// name is replaced before its parts.
QString Substitute(QString aText, TPairs aPairs) {
  std::stable_sort(aPairs.begin(), aPairs.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  for (const auto& [from, to] : aPairs) {
    if (from.trimmed().isEmpty() || from == to || !aText.contains(from)) continue;
    const QRegularExpression word(QStringLiteral("(?<![\\p{L}\\p{N}])") +
                                      QRegularExpression::escape(from) +
                                      QStringLiteral("(?![\\p{L}\\p{N}])"),
                                  QRegularExpression::UseUnicodePropertiesOption);
    aText.replace(word, to);
  }
  return aText;
}

// The sex a survivor's relation names: 0 a man, 1 a woman, 2 several people.
int RelationSex(const QString& aRelation) {
  const QString first = aRelation.trimmed().section(u' ', 0, 0).toLower();
  if (first.isEmpty()) return 0;
  if (first.endsWith(QStringLiteral("ata")) || first.endsWith(u'i') || first.endsWith(u'y') ||
      first.endsWith(QStringLiteral("ové")) || first == QStringLiteral("děti") ||
      first == QStringLiteral("rodiny"))
    return 2;
  if (first.endsWith(u'a') || first == QStringLiteral("neteř")) return 1;
  return 0;
}

} // namespace

QStringList ReplacePersonalDataWithSamples(TNoticeValues& aValues, TCustomRuzozaDrawer& aDrawer,
                                           const QDate& aToday) {
  const bool woman = aValues.DeceasedSex() == 1;
  std::vector<TWhat> done;
  TPairs pairs;
  const auto note = [&done](TWhat aWhat) {
    if (std::find(done.begin(), done.end(), aWhat) == done.end()) done.push_back(aWhat);
  };
  const auto text = [&](QStringView aName) -> QString {
    const TValueField* f = aValues.FindEditorByName(aName);
    return f ? f->Text.trimmed() : QString();
  };
  // Sets a field that holds something; returns its old text.
  const auto replace = [&](const char16_t* aName, const QString& aSample) -> QString {
    TValueField* f = aValues.FindEditorByName(aName);
    if (!f || f->Text.trimmed().isEmpty()) return {};
    const QString old = f->Text.trimmed();
    if (old != aSample) aValues.SetText(*f, aSample, TTextSource::User);
    return old;
  };

  // The deceased: name and cases, with the title reduced to the plain one.
  const QString sampleName =
      woman ? QStringLiteral("Marie Dvořáková") : QStringLiteral("Josef Dvořák");
  const QStringList caseFields = {QStringLiteral("eJmeno2Pad"), QStringLiteral("eJmeno3Pad"),
                                  QStringLiteral("eJmeno7Pad")};
  QStringList oldCases;
  for (const QString& name : caseFields) oldCases << text(name);
  const QString oldTitle = text(u"eTitul");
  const QString plainTitle = woman ? QStringLiteral("paní") : QStringLiteral("pan");
  if (!oldTitle.isEmpty() && oldTitle != plainTitle) {
    replace(u"eTitul", plainTitle);
    pairs.emplace_back(oldTitle, plainTitle);
    note(TWhat::Name);
  }
  if (const QString old = replace(u"eJmeno", sampleName); !old.isEmpty()) {
    AddNamePairs(pairs, old, sampleName);
    note(TWhat::Name);
  }
  for (qsizetype i = 0; i < caseFields.size(); ++i) {
    TValueField* f = aValues.FindEditorByName(caseFields[i]);
    if (!f || oldCases[i].isEmpty()) continue;
    // The cases follow the sample name unless the user had corrected them.
    const QString sample = aValues.AutomaticDeclinedName(*f);
    if (f->Text.trimmed() != sample) aValues.SetText(*f, sample, TTextSource::Program);
    pairs.emplace_back(oldCases[i], sample);
  }

  // Dates and times: a death three days ago, a ceremony a week after it.
  const QDate death = aToday.addDays(-3);
  const QDate birth(death.year() - 88, 3, 12);
  const QDate ceremony = death.addDays(7);
  struct TDateSample {
    const char16_t* Name;
    QDate Sample;
  };
  const TDateSample dates[] = {{u"eDatNarozeni", birth},
                               {u"eDatUmrti", death},
                               {u"ePohrebDatum", ceremony},
                               {u"ePohrebDatumSpalu", ceremony},
                               {u"ePartnerDatNar", birth.addYears(2)},
                               {u"eSjednaniDatum", death.addDays(1)}};
  const QString oldAge = text(u"eVek");
  for (const TDateSample& d : dates) {
    const QString old = replace(d.Name, ShortDate(d.Sample));
    if (old.isEmpty()) continue;
    AddDatePairs(pairs, DayNumberToDate(ReadFieldDate(old)), d.Sample);
    note(TWhat::Dates);
  }
  const QString newAge = text(u"eVek");
  if (!oldAge.isEmpty() && !newAge.isEmpty() && oldAge != newAge)
    pairs.emplace_back(QStringLiteral("věku ") + oldAge, QStringLiteral("věku ") + newAge);
  struct TTextSample {
    const char16_t* Name;
    QString Sample;
    TWhat What;
  };
  const TTextSample texts[] = {
      {u"ePohrebCas", QStringLiteral("13:00"), TWhat::Dates},
      {u"NiceEdit3", QStringLiteral("14:00"), TWhat::Dates},
      {u"eSjednaniCasOd", QStringLiteral("09:00"), TWhat::Arrangement},
      {u"eSjednaniCasDo", QStringLiteral("10:00"), TWhat::Arrangement},
      {u"ePohrebMisto", QStringLiteral("v obřadní síni krematoria v Brně"), TWhat::Places},
      {u"ePohrebMistoSpalu", QStringLiteral("do rodinného hrobu v Brně"), TWhat::Places},
      {u"eUdajeMistoNarozeni", QStringLiteral("Brno"), TWhat::Places},
      {u"eUdajeMistoUmrti", QStringLiteral("Brno"), TWhat::Places},
      {u"eUdajePosledniBydliste", QStringLiteral("Brno"), TWhat::Places},
      {u"ePohrebOdkaz", QString(), TWhat::Places},
      {u"eUdajeZamestnani", QString(), TWhat::Family},
      {u"eUdajeRozena", QStringLiteral("Nováková"), TWhat::Family},
      {u"ePartnerRozena", QStringLiteral("Nováková"), TWhat::Family},
      {u"ePartnerJmeno", woman ? QStringLiteral("Josef Dvořák") : QStringLiteral("Marie Dvořáková"),
       TWhat::Family},
      {u"eUdajeOtec", QStringLiteral("Karel Dvořák"), TWhat::Family},
      {u"eUdajeMatka", QStringLiteral("Anna Dvořáková"), TWhat::Family},
      {u"eUdajeMatkaRozena", QStringLiteral("Malá"), TWhat::Family},
      {u"eSjednaniPracovnik", QString(), TWhat::Arrangement},
  };
  for (const TTextSample& t : texts) {
    const QString old = replace(t.Name, t.Sample);
    if (old.isEmpty()) continue;
    if (t.What == TWhat::Dates || t.What == TWhat::Arrangement)
      AddTimePairs(pairs, old, t.Sample);
    else if (t.What == TWhat::Family)
      AddNamePairs(pairs, old, t.Sample);
    else
      pairs.emplace_back(old, t.Sample);
    note(t.What);
  }

  // Survivors: names that fit each relation.
  static const char16_t* const kMen[] = {u"Petr", u"Jiří", u"Tomáš", u"Pavel", u"Martin"};
  static const char16_t* const kWomen[] = {u"Jana", u"Eva", u"Hana", u"Lenka", u"Marie"};
  for (int n = 1; n <= 10; ++n) {
    const QString digit = n < 10 ? QString::number(n) : QStringLiteral("A");
    TValueField* jmeno =
        aValues.FindEditorByName(QString(QStringLiteral("ePoz") + digit + QStringLiteral("Jmeno")));
    if (!jmeno || jmeno->Text.trimmed().isEmpty()) continue;
    const TValueField* vztah =
        aValues.FindEditorByName(QString(QStringLiteral("ePoz") + digit + QStringLiteral("Vztah")));
    const int sex = vztah ? RelationSex(vztah->Text) : 0;
    const QString sample = sex == 2   ? QStringLiteral("Tomáš, Eliška a Štěpán")
                           : sex == 1 ? QString::fromUtf16(kWomen[(n - 1) % 5])
                                      : QString::fromUtf16(kMen[(n - 1) % 5]);
    const QString old = jmeno->Text.trimmed();
    aValues.SetText(*jmeno, sample, TTextSource::User);
    AddNamePairs(pairs, old, sample);
    note(TWhat::Survivors);
  }

  // The photograph: the frame stays, the picture goes.
  if (TValueField* foto = aValues.FindEditorByName(u"eFotografie");
      foto && !foto->Text.trimmed().isEmpty()) {
    pairs.emplace_back(foto->Text.trimmed(), QString());
    aValues.SetText(*foto, QString(), TTextSource::User);
    note(TWhat::Photo);
  }
  if (TDrawObject* photo = FindImageObject(aDrawer, NoticePhotoNumber);
      photo && !photo->ImageName.isEmpty()) {
    photo->ImageName.clear();
    note(TWhat::Photo);
  }

  // Every other text that still holds a replaced value, typed sentences first.
  for (int i = 0; i < aValues.Count(); ++i) {
    TValueField& f = aValues.Field(i);
    if (f.Kind() == TValueKind::Picture || f.Text.isEmpty()) continue;
    const QString changed = Substitute(f.Text, pairs);
    if (changed != f.Text) aValues.SetText(f, changed, TTextSource::User);
  }
  for (TDrawObject* item : aDrawer.DrawList()) {
    item->PrimaryCaption = Substitute(item->PrimaryCaption, pairs);
    item->SecondaryCaption = Substitute(item->SecondaryCaption, pairs);
  }
  aDrawer.FDescription = Substitute(aDrawer.FDescription, pairs);
  aDrawer.fApproval = {};
  aValues.StoreValues();

  QStringList words;
  for (TWhat what : done) words << WhatInWords(what);
  return words;
}
