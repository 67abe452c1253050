// These tests run searches, subsets and user dictionary reads the way the program does: with
// the program's host of the search installed before the first test.
#include "results/program_search_host.h"

namespace {
[[maybe_unused]] const bool installed = (InstallProgramSearchHost(), true);
}  // namespace
