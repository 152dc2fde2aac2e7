// The names that the name table knows from its construction.
#pragma once
#include <span>

struct cBuiltinName {
  const wchar_t* name;
  int channel;
  bool common;
};

std::span<const cBuiltinName> BuiltinCommandNames();
