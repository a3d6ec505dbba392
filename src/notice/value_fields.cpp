/*
 * Builds the fixed list of value fields from the kRows table, inserting generated survivor and
 * catalogue fields at their panel positions and adding hints afterwards, and supplies the panel
 * captions indexed by the Panel enum. Both lists are built once, on first use, and handed out by
 * reference for the rest of the program's run.
 */
#include "notice/value_fields.h"

#include <QStringList>

namespace {

using K = TValueKind;

// Panel indexes in editor order; TValueFieldDef::Panel and ValuePanelCaptions both use these
// numbers, so inserting a value here shifts every later panel. pPozustali1 starts a block of ten
// consecutive indexes, one per survivor, which is why pUvodDetailne is set ten past it; pCount is
// the number of panels.
enum Panel {
  pOsobni,
  pOther,
  pRozlouceni,
  pUvodTextem,
  pFotografie,
  pHlavniObrazek,
  pBasen,
  pDodatek,
  pUvodSkladany,
  pOznameni,
  pVazby,
  pUvodPozustali,
  pPozustali1, // ten survivor panels follow
  pUvodDetailne = pPozustali1 + 10,
  pDodatkyZaJmeny,
  pZaverecnaVeta,
  pPata,
  pDruhyObrazek,
  pTretiObrazek,
  pCtvrtyObrazek,
  pPatyObrazek,
  pKatalog,
  pObjednavatel,
  pSpal,
  pRozsirene,
  pRodina,
  pRodice,
  pJednatel,
  pCount
};

// One row of the static table: component name, value code ("" for none), caption ("" for none),
// kind and panel; the strings are UTF-8 and converted in BuildDefs.
struct TRow {
  const char* Name;
  const char* Code;
  const char* Caption;
  K Kind;
  int Panel;
};

// clang-format off
const TRow kRows[] = {
  {"eTitul", "UDAJE.TITUL", "Titul", K::List, pOsobni},
  {"eJmeno", "UDAJE.JMENO", "Příjmení a jméno zesnulého", K::Line, pOsobni},
  {"eJmeno2Pad", "UDAJE.JMENO.2PAD", "2. pád (koho)", K::Line, pOsobni},
  {"eJmeno3Pad", "UDAJE.JMENO.3PAD", "3. pád (komu)", K::Line, pOsobni},
  {"eJmeno7Pad", "UDAJE.JMENO.7PAD", "7. pád (s kým)", K::Line, pOsobni},
  {"eDatUmrti", "UDAJE.UMRTI", "Datum úmrtí", K::Date, pOsobni},
  {"eDatNarozeni", "UDAJE.NAROZENI", "Datum narození", K::Date, pOsobni},
  {"eVek", "UDAJE.VEK", "Věk", K::Digits, pOsobni},
  {"eVekText", "UDAJE.VEKTEXT", "Věk textem", K::List, pOther},
  {"eOsloveni", "UDAJE.OSLOVENI", "Dodatek", K::List, pOther},
  {"ePohrebUvod", "POHREB.UVOD", "Poslední rozloučení / pohřeb", K::List, pRozlouceni},
  {"ePohrebDatum", "POHREB.DATUM", "Datum pohřbu", K::Date, pRozlouceni},
  {"ePohrebMisto", "POHREB.MISTO", "", K::List, pRozlouceni},
  {"ePohrebCas", "POHREB.CAS", "Čas od", K::Time, pRozlouceni},
  {"NiceEdit3", "POHREB.CASDO", "... do", K::Time, pRozlouceni},
  {"ePohrebDenKonani", "POHREB.DENKONANI", "", K::List, pRozlouceni},
  {"ePohrebCasKonani", "POHREB.CASKONANI", "", K::List, pRozlouceni},
  {"ePohrebOstatky1", "POHREB.OSTATKY1", "Uložení ostatků", K::List, pRozlouceni},
  {"ePohrebOstatky2", "POHREB.OSTATKY2", "", K::List, pRozlouceni},
  {"ePohrebOstatky3", "POHREB.OSTATKY3", "", K::List, pRozlouceni},
  {"ePohrebText", "POHREB.TEXTEM", "", K::Lines, pRozlouceni},
  {"ePohrebOdkaz", "POHREB.ODKAZ", "Odkaz na přenos / kondolence", K::Line, pRozlouceni},
  {"eJmenoPribehSel", "UDAJE.PRIBEHSEL", "Úvod nad jménem zesnulého", K::List, pUvodTextem},
  {"eJmenoPribeh", "UDAJE.PRIBEH", "", K::Lines, pUvodTextem},
  {"eFotografie", "", "Fotografie", K::Picture, pFotografie},
  {"eHlavniObrazek", "", "Hlavní obrázek", K::Picture, pHlavniObrazek},
  {"eBasenSel", "BASEN.VYBER", "Báseň", K::List, pBasen},
  {"eBasen", "BASEN.TEXT", "", K::Lines, pBasen},
  {"eBasenFilter", "", "Vyhledávání básní", K::Line, pBasen},
  {"eJmenoDodatekSel", "UDAJE.DODATEKLIST", "Dodatek za jménem zesnulého", K::List, pDodatek},
  {"eJmenoDodatek", "UDAJE.DODATEK", "", K::Lines, pDodatek},
  {"eUvodVetaSel", "UVODVETA.1UVOD", "Úvodní věta", K::List, pUvodSkladany},
  {"eUvodVetaText", "UVODVETA.2UVOD", "", K::Lines, pUvodSkladany},
  {"eUvodNextSel", "UVODVETA.3NEXT", "...pokračování", K::List, pUvodSkladany},
  {"eUvodNextText", "UVODVETA.4NEXT", "", K::Lines, pUvodSkladany},
  {"eUvodEndingSel", "UVODVETA.5KONEC", "...ukončení", K::List, pUvodSkladany},
  {"eUvodEndingText", "UVODVETA.6KONEC", "", K::Lines, pUvodSkladany},
  {"eOznameni1", "UDAJE.OZNAMENI1", "Oznámení", K::List, pOznameni},
  {"eOznameni2", "UDAJE.OZNAMENI2", "", K::List, pOznameni},
  {"eOznameni3", "UDAJE.OZNAMENI3", "", K::List, pOznameni},
  {"eOznameni4", "UDAJE.OZNAMENI4", "", K::List, pOznameni},
  {"eOznameni5", "UDAJE.OZNAMENI5", "", K::List, pOznameni},
  {"eOznameni", "UDAJE.OZNAMENI", "", K::Lines, pOznameni},
  {"ePozustVztahySel", "UVODVETA.VZTAH", "Vztahy k pozůstalým", K::CheckList, pVazby},
  {"ePozustVztahyText", "UVODVETA.VZTAHDALSI", "", K::Lines, pVazby},
  {"ePozusUvod", "POZUST.UVOD", "Nadpis části pozůstalých", K::List, pUvodPozustali},
  {"ePozusDoplnek", "POZUS.DOPLNEK", "", K::List, pUvodPozustali},
  {"ePozusZaver", "POZUS.ZAVER", "", K::List, pUvodPozustali},
  {"eUvodCast01", "UVOD.CAST01", "Složená věta", K::List, pUvodDetailne},
  {"eUvodCast02", "UVOD.CAST02", "", K::List, pUvodDetailne},
  {"eUvodCast03", "UVOD.CAST03", "", K::List, pUvodDetailne},
  {"eUvodCast04", "UVOD.CAST04", "", K::List, pUvodDetailne},
  {"eUvodCast05", "UVOD.CAST05", "", K::List, pUvodDetailne},
  {"eUvodCast06", "UVOD.CAST06", "", K::List, pUvodDetailne},
  {"eUvodCast07", "UVOD.CAST07", "", K::List, pUvodDetailne},
  {"eUvodCast08", "UVOD.CAST08", "", K::List, pUvodDetailne},
  {"eUvodVztah", "UVODVETA.VZTAH", "", K::CheckList, pUvodDetailne},
  {"eUvodCastiTextem", "UVOD.TEXTEM", "", K::Lines, pUvodDetailne},
  {"eZaverUvod", "ZAVER.UVOD", "Dodatek k poslednímu rozloučení", K::List, pDodatkyZaJmeny},
  {"eZaverStred", "ZAVER.STRED", "", K::List, pDodatkyZaJmeny},
  {"eZaverKonec", "ZAVER.KONEC", "", K::List, pDodatkyZaJmeny},
  {"eZaverDetailne", "ZAVER.TEXTEM", "", K::Lines, pDodatkyZaJmeny},
  {"eZaverDodatek1", "ZAVER.DODATEK1", "Dodatek obvykle za jmény pozůstalých", K::List, pZaverecnaVeta},
  {"eZaverDodatek2", "ZAVER.DODATEK2", "", K::List, pZaverecnaVeta},
  {"ePataStranky", "PRINT.PATA", "Pata stránky", K::List, pPata},
  {"eDruhyObrazek", "", "Druhý obrázek", K::Picture, pDruhyObrazek},
  {"eTretiObrazek", "", "Třetí obrázek", K::Picture, pTretiObrazek},
  {"eCtvrtyObrazek", "", "Čtvrtý obrázek", K::Picture, pCtvrtyObrazek},
  {"ePatyObrazek", "", "Pátý obrázek", K::Picture, pPatyObrazek},
  {"eObjednavatelJmeno", "OBJ.JMENO", "Příjmení a jméno objednavatele", K::Line, pObjednavatel},
  {"eObjednavatelNarozeni", "OBJ.NAROZENI", "Datum narození", K::Date, pObjednavatel},
  {"eObjednavatelDoklad", "OBJ.DOKLAD", "Číslo dokladu", K::Line, pObjednavatel},
  {"eObjednavatelAdresa", "OBJ.ADRESA", "Adresa", K::Line, pObjednavatel},
  {"eObjednavatelKontakt", "OBJ.KONTAKT", "Kontakt", K::Line, pObjednavatel},
  {"eObjednavatelVztah", "OBJ.VZTAH", "Vztah k zesnulému", K::List, pObjednavatel},
  {"eObjednavatelRodneCislo", "OBJ.RODCIS", "Rodné číslo", K::Line, pObjednavatel},
  {"ePohrebDatumSpalu", "POHREB.DATUMSPALU", "Datum spalu/uložení", K::Date, pSpal},
  {"ePohrebMistoSpalu", "POHREB.MISTOSPALU", "Místo spalu / uložení do hrobu", K::List, pSpal},
  {"eUdajeRozena", "UDAJE.ROZENA", "Rodné příjmení", K::Line, pRozsirene},
  {"eUdajeRodCis", "UDAJE.RODCIS", "Rodné číslo", K::Line, pRozsirene},
  {"eUdajeMistoNarozeni", "UDAJE.MISTONAROZENI", "Místo narození", K::List, pRozsirene},
  {"eUdajeMistoUmrti", "UDAJE.MISTOUMRTI", "Místo úmrtí - přesně", K::List, pRozsirene},
  {"eUdajePosledniBydliste", "UDAJE.POSLEDNIBYT", "Poslední bydliště", K::List, pRozsirene},
  {"eUdajeZamestnani", "UDAJE.ZAMESTNANI", "Zaměstnání", K::List, pRozsirene},
  {"eUdajeCisloDokladu", "UDAJE.CISLOOP", "Číslo OP zesnulého", K::Line, pRozsirene},
  {"eUdajeStavOP", "UDAJE.STAVOP", "Stav OP zesnulého", K::List, pRozsirene},
  {"ePartnerRozena", "PARTNER.ROZENA", "Rodné příjmení", K::Line, pRodina},
  {"ePartnerRodCis", "PARTNER.RODCIS", "Rodné číslo manžela/ky", K::Line, pRodina},
  {"eUdajeRodinnyVztah", "UDAJE.RODVZTAH", "Rodinný stav", K::List, pRodina},
  {"ePartnerDatNar", "PARTNER.NAROZENI", "Datum narození", K::Date, pRodina},
  {"ePartnerJmeno", "PARTNER.JMENO", "Příjmení a jméno manžela/ky", K::Line, pRodina},
  {"eUdajeOtec", "UDAJE.OTEC", "Příjmení a jméno otce", K::Line, pRodice},
  {"eUdajeMatkaRozena", "UDAJE.MATKAROZENA", "Rozená", K::Line, pRodice},
  {"eUdajeMatka", "UDAJE.MATKA", "Příjmení a jméno matky", K::Line, pRodice},
  {"eSjednaniProvozovna", "JEDNANI.PROVOZOVNA", "Provozovna", K::List, pJednatel},
  {"eSjednaniEmail", "JEDNANI.EMAIL", "Email", K::List, pJednatel},
  {"eSjednaniDatum", "JEDNANI.DATUM", "Datum sjednání", K::Date, pJednatel},
  {"eSjednaniPracovnik", "JEDNANI.JMENO", "Sjednávající", K::List, pJednatel},
  {"eSjednaniCasOd", "JEDNANI.CAS", "Čas od", K::Time, pJednatel},
  {"eSjednaniCasDo", "JEDNANI.CASDO", "... do", K::Time, pJednatel},
};
// clang-format on

const char* const kOrdinals[10] = {"První", "Druhé", "Třetí", "Čtvrté", "Páté",
                                   "Šesté", "Sedmé", "Osmé",  "Deváté", "Desáté"};

// Copies kRows in order, inserting two generated groups on the way, then attaches hints and
// examples to chosen fields.
std::vector<TValueFieldDef> BuildDefs() {
  std::vector<TValueFieldDef> defs;
  auto add = [&](const TRow& r) {
    defs.push_back({QString::fromUtf8(r.Name), QString::fromUtf8(r.Code),
                    QString::fromUtf8(r.Caption), r.Kind, r.Panel});
  };
  for (const TRow& r : kRows) {
    // The survivors go after the introduction to the survivors, the catalogue
    // pictures after the fifth picture: the panel order of the editor.
    if (r.Panel == pUvodDetailne && defs.back().Panel == pUvodPozustali) {
      // Three fields per survivor, thirty in all. The tenth uses "A" in its name but 10 in its
      // code: n = 10 gives "ePozAJmeno", "POZUST10.JMENO", caption "Desáté jméno" and panel
      // pPozustali1 + 9, while n = 1 gives "ePoz1Jmeno" and "POZUST01.JMENO".
      for (int n = 1; n <= 10; ++n) {
        const QString digit = n < 10 ? QString::number(n) : QStringLiteral("A");
        const QString code = QStringLiteral("POZUST%1").arg(n, 2, 10, QLatin1Char('0'));
        const int panel = pPozustali1 + n - 1;
        defs.push_back({QStringLiteral("ePoz") + digit + QStringLiteral("Jmeno"),
                        code + QStringLiteral(".JMENO"),
                        QString::fromUtf8(kOrdinals[n - 1]) + QStringLiteral(" jméno"), K::Line,
                        panel});
        defs.push_back({QStringLiteral("ePoz") + digit + QStringLiteral("Vztah"),
                        code + QStringLiteral(".VZTAH"), QStringLiteral("Vztah"), K::List, panel});
        defs.push_back({QStringLiteral("ePoz") + digit + QStringLiteral("Vztah2"),
                        code + QStringLiteral(".VZTAH2"), QStringLiteral("Druhý vztah"), K::List,
                        panel});
      }
    }
    // Same boundary rule: the twenty-nine catalogue pictures go in once, just before the first
    // orderer field, when the field before it is the fifth picture.
    if (r.Panel == pObjednavatel && defs.back().Panel == pPatyObrazek) {
      for (int n = 1; n <= 29; ++n) {
        // Two-digit numbers, so n = 7 yields "eKatalogImage07" and "KATALOG.IMAGE07"; all share
        // one caption and the panel pKatalog.
        const QString nn = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        defs.push_back({QStringLiteral("eKatalogImage") + nn, QStringLiteral("KATALOG.IMAGE") + nn,
                        QStringLiteral("Obrázek katalogu"), K::Picture, pKatalog});
      }
    }
    // The table row is added after any generated block, so the generated fields come before it.
    add(r);
  }
  // Fields without a caption of their own say what they are for; the place
  // goes into the farewell sentence as typed, so it shows how it should read.
  for (TValueFieldDef& d : defs) {
    // Hints are matched by component name once all fields exist, so the generated survivor fields
    // get theirs as well.
    if (d.Name == u"ePohrebMisto") {
      d.Hint = QStringLiteral("Místo konání pohřbu / rozloučení, i s předložkou");
      d.Example = QStringLiteral("např. v kostele sv. Jakuba v Brně");
    } else if (d.Name == u"ePohrebOdkaz") {
      d.Hint = QStringLiteral("Internetová adresa přímého přenosu obřadu nebo kondolenční "
                              "stránky; návrh s QR kódem ji vytiskne jako kód k načtení telefonem");
      d.Example = QStringLiteral("např. https://prenos.example.cz/rozlouceni");
    } else if (d.Name.startsWith(u"eJmeno") && d.Name.endsWith(u"Pad")) {
      d.Hint = QStringLiteral("Jméno zesnulého v tomto pádě pro věty jako „rozloučíme se s "
                              "Janem Novákem“. Tvoří se ze jména samo; opravený tvar zůstane, "
                              "dokud ho nevymažete nebo nezměníte jméno.");
    } else if (d.Name == u"ePohrebDenKonani") {
      d.Hint = QStringLiteral("Uvádět datum konání jako");
    } else if (d.Name == u"ePohrebCasKonani") {
      d.Hint = QStringLiteral("Uvádět čas konání jako");
    } else if (d.Name.startsWith(u"ePoz") && d.Name.contains(u"Vztah")) {
      d.Hint = QStringLiteral("Vztah pozůstalého k zesnulému");
    }
  }
  return defs;
}

} // namespace

const std::vector<TValueFieldDef>& ValueFieldDefs() {
  // Built on the first call; the language guarantees that a function-local static is initialised
  // once, even with concurrent first calls.
  static const std::vector<TValueFieldDef> defs = BuildDefs();
  return defs;
}

const std::vector<QString>& ValuePanelCaptions() {
  static const std::vector<QString> captions = [] {
    // pCount entries; panels not assigned below keep an empty caption: pOther, pFotografie,
    // pHlavniObrazek, the second to fifth pictures, pKatalog and the survivor panels two to ten,
    // so pPozustali1 is the only survivor panel with a caption. The trailing blanks are part of
    // the captions as stored.
    std::vector<QString> c(pCount);
    c[pOsobni] = QStringLiteral("Osobní údaje zemřelého  ");
    c[pRozlouceni] = QStringLiteral("Poslední rozloučení    ");
    c[pUvodTextem] = QStringLiteral("Úvod textem  ");
    c[pBasen] = QStringLiteral("Báseň  ");
    c[pDodatek] = QStringLiteral("Dodatek textem  ");
    c[pUvodSkladany] = QStringLiteral("Úvod skládaný  ");
    c[pOznameni] = QStringLiteral("Oznámení detailně   ");
    c[pVazby] = QStringLiteral("Rodinné a jiné vazby  ");
    c[pUvodPozustali] = QStringLiteral("Úvod k pozůstalým  ");
    c[pPozustali1] = QStringLiteral("Pozůstalí  ");
    c[pUvodDetailne] = QStringLiteral("Úvod detailně  ");
    c[pDodatkyZaJmeny] = QStringLiteral("Dodatky za jmény pozůstalých  ");
    c[pZaverecnaVeta] = QStringLiteral("Závěrečná věta   ");
    c[pPata] = QStringLiteral("Pata stránky     ");
    c[pObjednavatel] = QStringLiteral("Osobní údaje objednavatele  ");
    c[pSpal] = QStringLiteral("Datum spalu - uložení do hrobu  ");
    c[pRozsirene] = QStringLiteral("Rozšířené údaje zemřelého  ");
    c[pRodina] = QStringLiteral("Rodina zemřelého    ");
    c[pRodice] = QStringLiteral("Rodiče zemřelého");
    c[pJednatel] = QStringLiteral("Jednatel  ");
    return c;
  }();
  return captions;
}

QString ValuePanelCaption(int aPanel, bool bWoman) {
  const auto& captions = ValuePanelCaptions();
  // An index outside 0 to pCount - 1 gives an empty caption rather than an error.
  if (aPanel < 0 || aPanel >= int(captions.size())) return {};
  QString caption = captions[size_t(aPanel)];
  // Plain substring replacement on a copy, so every caption containing "zemřelého" changes:
  // "Rodiče zemřelého" becomes "Rodiče zemřelé", while captions without the word are returned as
  // they are.
  if (bWoman) caption.replace(QStringLiteral("zemřelého"), QStringLiteral("zemřelé"));
  return caption;
}
