// "Obálky a štítky": the window in which the notice's address list is typed,
// pasted or imported from CSV, and printed or saved as PDF on envelopes or
// label sheets (mailing_output.h), with a preview of each page.
//
// The list is kept in its own file beside the notice's document
// (AddressFileOf), written whenever the window leaves it (printing, saving
// the PDF, closing) and only while the notice has a file; a notice not yet
// saved keeps the list in this window until it is. "Smazat seznam adres"
// deletes the list and its file after a confirmation. The sender is typed
// once and remembered in the settings, or taken from the orderer's values.
#pragma once

#include "notice/mailing_output.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QSpinBox;
class QTimer;
class TMailingPreview;

// What the window needs to know of the notice it serves.
struct TMailingSource {
  std::function<QString()> DocumentFile; // empty for a notice without a file
  std::function<QString()> FontFamily;   // MailingFontFamily of the canvas
  std::function<QString()> OrdererName, OrdererAddress;
  std::function<QString()> DeceasedName; // proposes the PDF's name
  std::function<QString()> ExportFolder; // where the PDF is proposed
};

class TfObalky : public QDialog {
public:
  TfObalky(TMailingSource aSource, QWidget* aParent = nullptr);
  ~TfObalky() override;

  // Reads the list of the notice now open (when it changed) and shows the window.
  void ShowFor();
  // The mailing as the window shows it now.
  TMailing Mailing() const;
  // Replaces the print dialog (tests): returns whether to print.
  std::function<bool(QPrinter& aPrinter)> FOnPrintDialog;

  void bImportCsvClick();
  void bPrintClick();
  void bSavePdfClick();
  void bDeleteListClick();
  void bSenderFromValuesClick();

protected:
  void hideEvent(QHideEvent* aEvent) override;

private:
  void BuildForm();
  void ListChanged();
  void UpdatePreview();
  // Writes the list beside the notice; false (with a warning) when it cannot.
  bool StoreList();
  void StoreSettings();
  void PreparePrinter(QPrinter& aPrinter) const;

  TMailingSource fSource;
  QString fDocument; // the notice whose list is shown
  std::vector<TPostalAddress> fAddresses;
  int fPage = 0;
  bool fListDirty = false;

  QPlainTextEdit* eAdresy = nullptr;
  QLabel* lbAddressInfo = nullptr;
  QComboBox* cbFormat = nullptr;
  QSpinBox* eStart = nullptr;
  QLabel* lbStart = nullptr;
  QPlainTextEdit* eSender = nullptr;
  QCheckBox* cbRememberSender = nullptr;
  TMailingPreview* fPreview = nullptr;
  QLabel* lbPage = nullptr;
  QPushButton *bPrevPage = nullptr, *bNextPage = nullptr;
  QTimer* tmrParse = nullptr;
};
