// The program's one search index worker: started with the reader, told of
// every unpack and deletion by the BBS list, and asked by the search window
// where the database is.
#pragma once

#include "reader/search/index_worker.h"

namespace tavro {

// The worker, made on first use for the database in the home (the current
// directory at that time, kept as an absolute path).
IndexWorker& ProgramSearchIndex();

// Starts it: the BBSes of the home are indexed where the index does not
// hold them as they now are, and the BBS list's changes reach it from now
// on.
void StartProgramSearchIndex();

// Stops the worker and waits for it; the next use makes one for the
// current directory. The worker reads the BBS directories by their names
// in the current directory, so whoever leaves the home stops it first.
void StopProgramSearchIndex();

}  // namespace tavro
