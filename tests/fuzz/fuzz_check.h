/*
 * Supplies FUZZ_CHECK, which writes the failed condition's source text with its file and line to
 * stderr before aborting.
 */
#pragma once
// A broken property ends the run so libFuzzer keeps the input.

#include <cstdio>
#include <cstdlib>

// The do-while(false) wrapper makes the macro one statement, so it works after an unbraced if, as
// the fuzzers use it; the condition is evaluated exactly once.
#define FUZZ_CHECK(condition)                                                  \
  do {                                                                         \
    if (!(condition)) {                                                        \
      std::fprintf(stderr, "property broken: %s (%s:%d)\n", #condition,        \
                   __FILE__, __LINE__);                                        \
      std::abort();                                                            \
    }                                                                          \
  } while (false)
