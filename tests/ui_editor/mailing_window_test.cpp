// "Obálky a štítky" from the editor: the list kept in its file beside the
// notice and read back, envelopes and labels printed through the printer path
// (into a PDF, read back with the poppler tools), the sender from the orderer's
// values, and the list deleted only after a Yes.
#include "../support/poppler_tool.h"
#include "ui_test_support.h"

#include "notice/address_list.h"
#include "ui/editor/mailing_window.h"
#include "ui/editor/parte_form.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TfObalky* OpenWindow(TfParteForm& aForm) {
  aForm.miEnvelopesClick();
  return aForm.findChild<TfObalky*>();
}

QString PrintToPdf(TfObalky& aWindow, const QString& aFile, QPrinter* aSeen = nullptr) {
  aWindow.FOnPrintDialog = [&](QPrinter& aPrinter) {
    if (aSeen) {
      aSeen->setPageLayout(aPrinter.pageLayout());
      aSeen->setDocName(aPrinter.docName());
    }
    aPrinter.setOutputFormat(QPrinter::PdfFormat);
    aPrinter.setOutputFileName(aFile);
    return true;
  };
  aWindow.bPrintClick();
  return RunTool(QStringLiteral("pdfinfo"), {aFile});
}

TEST(MailingWindow, ListBesideTheNoticePrintedOnEnvelopesAndLabelsThenDeleted) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  const QString notice = box.BundledSample(QStringLiteral("vzor01.kaleno"));
  ASSERT_TRUE(form->LoadFromFile(notice, false));
  TypeInto(*form, "eObjednavatelJmeno", QStringLiteral("Rodina Novákova"));
  TypeInto(*form, "eObjednavatelAdresa", QStringLiteral("Lipová 12, 602 00 Brno"));

  TfObalky* window = OpenWindow(*form);
  ASSERT_NE(window, nullptr);
  auto* list = window->findChild<QPlainTextEdit*>(QStringLiteral("eAdresy"));
  auto* format = window->findChild<QComboBox*>(QStringLiteral("cbFormat"));
  ASSERT_TRUE(list && format);
  list->setPlainText(QStringLiteral("Jiří Kočí\nTřída Svobody 12\n779 00 Olomouc\n\n"
                                    "Marie Dvořáková, Na Výsluní 5, 395 01 Pacov"));
  window->bSenderFromValuesClick();
  EXPECT_EQ(window->Mailing().Sender, (QStringList{"Rodina Novákova", "Lipová 12", "602 00 Brno"}));

  // Envelopes DL: landscape, one page per address, the sender on each.
  format->setCurrentIndex(0);
  QPrinter seen;
  const QString envelopes = box.Root() + QStringLiteral("obalky.pdf");
  QString info = PrintToPdf(*window, envelopes, &seen);
  EXPECT_EQ(seen.pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_NEAR(seen.pageLayout().pageSize().size(QPageSize::Millimeter).width(), 110, 1);
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))))
      << info.toStdString();
  QString text = RunTool(QStringLiteral("pdftotext"), {envelopes, QStringLiteral("-")});
  for (const char* want : {"Jiří Kočí", "779 00 Olomouc", "395 01 Pacov", "Rodina Novákova"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();

  // Labels 3 x 7: one A4 sheet.
  format->setCurrentIndex(4);
  const QString labels = box.Root() + QStringLiteral("stitky.pdf");
  info = PrintToPdf(*window, labels);
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
      << info.toStdString();
  text = RunTool(QStringLiteral("pdftotext"), {labels, QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QStringLiteral("Marie Dvořáková"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Rodina Novákova"))) << "sender on a label";

  // Closing keeps the list beside the notice, where a new window finds it.
  window->close();
  const QString file = AddressFileOf(notice);
  ASSERT_TRUE(QFileInfo::exists(file));
  EXPECT_EQ(ReadAddressFile(file).Addresses.size(), 2u);
  delete window;
  window = OpenWindow(*form);
  ASSERT_NE(window, nullptr);
  list = window->findChild<QPlainTextEdit*>(QStringLiteral("eAdresy"));
  EXPECT_TRUE(list->toPlainText().contains(QStringLiteral("Marie Dvořáková")));
  EXPECT_EQ(window->Mailing().Addresses.size(), 2u);

  // "Smazat seznam adres": nothing without a Yes, the file and the list after one.
  box.YesNoAnswer = false;
  window->bDeleteListClick();
  EXPECT_TRUE(QFileInfo::exists(file));
  EXPECT_EQ(window->Mailing().Addresses.size(), 2u);
  box.YesNoAnswer = true;
  window->bDeleteListClick();
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_TRUE(list->toPlainText().isEmpty());
  window->close();
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_EQ(box.Warnings, 0);
}

} // namespace
