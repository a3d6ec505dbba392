// Keyboard shortcuts written as texts ("Ctrl+Shift+F5", "Alt+Del", "Num7").
//
// Modifiers are recognised anywhere before the key ("ctrl+", "control+",
// "ctl+", "ctr+"; "alt+", "menu+"; "shift+", "shft+" and the common typo
// "shit+"), ignoring case. Keys are single characters, F1-F24, named keys
// (Up, End, Del, Ins, Esc, Home, Return, Space, Next, Prior, Back, Left, Right,
// Down ...) and keypad keys "Num0"-"Num9", "Num+", "Num-", "Num/", "NumE".
#pragma once

#include <QKeyCombination>
#include <QStringView>

// The key combination of a shortcut text; a combination with no key and no
// modifiers (toCombined() == 0) when no key is recognised.
QKeyCombination ParseShortCutText(QStringView s);
