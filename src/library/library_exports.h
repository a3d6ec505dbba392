// The text library outside the program: the page for a web translator and
// its reading back, the whole manual as one searchable HTML page, and a
// printable HTML list of one entry's texts. Every function here builds bytes;
// writing them (atomically) and opening them is the caller's.
//
// What it promises:
// - Every text of the library reaches a page escaped for the place it stands
//   in (element text or attribute value); only the page's own markup is
//   markup. A text with "<script>", quotes, "&", Czech letters or line breaks
//   comes back from the translation page exactly as it went out.
// - Reading a translated page is bounded (kMaxTranslationPage bytes,
//   kMaxTranslationRows rows) and tolerant: a row whose key the library does
//   not know, a damaged or cut row and a missing cell change nothing; what the
//   page names and carries is taken, and the result says how much.
// - The manual page lists every page of the manual once in its topic list,
//   and every link inside it points at an id the page holds.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>

class TParteLibrary;
class TLibraryEntry;
class TKeyedLines;

inline constexpr qsizetype kMaxTranslationPage = 64 * 1024 * 1024;
inline constexpr int kMaxTranslationRows = 200000;

// A paragraph "[obrázek: NAME.png]" of a manual page stands for a picture of
// the manual the program carries (a screenshot): the manual page shows it,
// the help box leaves the paragraph out. The picture's file name, or empty
// for any other paragraph.
QString ManualPictureName(const QString& aLine);
// The bytes of that bundled picture; empty when there is none of that name.
QByteArray ManualPicture(const QString& aName);

// "&", "<", ">", '"' and "'" as character references: safe in element text and
// in a quoted attribute value.
QString HtmlEscape(QStringView aText);
// The character references a saved page may hold (named ones of HTML's basic
// set, "&nbsp;" as a space, decimal and hexadecimal ones) as characters.
QString HtmlUnescape(QStringView aText);

// The page "translations.html": every entry with its caption and lists, every
// default interface text and every manual page, program words protected from
// translation. UTF-8.
QByteArray ExportForTranslation(const TParteLibrary& aLibrary);

struct TTranslationImport {
  bool Ok = false;
  int Taken = 0;   // rows whose texts were taken (topics, interface texts, manual pages)
  int Skipped = 0; // rows with a key the library does not know
  QString Error;   // Czech, when !Ok
  // "Z překladu převzato: 12 položek." or the error.
  QString Message() const;
};
// Reads a translated page back into aLibrary.
TTranslationImport ImportTranslation(TParteLibrary& aLibrary, const QByteArray& aPage);

// The whole manual as one self-contained page with a searchable topic list. UTF-8.
QByteArray ExportHtmlManual(const TParteLibrary& aLibrary);

// One list of an entry (its common, men's or women's texts) as a printable page,
// in one column or in three.
QByteArray ExportEntryTexts(const TLibraryEntry& aEntry, const TKeyedLines& aLines,
                            bool bThreeColumns, const QDateTime& aNow);

// Writes aBytes to aFileName through a temporary file renamed over it; throws
// std::runtime_error with an English message when it cannot.
void WriteExportFile(const QString& aFileName, const QByteArray& aBytes);
