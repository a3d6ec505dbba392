// The value fields of a notice: every field of the editor's data panels, in the
// order the editor visits them (panel by panel, each panel's fields in creation
// order), with its component name, value code, caption and kind.
//
// The component name is the key under which a field's text is saved in a
// document; the value code ("UDAJE.JMENO") is the key of the drawer's text
// variables and of the text library. Fields without a code (pictures, the poem
// filter) are saved with documents but take no part in the text variables.
// One code may belong to two fields (UVODVETA.VZTAH); the table order decides
// which of them supplies the value.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

enum class TValueKind {
  Line,      // one line, typed
  Digits,    // one line, digits only (the age)
  List,      // one line with a choice list
  CheckList, // one line, a list with check marks (several entries may be chosen)
  Date,      // one line with the date button
  Time,      // one line with the time button
  Picture,   // one line naming a picture file
  Lines,     // several lines
};

struct TValueFieldDef {
  QString Name;    // component name, "eJmeno"
  QString Code;    // value code, "UDAJE.JMENO"; empty for none
  QString Caption; // the label shown with the field
  TValueKind Kind = TValueKind::Line;
  int Panel = 0;   // index into ValuePanelCaptions()
  QString Hint;    // what the field is for, shown when the pointer rests on it
  QString Example; // shown inside the empty field: how a value should read
};

// Every value field, in list order.
const std::vector<TValueFieldDef>& ValueFieldDefs();
// Captions of the data panels, by TValueFieldDef::Panel ("" for panels without one).
const std::vector<QString>& ValuePanelCaptions();
// A panel's caption for the deceased's sex: the panels about the deceased say
// "zemřelé" for a woman ("Osobní údaje zemřelé"). Empty for an unknown panel.
QString ValuePanelCaption(int aPanel, bool bWoman);

inline bool IsSingleLineKind(TValueKind k) {
  return k != TValueKind::Lines;
}
inline bool IsListKind(TValueKind k) {
  return k == TValueKind::List || k == TValueKind::CheckList;
}
