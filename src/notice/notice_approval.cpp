/*
 * Computes a fingerprint of a notice's content and builds the approval texts shown for it.
 * NoticeContentVersion hashes the design XML saved without data, with its volatile attributes
 * removed, followed by the stored values decoded and sorted by name. OpenedNoticeVersion first
 * runs the stored values through the TNoticeValues load and save, so that a notice just read from
 * a file hashes the way the editor would hash it; it then restores the drawer's lists. The
 * remaining functions compare a recorded approval with the current version and build the Czech
 * messages for it.
 */
#include "notice/notice_approval.h"

#include "document/ruzoza_drawer.h"
#include "notice/notice_values.h"
#include "notice/stored_value.h"
#include "xml/xml_data.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Day, month and hour are written without leading zeros, on a 24-hour clock.
QString CzechDateTime(const QDateTime& aWhen) {
  return aWhen.toString(QStringLiteral("d. M. yyyy H:mm"));
}

} // namespace

QString NoticeContentVersion(TCustomRuzozaDrawer& aDrawer) {
  // The design as written without data: no Store, no Approval, no Images.
  TXmlData xml;
  aDrawer.SaveToXml(xml, false, false);
  QString design = QString::fromLatin1(xml.SaveToString());
  // Removes each attribute together with its leading space, since these values change from save to
  // save.
  static const QRegularExpression volatileAttributes(
      QStringLiteral(" (creationDate|softwareVersion)=\"[^\"]*\""));
  design.remove(volatileAttributes);

  std::vector<std::pair<QString, QString>> values;
  for (const QString& line : aDrawer.FStoredVariables) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    // Names are trimmed and upper-cased, so differences in case or spacing do not change the
    // version. Lines with an empty name or value are skipped, so an empty value hashes the same as
    // a missing one.
    const QString name = line.left(eq).trimmed().toUpper();
    const QString raw = line.mid(eq + 1).trimmed();
    if (name.isEmpty() || raw.isEmpty()) continue;
    // The encoded form carries a random filler; the text is what counts. A
    // value that cannot be decoded counts as it is written.
    values.emplace_back(name, DecodeStoredValue(raw).value_or(raw));
  }
  // Sorting by name and then text makes the order of the lines irrelevant; duplicate names are
  // both kept.
  std::sort(values.begin(), values.end());

  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(design.toUtf8());
  for (const auto& [name, text] : values) {
    // Each pair starts with a newline and a NUL, which keeps consecutive pairs apart in the hashed
    // stream.
    hash.addData(QByteArray("\n\0", 2));
    hash.addData(name.toUtf8());
    hash.addData(QByteArray("=", 1));
    hash.addData(text.toUtf8());
  }
  return QString::fromLatin1(hash.result().toHex());
}

QString OpenedNoticeVersion(TCustomRuzozaDrawer& aDrawer, TParteLibrary* aLibrary) {
  // Without stored values there is nothing for the model to rewrite.
  if (aDrawer.FStoredVariables.isEmpty()) return NoticeContentVersion(aDrawer);
  const QStringList read = aDrawer.FStoredVariables;
  const QStringList texts = aDrawer.FTextVariables;
  QStringList written;
  {
    TNoticeValues model(aLibrary);
    model.SetPainter(&aDrawer);
    model.LoadStoredValues(read);
    model.SaveStoredValues(written);
  }
  aDrawer.FStoredVariables = written;
  const QString version = NoticeContentVersion(aDrawer);
  // Both lists are put back, FTextVariables included, so the drawer leaves this call as it came
  // in.
  aDrawer.FStoredVariables = read;
  aDrawer.FTextVariables = texts;
  return version;
}

// " 1a2b3c4d5e…" becomes "1A2B3C4D".
QString ShortVersion(const QString& aVersion) {
  return aVersion.trimmed().left(8).toUpper();
}

// An empty approval is None whatever the version. Otherwise the full versions are compared after
// trimming and without regard to case, so a short version never counts as Approved.
TApprovalState ApprovalStateOf(const TDocumentApproval& aApproval, const QString& aCurrentVersion) {
  if (aApproval.Empty()) return TApprovalState::None;
  return aApproval.Version.trimmed().compare(aCurrentVersion.trimmed(), Qt::CaseInsensitive) == 0
             ? TApprovalState::Approved
             : TApprovalState::Outdated;
}

QString ApprovalStateText(const TDocumentApproval& aApproval, TApprovalState aState) {
  // Only the approver's name is shown when the approval time is invalid.
  const QString who = aApproval.At.isValid()
                          ? QStringLiteral("%1, %2").arg(aApproval.By, CzechDateTime(aApproval.At))
                          : aApproval.By;
  switch (aState) {
  case TApprovalState::Approved:
    return QStringLiteral("Schváleno: %1 (verze %2)").arg(who, ShortVersion(aApproval.Version));
  case TApprovalState::Outdated:
    return QStringLiteral("Změněno po schválení (schválil/a %1)").arg(who);
  case TApprovalState::None:
    break;
  }
  return QStringLiteral("Neschváleno rodinou");
}

QString ProofFooterLine(const QDateTime& aWhen, const QString& aVersion) {
  return QStringLiteral("Náhled ke schválení · %1 · verze %2")
      .arg(CzechDateTime(aWhen), ShortVersion(aVersion));
}

QString UnapprovedPrintQuestion(TApprovalState aState) {
  // Every state other than Outdated, Approved included, gets the "not yet approved" question.
  return aState == TApprovalState::Outdated
             ? QStringLiteral("Parte bylo po schválení rodinou změněno. Přesto tisknout?")
             : QStringLiteral("Parte zatím nebylo schváleno rodinou. Přesto tisknout?");
}
