// Czech spell checking of the texts a user types into a notice.
//
// TSpellChecker reads a Hunspell dictionary (cs_CZ.aff and cs_CZ.dic, from the
// folder in KALENO_DICTIONARY_DIR, else the distribution's /usr/share/hunspell)
// and the user's own word list, a UTF-8 file of one word per line that
// AddWord extends. Without a dictionary the checker is not Ready and finds
// nothing wrong, so the program works as before.
//
// A word is a run of letters, with inner hyphens and apostrophes ("Frýdek-
// Místek"); words holding digits, words of one letter, words written all in
// capitals, words of up to three letters before a dot (abbreviations: "sv.",
// "nám.") and the parts of web and e-mail addresses are not checked. The deceased's and the
// survivors' names are not checked either: IsNameField tells the fields that hold names.
//
// The checker is used from the window's thread only. TLateSpellChecker reads
// the dictionary on a thread of its own, so that a window does not wait for
// it (the Czech dictionary takes a few hundred milliseconds to read).
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <future>
#include <memory>
#include <vector>

class Hunspell;
struct TValueFieldDef;

struct TSpellSpan {
  qsizetype Start = 0, Length = 0;
  friend bool operator==(const TSpellSpan&, const TSpellSpan&) = default;
};

class TSpellChecker {
public:
  // aDictionaryFolder empty: KALENO_DICTIONARY_DIR, else /usr/share/hunspell.
  // aUserWordsFile empty: no word list of the user's.
  explicit TSpellChecker(const QString& aUserWordsFile = {}, const QString& aDictionaryFolder = {});
  ~TSpellChecker();
  TSpellChecker(const TSpellChecker&) = delete;
  TSpellChecker& operator=(const TSpellChecker&) = delete;

  bool Ready() const { return fHunspell != nullptr; }
  bool IsCorrect(QStringView aWord) const;
  // At most aMax proposals, the dictionary's best first.
  QStringList Suggestions(QStringView aWord, int aMax = 8) const;
  // The misspelled words of aText, in order.
  std::vector<TSpellSpan> Misspelled(QStringView aText) const;
  // Learns aWord for good: it is added to the user's word list.
  bool AddWord(const QString& aWord);

private:
  std::unique_ptr<Hunspell> fHunspell;
  QString fUserWordsFile;
  QSet<QString> fUserWords;
};

class TLateSpellChecker {
public:
  // As TSpellChecker's; the reading starts at once when a dictionary is there.
  explicit TLateSpellChecker(const QString& aUserWordsFile = {},
                             const QString& aDictionaryFolder = {});
  ~TLateSpellChecker(); // waits for a reading still under way
  TLateSpellChecker(const TLateSpellChecker&) = delete;
  TLateSpellChecker& operator=(const TLateSpellChecker&) = delete;

  // Whether a dictionary was found to be read (known without reading it).
  bool Expected() const { return fExpected; }
  // Whether the reading has ended (at once when nothing is Expected).
  bool Settled();
  // The checker when its dictionary has been read and works; null before
  // that and without one. aWait: waits for the reading to end.
  TSpellChecker* Get(bool aWait = false);

private:
  bool fExpected = false;
  std::future<std::unique_ptr<TSpellChecker>> fReading;
  std::unique_ptr<TSpellChecker> fChecker;
};

// The words a checker would look at in aText (see above).
std::vector<TSpellSpan> CheckedWords(QStringView aText);

// Fields whose values are names of people: the deceased's, the survivors',
// the orderer's and the family's.
bool IsNameField(const TValueFieldDef& aField);

// The file of the user's own words in the data folder.
QString UserWordsFileName();
