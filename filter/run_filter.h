// The whole program but its choice of encoding: reads the command line,
// runs the line loop over each input in turn and reports failures.
#ifndef NAMARI_FILTER_RUN_FILTER_H
#define NAMARI_FILTER_RUN_FILTER_H

#include "libnamari/text_rules.h"

namespace namari {

// Returns the exit status: 0 when every input was read to its end and all
// output written; 1 when an input could not be opened or read (reported,
// and the others still converted) or a write failed (reported, and the
// program stops at once); 2 for an unknown option, a fault in a vocabulary
// or a kernel named in NAMARI_KERNEL that this processor does not run.
int run_filter(encoding program, int argc, char** argv);

}  // namespace namari

#endif
