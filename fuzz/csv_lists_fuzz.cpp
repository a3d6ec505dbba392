// Reads arbitrary bytes as the lists a funeral service brings from a
// spreadsheet: the first byte chooses the reader (a plain CSV table, an
// address list, a batch list as CSV or as JSON), the rest is the file. Bad
// input must end in the reader's own error, never in a crash, and what is
// read stays within the readers' bounds.
#include "base/csv_table.h"
#include "notice/address_list.h"
#include "notice/batch_list.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  if (aSize == 0) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(aData) + 1, qsizetype(aSize - 1));
  try {
    switch (aData[0] % 4) {
    case 0: {
      const TCsvTable table = ReadCsvTable(bytes);
      int line = 0;
      for (const TCsvRow& row : table.Rows) {
        if (row.Line <= line) std::abort(); // rows come in the order of their lines
        line = row.Line;
      }
      break;
    }
    case 1: {
      const TAddressList list = ParseAddressCsv(bytes);
      if (list.Addresses.size() > size_t(kMaxAddresses)) std::abort();
      break;
    }
    default: {
      const TBatchList list = ParseBatchList(bytes, aData[0] % 4 == 3);
      // The output names become file names in the chosen folder.
      for (const TBatchRow& row : list.Rows)
        if (row.OutputName.isEmpty() || row.OutputName.contains(u'/') ||
            row.OutputName.contains(u'\\') || row.OutputName.startsWith(u'.'))
          std::abort();
      break;
    }
    }
  } catch (const TAddressListError&) {
  } catch (const std::runtime_error&) {
  }
  return 0;
}
