// The names under which the manual keys the controls of the program, and the
// captions of controls that manual pages borrow with "%caption%".
//
// A control's dotted name is its object name (its class name when it has
// none) preceded by the names of its named parents up to and including the
// first panel: a widget whose name starts with "pan", or the window itself.
// Parents that carry no name of their own (layout holders, scroll viewports,
// the toolkit's "qt_" widgets) add nothing, so a page keeps its key when the
// layout around a control changes.
//
// What it promises:
// - GetControlName of a control and FindControlCaption of that same name agree:
//   the control found for a name is the one that gives the name.
// - A caption is a button's text (without its mnemonic mark), or a labelled
//   field's caption through the installed hook, or else the name itself; a
//   name no control gives has an empty caption.
#pragma once

#include <QString>

#include <functional>

class QWidget;

// True for a widget that ends the dotted path: a panel or a window.
bool IsNamePanel(const QWidget* aWidget);
// True for a name the help and the manual ignore (empty, "qt_…", an inner "_edit").
bool IsAnonymousName(const QString& aName);
// The dotted name that keys aControl's pages; empty for none.
QString GetControlName(const QWidget* aControl);
// aWidget or its first ancestor that has a name of its own; null when none.
QWidget* HelpTarget(QWidget* aWidget);

// Captions that only a higher layer knows (the labelled value fields); the
// hook returns an empty text for controls it does not know.
void SetControlCaptionHook(std::function<QString(const QWidget*)> aHook);
// The caption a control shows: a button's text, the hook's caption, a label's
// text; empty when it shows none.
QString ControlCaption(const QWidget* aControl);
// The caption of the control under aRoot whose dotted name is aComponentName
// (ignoring case): its ControlCaption, or aComponentName when it shows none.
// Empty when no control has that name.
QString FindControlCaption(const QWidget* aRoot, const QString& aComponentName);
