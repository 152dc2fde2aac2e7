// Big-endian integers and packed BCD in binary records.
#pragma once
#include <cstdint>
#include <string>

// High nibble times 10 plus low nibble: 0x59 gives 59.
int32_t BcdToInt(int32_t byte);

// 1-4 bytes as one big-endian integer, two's complement over the whole string with isSigned; "" gives 0.
int32_t BytesToInt(const std::string& bytes, bool isSigned);
int32_t BytesToSigned(const std::string& bytes);
int32_t DecodeSignedBytes(const std::string& bytes);
int32_t BytesToUnsigned(const std::string& bytes);

// count bytes from offset, unsigned and big-endian; bytes past the end of the buffer are not read.
int32_t BufferToInt(const std::string& buffer, int offset, int count);

// The low n bytes of value, most significant first; beyond 4 bytes the leading ones repeat the sign.
std::string IntToBytesRaw(int32_t value, int n);

// A copy without its trailing zero bytes.
std::string TrimTrailingNuls(const std::string& bytes);
