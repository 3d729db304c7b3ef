// A page's bytes through the browser's document builder, as the page loader feeds them, and the
// picture of what came out: the character set chosen, the title, and the document tree.
#pragma once

#include <cstdint>
#include <string>

namespace htmldump {

struct PageOptions {
  int chrCode = 0;         // the chr_Code to decode with; 0 chooses from the page
  uint32_t pieceSize = 0;  // bytes a piece; 0 hands the page over at once
};

// Needs the browser's default pool. The text ends with a newline; empty when the document could not
// be made.
std::string DumpPage(const std::string& bytes, const PageOptions& options);

// The chr_Code of a charset name as the tool takes it ("shift_jis", "euc-jp", "iso-2022-jp", "utf-8",
// "iso-8859-1", "auto"); -1 for any other.
int CharsetCode(const std::string& name);

}  // namespace htmldump
