#include "filter/run_filter.h"

#include <cstdio>

#include "filter/io.h"
#include "filter/line_loop.h"
#include "filter/line_output.h"
#include "filter/text_input.h"

namespace namari {

int run_filter(const char* program, const line_converter& convert, unsigned console_code_page) {
  // The line buffers, for the whole run.
  static line_filter filter(convert);
  const standard_io io = open_standard_io(console_code_page);
  text_input in(io.in);
  // A terminal gets each line as soon as it is converted.
  line_output out(io.out, !io.interactive);

  const filter_result result = filter.run(in, out);
  if (result.status == filter_status::done) {
    return 0;
  }
  const char* what = result.status == filter_status::read_error ? "read" : "write";
  std::fprintf(stderr, "%s: %s error: %s\n", program, what, error_text(result.error).c_str());
  return 1;
}

}  // namespace namari
