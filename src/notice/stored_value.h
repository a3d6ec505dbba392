// The stored form of a data value: how a value field's text is kept in a notice
// document (the drawer's FStoredVariables, element "Store") and in gallery
// records.
//
// Encoding: a random filler of 0 to 59 letters and digits, ":", the text; the
// whole converted to the 8-bit code page, compressed with zlib (fastest level),
// scrambled with the program's 8-byte key in 7 passes, written in Base64 (lines
// of 76 characters, CR LF) with a leading "$". The filler makes equal texts
// look different in the file; it is dropped on reading.
//
// Decoding is total: it never throws and never crashes on any input. A value
// that is not Base64, not zlib, larger than kMaxStoredTextBytes once
// decompressed (a notice's text is a few kilobytes), or not
// text of the code page (bytes the code page does not define, which the
// encoder never writes) is reported as unreadable (std::nullopt), so the
// caller can tell "empty" from "could not be read".
#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <random>

// The most decompressed bytes a stored value may hold, filler included.
inline constexpr qint64 kMaxStoredTextBytes = 256 * 1024;

// Steps 2 to 4 (no filler): the scrambled, compressed text with its "$".
QString EncodeScrambledText(QStringView aText);
// The reverse of EncodeScrambledText. A value without "$" is read as plain
// Base64 of zlib data without scrambling. Missing "=" padding is accepted (the
// document reader removes every "=").
std::optional<QString> DecodeScrambledText(QStringView aValue);

// The full stored form of a field's text, filler included.
QString EncodeStoredValue(QStringView aText, std::mt19937& aRandom);
QString EncodeStoredValue(QStringView aText);
// The text of a stored value: decoded, and for a "$" value everything up to and
// including the first ":" dropped (a "$" value without ":" is unreadable).
std::optional<QString> DecodeStoredValue(QStringView aValue);

// The 7-pass exclusive-or scrambling; applying it twice gives the bytes back.
void ScrambleBytes(QByteArray& aBytes);
