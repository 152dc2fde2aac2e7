// Fresh memory that is about to be filled: its pages made present in one call. Memory the system has only
// promised faults once per page on first use, which costs more than filling it.
#pragma once
#include <cstddef>

// The whole pages inside [data, data + bytes); does nothing where the system cannot.
void MakePagesPresent(void* data, size_t bytes);
