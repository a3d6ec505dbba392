// Readable names for the cases of parameterised tests, so the test list and
// CTest show "Suite.Test/3_Jan_Nov_k_60" instead of the bytes of a case.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>

// The case's index, then the words of aText reduced to ASCII letters and digits
// joined by "_" (test names allow nothing else).
inline std::string TestCaseName(std::size_t aIndex, const std::string& aText) {
  std::string result = std::to_string(aIndex);
  bool gap = true;
  for (const unsigned char c : aText) {
    if (c < 0x80 && std::isalnum(c)) {
      if (gap) result += '_';
      result += char(c);
      gap = false;
    } else {
      gap = true;
    }
  }
  return result;
}

// A name generator for INSTANTIATE_TEST_SUITE_P; aDescribe(case) gives the text.
template <class TDescribe> auto NamedCases(TDescribe aDescribe) {
  return
      [aDescribe](const auto& aInfo) { return TestCaseName(aInfo.index, aDescribe(aInfo.param)); };
}
