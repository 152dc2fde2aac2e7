// The bytes of the data tables compiled into the program (UTF-8 text, as in their files in core/).
#pragma once
#include <string_view>

std::string_view ValueTypeTableText();   // valuetypes.table
std::string_view ScaleGroupTableText();  // scalegroups.table
