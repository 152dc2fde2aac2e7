// The device search's diagnostic lines on the standard output.
#pragma once
#include <string>

void WriteSearchTrace(const std::string& line);
