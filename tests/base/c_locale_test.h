// A test suite that runs under the "C" locale: number and date formatting
// follow the user's locale, and the tests must not depend on the machine's.
#pragma once

#include <QLocale>
#include <gtest/gtest.h>

class CLocaleTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    saved = new QLocale();
    QLocale::setDefault(QLocale::c());
  }
  static void TearDownTestSuite() {
    QLocale::setDefault(*saved);
    delete saved;
  }
  static inline QLocale* saved = nullptr;
};
