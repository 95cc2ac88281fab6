// The manual page's vocabulary is the table's, row by row, so that the two
// cannot drift apart.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "convert/utf8_vocabulary.h"

namespace namari {
namespace {

// The rows of the literal block in the VOCABULARY section of namari.1.
std::vector<std::string> manual_rows() {
  std::ifstream page(NAMARI_SOURCE_DIR "/namari.1");
  std::vector<std::string> rows;
  bool in_section = false;
  bool in_block = false;
  for (std::string line; std::getline(page, line);) {
    if (line.starts_with(".Sh ")) {
      in_section = line == ".Sh VOCABULARY";
    } else if (in_section && line.starts_with(".Bd ")) {
      in_block = true;
    } else if (in_block && line == ".Ed") {
      break;
    } else if (in_block) {
      rows.push_back(line);
    }
  }
  return rows;
}

TEST(Manual, VocabularyIsTheTable) {
  std::vector<std::string> table;
  for (const vocabulary_entry& row : utf8_vocabulary) {
    if (!row.key.empty()) {
      table.push_back(std::string(row.key) + " \u2192 " + std::string(row.replacement));
    }
  }
  EXPECT_EQ(manual_rows(), table);
}

}  // namespace
}  // namespace namari
