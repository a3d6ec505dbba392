/*
 * Builds dotted control names from Qt object names and finds the caption a control shows.
 * GetControlName walks up the parents of a control, prefixing each parent that has a name of its
 * own, and stops after the first panel or window. FindControlCaption searches a widget tree for
 * the control whose dotted name matches and asks ControlCaption for its text. One process-wide
 * hook, set through SetControlCaptionHook, supplies captions for controls that are neither buttons
 * nor labels.
 */
#include "ui/library/control_names.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace {

// A function-local static, so the hook exists from first use; it stays empty until
// SetControlCaptionHook is called.
std::function<QString(const QWidget*)>& CaptionHook() {
  static std::function<QString(const QWidget*)> hook;
  return hook;
}

QString OwnName(const QWidget* aWidget) {
  const QString name = aWidget->objectName();
  return name.isEmpty() ? QString::fromLatin1(aWidget->metaObject()->className()) : name;
}

} // namespace

// A name counts as a panel only when "pan" is followed by an upper-case letter: "panTools" counts,
// "panel" does not.
bool IsNamePanel(const QWidget* aWidget) {
  if (!aWidget) return false;
  const QString name = aWidget->objectName();
  return aWidget->isWindow() ||
         (name.size() > 3 && name.startsWith(QStringLiteral("pan")) && name[3].isUpper());
}

// An inner field named "value_edit" counts as unnamed and adds nothing to the path.
bool IsAnonymousName(const QString& aName) {
  return aName.isEmpty() || aName.startsWith(QStringLiteral("qt_")) ||
         aName.endsWith(QStringLiteral("_edit"));
}

QString GetControlName(const QWidget* aControl) {
  if (!aControl) return {};
  QString result = OwnName(aControl);
  if (IsNamePanel(aControl)) return result;
  for (const QWidget* p = aControl->parentWidget(); p; p = p->parentWidget()) {
    // A button "bAdd" inside an unnamed holder inside "panTools" becomes "panTools.bAdd".
    if (!IsAnonymousName(p->objectName())) result = p->objectName() + u'.' + result;
    if (IsNamePanel(p)) break;
  }
  return result;
}

QWidget* HelpTarget(QWidget* aWidget) {
  for (QWidget* w = aWidget; w; w = w->parentWidget())
    if (!IsAnonymousName(w->objectName())) return w;
  return nullptr;
}

void SetControlCaptionHook(std::function<QString(const QWidget*)> aHook) {
  CaptionHook() = std::move(aHook);
}

QString ControlCaption(const QWidget* aControl) {
  if (!aControl) return {};
  // Buttons come first: their text is returned without '&' marks even when it is empty, so the
  // hook is never asked about a button.
  if (const auto* button = qobject_cast<const QAbstractButton*>(aControl)) {
    QString text = button->text();
    text.remove(u'&');
    return text.trimmed();
  }
  if (CaptionHook())
    if (QString caption = CaptionHook()(aControl).trimmed(); !caption.isEmpty()) return caption;
  if (const auto* label = qobject_cast<const QLabel*>(aControl)) return label->text().trimmed();
  return {};
}

QString FindControlCaption(const QWidget* aRoot, const QString& aComponentName) {
  const QString wanted = aComponentName.trimmed();
  if (!aRoot || wanted.isEmpty()) return {};
  QList<const QWidget*> all{aRoot};
  for (const QWidget* w : aRoot->findChildren<QWidget*>()) all << w;
  for (const QWidget* w : all) {
    // A cheap check skips widgets whose own name is not part of the wanted text before the dotted
    // name is built; the first match in findChildren order wins.
    if (!wanted.contains(OwnName(w), Qt::CaseInsensitive)) continue;
    if (GetControlName(w).compare(wanted, Qt::CaseInsensitive) != 0) continue;
    const QString caption = ControlCaption(w);
    return caption.isEmpty() ? wanted : caption;
  }
  return {};
}
