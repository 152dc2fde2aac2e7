// Starts another program and tells whether it could be started, without waiting for it to end.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

// The longest the caller waits for word that the program has started: a start takes milliseconds, but an exec
// from a folder that hangs (a lost network mount) must not hold the window.
inline constexpr std::chrono::milliseconds kProgramStartWait{1000};

// Runs argv[0], looked up on PATH, with the arguments as they are (bytes as the system takes them, UTF-8 for
// names; no shell reads them). nullopt once the program runs; else the system's reason why it could not start
// (no such file, not executable, ...), as the failed exec gave it. Without word within kProgramStartWait the
// start is left to go on by itself, traced, and counts as started.
// The program is no child of this process: its end is collected without it. It holds only descriptors 0-2 of
// this process, an empty signal mask, and every signal at its default, except those that were already ignored
// when this process was started (under nohup, say), which it is given ignored as a shell would.
std::optional<std::string> StartProgram(const std::vector<std::string>& argv);
