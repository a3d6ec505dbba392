/*
 * Implements a line-edit field that can act as a plain text box, a drop-down list, a check list or
 * a spin box, and converts its text to and from numbers, dates, times, colours and booleans. Typed
 * input lives in an inner TNiceLineBox. The drop-down list, spin arrows and any cis buttons are
 * laid out over its right edge. For lists, fItems holds the shown texts and fItemsStored holds
 * either the stored value per item or, for a check list, the checked texts. fItemIndex follows the
 * selection. Setters with "Inner" in their name work under a TNiceInnerScope on fInnerCount, and
 * OnSelect is emitted only while that count is 0.
 */
#include "ui/controls/nice_edit.h"

#include "base/date_utils.h"
#include "base/rounding.h"
#include "base/text_utils.h"
#include "ui/controls/nice_dates.h"
#include "ui/controls/nice_popups.h"

#include <QIcon>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QToolButton>
#include <cmath>

namespace {

// The comma text of a string list: entries separated by commas or blanks,
// quoted with '"' ("" inside quotes is one quote); a comma at the very end
// adds an empty entry.
QStringList ParseCommaText(QStringView s) {
  // Example: a, "b""c", gives the entries a, b"c and an empty entry. Blanks also split entries, so
  // "a b" gives a and b.
  QStringList out;
  qsizetype i = 0;
  const qsizetype n = s.size();
  auto skipBlanks = [&] {
    while (i < n && s[i] <= u' ') ++i;
  };
  skipBlanks();
  while (i < n) {
    QString entry;
    if (s[i] == u'"') {
      ++i;
      while (i < n) {
        if (s[i] == u'"') {
          if (i + 1 < n && s[i + 1] == u'"') {
            entry += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        entry += s[i++];
      }
    } else {
      while (i < n && s[i] > u' ' && s[i] != u',') entry += s[i++];
    }
    out << entry;
    skipBlanks();
    if (i < n && s[i] == u',') {
      if (i + 1 == n) out << QString();
      ++i;
      skipBlanks();
    }
  }
  return out;
}

QLocale PlainLocale() {
  QLocale loc;
  loc.setNumberOptions(QLocale::OmitGroupSeparator);
  return loc;
}

// "### ### ### ##0": digits grouped by three with blanks.
QString GroupedDigits(qint64 aValue) {
  QString digits = QString::number(aValue < 0 ? -aValue : aValue);
  // Blanks are inserted from the right in steps of three. 1234567 becomes "1234 567", then "1 234
  // 567".
  for (qsizetype pos = digits.size() - 3; pos > 0; pos -= 3) digits.insert(pos, u' ');
  return aValue < 0 ? QStringLiteral("-") + digits : digits;
}

} // namespace

TCustomNiceEdit::TCustomNiceEdit(QWidget* aParent) : TCustomNiceEditor(aParent) {
  fLineBox = new TNiceLineBox(this);
  SetBox(fLineBox);
  // The swatch is refreshed before BoxTextChanged sees the new text.
  connect(fLineBox, &QLineEdit::textChanged, this, [this] {
    UpdateColorSwatch();
    BoxTextChanged();
  });

  fListButton = new QToolButton(fLineBox);
  fListButton->setArrowType(Qt::DownArrow);
  fListButton->setAutoRaise(true);
  fListButton->setFocusPolicy(Qt::NoFocus);
  fListButton->setCursor(Qt::ArrowCursor);
  // The same arrow both opens and closes the list.
  connect(fListButton, &QToolButton::clicked, this, [this] {
    if (DroppedDown())
      CloseUp();
    else
      DropDown(true);
  });
  fSpinUp = new QToolButton(fLineBox);
  fSpinDown = new QToolButton(fLineBox);
  fSpinHold.setSingleShot(true);
  connect(&fSpinHold, &QTimer::timeout, this, [this] { SpinBy(fSpinHoldDirection); });
  for (QToolButton* b : {fSpinUp, fSpinDown}) {
    const int direction = b == fSpinUp ? 1 : -1;
    b->setArrowType(b == fSpinUp ? Qt::UpArrow : Qt::DownArrow);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::ArrowCursor);
    // One step on the press, one more when the arrow is held 750 ms.
    connect(b, &QToolButton::pressed, this, [this, direction] {
      SpinBy(direction);
      fSpinHoldDirection = direction;
      // The timer is single-shot, so holding an arrow adds exactly one extra step. Release stops
      // the timer, so a short click gives only the first step.
      fSpinHold.start(750);
    });
    connect(b, &QToolButton::released, &fSpinHold, &QTimer::stop);
  }
  UpdateInnerButtons();
}

TCustomNiceEdit::~TCustomNiceEdit() {
  // Stopped so the hold timer cannot fire SpinBy while the object is being destroyed.
  fSpinHold.stop();
}

// ---------------------------------------------------------------------------
// Text and lists

QString TCustomNiceEdit::BoxText() const {
  return fLineBox->text();
}

void TCustomNiceEdit::SetBoxText(const QString& aText) {
  // Setting only on a real change avoids a textChanged signal, and with it a swatch update and
  // BoxTextChanged, for an equal text.
  if (fLineBox->text() != aText) fLineBox->setText(aText);
}

int TCustomNiceEdit::IndexOfText(const QStringList& aList, const QString& aText) const {
  // The first case-insensitive match wins. Duplicates after it are never found.
  for (int i = 0; i < aList.size(); ++i)
    if (aList[i].compare(aText, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString TCustomNiceEdit::Text() const {
  const QString shown = BoxText();
  if (IsCheckList()) {
    QString t = shown;
    // Strips the " (+n)" suffix that ShowCheckText adds, so "A (+2)" gives "A".
    const qsizetype more = t.indexOf(QStringLiteral(" (+"));
    if (more >= 0) t.truncate(more);
    if (fDisplayAllCheckedItems && t.contains(u',')) t.truncate(t.indexOf(u','));
    return t;
  }
  // A spin gives its value re-formatted, not the raw box text.
  if (IsSpin()) return FormatNumber(AsFloat());
  if (IsList() && IsDropDownList() && !fItemsStored.isEmpty()) {
    auto stored = [this](int i) { return i < fItemsStored.size() ? fItemsStored[i] : QString(); };
    // With items "Yes" and "No" stored as "1" and "0", a box showing "No" gives "0". Text that is
    // itself a stored value passes through. Anything else gives an empty string.
    if (fItemIndex >= 0 && fItemIndex < fItems.size() &&
        fItems[fItemIndex].compare(shown, Qt::CaseInsensitive) == 0)
      return stored(fItemIndex);
    const int i = IndexOfText(fItems, shown);
    if (i >= 0) return stored(i);
    return IndexOfText(fItemsStored, shown) >= 0 ? shown : QString();
  }
  return shown;
}

void TCustomNiceEdit::SetText(const QString& aText) {
  if (IsList() && IsDropDownList()) {
    int i = IndexOfText(fItemsStored, aText);
    // The stored values are searched first. An index past the display list falls back to a search
    // of the display texts. Unknown text leaves the field untouched.
    if (i < 0 || i >= fItems.size()) i = IndexOfText(fItems, aText);
    if (i < 0) return;
    // With the index unchanged, SetItemIndex would return early, so the box text is restored here
    // directly.
    if (i == fItemIndex) {
      SetBoxText(fItems[i]);
      return;
    }
    SetItemIndex(i);
    return;
  }
  if (IsCheckList()) {
    QString t = aText;
    const qsizetype more = t.indexOf(QStringLiteral(" (+"));
    if (more >= 0) t.truncate(more);
    QStringList checked;
    // Blank entries are dropped and the others are trimmed, so "A, ,B" checks A and B.
    for (const QString& part : t.split(u',', Qt::SkipEmptyParts))
      if (IsNotBlank(part)) checked << TrimBlanks(part).toString();
    fItemsStored = checked;
    if (fComboList) fComboList->UpdateChecks();
    // A comma list or an open list is shown as typed. A single entry is re-rendered through
    // ShowCheckText.
    if (aText.contains(u',') || DroppedDown())
      SetBoxText(aText);
    else
      ShowCheckText(true);
    return;
  }
  SetBoxText(aText);
}

void TCustomNiceEdit::SetInnerButtonStyle(TInnerButtonStyle aStyle) {
  fInnerButtonStyle = aStyle;
  UpdateInnerButtons();
  ApplyReadOnly();
}

void TCustomNiceEdit::SetStyle(TComboStyle aStyle) {
  fStyle = aStyle;
  ApplyReadOnly();
}

void TCustomNiceEdit::SetItems(const QStringList& aItems) {
  fItems = aItems;
  // Giving items to a plain field turns it into an editable combo list.
  if (fInnerButtonStyle == ibsNone && !fItems.isEmpty()) {
    fStyle = csDropDown;
    SetInnerButtonStyle(ibsComboList);
  }
  if (IsCheckList()) {
    if (fItemIndex >= fItems.size()) fItemIndex = -1;
  } else {
    // The selection follows the box text; it is -1 when the text is not an item.
    fItemIndex = IndexOfText(fItems, BoxText());
  }
  // An open list is reopened so it shows the new items.
  if (DroppedDown()) fComboList->Open();
}

void TCustomNiceEdit::SetItemsStored(const QStringList& aStored) {
  fItemsStored = aStored;
  if (IsCheckList()) {
    ShowCheckText(false);
    if (fComboList) fComboList->UpdateChecks();
  }
}

void TCustomNiceEdit::SetItemIndex(int aIndex) {
  if (fInnerButtonStyle == ibsNone) {
    fStyle = csDropDown;
    SetInnerButtonStyle(ibsComboList);
  }
  // The style switch above still happens with no items; only the selection is skipped.
  if (fItems.isEmpty()) return;
  // The index is pinned into range: with 3 items, 99 becomes 2 and -5 becomes 0.
  aIndex = std::clamp(aIndex, 0, int(fItems.size()) - 1);
  if (aIndex == fItemIndex || fReadOnly) return;
  fItemIndex = aIndex;
  if (IsCheckList()) {
    if (DroppedDown()) fComboList->FollowSelection(aIndex);
    return;
  }
  {
    // The box text is set under the inner scope, then NotifyChange runs, and OnSelect follows only
    // when no outer inner-setter is active.
    TNiceInnerScope inner(fInnerCount);
    SetBoxText(fItems[aIndex]);
  }
  if (DroppedDown()) fComboList->FollowSelection(aIndex);
  if (fStyle == csDropDown) fLineBox->selectAll();
  NotifyChange();
  if (fInnerCount == 0) Guarded([this] { Q_EMIT OnSelect(this); });
}

void TCustomNiceEdit::InitCombo(const QString& aCommaText, bool bReversed) {
  const QStringList entries = ParseCommaText(aCommaText);
  // One "name=value" entry makes the whole text a pair list. Entries without '=' then use the same
  // text for both sides.
  const bool pairs = std::any_of(entries.begin(), entries.end(),
                                 [](const QString& e) { return e.contains(u'='); });
  QStringList items;
  QStringList stored;
  for (const QString& e : entries) {
    if (!pairs) {
      items << e;
      continue;
    }
    const qsizetype eq = e.indexOf(u'=');
    const QString name = eq < 0 ? e : e.left(eq);
    const QString value = eq < 0 ? e : e.mid(eq + 1);
    // Example "1=Yes,0=No": without bReversed the shown items are Yes and No, with 1 and 0 stored;
    // bReversed swaps the two sides.
    items << (bReversed ? name : value);
    stored << (bReversed ? value : name);
  }
  if (!IsList() && !IsCheckList()) SetInnerButtonStyle(ibsComboList);
  // The index is reset and the stored values replaced before SetItems, which recomputes the index
  // and may reopen a dropped list.
  fItemIndex = -1;
  fItemsStored = stored;
  SetItems(items);
}

void TCustomNiceEdit::SetDisplayAllCheckedItems(bool b) {
  fDisplayAllCheckedItems = b;
  if (IsCheckList()) ShowCheckText(false);
}

bool TCustomNiceEdit::ChangeSuppressed() const {
  if (!(fNumbersOnly || IsSpin()) || !HasRange()) return false;
  const double v = AsFloat();
  // A number outside [fMinValue, fMaxValue] is reported as suppressed. Fields that are not
  // numeric, or have no range, never are.
  return v < fMinValue || v > fMaxValue;
}

void TCustomNiceEdit::SyncSelectionWithText() {
  if (!IsList() && !IsCheckList()) return;
  const QString t = IsCheckList() ? Text() : BoxText();
  if (fItemIndex >= 0 && fItemIndex < fItems.size() &&
      fItems[fItemIndex].compare(t, Qt::CaseInsensitive) == 0)
    return;
  // A check list keeps its checked texts in ItemsStored, so its position is
  // looked up among the display texts.
  int i = IsCheckList() || fItemsStored.isEmpty() ? -1 : IndexOfText(fItemsStored, t);
  if (i < 0 || i >= fItems.size()) i = IndexOfText(fItems, t);
  fItemIndex = i;
}

void TCustomNiceEdit::AfterChange() {
  if (!IsSpin() || !fAutoStepingValue) return;
  const double v = AsFloat();
  // Step by magnitude: 200000 gives 10000, 5000 gives 1000, 500 gives 10, and 100 or less gives 1.
  const int step = v > 150000 ? 10000 : v > 1000 ? 1000 : v > 100 ? 10 : 1;
  fStep = step;
  fFloatStep = step;
}

// ---------------------------------------------------------------------------
// Check lists

bool TCustomNiceEdit::Checked(int aIndex) const {
  // An item counts as checked when its text appears in fItemsStored, compared case-insensitively.
  return aIndex >= 0 && aIndex < fItems.size() && IndexOfText(fItemsStored, fItems[aIndex]) >= 0;
}

void TCustomNiceEdit::SetChecked(int aIndex, bool b) {
  if (aIndex < 0 || aIndex >= fItems.size() || Checked(aIndex) == b) return;
  QStringList stored;
  // fItemsStored is rebuilt in item order, with only aIndex changed.
  for (int i = 0; i < fItems.size(); ++i)
    if (i == aIndex ? b : Checked(i)) stored << fItems[i];
  // Checked texts that are no choice (yet) are kept.
  for (const QString& s : std::as_const(fItemsStored))
    if (IndexOfText(fItems, s) < 0) stored << s;
  fItemsStored = stored;
  if (fComboList) fComboList->UpdateChecks();
  ShowCheckText(true);
}

QString TCustomNiceEdit::CheckedKeys() const {
  QStringList keys;
  for (int i = 0; i < fItems.size(); ++i)
    if (Checked(i)) keys << QString::number(i);
  return keys.join(u',');
}

void TCustomNiceEdit::SetCheckedKeys(const QString& aKeys) {
  QList<bool> on(fItems.size(), false);
  for (const QString& k : ParseCommaText(aKeys)) {
    bool ok = false;
    const int i = k.toInt(&ok);
    // Non-numeric or out-of-range keys are ignored: "2, x, 9" with 3 items checks only position 2.
    if (ok && i >= 0 && i < on.size()) on[i] = true;
  }
  // Unlike SetChecked, this drops checked texts that are not items.
  fItemsStored.clear();
  for (int i = 0; i < on.size(); ++i)
    if (on[i]) fItemsStored << fItems[i];
  if (fComboList) fComboList->UpdateChecks();
  TNiceInnerScope inner(fInnerCount);
  SetBoxText(fItemsStored.join(QStringLiteral(", ")));
}

QStringList TCustomNiceEdit::CheckedList() const {
  QStringList out;
  for (int i = 0; i < fItems.size(); ++i)
    if (Checked(i)) out << fItems[i];
  // Checked texts that match no item come after the item-ordered ones.
  for (const QString& s : fItemsStored)
    if (IndexOfText(fItems, s) < 0) out << s;
  return out;
}

QString TCustomNiceEdit::CheckedListDelimeted(const QString& aDelimeter) const {
  return CheckedList().join(aDelimeter);
}

void TCustomNiceEdit::ShowCheckText(bool bEvents) {
  const QStringList checked = CheckedList();
  QString t;
  if (fDisplayAllCheckedItems)
    t = checked.join(QStringLiteral(", "));
  else if (checked.size() <= 1)
    t = checked.value(0);
  else
    t = QStringLiteral("%1 (+%2)").arg(checked[0]).arg(checked.size() - 1);
  // With bEvents false the box is set under the inner scope.
  if (bEvents) {
    SetBoxText(t);
  } else {
    TNiceInnerScope inner(fInnerCount);
    SetBoxText(t);
  }
}

// ---------------------------------------------------------------------------
// Numbers

void TCustomNiceEdit::SetMinValue(double v) {
  fMinValue = v;
  // Bounds that cross are swapped, so the minimum never exceeds the maximum.
  if (fMinValue > fMaxValue) std::swap(fMinValue, fMaxValue);
  SetRange(fMinValue, fMaxValue);
}

void TCustomNiceEdit::SetMaxValue(double v) {
  fMaxValue = v;
  if (fMinValue > fMaxValue) std::swap(fMinValue, fMaxValue);
  SetRange(fMinValue, fMaxValue);
}

void TCustomNiceEdit::SetRange(double aMin, double aMax) {
  fMinValue = std::min(aMin, aMax);
  fMaxValue = std::max(aMin, aMax);
  // Only a non-blank, numbers-only field with a range is corrected. With range 1 to 10, a box
  // holding 15 becomes "10".
  if (!fNumbersOnly || !HasRange() || IsBlank(BoxText())) return;
  const double v = AsFloat();
  if (v < fMinValue)
    SetText(FormatNumber(fMinValue));
  else if (v > fMaxValue)
    SetText(FormatNumber(fMaxValue));
}

QString TCustomNiceEdit::FormatNumber(double v) const {
  // Infinity and NaN are shown as 0.
  if (!std::isfinite(v)) v = 0;
  // The 9e15 limit keeps the qint64 conversion in range.
  const bool whole = v == std::trunc(v) && std::fabs(v) < 9e15;
  if (fAutoStepingValue) {
    if (whole) return GroupedDigits(qint64(v));
    // -2.5 gives 250 cents, then "2" plus the locale decimal point plus "50", and finally "-2.50".
    // The sign is added at the end so -0.5 keeps its minus.
    const qint64 cents = Rnd64(std::fabs(v) * 100);
    QString out = GroupedDigits(cents / 100) + QLocale().decimalPoint() +
                  QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    return v < 0 ? QStringLiteral("-") + out : out;
  }
  // Without auto stepping, whole numbers have no grouping and fractions use the shortest form
  // without group separators.
  if (whole) return QString::number(qint64(v));
  return PlainLocale().toString(v, 'f', QLocale::FloatingPointShortest);
}

double TCustomNiceEdit::AsFloat() const {
  bool ok = false;
  // A spin reads the raw box text, because its Text() calls AsFloat and would recurse. Unparsable
  // or non-finite text gives 0.
  const double v = QLocale().toDouble(NumberText(IsSpin() ? BoxText() : Text()), &ok);
  return ok && std::isfinite(v) ? v : 0.0;
}

int TCustomNiceEdit::AsInteger() const {
  if (IsList() || IsCheckList()) {
    bool ok = false;
    // A list's integer is read from Text(), so it is the stored value when there is one.
    // Non-numbers give 0.
    const int n = TrimBlanks(Text()).toString().toInt(&ok);
    return ok ? n : 0;
  }
  const double v = std::trunc(AsFloat());
  // The value is truncated toward zero (3.9 gives 3, -3.9 gives -3) and saturates at the int
  // limits.
  return v >= double(INT_MAX) ? INT_MAX : v <= double(INT_MIN) ? INT_MIN : int(v);
}

void TCustomNiceEdit::SetAsFloat(double v) {
  // Only a spin with a range is clamped here.
  if (IsSpin() && HasRange()) v = std::clamp(v, fMinValue, fMaxValue);
  SetText(FormatNumber(v));
}

void TCustomNiceEdit::SpinBy(int aDirection, Qt::KeyboardModifiers aModifiers) {
  if (fReadOnly) return;
  // Ctrl multiplies the step by 10, Shift divides it by 10 and Alt by 100. Together they multiply.
  double step = fFloatingSpin ? fFloatStep : fStep;
  if (aModifiers & Qt::ControlModifier) step *= 10;
  if (aModifiers & Qt::ShiftModifier) step /= 10;
  if (aModifiers & Qt::AltModifier) step /= 100;
  if (!fFloatingSpin) step = Rnd(step);
  SetAsFloat(AsFloat() + aDirection * step);
}

void TCustomNiceEdit::SetAsInnerInteger(int n) {
  TNiceInnerScope inner(fInnerCount);
  SetAsInteger(n);
}

void TCustomNiceEdit::SetAsInnerFloat(double v) {
  TNiceInnerScope inner(fInnerCount);
  SetAsFloat(v);
}

// ---------------------------------------------------------------------------
// Dates, times, colours

double TCustomNiceEdit::AsDate() const {
  // For a date-time field, the date is the whole-day part of the full value.
  if (ValueKind() == TNiceValueKind::DateTime) return DayNumberInt(AsDateTime());
  const auto date = ParseNiceDate(Text(), QDateTime::currentDateTime());
  return date ? DateToDayNumber(*date) : 0.0;
}

void TCustomNiceEdit::SetAsDate(double d) {
  // Zero, negatives, NaN and invalid day numbers clear the field.
  if (!(d > 0) || !IsValidDayNumber(d)) {
    SetText(QString());
    return;
  }
  if (ValueKind() == TNiceValueKind::DateTime)
    SetAsDateTime(DayNumberInt(d) + DayNumberFrac(AsDateTime()));
  else
    SetText(DayNumberToDate(d).toString(QString::fromUtf16(kNiceDateFormat)));
}

double TCustomNiceEdit::AsTime() const {
  if (ValueKind() == TNiceValueKind::DateTime) return DayNumberFrac(AsDateTime());
  const auto time = ParseNiceTime(Text(), QDateTime::currentDateTime());
  return time ? TimeToDayFraction(*time) : 0.0;
}

void TCustomNiceEdit::SetAsTime(double t) {
  // A fraction that gives no valid time clears the field.
  const QTime time = DayNumberToTime(DayNumberFrac(t));
  SetText(time.isValid() ? time.toString(QString::fromUtf16(kNiceTimeFormat)) : QString());
}

double TCustomNiceEdit::AsDateTime() const {
  // The text goes through NormalizeNiceDateTime, so any accepted date form works. A date-only text
  // gives midnight, and unparsable text gives 0.
  const QString normal = NormalizeNiceDateTime(Text(), QDateTime::currentDateTime());
  const QDateTime dt = QDateTime::fromString(normal, QString::fromUtf16(kNiceDateTimeFormat));
  return dt.isValid() ? DateTimeToDayNumber(dt) : 0.0;
}

void TCustomNiceEdit::SetAsDateTime(double d) {
  if (!(d > 0) || !IsValidDayNumber(d)) {
    SetText(QString());
    return;
  }
  SetText(DayNumberToDateTime(d).toString(QString::fromUtf16(kNiceDateTimeFormat)));
}

void TCustomNiceEdit::SetAsInnerDate(double d) {
  TNiceInnerScope inner(fInnerCount);
  SetAsDate(d);
}

void TCustomNiceEdit::SetAsInnerTime(double t) {
  TNiceInnerScope inner(fInnerCount);
  SetAsTime(t);
}

QString NiceColorText(int aWinColor) {
  const uint v = uint(aWinColor);
  // The low byte is written first, so 0x0000FF gives "#FF0000".
  return QStringLiteral("#%1%2%3")
      .arg(v & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((v >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((v >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
      .toUpper();
}

std::optional<int> NiceColorValue(const QString& aText) {
  QString t = aText.trimmed();
  bool ok = false;
  const bool hash = t.startsWith(u'#');
  if (hash) t.remove(0, 1);
  if (t.size() == 6) {
    const uint rgb = t.toUInt(&ok, 16);
    // Six decimal digits without "#" are a platform number, not a hex colour.
    if (ok && (hash || t.contains(QRegularExpression(QStringLiteral("[A-Fa-f]")))))
      return int(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
  }
  // A '#' text with anything but six hex digits gives nothing.
  if (hash) return std::nullopt;
  const qint64 v = t.toLongLong(&ok);
  // Decimal values must lie in 0 to 0xFFFFFF. "123456" is read as decimal, while "ABCDEF" is read
  // as hex.
  if (!ok || v < 0 || v > 0xFFFFFF) return std::nullopt;
  return int(v);
}

int TCustomNiceEdit::AsColor() const {
  return NiceColorValue(Text()).value_or(0);
}

void TCustomNiceEdit::UpdateColorSwatch() {
  TCisButton* button = ButtonByStyle(bsColor);
  if (!button || ValueKind() != TNiceValueKind::Color) return;
  const std::optional<int> value = NiceColorValue(Text());
  // CisButtonsChanged is called only when the icon appears or disappears, not when its colour
  // changes.
  const bool hadIcon = !button->icon().isNull();
  if (!value) {
    button->setIcon(QIcon());
    if (hadIcon) CisButtonsChanged();
    return;
  }
  const uint v = uint(*value);
  constexpr int side = 12;
  QPixmap swatch(side, side);
  // The swatch uses the low byte as red, matching NiceColorText.
  swatch.fill(QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF));
  QPainter p(&swatch);
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawRect(0, 0, side - 1, side - 1);
  p.end();
  button->setIcon(QIcon(swatch));
  button->setIconSize(QSize(side, side));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  if (!hadIcon) CisButtonsChanged();
}

void TCustomNiceEdit::SetAsInnerColor(int aColor) {
  TNiceInnerScope inner(fInnerCount);
  SetAsColor(aColor);
}

bool TCustomNiceEdit::AsBoolean() const {
  const QString t = TrimBlanks(Text()).toString().toLower();
  // "true", "ano", "a" and "yes" are true in any case. Other text is true only as a non-zero
  // number, so "0.0" and "x" are false.
  if (t == u"true" || t == u"ano" || t == u"a" || t == u"yes") return true;
  bool ok = false;
  const double v = t.toDouble(&ok);
  return ok && v != 0;
}

// ---------------------------------------------------------------------------
// Drop-down list and calendar

int TCustomNiceEdit::VisibleRowCount() const {
  const int n = int(fItems.size());
  // With a drop-down count of 8, 15 items show 15 rows and 16 items show 8. An empty list still
  // shows one row.
  return n < 2 * fDropDownCount ? std::max(n, 1) : fDropDownCount;
}

QString TCustomNiceEdit::RowText(int i) const {
  const QString& item = fItems.at(i);
  // The preview needs a stored value for every item.
  if (!fItemsStoredPreview || fItemsStored.size() < fItems.size()) return item;
  const QString& stored = fItemsStored.at(i);
  // A stored value that is empty or already part of the item text is replaced by a blank.
  const bool plain = stored.isEmpty() || item.contains(stored, Qt::CaseInsensitive);
  return item + QStringLiteral("  ") + (plain ? QStringLiteral(" ") : stored);
}

void TCustomNiceEdit::DropDown(bool bByMouse) {
  if (!IsList() && !IsCheckList()) return;
  if (fReadOnly || DroppedDown()) return;
  // The click that closed the list must not open it again.
  if (bByMouse && fListHiddenClock.isValid() && fListHiddenClock.elapsed() < 128) return;
  // OnDropDown runs before the empty test, so a handler that fills the items still gets the list
  // opened.
  Guarded([this] { Q_EMIT OnDropDown(this); });
  if (fItems.isEmpty()) return;
  if (!fComboList) fComboList = new TNiceComboList(this);
  fComboList->Open();
}

void TCustomNiceEdit::CloseUp() {
  if (DroppedDown()) fComboList->hide();
}

bool TCustomNiceEdit::DroppedDown() const {
  return fComboList && fComboList->isVisible();
}

void TCustomNiceEdit::ChooseFromList(int aIndex) {
  if (aIndex < 0 || aIndex >= fItems.size()) return;
  // With the index unchanged but the text edited, SetItemIndex would return early. So the text is
  // restored here and OnSelect is emitted.
  if (aIndex == fItemIndex && BoxText() != fItems[aIndex]) {
    SetBoxText(fItems[aIndex]);
    Guarded([this] { Q_EMIT OnSelect(this); });
    return;
  }
  SetItemIndex(aIndex);
}

void TCustomNiceEdit::ToggleCheckFromList(int aIndex) {
  if (fReadOnly || aIndex < 0 || aIndex >= fItems.size()) return;
  fItemIndex = aIndex;
  SetChecked(aIndex, !Checked(aIndex));
  Guarded([this] { Q_EMIT OnSelect(this); });
}

void TCustomNiceEdit::MoveSelection(int aDelta) {
  if (fItems.isEmpty()) return;
  // With nothing selected, moving down starts before the first item and moving up after the last:
  // +1 gives 0, and -1 gives the last index.
  const int from = fItemIndex >= 0 ? fItemIndex : (aDelta > 0 ? -1 : int(fItems.size()));
  const int to = std::clamp(from + aDelta, 0, int(fItems.size()) - 1);
  if (IsCheckList()) {
    // A check list only moves its cursor; it never changes checks or text.
    fItemIndex = to;
    if (DroppedDown()) fComboList->FollowSelection(to);
    return;
  }
  SetItemIndex(to);
}

void TCustomNiceEdit::ListHidden() {
  // Starts the clock that DropDown uses to ignore the closing click.
  fListHiddenClock.start();
  if (isVisible()) fLineBox->setFocus(Qt::PopupFocusReason);
}

void TCustomNiceEdit::WriteDateFromCalendar(QDate aDate) {
  if (!aDate.isValid()) return;
  if (ValueKind() == TNiceValueKind::DateTime) {
    // For a date-time field, the time of day is kept.
    const double time = DayNumberFrac(AsDateTime());
    SetText(
        QDateTime(aDate, DayNumberToTime(time)).toString(QString::fromUtf16(kNiceDateTimeFormat)));
  } else {
    SetText(aDate.toString(QString::fromUtf16(kNiceDateFormat)));
  }
  fLineBox->setFocus(Qt::PopupFocusReason);
}

void TCustomNiceEdit::RunDefaultFunction(TCisButton* aButton) {
  if (aButton->ButtonStyle() != bsDate && aButton->ButtonStyle() != bsDateTime) {
    TCustomNiceEditor::RunDefaultFunction(aButton);
    return;
  }
  const double d = AsDate();
  if (!fCalendar) fCalendar = new TNiceCalendarPopup(this);
  // The calendar opens on the field's date, or on today when there is none.
  fCalendar->Open(d > 0 ? DayNumberToDate(d) : QDate::currentDate());
}

// ---------------------------------------------------------------------------
// Look

void TCustomNiceEdit::ApplyReadOnly() {
  // A list that keeps to its choices takes no typing; keys search it instead.
  fLineBox->setReadOnly(fReadOnly || ((IsList() || IsCheckList()) && IsDropDownList()));
  fListButton->setEnabled(!fReadOnly);
  fSpinUp->setEnabled(!fReadOnly);
  fSpinDown->setEnabled(!fReadOnly);
}

void TCustomNiceEdit::UpdateInnerButtons() {
  fListButton->setVisible(IsList() || IsCheckList());
  fSpinUp->setVisible(IsSpin());
  fSpinDown->setVisible(IsSpin());
  LayoutButtons();
}

int TCustomNiceEdit::InnerButtonsWidth() const {
  // For a 24-pixel box, h is 20 and the list arrow is 18 wide. The arrow is never narrower than
  // 14, and spin arrows are always 14.
  const int h = std::max(fLineBox->height() - 4, 10);
  if (IsList() || IsCheckList()) return std::max(h - 2, 14);
  if (IsSpin()) return 14;
  return 0;
}

void TCustomNiceEdit::LayoutButtons() {
  if (!fLineBox) return;
  const int top = 2;
  const int h = std::max(fLineBox->height() - 4, 10);
  const int inner = InnerButtonsWidth();
  int reserve = 2;
  if (IsList() || IsCheckList()) {
    fListButton->setGeometry(fLineBox->width() - reserve - inner, top, inner, h);
  } else if (IsSpin()) {
    const int x = fLineBox->width() - reserve - inner;
    fSpinUp->setGeometry(x, top, inner, h / 2);
    // The lower arrow takes the odd pixel when h is odd.
    fSpinDown->setGeometry(x, top + h / 2, inner, h - h / 2);
  }
  reserve += inner;
  const int cis = PlaceCisButtons(reserve, top, h);
  // The right text margin covers the inner buttons and the width PlaceCisButtons reports, so typed
  // text never runs under them.
  fLineBox->setTextMargins(0, 0, reserve + cis - 2, 0);
  // A hiding inner caption is shown as the placeholder; otherwise the
  // placeholder is the form's own (an example of what to type).
  if (CaptionOptions().Hiding) fLineBox->setPlaceholderText(ShownInnerCaption());
}

void TCustomNiceEdit::PaintInnerCaption(QPainter& p) {
  if (CaptionOptions().Hiding) return; // shown as the placeholder
  const QString caption = ShownInnerCaption();
  if (caption.isEmpty()) return;
  const QMargins margins = fLineBox->textMargins();
  const QRect area = fLineBox->rect().adjusted(4, 0, -margins.right() - 4, 0);
  // The caption gets the width left after the typed text plus 8 pixels. Below 12 pixels it is not
  // drawn.
  const int textWidth = fLineBox->fontMetrics().horizontalAdvance(fLineBox->text()) + 8;
  const int room = area.width() - textWidth;
  if (room < 12) return;
  const QColor color = CaptionOptions().FontColor.isValid()
                           ? CaptionOptions().FontColor
                           : fLineBox->palette().color(QPalette::PlaceholderText);
  p.setPen(color);
  // The caption is elided on the right to fit the room and drawn right-aligned.
  const QString shown = fLineBox->fontMetrics().elidedText(caption, Qt::ElideRight, room);
  p.drawText(area, Qt::AlignRight | Qt::AlignVCenter, shown);
}
