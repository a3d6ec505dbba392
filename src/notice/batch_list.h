// The list of a batch run: one notice per row, each row the values of one
// deceased by value code, as a spreadsheet or another program hands them over.
//
// A list is CSV (a header row of value codes, then one row per notice; UTF-8
// or Windows-1250, see csv_table.h) or JSON (an array of objects of code to
// text). Each row is checked on its own: a row with another number of fields
// than the header (it keeps the fields it has, for its name), a date or time
// field that holds no real date or time, or an age that is not a number
// carries its Error (Czech, for the user) and is left out of the run while the
// other rows go on.
//
// Each row gets the name of its output file (without the extension): the
// value of the column named by the caller, else the deceased's name
// ("UDAJE.JMENO"), without diacritics, each run of blanks and of characters a
// file name cannot hold one "-", quotes and other punctuation left out
// ("Jindřich „Jindra“ Tupá" -> "Jindrich-Jindra-Tupa"); "radek-N" when that
// is blank; a name that comes again gets "-2", "-3"... so no output
// overwrites another.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

struct TBatchRow {
  int Number = 0;                // the row's number among the data rows, from 1
  int Line = 0;                  // the line of a CSV file the row starts on; 0 for JSON
  QMap<QString, QString> Values; // code in upper case -> text
  QString OutputName;
  QString Error; // empty when the row can be made
};

struct TBatchList {
  std::vector<TBatchRow> Rows;
  // Codes of the list that no value field of a notice has: they still fill a
  // design's own placeholders, but a misspelt code shows up here.
  QStringList UnknownCodes;
};

// The list in aFileName (".json" read as JSON, anything else as CSV). Throws
// std::runtime_error when the file cannot be read or is no list at all, its
// what() the reason in Czech for the user (without the file's name); a bad
// row only gets its Error. aNameCode, when not empty, must be a column of the
// list.
TBatchList ReadBatchList(const QString& aFileName, const QString& aNameCode = {});

// The same from bytes already read; aJson chooses the form.
TBatchList ParseBatchList(const QByteArray& aBytes, bool aJson, const QString& aNameCode = {});
