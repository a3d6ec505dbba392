/*
 * Turns a shortcut text into a QKeyCombination: ParseShortCutText trims it, collects modifiers
 * from prefixes found anywhere in it, takes the key name after the last "+", and classifies that
 * name by length. One-character names are code points, names of up to three characters try
 * FunctionKey before NamedKey, and longer ones go to the keypad branch when they begin with "Num",
 * else to NamedKey.
 */
#include "base/shortcut_text.h"

#include "base/text_utils.h"

#include <QString>

namespace {

bool ContainsAny(QStringView s, std::initializer_list<const char16_t*> parts) {
  for (const char16_t* p : parts)
    if (s.contains(QStringView(p), Qt::CaseInsensitive)) return true;
  return false;
}

// A named key, or Key_unknown.
Qt::Key NamedKey(QStringView name) {
  struct Entry {
    const char16_t* name;
    Qt::Key key;
  };
  // Several spellings share one key; Next and Prior are page down and page up.
  static constexpr Entry kNames[] = {
      {u"UP", Qt::Key_Up},          {u"END", Qt::Key_End},        {u"DEL", Qt::Key_Delete},
      {u"DELETE", Qt::Key_Delete},  {u"INS", Qt::Key_Insert},     {u"INSERT", Qt::Key_Insert},
      {u"ESC", Qt::Key_Escape},     {u"ESCAPE", Qt::Key_Escape},  {u"HOME", Qt::Key_Home},
      {u"RETURN", Qt::Key_Return},  {u"SPACE", Qt::Key_Space},    {u"NEXT", Qt::Key_PageDown},
      {u"PRIOR", Qt::Key_PageUp},   {u"BACK", Qt::Key_Backspace}, {u"BACKSPACE", Qt::Key_Backspace},
      {u"BKSP", Qt::Key_Backspace}, {u"LEFT", Qt::Key_Left},      {u"RIGHT", Qt::Key_Right},
      {u"DOWN", Qt::Key_Down},
  };
  for (const Entry& e : kNames)
    if (name.compare(QStringView(e.name), Qt::CaseInsensitive) == 0) return e.key;
  return Qt::Key_unknown;
}

// F1 to F24, written with a capital "F".
Qt::Key FunctionKey(QStringView name) {
  // toInt accepts a sign, so the digit test on name[1] is what rejects "F+1"; "F12" gives Key_F1 +
  // 11.
  if ((name.size() != 2 && name.size() != 3) || name[0] != u'F') return Qt::Key_unknown;
  bool ok = false;
  const int n = name.sliced(1).toInt(&ok);
  if (!ok || n < 1 || n > 24 || !name[1].isDigit()) return Qt::Key_unknown;
  return Qt::Key(Qt::Key_F1 + n - 1);
}

} // namespace

QKeyCombination ParseShortCutText(QStringView s) {
  const QKeyCombination none = QKeyCombination::fromCombined(0);
  const QStringView text = TrimBlanks(s);
  if (text.isEmpty()) return none;

  Qt::KeyboardModifiers mods;
  QString name;
  // Without a "+" the whole trimmed text is the key name, e.g. "Num7", and no modifiers apply.
  if (!text.contains(u'+')) {
    name = text.toString();
  } else {
    if (ContainsAny(text, {u"ctrl+", u"control+", u"ctl+", u"ctr+"})) mods |= Qt::ControlModifier;
    if (ContainsAny(text, {u"alt+", u"menu+"})) mods |= Qt::AltModifier;
    if (ContainsAny(text, {u"shift+", u"shit+", u"shft+"})) mods |= Qt::ShiftModifier;
    const QStringView after = TrimBlanks(text.sliced(text.lastIndexOf(u'+') + 1));
    if (!after.isEmpty()) {
      name = after.toString();
    } else {
      // "Ctrl++" names the plus key, "Ctrl+Num+" the keypad plus.
      const QStringView body = text.chopped(1);
      // Example: "Ctrl++" gives body "Ctrl+", an empty tail and name "+"; "Ctrl+Num+" gives
      // "Num+".
      name = TrimBlanks(body.sliced(body.lastIndexOf(u'+') + 1)).toString() + u'+';
    }
  }

  Qt::Key key = Qt::Key_unknown;
  if (name.size() == 1) {
    // Keys of characters are their upper-case code points ("s" is the S key).
    const char32_t c = QChar::toUpper(char32_t(name[0].unicode()));
    // Space and control characters give no key.
    if (c > 32) key = Qt::Key(c);
  } else if (name.size() <= 3) {
    key = FunctionKey(name);
    if (key == Qt::Key_unknown) key = NamedKey(name);
  } else if (name.startsWith(u"Num", Qt::CaseInsensitive)) {
    // The keypad key is the last character of the whole text: "Num7" gives Key_7, "NumE"
    // Key_Enter, and other endings give no key.
    const QChar last = text.back();
    if (last == u'+')
      key = Qt::Key_Plus;
    else if (last == u'-')
      key = Qt::Key_Minus;
    else if (last == u'/')
      key = Qt::Key_Slash;
    else if (last >= u'0' && last <= u'9')
      key = Qt::Key(Qt::Key_0 + (last.unicode() - u'0'));
    else if (last == u'E' || last == u'e')
      key = Qt::Key_Enter;
    if (key != Qt::Key_unknown) mods |= Qt::KeypadModifier;
  } else {
    key = NamedKey(name);
  }
  if (key == Qt::Key_unknown) return none;
  return QKeyCombination(mods, key);
}
