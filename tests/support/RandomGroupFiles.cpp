#include "tests/support/RandomGroupFiles.h"

#include <vector>

#include "tests/support/GroupFiles.h"

std::string RandomRecordArea(std::mt19937& random) {
  auto pick = [&random](int n) { return static_cast<int>(random() % n); };
  auto id = [&](int n) { return "<" + std::to_string(n) + "@x>"; };
  auto flag = [&]() -> std::string {
    static const char* const kDamaged[] = {"x", "2", " ", "", "01"};
    int roll = pick(10);
    return roll < 4 ? "1" : roll < 8 ? "0" : kDamaged[pick(5)];
  };
  std::vector<TestRecord> records;
  const int count = pick(30);
  for (int i = 0; i < count; ++i) {
    TestRecord r{"Subject " + std::string(pick(50), 'x'),
                 "Author " + std::to_string(pick(4)),
                 "Date",
                 id(pick(25)),
                 flag(),
                 "0"};
    if (pick(3) != 0) {
      r.references = id(pick(25));
      for (int d = pick(4); d > 0; --d) r.references += (pick(3) ? " " : "") + id(pick(25));
    }
    switch (pick(40)) {
      case 0:
        r.messageID = "bare" + std::to_string(pick(3));
        break;
      case 1:
        r.references = "<" + std::to_string(pick(3)) + "@x";
        break;
      case 2:
        r.references = " " + id(pick(25));
        break;
      case 3:
        r.messageID = "";
        break;
      case 4:
        r.messageID = id(pick(25)) + "tail";
        break;
      case 5:
        r.references = "";
        break;
      default:
        break;
    }
    records.push_back(r);
  }
  std::string area = RecordAreaText(records);
  if (!area.empty() && pick(4) == 0) area.resize(area.size() - 1 - pick(12) % area.size());
  return area;
}
