// Czech declension of a person's full name, for sentences that put the
// deceased into another case: "úmrtí pana Jana Nováka" (genitive), "panu Janu
// Novákovi" (dative), "rozloučíme se s Janem Novákem" (instrumental).
//
// What it promises:
// - Titles and abbreviations stay as typed: every word with a dot ("Ing.",
//   "st."), everything after the first comma ("Jan Novák, CSc."), known
//   titles without a dot ("MBA"), Roman numerals, words with digits or other
//   marks, and lower-case particles ("van", "de") beside capitalised names.
// - Each name word is declined by the common patterns of its sex: masculine
//   consonant stems hard and soft, with the mobile e of "-ek", "-ec" and a
//   few frequent names ("Pavel" -> "Pavla"), masculine "-a" and "-o",
//   adjectival "-ý", "-í", "-á", feminine "-a", "-ie", "-ice" and "-ová".
//   A word that fits no pattern (a foreign or indeclinable name: "Dagmar",
//   "Nicole", "Janků", a woman's "Kovář") is left as typed.
// - "-ová" is never added nor removed: only the case ending changes.
// - A word typed in capitals gets its ending in capitals ("NOVÁKA").
// - Pure functions; safe from any thread.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

enum class TNameCase { Genitive = 2, Dative = 3, Instrumental = 7 };
enum class TNameSex { Male, Female };

// aName in the given case; blanks and everything kept stay exactly as typed.
QString DeclineName(QStringView aName, TNameSex aSex, TNameCase aCase);
// One name word (no blanks) in the given case; the word itself when it does
// not decline.
QString DeclineNameWord(QStringView aWord, TNameSex aSex, TNameCase aCase);
// The sex the form of the name shows: a woman when a name word ends in "á"
// ("Nováková", "Černá") or every name word looks feminine ("Marie", "Jana");
// a man otherwise.
TNameSex GuessNameSex(QStringView aName);
// The sex the surname's ending and the first name tell together, or nothing
// when they cannot tell it. "-ová" and adjectival surnames decide ("Eva
// Šťastná", "Pavel Malý"); otherwise the first name decides ("Libuše Krejčí",
// "Jan Svoboda"). A name both sexes bear ("Saša", "Nikola"), a woman's first
// name with a surname in a man's form ("Eva Novák") and an unknown form tell
// nothing. The name is read first name first; titles and what follows a
// comma do not count.
std::optional<TNameSex> NameSexFromName(QStringView aName);
// True when some name word ends in "á" ("Nováková", "Černá"): such a name is
// a woman's whatever else the notice says.
bool NameLooksFemale(QStringView aName);
