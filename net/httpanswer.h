// Reading the answer of a web server from the bytes received so far: a 2xx status of HTTP/1.0 or 1.1, header
// names in any letter case with optional blanks around the value, and a body delimited by Content-Length,
// by chunks or by the server closing the connection.
#pragma once
#include <string>

enum class eHttpAnswer { Incomplete, Complete, Failed };

// closed: the server has ended the connection, so nothing more will come. body is set when Complete.
// Failed: another status (once closed), a malformed length or chunk, or the connection closing early.
eHttpAnswer ParseHttpAnswer(const std::string& received, bool closed, std::string& body);

// The size of a chunk's size line (without its line feed): hex digits up to ";" (an extension) or the end, a
// carriage return before the line feed allowed. -1 for no digits, a sign, another character or more than
// seven digits.
long ParseChunkSize(const std::string& line);
