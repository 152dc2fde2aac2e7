// Finding a network interface box: one UDP query, and the sender of the first answer that looks like a box.
#pragma once
#include <wx/string.h>

#include <cstdint>

struct cBoxDiscoveryTarget {
  const char* address = "169.254.255.255";  // the link-local broadcast address: boxes on the cable answer
  std::uint16_t port = 30718;
  int waitMs = 1000;  // how long the one read waits for an answer
};

// The dotted IPv4 address of the box that answered first, or "" when nothing (or something else) answered.
wxString DetectInterfaceBox(const cBoxDiscoveryTarget& target = {});

// Whether a datagram is a box's answer: exactly 30 bytes with one of the boxes' hardware prefixes at 24.
bool IsBoxAnswer(const unsigned char* bytes, std::size_t length);
