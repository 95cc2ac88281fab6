// namari: rewrites Shift_JIS text on standard input into a northern
// Japanese dialect, line by line, on standard output.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "filter/io.h"
#include "filter/line_loop.h"
#include "filter/line_output.h"
#include "filter/text_input.h"

namespace {

// The line buffers, for the whole run.
namari::line_filter filter;

}  // namespace

int main() {
  namari::fd_source source(STDIN_FILENO);
  namari::fd_sink sink(STDOUT_FILENO);
  namari::text_input in(source);
  // A terminal gets each line as soon as it is converted.
  namari::line_output out(sink, isatty(STDOUT_FILENO) == 0);

  const namari::filter_result result = filter.run(in, out);
  switch (result.status) {
    case namari::filter_status::done:
      return 0;
    case namari::filter_status::read_error:
      std::fprintf(stderr, "namari: read error: %s\n", std::strerror(result.error));
      return 1;
    case namari::filter_status::write_error:
      std::fprintf(stderr, "namari: write error: %s\n", std::strerror(result.error));
      return 1;
  }
  return 1;
}
