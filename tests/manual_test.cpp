// The manual page's vocabulary is the table's, row by row, and its header
// names the version, so that they cannot drift apart.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <namari/version.h>

#include "libnamari/utf8_vocabulary.h"

namespace namari {
namespace {

// The rows of the unfilled block in the VOCABULARY section of namari.1.
std::vector<std::string> manual_rows() {
  std::ifstream page(NAMARI_SOURCE_DIR "/namari.1");
  std::vector<std::string> rows;
  bool in_section = false;
  bool in_block = false;
  for (std::string line; std::getline(page, line);) {
    if (line.starts_with(".SH ")) {
      in_section = line == ".SH VOCABULARY";
    } else if (in_section && line == ".nf") {
      in_block = true;
    } else if (in_block && line == ".fi") {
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

// The header of a user command's page, with this version in its footer.
TEST(Manual, HeaderNamesTheVersion) {
  std::ifstream page(NAMARI_SOURCE_DIR "/namari.1");
  std::string header;
  for (std::string line; header.empty() && std::getline(page, line);) {
    if (line.starts_with(".TH ")) {
      header = line;
    }
  }
  EXPECT_TRUE(header.starts_with(".TH NAMARI 1 ")) << header;
  EXPECT_TRUE(header.ends_with(" \"namari " NAMARI_VERSION "\" \"User Commands\"")) << header;
}

}  // namespace
}  // namespace namari
