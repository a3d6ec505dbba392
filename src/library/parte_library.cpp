/*
 * Keeps the editor's text entries and manual pages as owned objects in creation order, found by a
 * linear search that trims names and ignores letter case. Creating entries, creating, removing,
 * sorting and reordering pages, and setting translations call DoChanged, which raises the changed
 * flag once and runs OnChange only on that transition. Translations sit in a list indexed by a
 * name-to-position hash. The defaults have their own list and hash, which Clear copies back into
 * the working table. PoradiGroup and ManualUpdatePoradi spread a page's order number over related
 * pages.
 */
#include "library/parte_library.h"

#include "base/date_utils.h"
#include "base/text_utils.h"

#include <QCollator>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <stdexcept>

namespace {

QString CutBeforeFirstDot(const QString& aName) {
  const qsizetype dot = aName.indexOf(u'.');
  return dot < 0 ? aName : aName.left(dot);
}

QString PoradiLine(int aPoradi, const QString& aCaption) {
  return QStringLiteral("%1: %2").arg(aPoradi, 3, 10, QChar(u'0')).arg(aCaption);
}

} // namespace

QString TManualEntry::Caption() const {
  // Only a caption that reads "%caption%" after trimming, in any letter case, is resolved through
  // the owner; with no owner it becomes empty.
  if (fCaption.trimmed().compare(u"%caption%", Qt::CaseInsensitive) != 0) return fCaption;
  return fOwner ? fOwner->ResolveCaption(ComponentName) : QString();
}

QString TManualEntry::ParentComponentName() const {
  const qsizetype dot = ComponentName.lastIndexOf(u'.');
  // "Form.Panel.Edit" gives "Form.Panel"; a name without a dot gives itself, which ReadManuals
  // uses to stop climbing.
  return dot < 0 ? ComponentName : ComponentName.left(dot);
}

TParteLibrary::TParteLibrary(const QString& aLibraryXmlFileName) {
  fCreationDate = DateTimeToDayNumber(QDateTime::currentDateTime());
  if (!aLibraryXmlFileName.isEmpty() && QFileInfo::exists(aLibraryXmlFileName)) {
    try {
      LoadFromFile(aLibraryXmlFileName);
    } catch (const std::exception& e) {
      fLastError = QString::fromUtf8(e.what());
    }
  }
  fChanged = false;
}

TParteLibrary::~TParteLibrary() = default;

void TParteLibrary::Clear() {
  fCreationDate = DateTimeToDayNumber(QDateTime::currentDateTime());
  fSlovnik.clear();
  fTranslations = fDefaultTranslations;
  for (qsizetype i = 0; i < fTranslations.size(); ++i) fSlovnik.insert(fTranslations[i].Name, i);
  fLibraries.clear();
  fManuals.clear();
}

TLibraryEntry* TParteLibrary::GetItems(QStringView aName) const {
  const QStringView name = aName.trimmed();
  for (const auto& entry : fLibraries)
    if (entry->Name.trimmed().compare(name, Qt::CaseInsensitive) == 0) return entry.get();
  return nullptr;
}

TLibraryEntry* TParteLibrary::CreateNewItem(const QString& aName) {
  // Checked before the lookup and ignoring letter case, so "katalog.x" is refused too and never
  // created.
  if (aName.contains(u"KATALOG.", Qt::CaseInsensitive)) return nullptr;
  if (TLibraryEntry* existing = GetItems(aName)) return existing;
  fLibraries.push_back(std::make_unique<TLibraryEntry>(aName.trimmed(), this));
  DoChanged();
  return fLibraries.back().get();
}

TManualEntry* TParteLibrary::GetManuals(QStringView aComponentName) const {
  const QStringView name = aComponentName.trimmed();
  for (const auto& manual : fManuals)
    if (manual->ComponentName.trimmed().compare(name, Qt::CaseInsensitive) == 0)
      return manual.get();
  return nullptr;
}

TManualEntry* TParteLibrary::CreateNewManual(const QString& aComponentName, bool bAlwaysNew) {
  if (!bAlwaysNew)
    if (TManualEntry* existing = GetManuals(aComponentName)) return existing;
  fManuals.push_back(std::make_unique<TManualEntry>(aComponentName.trimmed(), this));
  DoChanged();
  return fManuals.back().get();
}

std::unique_ptr<TManualEntry> TParteLibrary::TakeManual(TManualEntry* aManualEntry) {
  // Matched by pointer, not by name, so only that one object is taken even when names repeat; the
  // rest keep their order.
  auto it = std::find_if(fManuals.begin(), fManuals.end(),
                         [&](const auto& aManual) { return aManual.get() == aManualEntry; });
  if (it == fManuals.end()) return nullptr;
  std::unique_ptr<TManualEntry> taken = std::move(*it);
  fManuals.erase(it);
  DoChanged();
  return taken;
}

bool TParteLibrary::RemoveManual(TManualEntry* aManualEntry) {
  return TakeManual(aManualEntry) != nullptr;
}

bool TParteLibrary::RemoveManual(QStringView aComponentName) {
  const QStringView name = aComponentName.trimmed();
  const bool removed =
      std::erase_if(fManuals, [&](const auto& aManual) {
        return aManual->ComponentName.trimmed().compare(name, Qt::CaseInsensitive) == 0;
      }) > 0;
  if (removed) DoChanged();
  return removed;
}

int TParteLibrary::ReadManuals(QStringView aComponentName, QList<TManualEntry*>& List,
                               bool bReverse) const {
  int added = 0;
  for (const auto& owned : fManuals) {
    TManualEntry* manual = owned.get();
    if (List.contains(manual) || !SameEnd(manual->ComponentName, aComponentName.toString()))
      continue;
    List.append(manual);
    ++added;
    if (!bReverse) continue;
    const QString parent = manual->ParentComponentName();
    // The parent must differ from the name, so a dotless name, whose parent is itself, ends the
    // climb; "A.B.C" looks up "A.B", which in turn looks up "A".
    if (!IsBlank(parent) && parent.compare(manual->ComponentName, Qt::CaseInsensitive) != 0 &&
        manual->ComponentName.startsWith(parent, Qt::CaseInsensitive))
      added += ReadManuals(parent, List, true);
  }
  return added;
}

int TParteLibrary::ReadPoradiList(TKeyedLines& aLin) const {
  int used = 0;
  for (int poradi = 1; poradi <= 99; ++poradi) {
    // A linear search for each order, so only the first page with a given order supplies its
    // caption, and the count is of orders, not pages.
    auto it = std::find_if(fManuals.begin(), fManuals.end(),
                           [&](const auto& aManual) { return aManual->Poradi == poradi; });
    if (it != fManuals.end()) ++used;
    aLin.Append(PoradiLine(poradi, it != fManuals.end() ? (*it)->Caption() : QStringLiteral("-")),
                poradi);
  }
  return used;
}

QList<TManualEntry*> TParteLibrary::PoradiGroup(const TManualEntry* aManual) const {
  QList<TManualEntry*> group;
  if (!aManual) return group;
  const QString name = aManual->ComponentName;
  auto collect = [&](auto aBelongs) {
    for (const auto& manual : fManuals)
      if (manual.get() != aManual && aBelongs(manual->ComponentName)) group.append(manual.get());
  };
  // "Kap,0000" loses "0000" and has its commas turned into dots, giving the stem "Kap.", which
  // collects longer names such as "Kap.Uvod".
  if (name.contains(u"0000")) {
    QString stem = name;
    stem.remove(QStringLiteral("0000")).replace(u',', u'.');
    if (!IsBlank(stem) && stem.compare(name, Qt::CaseInsensitive) != 0)
      collect([&](const QString& aOther) {
        return aOther.size() > stem.size() && aOther.startsWith(stem, Qt::CaseInsensitive);
      });
  } else if (name.contains(u'.')) {
    // "Panel.Edit" collects every other page whose text before the first dot is "Panel", the page
    // "Panel" itself included.
    const QString panel = CutBeforeFirstDot(name);
    collect([&](const QString& aOther) {
      return CutBeforeFirstDot(aOther).compare(panel, Qt::CaseInsensitive) == 0;
    });
  } else {
    QString digits;
    for (QChar c : name)
      if (c.isDigit()) digits += c;
    QString stem = name;
    if (!digits.isEmpty()) {
      // The digits are removed only where they stand together: "Edit12" gives the stem "Edit", but
      // in "A1B2" "12" is not found, so the stem equals the name and the group stays empty.
      const qsizetype at = stem.indexOf(digits);
      if (at >= 0) stem.remove(at, digits.size());
    }
    if (!IsBlank(stem) && stem.compare(name, Qt::CaseInsensitive) != 0)
      collect([&](const QString& aOther) { return SameStart(aOther, stem); });
  }
  return group;
}

void TParteLibrary::ManualUpdatePoradi(TManualEntry* aManual, int aNewPoradi,
                                       const std::function<bool(const QString&)>& aConfirm) {
  if (!aManual) return;
  aManual->Poradi = aNewPoradi;
  DoChanged();
  // The order of aManual is already set when the question is asked; no callback, or a refusal,
  // leaves the group as it was.
  if (!aConfirm ||
      !aConfirm(QStringLiteral("Změnit i pro ostatní části pro %1?").arg(aManual->ComponentName)))
    return;
  // The group's pages are changed directly; the DoChanged call above already marks the library.
  for (TManualEntry* member : PoradiGroup(aManual)) member->Poradi = aNewPoradi;
}

void TParteLibrary::SortManuals() {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // stable_sort keeps pages of equal names in their previous relative order; the collator follows
  // the default locale.
  std::stable_sort(fManuals.begin(), fManuals.end(), [&](const auto& a, const auto& b) {
    return collator.compare(a->ComponentName, b->ComponentName) < 0;
  });
  DoChanged();
}

QString TParteLibrary::ResolveCaption(const QString& aComponentName) const {
  return fCaptionResolver ? fCaptionResolver(aComponentName) : QString();
}

void TParteLibrary::DoChanged() {
  // Only the change from false to true fires OnChange; while a file is read (fLoading) nothing is
  // marked.
  if (fLoading || fChanged) return;
  fChanged = true;
  if (fOnChange) fOnChange();
}

QString TParteLibrary::GetTranslation(const QString& aName) const {
  return Translate(aName, aName);
}

QString TParteLibrary::Translate(const QString& aName, const QString& aDefault) const {
  const auto it = fSlovnik.constFind(aName);
  // Exact, case-sensitive hash lookup; the hash holds a position in fTranslations.
  return it == fSlovnik.cend() ? aDefault : fTranslations.at(*it).Value;
}

void TParteLibrary::SetTranslation(const QString& aName, const QString& Value) {
  if (IsBlank(aName)) return;
  const auto it = fSlovnik.constFind(aName);
  if (it != fSlovnik.cend()) {
    if (fTranslations[*it].Value == Value) return;
    fTranslations[*it].Value = Value;
  } else {
    fSlovnik.insert(aName, fTranslations.size());
    fTranslations.append({aName, Value});
  }
  DoChanged();
}

QString TParteLibrary::GetDefTranslation(const QString& aName) const {
  const auto it = fDefaultIndex.constFind(aName);
  if (it == fDefaultIndex.cend()) return aName;
  const QString& value = fDefaultTranslations.at(*it).Value;
  return IsBlank(value) ? aName : value;
}

// Defaults never call DoChanged and leave the working table alone until Clear copies them.
void TParteLibrary::SetDefTranslation(const QString& aName, const QString& Value) {
  if (IsBlank(aName)) return;
  const auto it = fDefaultIndex.constFind(aName);
  if (it != fDefaultIndex.cend()) {
    fDefaultTranslations[*it].Value = Value;
    return;
  }
  fDefaultIndex.insert(aName, fDefaultTranslations.size());
  fDefaultTranslations.append({aName, Value});
}

QString TParteLibrary::RegisterAndTranslate(const QString& aName, const QString& aDefault) {
  // GetDefTranslation returns the name when no non-blank default exists, so ("btnOK", "OK") stores
  // "OK" as the default the first time; Translate still prefers a stored working translation.
  if (GetDefTranslation(aName) == aName && !IsBlank(aDefault)) SetDefTranslation(aName, aDefault);
  return Translate(aName, aDefault);
}

QString TParteLibrary::TranslateNapoveda(const QString& aText) const {
  if (!aText.contains(u'%')) return aText;
  QString text = aText;
  // Lines are applied in list order, so a value inserted by one line can itself be replaced by a
  // later line.
  for (const TTranslationLine& line : fTranslations)
    text.replace(u'%' + line.Name + u'%', line.Value, Qt::CaseInsensitive);
  return text;
}
