// A loop over a fit's few elements: the vector form that the compiler would make of it, with its checks for
// overlapping arrays and its remainder loop, costs more there than it saves. Only the form of the machine
// code changes; every operation and its order stay.
#pragma once

#if defined(__clang__)
#define QV_SHORT_LOOP _Pragma("clang loop vectorize(disable) interleave(disable)")
#else
#define QV_SHORT_LOOP
#endif
