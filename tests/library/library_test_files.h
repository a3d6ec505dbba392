// Small helpers the library tests share: files in and out, and what a list holds.
#pragma once

#include "library/library_entry.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

inline QByteArray ReadFile(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteFile(const QString& aPath, const QByteArray& aBytes) {
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(aBytes);
}

// A library file without its storing date, which is the moment of saving.
inline QByteArray WithoutStoringDate(QByteArray aBytes) {
  const qsizetype from = aBytes.indexOf("<storing-date>");
  const qsizetype to = aBytes.indexOf("</storing-date>");
  if (from >= 0 && to > from) aBytes.remove(from, to - from);
  return aBytes;
}

inline QStringList Texts(const TKeyedLines& aLines) {
  QStringList texts;
  for (const TKeyedLine& line : aLines.Lines()) texts << line.Text;
  return texts;
}
