// Shared vocabulary of the labelled edit fields (TNiceEdit, TNiceEditor): the
// enumerations of their behaviour, the caption settings and the text forms in
// which date and time fields write their values.
//
// The enumerations keep their declared order; forms and stored settings may
// rely on the numeric values.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

// What the inner end of a one-line field does.
enum TInnerButtonStyle { ibsNone, ibsCustom, ibsSpinEdit, ibsComboList, ibsPeriod, ibsComboCheck };

// The role of a side button; the first date/time/colour button also decides
// the value kind of its field.
enum TCisButtonStyle {
  bsNone,
  bsArrow,
  bsSearch,
  bsFile,
  bsDirectory,
  bsDate,
  bsDot,
  bsClear,
  bsDateTime,
  bsTime,
  bsColor,
  bsGo,
  bsNext,
  bsPrior,
  bsPhone,
  bsCopy
};

enum TOutsideLabelPosition { olpInner, olpLeft, olpTop, olpRight, olpBottom };

enum TEditTypes { ecNormal, ecUpperCase, ecLowerCase, ecTitle, ecDgn, ecNumber, ecKod };

// Style of a choice list: csDropDown takes any typed text, csDropDownList keeps
// the value to the choices. The owner-drawn styles behave as csDropDownList.
enum TComboStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// Value kind of a field, decided by its first date/time/colour side button.
enum class TNiceValueKind { Text, Date, DateTime, Time, Color };

// How and where a field shows its caption.
struct TCaptionOptions {
  TOutsideLabelPosition LabelPosition = olpInner;
  int Padding = 3;         // gap between an outside label and the field
  int Distance = 0;        // when set: the label's fixed width (left) or height (top)
  bool AppendColon = true; // an outside label gets ":" unless its caption has one
  int FontSize = 0;        // 0 inherits the field's font size
  QFont::Weight FontWeight = QFont::Normal;
  bool FontItalic = false;
  bool FontUnderline = false;
  bool FontStyleSet = false; // whether the three style members above apply
  QColor FontColor;          // invalid: inherit (outside) or faded (inner)
  QString InnerCaption;      // drawn inside the box next to an outside label, e.g. " px"
  bool Hiding = false;       // an inner caption is a placeholder that text hides
  bool operator==(const TCaptionOptions&) const = default;
};

// The text forms of dates and times written by the fields.
inline constexpr char16_t kNiceDateFormat[] = u"dd.MM.yyyy";
inline constexpr char16_t kNiceTimeFormat[] = u"HH:mm";
inline constexpr char16_t kNiceDateTimeFormat[] = u"dd.MM.yyyy HH:mm";

// The text form of a colour field: "#RRGGBB". The value behind it is a platform
// colour number (red in the low byte, blue in the high byte).
QString NiceColorText(int aWinColor);
// A colour field's text as a platform colour number: "#RRGGBB" (the "#" may be
// left out, upper or lower case), or a plain decimal platform number as older
// fields wrote it; nothing for anything else.
std::optional<int> NiceColorValue(const QString& aText);
