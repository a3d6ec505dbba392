// The catalogue pictures a catalogue page stores, read back for tests.
#pragma once

#include "document/kaleno_drawer.h"
#include "notice/katalog_images.h"
#include "notice/stored_value.h"

#include <QBuffer>
#include <QStringList>

#include <gtest/gtest.h>

// The picture of each slot 1..aSlots that the page aData stores ("" for none,
// "?" for a value that cannot be read).
inline QStringList KatalogSlotValues(const QByteArray& aData, int aSlots) {
  TKalenoDrawer drawer;
  QByteArray data = aData;
  QBuffer in(&data);
  in.open(QIODevice::ReadOnly);
  EXPECT_TRUE(drawer.LoadFromStream(in));
  QStringList values;
  for (int n = 1; n <= aSlots; ++n) {
    QString value;
    for (const QString& line : drawer.FStoredVariables)
      if (line.startsWith(KatalogImageField(n) + u'='))
        value = DecodeStoredValue(line.mid(line.indexOf(u'=') + 1)).value_or(QStringLiteral("?"));
    values << value;
  }
  return values;
}
