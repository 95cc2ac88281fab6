// The whole program but its choice of encoding: runs the line loop over
// the standard streams and reports a failure.
#ifndef NAMARI_FILTER_RUN_FILTER_H
#define NAMARI_FILTER_RUN_FILTER_H

#include "convert/convert.h"

namespace namari {

// Returns the exit status: 0 when the input was read to its end and all
// output written, 1 after a failed read or write, reported on standard
// error as "<program>: read error: <reason>" or "... write error: ...".
int run_filter(const char* program, const line_converter& convert, unsigned console_code_page);

}  // namespace namari

#endif
