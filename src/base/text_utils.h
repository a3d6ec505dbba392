// Text helpers shared by every layer: blank tests, comparisons that ignore case
// and surrounding blanks, splitting and joining, the Czech search form without
// diacritics, Czech plural forms, file sizes and small formatting helpers.
//
// All functions are pure, keep no state and may run on any thread. "Blank"
// means empty after trimming, where trimming removes characters of code 32 or
// lower at both ends. "Ignoring case" follows Unicode case folding unless a
// function says otherwise (SameTextTrimmed folds only A-Z).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Trimming as the program understands it: characters <= U+0020 at both ends.
QStringView TrimBlanks(QStringView s);

bool IsBlank(QStringView s);
bool IsNotBlank(QStringView s);

// Identical, or equal after trimming both, folding only the letters A-Z.
bool SameTextTrimmed(QStringView a, QStringView b);
// s contains part ignoring case; an empty part is never contained.
bool ContainsText(QStringView s, QStringView part);
// One text begins (ends) with the other, compared by SameTextTrimmed over the
// length of the shorter one.
bool SameStart(QStringView a, QStringView b);
bool SameEnd(QStringView a, QStringView b);
// Some value has the length of s and agrees with it by SameTextTrimmed.
bool InTextList(QStringView s, const QStringList& values);
// s is not blank and contains one of the non-empty values ignoring case.
bool ContainsAnyText(QStringView s, const QStringList& values);
// s holds one of the characters of set (only characters up to U+00FF count).
bool ContainsAnyChar(QStringView s, QStringView set);
qsizetype CountChar(QChar c, QStringView s);

// Appends sep (when dest is not blank) and s to dest, but only when s is not blank.
void AddWithSeparator(QStringView s, QString& dest, QStringView sep);
// The first argument that is not blank, unchanged; empty when all are blank.
QString FirstNotBlank(QStringView a, QStringView b);
QString FirstNotBlank(QStringView a, QStringView b, QStringView c);
QString JoinLines(const QStringList& list, QStringView sep);

// A piece of a split text with its 0-based start position in that text.
struct TTextPiece {
  QString Text;
  qsizetype Start = 0;
  bool operator==(const TTextPiece&) const = default;
};
using TTextPieces = QList<TTextPiece>;

// Splitting appends the pieces between separators to list and returns how many
// it added. Separators match ignoring case. Empty pieces between adjacent
// separators are added, an empty last piece is not; an empty text or an empty
// separator (set) adds nothing.
qsizetype SplitText(QStringView text, QStringView sep, TTextPieces& list);
qsizetype SplitText(QStringView text, QStringView sep, QStringList& list);
// As SplitText, but a separator inside a quoted run ("..." or '...') does not
// split; the quote characters stay in the piece.
qsizetype SplitQuoted(QStringView text, QStringView sep, TTextPieces& list);
qsizetype SplitQuoted(QStringView text, QStringView sep, QStringList& list);
// As SplitText with every character of set being a separator.
qsizetype SplitAtChars(QStringView text, QStringView set, TTextPieces& list);
qsizetype SplitAtChars(QStringView text, QStringView set, QStringList& list);
// Piece n (0-based) of SplitText, or empty.
QString NthPart(QStringView text, qsizetype n, QStringView sep);

// s up to the first occurrence of part (all of s when part does not occur).
QString TextBefore(QStringView s, QStringView part);
// The text after the last c; empty when c does not occur.
QString TextAfterLast(QStringView s, QChar c);
// The text after the first c up to the next c (or the end); empty without c.
QString TextBetween(QStringView s, QChar c);
// s when it has at most n characters, else its first n - 4 characters and "...".
QString CutText(QStringView s, qsizetype n);
// Every CR LF pair replaced by by.
QString ReplaceLineBreaks(QStringView s, QStringView by);
// s without accelerator marks "&".
QString RemoveAmpersands(QStringView s);
// s trimmed and lower-cased with its first character upper-cased.
QString Capitalize(QStringView s);
// s trimmed with its first character lower-cased.
QString LowerFirst(QStringView s);
// A part joined into a composed sentence, with at most its first letter
// changed: a capital at the start of a sentence; inside a sentence a small
// letter, unless the part begins with a name as the user wrote it - a word in
// capitals ("ČSAD Brno"), or a first word that is no preposition followed by
// further words with capitals ("Obřadní síň Ústředního hřbitova"). Every other
// letter stays as written.
QString FitSentencePart(QStringView aPart, bool bSentenceStart);
// Only the ASCII digits of s.
QString DigitsOnly(QStringView s);
// The digits of s read as one number; 0 without digits, saturated at the
// largest 64-bit value when there are too many.
qint64 DigitsValue(QStringView s);
// Only "+", "-" and the digits of s, "," and "." turned into the user's decimal
// separator: a typed number made readable for QLocale().toDouble.
QString NumberText(QStringView s);
// A fixed-point picture format of x: "0" a digit that is always shown, "#" a
// digit shown only when significant, one "." for the decimal point (the user's
// separator), "," anywhere in the integer part for thousands grouping; other
// characters are copied. Negative values get a leading "-" before the
// formatted absolute value. Halves round to even.
QString FormatSignedFloat(QStringView fmt, double x);

// "%d %s" of n with one form chosen by Czech grammar: one for |n| = 1, few for
// |n| 2 to 4, many otherwise (0 included).
QString PluralCount(qint64 n, QStringView one, QStringView few, QStringView many);
// A size in bytes with B, KB, MB or GB (units of 1024), the user's decimal separator.
QString FormatFileSize(qint64 n);
// "Name, 12 b., Tučně, Kurzívou, Podtrženě" - a font described for the user.
QString FontDescription(QStringView aName, int aSize, bool bBold, bool bItalic, bool bUnderline);

// Czech letters replaced by their base letters (Č -> C, ů -> u ...).
QString RemoveDiacritics(QStringView s);
// The form texts are searched in: lower-cased (when lower) and without diacritics.
QString SearchForm(QStringView s, bool lower = true);

// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(QChar c);
// Every "%" followed by two hexadecimal digits replaced by the character of
// that code (U+0000 to U+00FF); any other "%" is kept as it is.
QString PercentDecode(QStringView s);
