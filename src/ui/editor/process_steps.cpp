/*
 * Holds the tables of the guided process and the pure functions that read them. kSteps gives each
 * step's button name, caption, number, hint, designed left and glyph base. kStepPanels and
 * StepTops give the panels of each step and the fixed tops that order them, and ValuePanelNames
 * gives the panel names by panel index. ProcessButtonOrder and ProcessSlotLeft convert between
 * stored button positions and slots, and the last two functions build the second line of the step
 * label and the colour of a step button.
 */
#include "ui/editor/process_steps.h"

#include "notice/value_fields.h"

#include <QHash>
#include <QtGlobal>

#include <algorithm>

namespace {

// clang-format off
const std::array<TProcessStep, kProcessStepCount> kSteps{{
  {"bProcessRam", "Vzhled", 1, "výběr rámu a vzhledu dokumentu", 3, 0},
  {"bProcessPoezie", "Obrázek", 20, "úvodní báseň a hlavní obrázek", 69, 6},
  {"bProcessUdaje", "Údaje", 10, "základní údaje zesnulého", 135, 2},
  {"bProcessProlog", "Sdělení", 30, "sdělení před jménem zesnulého", 201, 4},
  {"bProcessPohreb", "Rozloučení", 50, "údaje o pohřbu, obřadu či posledním rozloučení", 267, 8},
  {"bProcessRodina", "Pozůstalí", 40, "pozůstalí, příbuzní a další přátelé", 333, 12},
  {"bProcessOthers", "Závěr", 60, "ostatní doplňkové texty a technické údaje", 399, 10},
}};
// clang-format on

} // namespace

std::vector<int> ProcessButtonOrder(const std::array<const char*, kProcessStepCount>& aNames,
                                    const std::array<int, kProcessStepCount>& aLefts) {
  std::array<int, kProcessStepCount> lefts{};
  // Each step starts from its designed left and takes a stored left only from a button of the same
  // name with a positive value; if a name appears twice, the later position wins.
  for (int i = 0; i < kProcessStepCount; ++i) {
    lefts[size_t(i)] = kSteps[size_t(i)].DesignedLeft;
    for (int n = 0; n < kProcessStepCount; ++n)
      if (aNames[size_t(n)] && qstrcmp(aNames[size_t(n)], kSteps[size_t(i)].Name) == 0 &&
          aLefts[size_t(n)] > 0)
        lefts[size_t(i)] = aLefts[size_t(n)];
  }
  std::vector<int> order(kProcessStepCount);
  for (int i = 0; i < kProcessStepCount; ++i) order[size_t(i)] = i;
  // The sort is stable, so equal lefts keep the designed order. If bProcessRam is stored at 200
  // and the rest are unchanged, the lefts are 200, 69, 135, 201, ... and the order is 1, 2, 0, 3,
  // 4, 5, 6.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return lefts[size_t(a)] < lefts[size_t(b)]; });
  return order;
}

int ProcessSlotLeft(int aSlot) {
  // Slots are 66 apart, starting at 3: slot 2 is stored as 135. The designed lefts in kSteps, 3 to
  // 399, are exactly slots 0 to 6, so buttons saved at their slots sort as designed.
  return 3 + 66 * aSlot;
}

namespace {

struct TStepPanels {
  int Step;
  const char* Panels;
};

// The panels of each step; a panel may belong to two steps (panVztah,
// panDesignPozustali).
const TStepPanels kStepPanels[] = {
    {1, "panDesignRamecek panDesignStyl panDesignPozustali panDesignBackground panDesignBackPrint"},
    {10, "panOsobniUdaje panOther panOznameni panVztah panDodatekJmena panMatrika"},
    {20, "panBasen panFotografie panImage panDruhy panTreti panCtvrty panKatalogImages "
         "panKatalogImageButtons"},
    {30, "panUvodParts panUvodText"},
    {40, "panVztah panPozustaliNadpis panDesignPozustali panPozustali1 panPozustali2 "
         "panPozustali3 panPozustali4 panPozustali5 panPozustali6 panPozustali7 panPozustali8 "
         "panPozustali9 panPozustaliA panObjednavatel panPartner panRodice"},
    {50, "panRozlouceni panKremace"},
    {60, "panDodatek panPata panZaver panJednani"},
};

struct TTops {
  int Step;
  std::vector<std::pair<const char*, int>> Tops;
};

// Built on the first call; the order of the entries matters to StepPanelTop.
const std::vector<TTops>& StepTops() {
  static const std::vector<TTops> tops = {
      {20,
       {{"panBasen", -10000},
        {"panFotografie", -9500},
        {"panImage", -9000},
        {"panDruhy", -8000},
        {"panTreti", -7000},
        {"panCtvrty", -6000},
        {"panPaty", -5000}}},
      {10,
       {{"panOsobniUdaje", -10000},
        {"panOther", -5000},
        {"panOznameni", -2000},
        {"panMatrika", -1000}}},
      {40,
       {{"panDesignPozustali", -12000},
        {"panVztah", -11000},
        {"panPozustaliNadpis", -10000},
        {"panPozustali1", -9000},
        {"panPozustali2", -8100},
        {"panPozustali3", -7200},
        {"panPozustali4", -6300},
        {"panPozustali5", -5400},
        {"panPozustali6", -4500},
        {"panPozustali7", -3600},
        {"panPozustali8", -2700},
        {"panPozustali9", -1800},
        {"panPozustaliA", -900},
        {"panObjednavatel", -4000},
        {"panPartner", -2000},
        {"panRodice", -1000}}},
      {50, {{"panRozlouceni", -9000}, {"panKremace", -4000}}},
      // every other step
      {0,
       {{"panDesignRamecek", -10000},
        {"panDesignStyl", -5000},
        {"panDesignPozustali", -4000},
        {"panDesignBackPrint", -3000},
        {"panDesignBackground", -2000}}},
  };
  return tops;
}

} // namespace

const std::array<TProcessStep, kProcessStepCount>& ProcessSteps() {
  return kSteps;
}

int ProcessStepIndex(int aStep) {
  // A linear search over the seven steps: step 50 gives index 4.
  for (int i = 0; i < kProcessStepCount; ++i)
    if (kSteps[i].Step == aStep) return i;
  return -1;
}

const std::vector<QString>& ValuePanelNames() {
  // Built once. A panel's position in this list is its panel index, so the entries must keep their
  // order: 12 named panels, nine numbered survivors, panPozustaliA, then 15 more, 37 in all.
  static const std::vector<QString> names = [] {
    // The order of ValuePanelCaptions(): personal data, age text, farewell,
    // introduction as text, photograph, main picture, poem, name addition, composed
    // introduction, announcement, relations, survivors' heading, ten survivors,
    // detailed introduction, additions after the survivors, closing sentence,
    // page foot, four further pictures, catalogue pictures, orderer, cremation,
    // extended data, family, parents, agent.
    std::vector<QString> n = {"panOsobniUdaje", "panOther",        "panRozlouceni",
                              "panUvodText",    "panFotografie",   "panImage",
                              "panBasen",       "panDodatekJmena", "panUvodVeta",
                              "panOznameni",    "panVztah",        "panPozustaliNadpis"};
    for (int i = 1; i <= 9; ++i) n.push_back(QStringLiteral("panPozustali%1").arg(i));
    n.push_back(QStringLiteral("panPozustaliA"));
    for (const char* s : {"panUvodParts", "panZaver", "panDodatek", "panPata", "panDruhy",
                          "panTreti", "panCtvrty", "panPaty", "panKatalogImages", "panObjednavatel",
                          "panKremace", "panMatrika", "panPartner", "panRodice", "panJednani"})
      n.push_back(QString::fromLatin1(s));
    return n;
  }();
  return names;
}

const QStringList& DesignPanelNames() {
  static const QStringList names = {"panDesignRamecek", "panDesignStyl", "panDesignPozustali",
                                    "panDesignBackground", "panDesignBackPrint"};
  return names;
}

bool PanelBelongsToStep(QStringView aPanelName, int aStep) {
  for (const TStepPanels& s : kStepPanels) {
    if (s.Step != aStep) continue;
    // The panel string is split again on every call, and names are compared without regard to
    // case.
    const QStringList names = QString::fromLatin1(s.Panels).split(u' ', Qt::SkipEmptyParts);
    for (const QString& n : names)
      if (aPanelName.compare(n, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

int StepPanelTop(int aStep, QStringView aPanelName) {
  const TTops* chosen = nullptr;
  for (const TTops& t : StepTops()) {
    // The first entry whose step matches wins. The step-0 entry comes last, so it serves every
    // step that has no entry of its own (1, 30 and 60).
    if (t.Step == aStep || t.Step == 0) {
      chosen = &t;
      break;
    }
  }
  if (!chosen) return 0;
  for (const auto& [name, top] : chosen->Tops)
    if (aPanelName.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0) return top;
  // A panel that the chosen entry does not list gets 0.
  return 0;
}

QString ProcessLabelSecondLine(const QString& aMessage, bool bComplete, const QString& aHint) {
  if (!aMessage.isEmpty()) {
    QString msg = aMessage;
    // "\r\n" is replaced before the single characters, so a Windows line break becomes one ", "
    // and not two.
    msg.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
    msg.replace(u'\n', QStringLiteral(", "));
    msg.replace(u'\r', QStringLiteral(", "));
    // Repeats until no double blank is left, so a run of four blanks ends up as one.
    while (msg.contains(QStringLiteral("  ")))
      msg.replace(QStringLiteral("  "), QStringLiteral(" "));
    // A message of 101 characters or more keeps its first 99, trimmed, followed by "..".
    if (msg.size() > 100) msg = msg.left(99).trimmed() + QStringLiteral("..");
    return QStringLiteral("  ..doplňte: %1").arg(msg);
  }
  if (bComplete) return QStringLiteral("  ..je OK");
  return QStringLiteral("  ..%1").arg(aHint.isEmpty() ? QStringLiteral("ještě je potřeba doplnit")
                                                      : aHint);
}

unsigned ProcessButtonColor(bool bHasFields, bool bComplete) {
  // The two weights add up, giving 0, 40, 50 or 90 percent toward black.
  const int percent = (bHasFields ? 40 : 0) + (bComplete ? 50 : 0);
  // Silver 0xC0 = 192 is scaled by the percent that remains, and the +50 rounds to the nearest
  // value: fields only give (192 × 60 + 50) / 100 = 115; fields and complete give 19; neither
  // gives 192.
  const int c = (0xC0 * (100 - percent) + 50) / 100;
  // The grey goes into all three channels and the top byte is set to 0xFF, e.g. 0xFF737373 for
  // 115.
  return 0xFF000000u | unsigned(c) << 16 | unsigned(c) << 8 | unsigned(c);
}
