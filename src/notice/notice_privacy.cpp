/*
 * Gathers the texts a notice publishes and checks them for private details. Value fields that the
 * design shows and the items' own caption text become TPrivacyText entries: fields get the id
 * "field:" plus the field name, and items get "item:" plus their draw-list position.
 * CheckNoticePrivacy passes these texts to FindPrivacyIssues along with a flag saying whether a
 * time of day is named, and keeps one finding per kind and text. RemovePrivacyFinding works on the
 * same two sources: it edits the value fields through the value model, then the item captions, and
 * stores the values once at the end.
 */
#include "notice/notice_privacy.h"

#include "document/draw_object.h"
#include "document/ruzoza_drawer.h"
#include "notice/notice_values.h"

#include <QRegularExpression>
#include <QSet>

namespace {

const QRegularExpression& PlaceholderPattern() {
  // The pattern is built once. It matches a word of letters, digits, "_" or "." between two "%"
  // signs, such as "%KATALOG.IMAGE01%".
  static const QRegularExpression re(QStringLiteral("%[A-Za-z0-9_.]+%"));
  return re;
}

bool IsTextKind(TValueKind aKind) {
  return aKind == TValueKind::Line || aKind == TValueKind::Lines || aKind == TValueKind::List ||
         aKind == TValueKind::CheckList;
}

bool IsAddressField(const QString& aName) {
  return aName == u"eObjednavatelAdresa" || aName == u"eUdajePosledniBydliste";
}

// The index is the draw-list position of the item. It is counted for every item, so ids stay
// stable even when items are skipped.
QString ItemId(int aIndex) {
  return QStringLiteral("item:%1").arg(aIndex);
}

QString FieldId(const QString& aName) {
  return QStringLiteral("field:") + aName;
}

// The item's own text: its caption with every placeholder cut out (a line
// break keeps the parts apart).
QString ItemOwnText(const QString& aCaption) {
  QString text = aCaption;
  // A line break keeps neighbours apart: "Pan%JMENO%Novák" becomes "Pan\nNovák", not one word.
  text.replace(PlaceholderPattern(), QStringLiteral("\n"));
  return text;
}

bool DesignShowsCode(const TNoticeValues& aValues, const TCustomRuzozaDrawer& aDrawer,
                     const QString& aCode) {
  if (aCode.isEmpty()) return false;
  // The prefix also matches sub-values such as "%CODE.X%". Both captions are searched, without
  // regard to case.
  const QString exact = u'%' + aCode + u'%', prefix = u'%' + aCode + u'.';
  for (const TDrawObject* item : aDrawer.DrawList())
    for (const QString* caption : {&item->PrimaryCaption, &item->SecondaryCaption})
      if (caption->contains(exact, Qt::CaseInsensitive) ||
          caption->contains(prefix, Qt::CaseInsensitive))
        return true;
  // The value model's own item for the code counts as shown too.
  return aValues.FindItemForCode(aCode) != nullptr;
}

} // namespace

std::vector<TPrivacyText> NoticePrivacyTexts(const TNoticeValues& aValues,
                                             const TCustomRuzozaDrawer& aDrawer) {
  std::vector<TPrivacyText> texts;
  const bool woman = aValues.DeceasedSex() == 1;
  for (const TValueField& f : aValues.Fields()) {
    if (!IsTextKind(f.Kind()) || f.Text.trimmed().isEmpty()) continue;
    // The foot of the page carries the funeral service's own contact, public on purpose.
    if (f.Name() == u"ePataStranky") continue;
    // The place of the ceremony tells which addresses are the hall's, also
    // when only a composed sentence shows it.
    const bool place = f.Name() == u"ePohrebMisto";
    if (!place && !DesignShowsCode(aValues, aDrawer, f.Code().trimmed())) continue;
    QString caption = f.Caption.trimmed();
    // A field without its own caption takes its panel's caption, chosen for the deceased's sex,
    // with trailing colons removed.
    if (caption.isEmpty()) caption = ValuePanelCaption(f.Def->Panel, woman).trimmed();
    while (caption.endsWith(u':')) caption.chop(1);
    texts.push_back({FieldId(f.Name()), caption, f.Text, IsAddressField(f.Name()), place});
  }
  int index = 0;
  for (const TDrawObject* item : aDrawer.DrawList()) {
    // Only the PrimaryCaption gives an item text.
    const QString own = ItemOwnText(item->PrimaryCaption);
    if (item->Visible && !own.trimmed().isEmpty()) {
      const QString name = item->Name.trimmed();
      texts.push_back({ItemId(index),
                       name.isEmpty() ? QStringLiteral("Text na parte")
                                      : QStringLiteral("Text na parte „%1“").arg(name),
                       own, false});
    }
    ++index;
  }
  return texts;
}

std::vector<TPrivacyFinding> CheckNoticePrivacy(const TNoticeValues& aValues,
                                                const TCustomRuzozaDrawer& aDrawer) {
  const std::vector<TPrivacyText> texts = NoticePrivacyTexts(aValues, aDrawer);
  bool time = false;
  if (const TValueField* f = const_cast<TNoticeValues&>(aValues).FindEditorByName(u"ePohrebCas"))
    time = !f->Text.trimmed().isEmpty() && DesignShowsCode(aValues, aDrawer, f->Code());
  // The time flag is set when the ceremony-time field has text and its code is shown, or when any
  // text names a time of day.
  for (const TPrivacyText& t : texts) time = time || NamesTimeOfDay(t.Text);
  std::vector<TPrivacyFinding> result;
  QSet<QString> seen;
  for (TPrivacyFinding& f : FindPrivacyIssues(texts, time)) {
    // simplified() makes matches that differ only in whitespace count as one, and the first one
    // found is kept.
    const QString key = QString::number(int(f.Kind)) + u'\n' + f.Match.simplified();
    if (seen.contains(key)) continue;
    seen.insert(key);
    result.push_back(std::move(f));
  }
  return result;
}

int RemovePrivacyFinding(TNoticeValues& aValues, TCustomRuzozaDrawer& aDrawer,
                         const TPrivacyFinding& aFinding) {
  // A blank match changes nothing.
  if (aFinding.Match.trimmed().isEmpty()) return 0;
  int changed = 0;
  // Every field holding it, shown or not: a composed sentence is made of its
  // parts, and a part left with the text would bring it back.
  for (int i = 0; i < aValues.Count(); ++i) {
    TValueField& f = aValues.Field(i);
    // The contains() check is case-sensitive.
    if (!IsTextKind(f.Kind()) || !f.Text.contains(aFinding.Match)) continue;
    TPrivacyFinding here = aFinding;
    // Each text gets its own copy of the finding with Start set to -1, and aFinding itself stays
    // unchanged.
    here.Start = -1;
    aValues.SetText(f, RemoveFinding(f.Text, here), TTextSource::User);
    ++changed;
  }
  for (TDrawObject* item : aDrawer.DrawList()) {
    // Only the caption's own text is checked, so a match that lies only inside a placeholder
    // leaves the caption alone.
    if (!ItemOwnText(item->PrimaryCaption).contains(aFinding.Match)) continue;
    TPrivacyFinding here = aFinding;
    here.Start = -1;
    item->PrimaryCaption = RemoveFinding(item->PrimaryCaption, here);
    ++changed;
  }
  // The values are stored once, and only if something changed.
  if (changed) aValues.StoreValues();
  return changed;
}
