// Reading a table saved as CSV by a spreadsheet: a header row and data rows.
//
// The bytes are UTF-8 (with or without the byte order mark) or, when they are
// not valid UTF-8, Windows-1250, as a Czech spreadsheet saves "CSV". The field
// separator is the one of ';', ',' and a tab that occurs most often outside
// quotes in the first line (a Czech spreadsheet writes ';'). Fields may be
// quoted with '"', a doubled '"' standing for one; quoted fields may hold
// separators and line breaks. Lines end with LF or CR LF; blank lines are
// skipped. Nothing is trimmed or otherwise changed inside a field.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

struct TCsvRow {
  int Line = 0; // the line the row starts on, from 1
  QStringList Fields;
};

struct TCsvTable {
  QStringList Header;
  std::vector<TCsvRow> Rows;
  QChar Separator;
  bool Windows1250 = false; // the bytes were not UTF-8
};

// The table of aBytes; throws std::runtime_error naming the line for a quote
// that is never closed or a file without a header row.
TCsvTable ReadCsvTable(QByteArrayView aBytes);
