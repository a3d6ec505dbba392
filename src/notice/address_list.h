// The address list of a notice: the people the notice is mailed to, for its
// envelopes and address labels.
//
// An address is read from what people type or paste (one address per block of
// lines, blocks parted by a blank line: name, street and number, "PSČ obec";
// or one address per line with its parts parted by commas) or from a CSV file
// (UTF-8 or Windows-1250, see csv_table.h) whose columns are named in Czech
// ("Jméno", "Ulice", "PSČ", "Obec"/"Město" ...) or, without such a header,
// taken by position: name, street, PSČ, town.
//
// The list is personal data of living people. It is kept in a file of its own
// beside the notice's document ("<document>.adresy.csv", readable only by its
// owner), never inside the document, and is deleted with DeleteAddressFile
// after the mailing.
//
// Promises:
// - Input is bounded: a file above kMaxAddressFileBytes, more than
//   kMaxAddresses addresses or a line longer than kMaxAddressLineLength is
//   refused as a whole.
// - A file that is not a list of addresses (binary content, a quote never
//   closed, no address at all) gives a TAddressListError with a Czech message
//   for the user; nothing read is kept, and a file already saved stays whole.
// - An address that lacks a part the post needs (name, town, a postal code of
//   five digits) is kept and named in the list's Problems, so the user can
//   mend it.
#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

inline constexpr qint64 kMaxAddressFileBytes = 2 * 1024 * 1024;
inline constexpr int kMaxAddresses = 5000;
inline constexpr int kMaxAddressLineLength = 200;

struct TPostalAddress {
  QString Name;     // "Jan Novák", "rodina Svobodova"
  QString Extra;    // a further line: a firm, "k rukám ..."; may be empty
  QString Street;   // "Lipová 1234/12"; may be empty in a village without streets
  QString PostCode; // "60200" as read; PrintedPostCode spaces it
  QString Town;     // "Brno", "Praha 4"
  QString Country;  // empty at home

  // The lines as printed, top to bottom: name, extra, street, "PSČ obec",
  // the country in capitals. Empty parts leave no line.
  QStringList Lines() const;
  // What the post misses; empty when the address is whole.
  QString Problem() const;
  bool operator==(const TPostalAddress&) const = default;
};

// "602 00" for "60200" or "602 00"; other texts as they are, trimmed.
QString PrintedPostCode(const QString& aPostCode);

struct TAddressList {
  std::vector<TPostalAddress> Addresses;
  // One line per address with a problem: "3. adresa (Jan Novák): chybí PSČ".
  QStringList Problems;
};

// A file or a text that is not a list of addresses; what() is Czech, for the user.
struct TAddressListError : std::runtime_error {
  explicit TAddressListError(const QString& aMessage)
      : std::runtime_error(aMessage.toStdString()) {}
  QString Message() const { return QString::fromUtf8(what()); }
};

// The addresses of a typed or pasted text. An empty text is an empty list;
// throws TAddressListError for input over the bounds.
TAddressList ParseAddressText(const QString& aText);
// The list as editable text: one block per address, blocks parted by a blank line.
QString AddressListText(const std::vector<TPostalAddress>& aAddresses);

// The addresses of CSV bytes; throws TAddressListError.
TAddressList ParseAddressCsv(const QByteArray& aBytes);
// Reads a CSV file (ParseAddressCsv); throws TAddressListError, also for a
// file that cannot be read.
TAddressList ReadAddressFile(const QString& aFileName);

// The list as the CSV the program keeps: UTF-8 with its byte order mark, ';'
// between fields, a header "Jméno;Doplněk;Ulice;PSČ;Obec;Stát".
QByteArray AddressCsv(const std::vector<TPostalAddress>& aAddresses);

// The file that keeps the list of the notice document aDocumentFile; empty
// for a notice without a file.
QString AddressFileOf(const QString& aDocumentFile);
// Writes the list atomically, readable by its owner only; an empty list
// deletes the file. False when it could not be written.
bool SaveAddressFile(const QString& aFileName, const std::vector<TPostalAddress>& aAddresses);
// Deletes the list's file; true when no file is left.
bool DeleteAddressFile(const QString& aFileName);
