#include "notice/czech_declension.h"

#include <QStringList>

#include <optional>

namespace {

// A declined word: the last Cut letters of the word give way to Add.
struct TEnding {
  int Cut = 0;
  QString Add;
};

// Case index: 0 genitive, 1 dative, 2 instrumental.
int Index(TNameCase aCase) {
  switch (aCase) {
  case TNameCase::Genitive:
    return 0;
  case TNameCase::Dative:
    return 1;
  case TNameCase::Instrumental:
    return 2;
  }
  return 0;
}

bool IsVowel(QChar c) {
  return QStringView(u"aáeéěiíoóuúůyý").contains(c.toLower());
}

bool IsSoftConsonant(QChar c) {
  return QStringView(u"žščřcjďťň").contains(c.toLower());
}

// ď, ť, ň before e, i, ě are written d, t, n (with ě for e).
QString SoftenBeforeE(QChar aLast, const QString& aEnding) {
  const QChar c = aLast.toLower();
  const QString plain = c == u'ď'   ? QStringLiteral("d")
                        : c == u'ť' ? QStringLiteral("t")
                                    : QStringLiteral("n");
  if (aEnding.startsWith(u'e')) return plain + u'ě' + aEnding.mid(1);
  return plain + aEnding;
}

bool IsDtn(QChar c) {
  return QStringView(u"ďťň").contains(c.toLower());
}

// Frequent masculine words whose stem differs from the nominative (the mobile
// e of "Pavel", "Karel") or whose pattern the ending does not tell.
struct TException {
  const char16_t* Word;
  int Cut;
  const char16_t* Forms[3]; // genitive, dative, instrumental endings
};

const TException kMaleExceptions[] = {
    {u"pavel", 2, {u"la", u"lovi", u"lem"}}, {u"karel", 2, {u"la", u"lovi", u"lem"}},
    {u"havel", 2, {u"la", u"lovi", u"lem"}}, {u"kozel", 2, {u"la", u"lovi", u"lem"}},
    {u"orel", 2, {u"la", u"lovi", u"lem"}},  {u"lev", 2, {u"va", u"vovi", u"vem"}},
    {u"alois", 0, {u"e", u"ovi", u"em"}},    {u"denis", 0, {u"e", u"ovi", u"em"}},
    {u"boris", 0, {u"e", u"ovi", u"em"}},    {u"amos", 0, {u"e", u"ovi", u"em"}},
    {u"klaus", 0, {u"e", u"ovi", u"em"}},    {u"rené", 1, {u"ého", u"ému", u"ém"}},
    {u"pan", 0, {u"a", u"u", u"em"}},
};

const TException kFemaleExceptions[] = {
    {u"andrea", 1, {u"y", u"e", u"ou"}},
};

// Masculine names in "-o" whose forms are not sure enough to guess.
const char16_t* const kKeepMaleO[] = {u"otto", u"oto"};

TEnding Ending(int aCut, const QString& aAdd) {
  return {aCut, aAdd};
}

// Masculine noun endings after the stem: genitive, dative, instrumental.
std::optional<TEnding> MaleConsonant(const QString& w, int ci) {
  const qsizetype n = w.size();
  const QChar last = w[n - 1];
  // Mobile e: Marek -> Marka, Zdeněk -> Zdeňka, Hájek -> Hájka.
  if (n >= 4 && w.endsWith(u"ek") && !IsVowel(w[n - 3])) {
    static const char16_t* const kEnd[3] = {u"ka", u"kovi", u"kem"};
    return Ending(2, QString::fromUtf16(kEnd[ci]));
  }
  if (n >= 4 && w.endsWith(u"ěk")) {
    static const char16_t* const kEnd[3] = {u"ka", u"kovi", u"kem"};
    const QChar c = w[n - 3];
    QString stem = c;
    if (c == u'n')
      stem = QStringLiteral("ň");
    else if (c == u'd')
      stem = QStringLiteral("ď");
    else if (c == u't')
      stem = QStringLiteral("ť");
    return Ending(3, stem + QString::fromUtf16(kEnd[ci]));
  }
  // Němec -> Němce, Moravec -> Moravce; Kadlec -> Kadlece keeps its e.
  if (n >= 5 && w.endsWith(u"ec") && !IsVowel(w[n - 3]) && IsVowel(w[n - 4])) {
    static const char16_t* const kEnd[3] = {u"ce", u"covi", u"cem"};
    return Ending(2, QString::fromUtf16(kEnd[ci]));
  }
  const bool soft = IsSoftConsonant(last) || last == u'x' || last == u'z';
  static const char16_t* const kHard[3] = {u"a", u"ovi", u"em"};
  static const char16_t* const kSoft[3] = {u"e", u"ovi", u"em"};
  const QString add = QString::fromUtf16(soft ? kSoft[ci] : kHard[ci]);
  if (IsDtn(last) && add.startsWith(u'e')) return Ending(1, SoftenBeforeE(last, add));
  return Ending(0, add);
}

std::optional<TEnding> MaleEnding(const QString& w, int ci) {
  for (const TException& e : kMaleExceptions)
    if (w == QStringView(e.Word)) return Ending(e.Cut, QString::fromUtf16(e.Forms[ci]));
  const qsizetype n = w.size();
  if (n < 2) return std::nullopt;
  const QChar last = w[n - 1];
  const QChar before = w[n - 2];
  if (last == u'ý') {
    static const char16_t* const kEnd[3] = {u"ého", u"ému", u"ým"};
    return Ending(1, QString::fromUtf16(kEnd[ci]));
  }
  if (last == u'í') {
    static const char16_t* const kEnd[3] = {u"ího", u"ímu", u"ím"};
    return Ending(1, QString::fromUtf16(kEnd[ci]));
  }
  if (last == u'a') {
    // Garcia, Luca-like foreign names after a vowel stay as typed.
    if (IsVowel(before)) return std::nullopt;
    const bool soft = IsSoftConsonant(before);
    if (ci == 0) {
      if (soft && IsDtn(before)) return Ending(2, SoftenBeforeE(before, QStringLiteral("i")));
      return Ending(1, soft ? QStringLiteral("i") : QStringLiteral("y"));
    }
    return Ending(1, ci == 1 ? QStringLiteral("ovi") : QStringLiteral("ou"));
  }
  if (last == u'o') {
    if (IsVowel(before)) return std::nullopt;
    for (const char16_t* keep : kKeepMaleO)
      if (w == QStringView(keep)) return std::nullopt;
    static const char16_t* const kEnd[3] = {u"a", u"ovi", u"em"};
    return Ending(1, QString::fromUtf16(kEnd[ci]));
  }
  if (IsVowel(last) || !last.isLetter()) return std::nullopt;
  return MaleConsonant(w, ci);
}

std::optional<TEnding> FemaleEnding(const QString& w, int ci) {
  for (const TException& e : kFemaleExceptions)
    if (w == QStringView(e.Word)) return Ending(e.Cut, QString::fromUtf16(e.Forms[ci]));
  const qsizetype n = w.size();
  if (n < 2) return std::nullopt;
  const QChar last = w[n - 1];
  const QChar before = w[n - 2];
  // Nováková -> Novákové, Novákovou; Černá -> Černé, Černou.
  if (last == u'á') {
    static const char16_t* const kEnd[3] = {u"é", u"é", u"ou"};
    return Ending(1, QString::fromUtf16(kEnd[ci]));
  }
  if (last == u'a') {
    if (IsVowel(before)) return std::nullopt; // Mia, Sofia, Lea
    if (ci == 2) return Ending(1, QStringLiteral("ou"));
    if (IsSoftConsonant(before)) {
      // Soňa -> Soni, Soně; Saša -> Saši, Saše.
      const QString add = ci == 0 ? QStringLiteral("i") : QStringLiteral("e");
      if (IsDtn(before)) return Ending(2, SoftenBeforeE(before, add));
      return Ending(1, add);
    }
    if (ci == 0) return Ending(1, QStringLiteral("y"));
    // Dative: the stem softens before e (Petra -> Petře, Monika -> Monice).
    const QChar b = before.toLower();
    if (w.endsWith(u"cha")) return Ending(3, QStringLiteral("še"));
    if (b == u'k') return Ending(2, QStringLiteral("ce"));
    if (b == u'g' || b == u'h') return Ending(2, QStringLiteral("ze"));
    if (b == u'r') return Ending(2, QStringLiteral("ře"));
    if (QStringView(u"bpvfmdtn").contains(b)) return Ending(1, QStringLiteral("ě"));
    return Ending(1, QStringLiteral("e"));
  }
  // Marie -> Marie, Marii, Marií; Alice -> Alice, Alici, Alicí; Libuše ->
  // Libuše, Libuši, Libuší (the pattern of "růže" after every soft consonant).
  if (last == u'e' && (before == u'i' || IsSoftConsonant(before))) {
    static const char16_t* const kEnd[3] = {u"e", u"i", u"í"};
    return Ending(1, QString::fromUtf16(kEnd[ci]));
  }
  // Krejčí and every other ending: the same in every case, or foreign.
  return std::nullopt;
}

bool AllUpper(QStringView aWord) {
  bool letters = false;
  for (QChar c : aWord) {
    if (!c.isLetter()) continue;
    letters = true;
    if (!c.isUpper()) return false;
  }
  return letters && aWord.size() >= 2;
}

bool IsRomanNumeral(QStringView aWord) {
  if (aWord.size() > 4) return false;
  for (QChar c : aWord)
    if (!QStringView(u"IVXLCDM").contains(c)) return false;
  return true;
}

// Titles written without a dot.
bool IsBareTitle(QStringView aWord) {
  static const char16_t* const kTitles[] = {u"MBA", u"MPA", u"BBA", u"DBA", u"LLM",
                                            u"MSc", u"BSc", u"MA",  u"BA",  u"PhD"};
  for (const char16_t* t : kTitles)
    if (aWord.compare(QStringView(t), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// A word that may decline: letters, possibly joined by hyphens.
bool IsNameWord(QStringView aWord) {
  if (aWord.isEmpty() || aWord.front() == u'-' || aWord.back() == u'-') return false;
  for (QChar c : aWord)
    if (!c.isLetter() && c != u'-') return false;
  return !IsRomanNumeral(aWord) && !IsBareTitle(aWord);
}

QString DeclineSimpleWord(QStringView aWord, TNameSex aSex, TNameCase aCase) {
  const QString lower = aWord.toString().toLower();
  const int ci = Index(aCase);
  const std::optional<TEnding> e =
      aSex == TNameSex::Female ? FemaleEnding(lower, ci) : MaleEnding(lower, ci);
  if (!e || e->Cut > aWord.size()) return aWord.toString();
  const QString add = AllUpper(aWord) ? e->Add.toUpper() : e->Add;
  return aWord.left(aWord.size() - e->Cut).toString() + add;
}

struct TToken {
  QString Text;
  bool Space = false;
};

QList<TToken> Tokens(QStringView aText) {
  QList<TToken> out;
  for (QChar c : aText) {
    const bool space = c.isSpace();
    if (out.isEmpty() || out.back().Space != space) out.append({QString(), space});
    out.back().Text += c;
  }
  return out;
}

// The part of a full name that declines: up to the first comma.
qsizetype NamePartLength(QStringView aName) {
  const qsizetype comma = aName.indexOf(u',');
  return comma < 0 ? aName.size() : comma;
}

QStringList NameWords(QStringView aName) {
  QStringList words;
  for (const TToken& t : Tokens(aName.left(NamePartLength(aName))))
    if (!t.Space && IsNameWord(t.Text)) words << t.Text;
  return words;
}

} // namespace

QString DeclineNameWord(QStringView aWord, TNameSex aSex, TNameCase aCase) {
  if (!IsNameWord(aWord)) return aWord.toString();
  QStringList parts;
  for (QStringView part : aWord.split(u'-')) parts << DeclineSimpleWord(part, aSex, aCase);
  return parts.join(u'-');
}

QString DeclineName(QStringView aName, TNameSex aSex, TNameCase aCase) {
  const qsizetype nameLength = NamePartLength(aName);
  const QList<TToken> tokens = Tokens(aName.left(nameLength));
  bool capitalised = false;
  for (const TToken& t : tokens)
    if (!t.Space && IsNameWord(t.Text) && t.Text.front().isUpper()) capitalised = true;
  QString out;
  for (const TToken& t : tokens) {
    // "van", "de" beside capitalised names belong to the name as they are.
    if (t.Space || (capitalised && t.Text.front().isLower()))
      out += t.Text;
    else
      out += DeclineNameWord(t.Text, aSex, aCase);
  }
  return out + aName.mid(nameLength).toString();
}

namespace {

bool OneOf(const QString& aWord, std::initializer_list<const char16_t*> aWords) {
  for (const char16_t* w : aWords)
    if (aWord == QStringView(w)) return true;
  return false;
}

// The sex a first name tells: women's names end in "-a", "-ie" or the "-e" of
// "Libuše" and "Alice", men's in a consonant, "-o", "-í" or "-é"; the
// exceptions either way are listed, and a name both sexes bear tells nothing.
std::optional<TNameSex> FirstNameSex(const QString& aWord) {
  const QString w = aWord.toLower();
  if (OneOf(w, {u"saša", u"sáša", u"nikola", u"míša", u"péťa", u"vlasta", u"míla", u"jarka", u"kim",
                u"alex", u"robin", u"dominique"}))
    return std::nullopt;
  if (OneOf(w, {u"honza", u"jarda", u"kuba", u"luka", u"ilja", u"franta", u"pepa", u"jirka",
                u"standa", u"tonda", u"jenda", u"vláďa", u"láďa", u"ruda", u"mirka"}))
    return w == u"mirka" ? std::optional(TNameSex::Female) : std::optional(TNameSex::Male);
  if (OneOf(w,
            {u"dagmar",   u"ester",   u"miriam", u"karin",  u"ingrid",  u"rút",       u"ruth",
             u"carmen",   u"edith",   u"judit",  u"iris",   u"doris",   u"nicole",    u"michelle",
             u"mercedes", u"gertrud", u"ivet",   u"yvonne", u"beatrix", u"elisabeth", u"ines"}))
    return TNameSex::Female;
  const qsizetype n = w.size();
  if (n < 2) return std::nullopt;
  const QChar last = w[n - 1];
  const QChar before = w[n - 2];
  if (last == u'a') return TNameSex::Female; // Jana, Andrea, Sofia
  if (last == u'e')
    return before == u'i' || IsSoftConsonant(before) ? std::optional(TNameSex::Female)
                                                     : std::nullopt;
  if (last == u'o' || last == u'í' || last == u'é') return TNameSex::Male;
  if (last.isLetter() && !IsVowel(last)) return TNameSex::Male;
  return std::nullopt;
}

} // namespace

std::optional<TNameSex> NameSexFromName(QStringView aName) {
  // Lower-case particles ("van", "de") beside capitalised words are no names.
  const QStringList all = NameWords(aName);
  QStringList words;
  for (const QString& w : all)
    if (w.front().isUpper()) words << w;
  if (words.isEmpty()) words = all;
  if (words.isEmpty()) return std::nullopt;
  // Adjectival surnames and "-ová" tell the sex by themselves.
  bool female = false, male = false;
  for (const QString& w : words) {
    if (w.size() <= 2) continue;
    const QChar last = w.back().toLower();
    female = female || last == u'á';
    male = male || last == u'ý';
  }
  if (female != male) return female ? TNameSex::Female : TNameSex::Male;
  if (female) return std::nullopt;
  const std::optional<TNameSex> first = FirstNameSex(words.front());
  if (words.size() == 1 || first != TNameSex::Female) return first;
  // A woman's first name with a surname in a man's form ("Eva Novák",
  // "Jana Svoboda") may be a foreign name or a typing slip: not told.
  const QChar last = words.back().back().toLower();
  if (last == u'a' || (last.isLetter() && !IsVowel(last))) return std::nullopt;
  return TNameSex::Female;
}

bool NameLooksFemale(QStringView aName) {
  for (const QString& w : NameWords(aName))
    if (w.size() > 2 && w.back().toLower() == u'á') return true;
  return false;
}

TNameSex GuessNameSex(QStringView aName) {
  if (NameLooksFemale(aName)) return TNameSex::Female;
  // "Krejčí" is a man's and a woman's surname alike; the other words decide.
  bool feminine = false;
  for (const QString& w : NameWords(aName)) {
    const QString lower = w.toLower();
    if (lower.endsWith(u'í')) continue;
    const bool looksFeminine =
        (lower.endsWith(u'a') && lower.size() > 1 && !IsVowel(lower[lower.size() - 2])) ||
        lower.endsWith(u"ie") || lower.endsWith(u"ce");
    if (!looksFeminine) return TNameSex::Male;
    feminine = true;
  }
  return feminine ? TNameSex::Female : TNameSex::Male;
}
