// TNoticeValues and documents: the stored values of a saved notice, moving them
// into another drawer, finding the items that show a code, and the check of
// what the design still misses. Also the headless entry that fills a drawer's
// text variables from code -> text pairs.
#include "notice/notice_values.h"

#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/text_utils.h"
#include "document/draw_object.h"
#include "document/ruzoza_drawer.h"
#include "document/text_layout.h"
#include "document/text_values.h"
#include "notice/czech_declension.h"
#include "notice/stored_value.h"

#include <QDataStream>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>

namespace {

struct TNameValue {
  QString Name, Value;
};

QList<TNameValue> SplitLines(const QStringList& aLines) {
  QList<TNameValue> out;
  for (const QString& line : aLines) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    out.append({line.left(eq).trimmed(), line.mid(eq + 1)});
  }
  return out;
}

void SetLine(QStringList& aLines, const QString& aName, const QString& aValue) {
  for (QString& line : aLines) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq > 0 && SameTextTrimmed(line.left(eq), aName)) {
      line = aName + u'=' + aValue;
      return;
    }
  }
  aLines.append(aName + u'=' + aValue);
}

void RemoveLine(QStringList& aLines, const QString& aName) {
  aLines.removeIf([&](const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    return SameTextTrimmed(eq < 0 ? QStringView(line) : QStringView(line).left(eq), aName);
  });
}

} // namespace

const QStringList& TNoticeValues::DesignChooserNames() {
  static const QStringList names = {QStringLiteral("eDesignVrstvaRamecek"),
                                    QStringLiteral("eDesignVrstvaStyl"),
                                    QStringLiteral("eDesignVrstvaPozustali")};
  return names;
}

QString TNoticeValues::DesignChoice(QStringView aChooserName) const {
  for (auto it = fDesignChoices.cbegin(); it != fDesignChoices.cend(); ++it)
    if (SameTextTrimmed(it.key(), aChooserName)) return it.value();
  return QString();
}

void TNoticeValues::SetDesignChoice(const QString& aChooserName, const QString& aDesign) {
  for (const QString& name : DesignChooserNames())
    if (SameTextTrimmed(name, aChooserName)) {
      if (IsBlank(aDesign))
        fDesignChoices.remove(name);
      else
        fDesignChoices.insert(name, aDesign.trimmed());
    }
}

void TNoticeValues::SaveStoredValues(QStringList& aStored) const {
  for (const TValueField& f : fFields) {
    if (f.Name().isEmpty()) continue;
    if (IsNotBlank(f.Text)) {
      SetLine(aStored, f.Name(), EncodeStoredValue(f.Text));
      continue;
    }
    for (const auto& [name, raw] : fKeptStored)
      if (SameTextTrimmed(name, f.Name())) SetLine(aStored, f.Name(), raw);
  }
  for (const auto& [name, raw] : fKeptStored)
    if (!fByName.contains(name.toUpper())) SetLine(aStored, name, raw);
  for (auto it = fDesignChoices.cbegin(); it != fDesignChoices.cend(); ++it)
    SetLine(aStored, it.key(), EncodeStoredValue(it.value()));
}

QString TNoticeValues::KeptStoredText(QStringView aName) const {
  for (const auto& [name, raw] : fKeptStored)
    if (SameTextTrimmed(name, aName)) return DecodeStoredValue(raw).value_or(QString());
  return {};
}

void TNoticeValues::LoadStoredValues(const QStringList& aStored) {
  fKeptStored.clear();
  fUnreadable.clear();
  fDesignChoices.clear();
  const QList<TNameValue> stored = SplitLines(aStored);
  for (const TNameValue& nv : stored) {
    if (IsBlank(nv.Value) || fByName.contains(nv.Name.toUpper())) continue;
    if (DesignChooserNames().contains(nv.Name, Qt::CaseInsensitive)) {
      SetDesignChoice(nv.Name, DecodeStoredValue(nv.Value).value_or(QString()));
      continue;
    }
    fKeptStored.emplace_back(nv.Name, nv.Value);
  }

  for (TValueField& f : fFields) {
    try {
      QString text;
      for (const TNameValue& nv : stored) {
        if (!SameTextTrimmed(nv.Name, f.Name()) || IsBlank(nv.Value)) continue;
        if (const auto decoded = DecodeStoredValue(nv.Value)) {
          text = *decoded;
        } else {
          text.clear();
          // The user knows the field by its label, not by its code.
          QString caption = f.Caption.trimmed();
          while (caption.endsWith(u':')) caption.chop(1);
          if (caption.isEmpty() && f.Def->Panel >= 0 &&
              size_t(f.Def->Panel) < ValuePanelCaptions().size())
            caption = ValuePanelCaptions()[size_t(f.Def->Panel)].trimmed();
          fUnreadable << (caption.isEmpty() ? f.Name() : caption);
          fKeptStored.emplace_back(f.Name(), nv.Value);
          DebugLogFmt(u"NoticeValues.LoadStoredValues", QStringLiteral("unreadable value of %1"),
                      f.Name());
        }
      }
      if (IsComposedField(f)) f.Tag = 0;
      f.Corrected = false;
      AssignText(f, text);
    } catch (...) {
      DebugLogCurrentException(u"NoticeValues.LoadStoredValues.EXCEPTION");
    }
  }
  // A sentence read back is the user's own unless it is just what its parts
  // compose; otherwise the next change of any part or date would replace the
  // written text by the (often empty) composition.
  for (TValueField& f : fFields)
    if (IsComposedField(f) && IsNotBlank(f.Text))
      f.Tag = SameTextTrimmed(SlozVetu(f).toLower(), f.Text.toLower()) ? 0 : 1;
  // Likewise a declined name other than the program's form is the user's
  // correction; a notice saved without the forms gets them from its name.
  for (TValueField& f : fFields)
    if (IsDeclinedNameField(f))
      f.Corrected = IsNotBlank(f.Text) && f.Text != AutomaticDeclinedName(f);
  UpdateDeclinedNames(false);
  // A title read back is the user's unless the name would have given it
  // anyway (a sample's "pan" for its "Josef Dvořák" follows a new name).
  const TValueField& titul = ByName(u"eTitul");
  const std::optional<TNameSex> named = NameSexFromName(ByName(u"eJmeno").Text);
  // Without a name (a design's default "pan") it follows the name to come.
  // The title is compared by its word: the lists, and with them the title's
  // chosen entry, may not be filled yet while a document is read.
  const QString title = titul.Text.trimmed().toLower();
  const bool titleWoman = title.startsWith(u"paní");
  const bool titleMan = !titleWoman && (title == u"pan" || title.startsWith(u"pan "));
  fTitleGiven = IsNotBlank(titul.Text) && IsNotBlank(ByName(u"eJmeno").Text) &&
                (!named || !(titleWoman || titleMan) || titleWoman != (*named == TNameSex::Female));
  // The texts read are what the user saved for this deceased, whatever the
  // lists show now: the refill for the document's sex must not switch them.
  fTextsSex = DeceasedSex();
  // The poem list follows the search the document was saved with.
  if (fLastLibrarySex >= 0) RefreshPoemList();
}

void TNoticeValues::ClearValues() {
  for (TValueField& f : fFields) {
    if (f.Kind() == TValueKind::Picture && f.Code().isEmpty()) continue;
    if (IsComposedField(f)) f.Tag = 0;
    f.Corrected = false;
    AssignText(f, QString());
  }
  fKeptStored.clear();
  fUnreadable.clear();
  fTitleGiven = false;
  if (fLastLibrarySex >= 0) RefreshPoemList();
  RequestStoreValues();
}

namespace {
constexpr quint32 kValuesStateMagic = 0x4b564131; // "KVA1"
}

QByteArray TNoticeValues::ValuesState() const {
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  s.setVersion(QDataStream::Qt_6_0);
  s << kValuesStateMagic;
  for (const TValueField& f : fFields) {
    if (f.Kind() == TValueKind::Picture && f.Code().isEmpty()) continue;
    // A declined name's correction and a title the user gave ride on the
    // same number as a hand-made sentence.
    const qint32 tag = IsComposedField(f)       ? f.Tag
                       : IsDeclinedNameField(f) ? qint32(f.Corrected)
                       : f.Name() == u"eTitul"  ? qint32(fTitleGiven)
                                                : 0;
    if (f.Text.isEmpty() && tag == 0) continue;
    s << f.Name() << f.Text << tag;
  }
  s << QString() << quint32(fKeptStored.size());
  for (const auto& [name, raw] : fKeptStored) s << name << raw;
  s << fDesignChoices;
  return out;
}

bool TNoticeValues::RestoreValuesState(const QByteArray& aState) {
  QDataStream s(aState);
  s.setVersion(QDataStream::Qt_6_0);
  quint32 magic = 0;
  s >> magic;
  if (magic != kValuesStateMagic) return false;
  QHash<QString, std::pair<QString, qint32>> texts;
  for (;;) {
    QString name, text;
    qint32 tag = 0;
    s >> name;
    if (s.status() != QDataStream::Ok) return false;
    if (name.isEmpty()) break;
    s >> text >> tag;
    texts.insert(name.toUpper(), {text, tag});
  }
  quint32 kept = 0;
  s >> kept;
  std::vector<std::pair<QString, QString>> keptStored;
  for (quint32 i = 0; i < kept && s.status() == QDataStream::Ok; ++i) {
    QString name, raw;
    s >> name >> raw;
    keptStored.emplace_back(name, raw);
  }
  QMap<QString, QString> designs;
  s >> designs;
  if (s.status() != QDataStream::Ok) return false;
  fDesignChoices = std::move(designs);
  bool changed = false;
  for (TValueField& f : fFields) {
    if (f.Kind() == TValueKind::Picture && f.Code().isEmpty()) continue;
    const auto value = texts.value(f.Name().toUpper());
    if (IsComposedField(f)) f.Tag = value.second;
    if (IsDeclinedNameField(f)) f.Corrected = value.second != 0;
    if (f.Name() == u"eTitul") fTitleGiven = value.second != 0;
    changed = changed || f.Text != NormalizeLineBreaks(value.first);
    AssignText(f, value.first);
  }
  fKeptStored = std::move(keptStored);
  fTextsSex = DeceasedSex();
  return changed;
}

void TNoticeValues::TranslateStoredValue(TCustomRuzozaDrawer& aTarget) const {
  QStringList& vars = aTarget.FTextVariables;
  for (const TValueField& f : fFields)
    if (!f.Code().isEmpty()) RemoveLine(vars, f.Code());
  for (const TDrawObject* item : aTarget.DrawList()) {
    for (const QString* s : {&item->PrimaryCaption, &item->SecondaryCaption, &item->ImageName}) {
      const QString t = s->trimmed();
      if (t.size() >= 2 && t.startsWith(u'%') && t.endsWith(u'%'))
        RemoveLine(vars, t.mid(1, t.size() - 2));
    }
  }
  QHash<QString, QString> byCode;
  for (const TNameValue& nv : SplitLines(aTarget.FStoredVariables)) {
    const auto at = fByName.constFind(nv.Name.toUpper());
    if (at == fByName.cend()) continue;
    const TValueField& f = fFields.at(*at);
    if (f.Code().isEmpty()) continue;
    const QString text = DecodeStoredValue(nv.Value).value_or(QString());
    SetLine(vars, f.Code(), EscapeTextValue(text));
    byCode.insert(f.Code().trimmed().toUpper(), text);
    if (f.Kind() == TValueKind::Picture &&
        f.Name().contains(QStringLiteral("IMAGE"), Qt::CaseInsensitive)) {
      const QString base = QFileInfo(FileNamePart(text)).completeBaseName().trimmed();
      SetLine(vars, f.Code() + QStringLiteral(".TEXT"),
              base.isEmpty() ? QStringLiteral("<nic>") : base);
    }
  }
  // A notice saved before the name had its other cases gets them from its name.
  if (const QString name = byCode.value(QStringLiteral("UDAJE.JMENO")).trimmed(); !name.isEmpty()) {
    const QString title = SearchForm(byCode.value(QStringLiteral("UDAJE.TITUL"))).trimmed();
    const TNameSex sex =
        title.startsWith(u"pani") || NameLooksFemale(name) ? TNameSex::Female : TNameSex::Male;
    for (const auto& [code, nameCase] : {std::pair(u"UDAJE.JMENO.2PAD", TNameCase::Genitive),
                                         std::pair(u"UDAJE.JMENO.3PAD", TNameCase::Dative),
                                         std::pair(u"UDAJE.JMENO.7PAD", TNameCase::Instrumental)})
      if (IsBlank(byCode.value(QString::fromUtf16(code))))
        SetLine(vars, QString::fromUtf16(code), EscapeTextValue(DeclineName(name, sex, nameCase)));
  }
  const auto [left, right] =
      SurvivorColumns([&byCode](const QString& aCode) { return byCode.value(aCode.toUpper()); });
  SetLine(vars, QString::fromUtf16(kSurvivorColumnCodes[0]), EscapeTextValue(left));
  SetLine(vars, QString::fromUtf16(kSurvivorColumnCodes[1]), EscapeTextValue(right));
}

TDrawObject* TNoticeValues::FindItemForCode(QStringView aCode) const {
  if (!fPainter || IsBlank(aCode)) return nullptr;
  const QString code = TrimBlanks(aCode).toString();
  for (const char16_t* suffix :
       {u"", u".TEXT", u".TEXTEM", u".DEN", u".DNE", u".MESIC", u".ROK", u".MESICE"}) {
    const QString placeholder = u'%' + code + QString::fromUtf16(suffix) + u'%';
    for (TDrawObject* item : fPainter->DrawList())
      if (item->PrimaryCaption.contains(placeholder, Qt::CaseInsensitive) ||
          item->SecondaryCaption.contains(placeholder, Qt::CaseInsensitive))
        return item;
  }
  // A survivor shows in a column of survivors.
  if (code.startsWith(QStringLiteral("POZUST"), Qt::CaseInsensitive) && code.size() > 6 &&
      code[6].isDigit())
    for (const char16_t* column : kSurvivorColumnCodes) {
      const QString placeholder = u'%' + QString::fromUtf16(column) + u'%';
      for (TDrawObject* item : fPainter->DrawList())
        if (item->PrimaryCaption.contains(placeholder, Qt::CaseInsensitive)) return item;
    }
  return nullptr;
}

QString TNoticeValues::CaptionsForPlaceholders(const QString& aText) const {
  static const QRegularExpression re(QStringLiteral("%([A-Za-z0-9_]+(?:\\.[A-Za-z0-9_]+)+)%"));
  QString result;
  qsizetype done = 0;
  for (auto it = re.globalMatch(aText); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    // The field of the longest leading part of the name: "UDAJE.UMRTI.TEXT"
    // is shown by the field of "UDAJE.UMRTI".
    QString code = m.captured(1);
    const TValueField* field = nullptr;
    while (!field && !code.isEmpty()) {
      for (const TValueField& f : fFields)
        if (!f.Code().isEmpty() && SameTextTrimmed(f.Code(), code)) field = &f;
      const qsizetype dot = code.lastIndexOf(u'.');
      code = dot > 0 ? code.left(dot) : QString();
    }
    if (!field) continue;
    QString caption = field->Caption.trimmed();
    if (caption.isEmpty())
      caption = ValuePanelCaption(field->Def->Panel, DeceasedSex() == 1).trimmed();
    while (caption.endsWith(u':')) caption.chop(1);
    result += aText.mid(done, m.capturedStart() - done) + u'„' + caption + u'“';
    done = m.capturedEnd();
  }
  return result + aText.mid(done);
}

bool TNoticeValues::CheckStoringState(QString& xMsg, QList<const TValueField*>* aMissing) const {
  if (!fPainter) return true;
  const QString document = fPainter->SaveToString();
  const auto filled = [](QStringView s) {
    return ContainsAnyChar(SearchForm(s), u"aeiouylrts0123456789.,");
  };
  // Survivor rows: POZUSTnn.JMENO/.VZTAH/.VZTAH2. A design offers more rows
  // than most families fill; the rows after the last survivor (the first row
  // when there is none yet) are never missing, nor is a second relation.
  const auto survivorRow = [](const QString& aCode) {
    static const QRegularExpression re(QStringLiteral("^POZUST(\\d\\d)\\.(\\w+)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(aCode);
    return m.hasMatch() ? std::pair(m.captured(1).toInt(), m.captured(2).toUpper())
                        : std::pair(0, QString());
  };
  int lastSurvivor = 1;
  for (const TValueField& f : fFields)
    if (const auto [row, part] = survivorRow(f.Code().trimmed()); row > 0 && part == u"JMENO")
      if (filled(f.Text)) lastSurvivor = std::max(lastSurvivor, row);
  const auto usedCode = [&](const QString& aCode) {
    return !aCode.isEmpty() &&
           (document.contains(u'%' + aCode + u'%', Qt::CaseInsensitive) ||
            document.contains(u'%' + aCode + u'.', Qt::CaseInsensitive) || FindItemForCode(aCode));
  };
  // A list's text is shown by itself or as a part of its panel's sentence.
  const auto shown = [&](const TValueField& aField) {
    if (usedCode(aField.Code().trimmed())) return true;
    if (!aField.IsSingleLine() || !aField.IsList()) return false;
    for (const TValueField& c : fFields)
      if (IsComposedField(c) && c.Def->Panel == aField.Def->Panel && usedCode(c.Code().trimmed()))
        return true;
    return false;
  };
  // A date reaches the notice also through a chosen list text that names it
  // (the funeral's day in the farewell sentence).
  const auto reaches = [&](const TValueField& aField) {
    const QString code = aField.Code().trimmed();
    for (const TValueField& l : fFields) {
      if (!l.IsList() || IsBlank(QString(l.Text).remove(QStringLiteral("<nic>"))) ||
          !(l.FTemp.contains(u'%' + code + u'%', Qt::CaseInsensitive) ||
            l.FTemp.contains(u'%' + code + u'.', Qt::CaseInsensitive)))
        continue;
      if (shown(l)) return true;
    }
    return false;
  };
  // The age of dates that cannot both be right is left empty, with the reason.
  const bool datesWithheld =
      DateWithheld(ByName(u"eDatNarozeni")) || DateWithheld(ByName(u"eDatUmrti"));
  // A title the user did not give follows the name; a name that does not
  // tell the sex leaves the choice to the user.
  const QString jmeno = ByName(u"eJmeno").Text;
  const bool sexUnknown = !fTitleGiven && IsNotBlank(jmeno) && !NameSexFromName(jmeno);
  // A sentence typed by hand or read from a sample writes its own date and
  // age; when the values entered since differ, the user is told.
  const auto sentenceProblem = [this](const TValueField& aField) -> QString {
    if (!IsComposedField(aField) || aField.Tag < 1 || IsBlank(aField.Text)) return {};
    const bool oznameni = aField.Name() == u"eOznameni";
    if (!oznameni && aField.Name() != u"ePohrebText") return {};
    const TValueField& dateField = ByName(oznameni ? u"eDatUmrti" : u"ePohrebDatum");
    const double date = DateWithheld(dateField) ? 0 : ReadFieldDate(dateField.Text);
    static const QRegularExpression inWords(
        QStringLiteral("\\d{1,2}\\. (?:ledna|února|března|dubna|května|června|července|srpna|"
                       "září|října|listopadu|prosince) \\d{4}"));
    // Fixed blanks set the words of a date apart as well as plain ones.
    const QString text = QString(aField.Text).replace(QChar(0x00A0), u' ');
    if (date > 0 && !text.contains(DateInWords(date))) {
      if (const QRegularExpressionMatch m = inWords.match(text); m.hasMatch())
        return QStringLiteral("věta uvádí %1, %2 je %3")
            .arg(m.captured(0), dateField.Caption.trimmed().toLower(), DateInWords(date));
    }
    static const QRegularExpression age(QStringLiteral("ve věku (\\d{1,3}) let"));
    bool ok = false;
    const int vek = ByName(u"eVek").Text.trimmed().toInt(&ok);
    if (const QRegularExpressionMatch m = age.match(text);
        oznameni && ok && m.hasMatch() && m.captured(1).toInt() != vek)
      return QStringLiteral("věta uvádí věk %1 let, zadaný věk je %2").arg(m.captured(1)).arg(vek);
    return {};
  };
  // Texts that run out of their item (a long name over the dates below it):
  // the field that fills such an item is named with the reason. An item that
  // shows several values names the longest of them.
  QSet<const TValueField*> overflowing;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    for (const TDrawObject* item : fPainter->DrawList()) {
      if (!item->Visible || !item->PrimaryCaption.contains(u'%') || CaptionOverflow(*item) <= 0)
        continue;
      const TValueField* culprit = nullptr;
      for (const TValueField& f : fFields) {
        const QString code = f.Code().trimmed();
        if (code.isEmpty() || !filled(f.Text)) continue;
        if (!item->PrimaryCaption.contains(u'%' + code + u'%', Qt::CaseInsensitive) &&
            !item->PrimaryCaption.contains(u'%' + code + u'.', Qt::CaseInsensitive))
          continue;
        if (!culprit || f.Text.size() > culprit->Text.size()) culprit = &f;
      }
      if (culprit) overflowing.insert(culprit);
    }
  }
  const bool woman = DeceasedSex() == 1;
  bool result = true;
  for (const TValueField& f : fFields) {
    const QString code = f.Code().trimmed();
    if (code.isEmpty()) continue;
    if (const auto [row, part] = survivorRow(code);
        row > 0 && (row > lastSurvivor || part == u"VZTAH2"))
      continue;
    // Dates: one that does not exist ("31. 2. 2026"), the order of birth,
    // death and funeral, a death still to come; such a date is as good as
    // missing, with its reason.
    QString problem = DateProblem(f);
    if (problem.isEmpty() && f.Name() == u"eVek" && IsBlank(f.Text) && datesWithheld)
      problem = QStringLiteral("nelze určit z chybných dat narození a úmrtí");
    if (problem.isEmpty()) problem = sentenceProblem(f);
    if (problem.isEmpty() && f.Name() == u"eTitul" && sexUnknown)
      problem = QStringLiteral("ze jména nelze poznat, zda jde o muže, nebo o ženu");
    // A field the design does not show may still reach the notice: a date or
    // the age through a chosen list text; the title decides the sex of every
    // text.
    if (!usedCode(code) &&
        (problem.isEmpty() ||
         ((f.Kind() == TValueKind::Date || f.Name() == u"eVek") ? !reaches(f)
                                                                : f.Name() != u"eTitul")))
      continue;
    if (problem.isEmpty() && overflowing.contains(&f))
      problem = QStringLiteral("text se nevejde na své místo");
    if (problem.isEmpty() &&
        (filled(f.Text) ||
         filled(fPainter
                    ->EqualizeTextValue(nullptr,
                                        QString(QStringLiteral(" %") + code + QStringLiteral("% ")))
                    .trimmed())))
      continue;
    // An unlabelled further choice of a labelled field (the second and third
    // parts under a heading) is optional: the user is never asked for it, so it
    // must not keep a step from being complete either.
    if (problem.isEmpty() && f.IsSingleLine() && f.IsList() && IsBlank(f.Caption)) continue;
    // A list with nothing to choose (its every entry waits for data the
    // notice does not have, such as the funeral service's footer) leaves the
    // step complete, so it is not asked for at printing either.
    if (problem.isEmpty() && f.IsSingleLine() && f.IsList() && f.Items.size() <= 1) continue;
    if (aMissing) aMissing->append(&f);
    const QString panel = ValuePanelCaption(f.Def->Panel, woman);
    // A sentence has no caption of its own: its panel names it.
    if (IsComposedField(f) && !problem.isEmpty() && IsNotBlank(panel)) {
      if (!xMsg.isEmpty()) xMsg += QStringLiteral("\r\n");
      xMsg += QStringLiteral(" - Věta v části %1: %2").arg(panel.trimmed(), problem);
      result = false;
      continue;
    }
    if (!f.IsSingleLine() || IsBlank(f.Caption)) continue;
    // A caption the user's library translates as a label ("...zesnulé:") would
    // put a second colon into the line.
    QString caption = f.Caption.trimmed();
    while (caption.endsWith(u':')) caption.chop(1);
    QString line =
        IsBlank(panel) ? caption : caption + QStringLiteral(" v části ") + panel.trimmed();
    if (!problem.isEmpty()) line += QStringLiteral(": ") + problem;
    if (!xMsg.isEmpty()) xMsg += QStringLiteral("\r\n");
    xMsg += QStringLiteral(" - ") + line;
    result = false;
  }
  return result;
}

QStringList NoticeTextVariablesFromValues(const QMap<QString, QString>& aValues,
                                          TCustomRuzozaDrawer& aDrawer, TParteLibrary* aLibrary,
                                          QStringList* aUnknownCodes, const QDateTime& aNow,
                                          const QStringList& aStored) {
  TNoticeValues values(aLibrary);
  values.SetNow(aNow);
  values.SetPainter(&aDrawer);
  if (!aStored.isEmpty()) values.LoadStoredValues(aStored);
  // The title and the name decide the sex, and the sex refills the lists; the
  // other values go into lists that no longer change under them.
  for (const QString& first : {QStringLiteral("UDAJE.TITUL"), QStringLiteral("UDAJE.JMENO")})
    for (auto it = aValues.cbegin(); it != aValues.cend(); ++it)
      if (SameTextTrimmed(it.key(), first)) values.SetValueByName(it.key(), it.value());
  values.StoreValues();
  for (auto it = aValues.cbegin(); it != aValues.cend(); ++it) {
    if (SameTextTrimmed(it.key(), u"UDAJE.TITUL") || SameTextTrimmed(it.key(), u"UDAJE.JMENO"))
      continue;
    if (!values.SetValueByName(it.key(), it.value()) && aUnknownCodes)
      aUnknownCodes->append(it.key());
  }
  values.StoreValues();
  return aDrawer.FTextVariables;
}
