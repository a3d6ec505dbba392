// The family's approval of a notice as the document records it: who approved,
// when, and the version of the content they saw (a fingerprint the notice
// layer computes; see notice/notice_approval.h). The document only carries the
// record: it is written as an "Approval" element of the root, after the rest,
// by saves that write the data, and read back when present. Readers that do
// not know the element pass over it, and a document without it loads with an
// empty record.
#pragma once

#include <QDateTime>
#include <QString>

struct TDocumentApproval {
  QString By;      // the name the user gave
  QDateTime At;    // local time of the record
  QString Version; // content fingerprint, hexadecimal
  bool Empty() const { return By.trimmed().isEmpty() || Version.trimmed().isEmpty(); }
  bool operator==(const TDocumentApproval&) const = default;
};
