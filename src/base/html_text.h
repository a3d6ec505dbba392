// HTML fragments turned into the program's plain text.
//
// HtmlToText keeps a little of the markup as control characters that the text
// layout understands: bold on/off, heading start/end and a horizontal rule.
// Both functions are pure and may run on any thread.
#pragma once

#include <QString>
#include <QStringView>
#include <stdexcept>

inline constexpr char16_t kMarkBoldOn = 14;
inline constexpr char16_t kMarkBoldOff = 15;
inline constexpr char16_t kMarkHeadingStart = 16;
inline constexpr char16_t kMarkHeadingEnd = 17;
inline constexpr char16_t kMarkRule = 18; // follows a CR LF

// Thrown for a hexadecimal character reference that is not a number.
struct EntityError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// CDATA unwrapped; "&#xHH;", "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" and
// "&nbsp;" (as a plain blank) decoded. Other references, decimal ones included,
// stay as they are. Throws EntityError for "&#x" with non-hexadecimal digits or
// a code beyond Unicode.
QString DecodeEntities(QStringView s);

// Plain text of an HTML fragment: runs trimmed and decoded, paragraph-like tags
// as CR LF, cells as blanks, <b>/<strong> and headings as marks, form inputs as
// their values or check boxes, options only when selected. A text without "<"
// is returned unchanged. Passes on EntityError.
QString HtmlToText(QStringView s);
