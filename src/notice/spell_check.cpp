/*
 * Splits text into the words worth checking and checks them with Hunspell's Czech dictionary plus
 * the words the user added. TSpellChecker loads both in its constructor; without a dictionary it
 * accepts every word. TLateSpellChecker builds one on a background thread and hands it out once
 * the build has finished. AddWord teaches the dictionary and rewrites the word file.
 */
#include "notice/spell_check.h"

#include "base/data_folders.h"
#include "notice/value_fields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <hunspell.hxx>

#include <chrono>
#include <utility>

namespace {

bool IsWordChar(QChar c) {
  return c.isLetter() || c.isMark();
}

// Addresses are left whole: "www.", "http", an "@" or a dot between letters.
bool IsAddressAt(QStringView aText, qsizetype aStart, qsizetype aEnd) {
  const QStringView word = aText.mid(aStart, aEnd - aStart);
  if (word.startsWith(u"www", Qt::CaseInsensitive) || word.startsWith(u"http", Qt::CaseInsensitive))
    return true;
  const auto glued = [](QChar c) { return c == u'@' || c == u'/' || c == u':' || c == u'.'; };
  // A glue character just before the word counts only when the character before it is not a blank,
  // so ".cz" after a space is not taken for an address.
  const bool before =
      aStart > 0 && glued(aText[aStart - 1]) && aStart > 1 && !aText[aStart - 2].isSpace();
  // An "@" or "/" after the word, or a dot followed by a letter or digit (the "abc" of "abc.cz"),
  // marks an address; a sentence's final dot does not.
  const bool after =
      aEnd < aText.size() &&
      (aText[aEnd] == u'@' || aText[aEnd] == u'/' ||
       (aText[aEnd] == u'.' && aEnd + 1 < aText.size() && aText[aEnd + 1].isLetterOrNumber()));
  return before || after;
}

} // namespace

std::vector<TSpellSpan> CheckedWords(QStringView aText) {
  std::vector<TSpellSpan> words;
  const qsizetype n = aText.size();
  qsizetype i = 0;
  while (i < n) {
    if (!aText[i].isLetterOrNumber()) {
      ++i;
      continue;
    }
    qsizetype end = i;
    bool digits = false;
    while (end < n) {
      const QChar c = aText[end];
      if (IsWordChar(c)) {
        ++end;
      } else if (c.isDigit()) {
        digits = true;
        ++end;
      } else if ((c == u'-' || c == u'\'' || c == u'’') && end + 1 < n &&
                 IsWordChar(aText[end + 1]) && end > i) {
        ++end;
      } else {
        break;
      }
    }
    const QStringView word = aText.mid(i, end - i);
    // Words of two or more characters all in capitals are skipped, as are words with digits and
    // one-letter words.
    const bool capitals = word.size() > 1 && word.toString().toUpper() == word;
    // "sv.", "ul.", "nám.": short words before a dot are taken for abbreviations.
    const bool abbreviation = word.size() <= 3 && end < n && aText[end] == u'.';
    if (!digits && word.size() > 1 && !capitals && !abbreviation && !IsAddressAt(aText, i, end))
      words.push_back({i, end - i});
    i = end;
  }
  return words;
}

namespace {

// The .aff and .dic files of the Czech dictionary; empty when either is missing.
std::pair<QString, QString> DictionaryFiles(const QString& aDictionaryFolder) {
  QString folder = aDictionaryFolder;
  // The folder comes from the argument, then the KALENO_DICTIONARY_DIR variable, then the system
  // Hunspell folder.
  if (folder.isEmpty()) folder = qEnvironmentVariable("KALENO_DICTIONARY_DIR");
  if (folder.isEmpty()) folder = QStringLiteral("/usr/share/hunspell");
  const QString aff = QDir(folder).filePath(QStringLiteral("cs_CZ.aff"));
  const QString dic = QDir(folder).filePath(QStringLiteral("cs_CZ.dic"));
  if (!QFileInfo(aff).isFile() || !QFileInfo(dic).isFile()) return {};
  return {aff, dic};
}

} // namespace

TSpellChecker::TSpellChecker(const QString& aUserWordsFile, const QString& aDictionaryFolder)
    : fUserWordsFile(aUserWordsFile) {
  const auto [aff, dic] = DictionaryFiles(aDictionaryFolder);
  if (!aff.isEmpty())
    fHunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                           QFile::encodeName(dic).constData());
  // User words are read only when a dictionary loaded; each distinct trimmed line is added to
  // Hunspell at run time.
  if (!fHunspell || fUserWordsFile.isEmpty()) return;
  QFile words(fUserWordsFile);
  if (!words.open(QIODevice::ReadOnly)) return;
  for (const QByteArray& line : words.readAll().split('\n')) {
    const QString word = QString::fromUtf8(line).trimmed();
    if (word.isEmpty() || fUserWords.contains(word)) continue;
    fUserWords.insert(word);
    fHunspell->add(word.toStdString());
  }
}

TSpellChecker::~TSpellChecker() = default;

TLateSpellChecker::TLateSpellChecker(const QString& aUserWordsFile,
                                     const QString& aDictionaryFolder)
    : fExpected(!DictionaryFiles(aDictionaryFolder).first.isEmpty()) {
  if (fExpected)
    fReading = std::async(std::launch::async, [aUserWordsFile, aDictionaryFolder] {
      return std::make_unique<TSpellChecker>(aUserWordsFile, aDictionaryFolder);
    });
}

TLateSpellChecker::~TLateSpellChecker() {
  if (fReading.valid()) fReading.wait();
}

bool TLateSpellChecker::Settled() {
  // A zero wait only polls; once ready, get moves the checker out and leaves fReading invalid,
  // which is what Settled reports.
  if (fReading.valid() && fReading.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    fChecker = fReading.get();
  return !fReading.valid();
}

TSpellChecker* TLateSpellChecker::Get(bool aWait) {
  // With aWait the caller blocks until the build ends; without it, a build still running gives
  // nullptr.
  if (aWait && fReading.valid()) fChecker = fReading.get();
  Settled();
  return fChecker && fChecker->Ready() ? fChecker.get() : nullptr;
}

bool TSpellChecker::IsCorrect(QStringView aWord) const {
  // Without a dictionary every word is correct, so Misspelled then reports nothing.
  if (!fHunspell) return true;
  const QString word = aWord.toString();
  return fUserWords.contains(word) || fHunspell->spell(word.toStdString());
}

QStringList TSpellChecker::Suggestions(QStringView aWord, int aMax) const {
  QStringList result;
  if (!fHunspell) return result;
  for (const std::string& s : fHunspell->suggest(aWord.toString().toStdString())) {
    if (result.size() >= aMax) break;
    result << QString::fromStdString(s);
  }
  return result;
}

std::vector<TSpellSpan> TSpellChecker::Misspelled(QStringView aText) const {
  std::vector<TSpellSpan> wrong;
  if (!fHunspell) return wrong;
  for (const TSpellSpan& w : CheckedWords(aText))
    if (!IsCorrect(aText.mid(w.Start, w.Length))) wrong.push_back(w);
  return wrong;
}

bool TSpellChecker::AddWord(const QString& aWord) {
  const QString word = aWord.trimmed();
  // Words with a line break are refused, since the file keeps one word per line.
  if (word.isEmpty() || word.contains(u'\n') || !fHunspell) return false;
  if (!fUserWords.contains(word)) {
    fUserWords.insert(word);
    fHunspell->add(word.toStdString());
  }
  if (fUserWordsFile.isEmpty()) return true;
  // The whole list is written again under another name and renamed over the
  // old one, so a failed write never loses the words learnt before.
  QStringList sorted(fUserWords.begin(), fUserWords.end());
  // The file is rewritten sorted ignoring case, whatever order the words were added in.
  sorted.sort(Qt::CaseInsensitive);
  QDir().mkpath(QFileInfo(fUserWordsFile).absolutePath());
  QSaveFile file(fUserWordsFile);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(sorted.join(u'\n').toUtf8() + '\n');
  return file.commit();
}

bool IsNameField(const TValueFieldDef& aField) {
  const QString& code = aField.Code;
  return code.endsWith(u".JMENO") || code.endsWith(u".PRIJMENI") || code.endsWith(u".JMENA") ||
         aField.Code.contains(u".JMENO.") || aField.Name == u"eJmeno";
}

QString UserWordsFileName() {
  return DataFolder() + QStringLiteral("slovnik.txt");
}
