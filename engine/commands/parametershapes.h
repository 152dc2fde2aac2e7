// Parameter rules written as a short text, one letter per parameter, so that a family's rules sit in a table
// beside their messages:
//   s string, l string literal, v string variable, n numeric, x numeric variable, a any;
//   letters after "|" are optional, "*" repeats the letter before it any number of times (none included).
// "vna|n" is a string variable, a numeric and any value, then an optional numeric.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/commands/commandtable.h"

bool FitsShape(const std::vector<int32_t>& kinds, const char* shape);

struct cParameterShape {
  const char* nameSpace;
  const char* command;
  const char* shape;
  // Shown as it is; one that starts with a blank follows "Namespace.Command".
  const char* message;
};

// The check of a command that has a row in shapes: accepted when the parameters fit, else its message.
int32_t CheckShape(const cCommandCall& call, std::span<const cParameterShape> shapes);
