// The frame of the addressed bus protocol: two lower-case hex digits of the address, the text, two lower-case
// hex digits of the CRC-8/MAXIM over both, and CR.
#pragma once
#include <cstddef>
#include <string>

// The low 8 bits of the bus address as two lower-case hex digits.
std::string BusAddressCharacters(int address);

// The whole frame for one request or reply.
std::string BusFrame(int address, const std::string& text);

// Judges a reply frame as a job's CheckResponse does: incomplete while shorter than minLength or not ending
// in CR; rejected when the address characters (either case) name another address or the checksum is not
// exactly the two lower-case digits; else accepted.
int CheckBusReply(const std::string& received, int address, std::size_t minLength = 5);

// The letters that name a request ("O", "KC", "AK" of "AK0a"): its characters among the first four that are no
// lower-case hex digits.
std::string BusRequestCode(const std::string& commandText);
