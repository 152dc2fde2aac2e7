#!/usr/bin/python3
"""The mutation check: one-line slips in product code, each applied alone to a clean copy of the committed tree,
rebuilt and run against the tests of the folder that owns the code. A slip that every test lets through shows
a behaviour no test pins. Run by hand (it is not part of CI):

    /usr/bin/python3 scripts/mutate.py            # every slip of the table
    /usr/bin/python3 scripts/mutate.py qrdec fit  # only the slips whose file or reason holds one of the words
    /usr/bin/python3 scripts/mutate.py --list     # the table

The copy is a git worktree of HEAD in build/mutate/ with its own build folder, build/mutate/build/test,
configured as the sanitizer build of the tests. Laid out like the checkout, it shares the machine's compiler
cache with it: only the mutated file's unit is compiled afresh. The developer's files and build folders are
never touched, and uncommitted changes are not in the copy: commit first. The copy stays for the next run;
`git worktree remove --force build/mutate` drops it.

Exit status 0 when every slip is caught (or marked equivalent), 1 when one survives, 2 when a slip no longer
applies (its text is not found exactly once), does not build, or the tests fail before any slip.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time
from dataclasses import dataclass


@dataclass
class Slip:
    file: str  # from the top of the tree
    original: str  # the exact text, found exactly once in the file
    replacement: str
    targets: list  # what to build: the owning test program(s)
    label: str  # the owning ctest label (the folder under tests/)
    why: str  # what a caught slip proves
    tests: str = ""  # ctest -R: the suites that exercise it, to keep the run short
    equivalent: str = ""  # why nothing observable changes, for a slip that is left surviving
    gui: bool = False  # the tests need a display


# fmt: off
SLIPS = [
    # engine/run
    Slip("engine/run/globalvalues.cpp",
         "if (old->nameSpace == entry->nameSpace && old->command == entry->command) {",
         "if (old->nameSpace == entry->nameSpace) {",
         ["test_engine_run"], "engine/run", "an alias replaces an older one only of the same namespace and command",
         "AliasCalls"),
    Slip("engine/run/globalvalues.cpp", "d >= '1' && d <= '9'", "d >= '1' && d <= '8'",
         ["test_engine_run"], "engine/run", "*9 binds the ninth parameter", "AliasCalls"),
    Slip("engine/run/batchengine.cpp", "return static_cast<int64_t>(seconds.ToDouble() * 1000.0);",
         "return std::llround(seconds.ToDouble() * 1000.0);",
         ["test_engine_run"], "engine/run", "a delay's milliseconds are cut toward zero, not rounded", "Timing"),
    Slip("engine/run/batchengine.cpp", "const int64_t left = deadline > Now() ? deadline - Now() : 0;",
         "const int64_t left = deadline >= Now() ? deadline - Now() : 0;",
         ["test_engine_run"], "engine/run", "the time left of a delay at its deadline",
         equivalent="at the deadline both branches give 0"),
    Slip("engine/run/batchengine.cpp", "const int64_t wait = timeOfDay < target ?",
         "const int64_t wait = timeOfDay <= target ?",
         ["test_engine_run"], "engine/run", "\"at\" the current second waits a whole day", "Timing"),
    Slip("engine/run/enginecompile.cpp", "  ListenWhileWindowsStand();\n", "",
         ["test_engine_run"], "engine/run", "a program compiled while windows stand tells them its changes",
         "EngineVariables"),
    Slip("engine/run/batchengine.cpp", "windows.empty() ? nullptr : this;", "this;",
         ["test_engine_run"], "engine/run", "without a window the variables have no listener", "EngineVariables"),
    Slip("engine/run/batchengine.cpp", "windows.push_back(level);\n  ListenWhileWindowsStand();",
         "windows.push_back(level);",
         ["test_engine_run"], "engine/run", "the first window pushed is told the changes from then on",
         "EngineVariables"),
    Slip("engine/run/batchengine.cpp", "windows.pop_back();\n  ListenWhileWindowsStand();", "windows.pop_back();",
         ["test_engine_run"], "engine/run", "the last window popped takes the listener with it", "EngineVariables"),
    Slip("engine/run/batchengine.cpp", "level.window == window; });\n  ListenWhileWindowsStand();",
         "level.window == window; });",
         ["test_engine_run"], "engine/run", "the last window dropped takes the listener with it", "EngineVariables"),
    Slip("engine/run/batchengine.cpp", "levels.swap(windows);\n  ListenWhileWindowsStand();", "levels.swap(windows);",
         ["test_engine_run"], "engine/run", "closing all windows takes the listener with them", "EngineVariables"),
    # fit
    Slip("fit/regression.cpp", "if (m_Iter > kIterationLimit)", "if (m_Iter >= kIterationLimit)",
         ["test_fit"], "fit", "iteration 9999 may still converge: status 2 only beyond it", "Solver"),
    Slip("fit/qrdec.cpp", "    if (a > largest) {", "    if (a >= largest) {",
         ["test_fit"], "fit", "the pivot search keeps the first of equal magnitudes", "QRDecEdgeCases"),
    Slip("fit/qrdec.cpp", "if (largest <= kVanished) return false;", "if (largest < kVanished) return false;",
         ["test_fit"], "fit", "a row entry of exactly 1e-12 is not worth a swap", "QRDecEdgeCases"),
    # spectrum/model
    Slip("spectrum/model/algaecalculator.cpp",
         "d = GridSearch(10, int16_t(c0 - 50), int16_t(c0 + 50), int16_t(c1 - 50), int16_t(c1 + 50));",
         "d = GridSearch(10, int16_t(c0 - 40), int16_t(c0 + 40), int16_t(c1 - 40), int16_t(c1 + 40));",
         ["test_spectrum_model"], "spectrum/model", "the fine pass searches 50 per mille around the coarse result",
         "AlgaeCalculator"),
    # charts
    Slip("charts/chartexport.cpp", "if (text.size() > 2 && text[0] == '-'", "if (text.size() > 3 && text[0] == '-'",
         ["test_charts"], "charts", "\"- 1\" goes into a chart export cell as -1", "ChartExport"),
    Slip("charts/graphview.cpp", "if (!s.allowNegative || lo >= 0) {", "if (!s.allowNegative || lo > 0) {",
         ["test_charts"], "charts", "a signed scale whose lowest value is 0 autoscales as a positive one",
         "GraphViewTest"),
    Slip("charts/graphview.cpp", "std::max<int64_t>((b + s - 1) / s, 1)", "std::max<int64_t>(b / s, 1)",
         ["test_charts"], "charts", "zooming in rounds the left edge up to a whole new step", "GraphViewTest"),
    # net/httpserver
    Slip("net/httpserver/httpmessage.cpp", "return tokens.size() == 3 &&", "return tokens.size() >= 3 &&",
         ["test_net_httpserver"], "net/httpserver", "a request line of four tokens is not served", "HttpMessage"),
    Slip("net/httpserver/httpserver.cpp", "if (buffer.size() > inputLimit) {", "if (buffer.size() >= inputLimit) {",
         ["test_net_httpserver"], "net/httpserver", "a request of 2000 bytes is still read, one of 2001 is not"),
    Slip("net/httpserver/httpserver.cpp", "connections.size() >= limits.maxConnections", "connections.size() > limits.maxConnections",
         ["test_net_httpserver"], "net/httpserver", "while 128 connections are open the next gets 503"),
    Slip("net/httpserver/httpserver.cpp", "if (connections.size() < limits.maxOthersConnections) return eAdmission::Take;",
         "return eAdmission::Take;", ["test_net_httpserver"], "net/httpserver",
         "past the others' share only the user's own programs get a connection", "HttpServerTest"),
    Slip("net/httpserver/httpserver.h", "return !webSocket || closing || backlog.Size() == 0;", "return true;",
         ["test_net_httpserver"], "net/httpserver", "a WebSocket whose answers wait is not read", "HttpServerTest"),
    Slip("net/httpserver/httpserver.cpp", "if (backlog.Size() <= limits.maxWaitingOutput) return;", "return;",
         ["test_net_httpserver"], "net/httpserver", "a client that leaves its pushes unread is dropped",
         "HttpServerTest"),
    Slip("net/httpserver/websocketreader.cpp", "head->length > maxControlPayload", "head->length >= maxControlPayload",
         ["test_net_httpserver"], "net/httpserver", "a ping of 125 bytes is answered, a longer one fails",
         "HttpServerTest"),
    Slip("net/httpserver/websocketreader.cpp", "(code >= 1007 && code <= 1011)", "(code >= 1004 && code <= 1011)",
         ["test_net_httpserver"], "net/httpserver", "the close codes 1004-1006 are not echoed", "HttpServerTest"),
    # models
    Slip("models/classictov/records.cpp", "const int year = y < 80 ? 2000 + y : 1900 + y;",
         "const int year = y <= 80 ? 2000 + y : 1900 + y;",
         ["test_models_classictov"], "models/classictov", "a record's year 80 is 1980, the first year", "ClassicRecord"),
    Slip("models/ringtov/clock.cpp", "if (clockPollCounter > kClockPollTicks) {", "if (clockPollCounter >= kClockPollTicks) {",
         ["test_models_ringtov"], "models/ringtov", "the clock poll goes out 50 slow ticks after the last reply"),
    Slip("models/ringtov/memory.cpp", "answer.length() - mrData - kRingReplyTail : 0;",
         "answer.length() - mrData - kRingReplyTail + 2 : 0;",
         ["test_models_ringtov"], "models/ringtov",
         "a memory reply's cut last record is asked again, its check digits never read as data", "RingDownload"),
    # sensors
    Slip("sensors/leafclip.cpp", "ReportErrorFlags(flags, \"LCC\", flags & 0x80,",
         "ReportErrorFlags(flags, \"LCC\", flags & 0x40,",
         ["test_sensors"], "sensors", "the leaf clip is connected by bit 7 of its flags alone", "ErrorFlags"),
    Slip("sensors/pex500/commands.cpp", "return c >= 0x20 && c < 0x7f; });", "return c >= 0x20 && c <= 0x7f; });",
         ["test_sensors_pex500"], "sensors/pex500", "a bus text with DEL in it is not sent"),
    # report
    Slip("report/export.cpp", "return ms >= 0 ? ms / 1000 : -((-(ms + 1)) / 1000) - 1;",
         "return ms > 0 ? ms / 1000 : -((-(ms + 1)) / 1000) - 1;",
         ["test_report"], "report", "an exported time of 0 ms is the epoch's second, not the one before",
         equivalent="no time of 0 reaches it: a line at time 0 writes no date-time cells, and the file line's "
                    "moment is the clock's"),
    Slip("report/csv.cpp", "for (int i = width - 1; i >= 0; --i, value /= 10)",
         "for (int i = width - 1; i > 0; --i, value /= 10)",
         ["test_report"], "report", "the date and time fields of a text export keep their first digit"),
    # data: saves over what is not a plain file, and the program's own files
    Slip("data/replacingfile_posix.cpp", "node = exists && (S_ISFIFO(old.st_mode) || S_ISCHR(old.st_mode));",
         "node = false;",
         ["test_data"], "data", "a FIFO or device takes the bytes as it stands instead of being renamed over",
         "DataFile|Autosave"),
    Slip("data/replacingfile_posix.cpp", "(exists && (S_ISBLK(old.st_mode) || S_ISSOCK(old.st_mode)))",
         "false",
         ["test_report"], "report", "a block device or a socket is refused, not replaced", "ExportLines"),
    Slip("data/replacingfile_posix.cpp", ": target(whose == rt_OwnFile ? path : FileBehind(path))",
         ": target(FileBehind(path))",
         ["test_data"], "data", "the autosave file is never looked for behind another user's link", "Autosave"),
    Slip("data/replacingfile_posix.cpp", "(whose == rt_UsersFile || old.st_uid == geteuid())", "true",
         ["test_data"], "data", "the autosave file does not take the mode of another user's file", "Autosave"),
    Slip("data/replacingfile_posix.cpp", "MakeRoom(from, to, old.st_size, copy.st_size);", "true;",
         ["test_data"], "data", "a file with several names keeps its old bytes when the new ones do not fit",
         "DataFile"),
    Slip("data/replacingfile_posix.cpp", "return st.st_uid == geteuid() || st.st_uid == 0;", "return true;",
         ["test_data"], "data", "another user's FIFO or device takes none of a save", "DataFile"),
    Slip("core/tools/newfile_posix.cpp", "O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW", "O_WRONLY | O_CREAT",
         ["test_data"], "data", "a name the program makes up is made new, never written through a link", "Commands"),
    # data: a named load queues the file's line when it is the one the record writes
    Slip("data/fieldnumber.h", "(whole > 1 && bytes[0] == '0')", "(whole > 2 && bytes[0] == '0')",
         ["test_data"], "data", "a number with a leading zero is not the writer's", "FieldNumber|LoadTest"),
    Slip("data/fieldnumber.h", "n != whole + 1 + size_t(decimals)", "n < whole + 1 + size_t(decimals)",
         ["test_data"], "data", "more decimals than the type's are not the writer's", "FieldNumber|LoadTest"),
    Slip("data/fieldnumber.h", ": whole != n)", ": whole > n)",
         ["test_data"], "data", "a point in a number without decimals is not the writer's", "FieldNumber|LoadTest"),
    Slip("data/fieldnumber.h", "if (decimals < 0 || whole == 0 ||", "if (decimals < 0 ||",
         ["test_data"], "data", "a number without a digit before the point is not the writer's",
         "FieldNumber|LoadTest"),
    Slip("data/fieldnumber.h", "if (decimals < 0 || whole == 0 ||", "if (whole == 0 ||",
         ["test_data"], "data", "negative decimals are never the writer's short form", "FieldNumber",
         equivalent="digits alone return before this check; a field with a point is no field without decimals "
                    "(whole != n), negative ones included"),
    Slip("data/fieldnumber.h", ": whole != n) || value > kLargest)", ": whole != n))",
         ["test_data"], "data", "a number past the 32-bit range is not the writer's", "FieldNumber|LoadTest",
         equivalent="digits alone return before this check; a field with a point holds nine digits at most, "
                    "below the range before any scaling"),
    Slip("data/fieldnumber.h", "if (decimals != 0 || (n > 1 && bytes[0] == '0') || value > kLargest) written = false;",
         "if ((n > 1 && bytes[0] == '0') || value > kLargest) written = false;",
         ["test_data"], "data", "digits alone are the writer's form only of a whole number", "FieldNumber"),
    Slip("data/fieldnumber.h", "if (decimals != 0 || (n > 1 && bytes[0] == '0') || value > kLargest) written = false;",
         "if (decimals != 0 || (n > 2 && bytes[0] == '0') || value > kLargest) written = false;",
         ["test_data"], "data", "the writer puts no zero in front of a whole number", "FieldNumber"),
    Slip("data/fieldnumber.h", "if (decimals != 0 || (n > 1 && bytes[0] == '0') || value > kLargest) written = false;",
         "if (decimals != 0 || (n > 1 && bytes[0] == '0')) written = false;",
         ["test_data"], "data", "ten digits beyond the 32-bit range are no written number", "FieldNumber"),
    Slip("data/fieldnumber.cpp", "text[0] > '1' || (text[0] == '1' && text[1] == '9')", "text[0] >= '1'",
         ["test_data"], "data", "a four-digit year before 1900 is moved, so it is not the writer's", "LoadTest"),
    Slip("data/fieldnumber.cpp", "text[0] > '1' || (text[0] == '1' && text[1] == '9')",
         "text[0] > '1' || text[1] == '9'",
         ["test_data"], "data", "a year 0900-0999 is moved, so it is not the writer's", "LoadTest"),
    Slip("data/fieldnumber.cpp", "point[1] = char('0' + fraction / 100);", "point[1] = char('0' + fraction / 10);",
         ["test_data"], "data", "three decimals are written with their first digit", "FieldNumber"),
    Slip("data/fieldnumber.cpp", "  if (decimals <= 3) {", "  if (decimals <= 4) {",
         ["test_data"], "data", "the short way writes at most three decimals", "FieldNumber"),
    Slip("data/datafilereader.cpp", "if (!writtenTime || kind == kSyncDeviceLine", "if (kind == kSyncDeviceLine",
         ["test_data"], "data", "a sync's line queues as it stands only with the writer's date and clock", "LoadTest"),
    Slip("data/datafilereader.cpp", "|| tag != SyncTypeTagBytes(kind)) return {};", ") return {};",
         ["test_data"], "data", "a sync's tag other than the writer's is written anew", "LoadTest"),
    Slip("data/datafilereader.cpp", "    if (field == 1 && i == open) return false;\n", "",
         ["test_data"], "data", "an empty text is left out by the writer", "LoadTest"),
    Slip("data/datafilereader.cpp", "    if (rest[i] != ';') return false;\n", "",
         ["test_data"], "data", "bytes after a closing quote are not the writer's", "LoadTest"),
    Slip("data/datafilereader.cpp", "    if (i == rest.size() || rest[i] != '\"') return false;", "    if (i == rest.size()) return false;",
         ["test_data"], "data", "an unquoted text is quoted by the writer", "LoadTest"),
    Slip("data/datafilereader.cpp", "localTime.LastDaySteady() && ", "",
         ["test_data"], "data", "a day with a zone change may write another clock", "LoadTest"),
    Slip("data/datafilereader.cpp", "result > 0 &&", "result >= 0 &&",
         ["test_data"], "data", "time 0 is written without date and clock", "LoadTest"),
    Slip("data/datafilereader.cpp", "(timeText.size() == 12 && ms > 0)", "timeText.size() == 12",
         ["test_data"], "data", "zero milliseconds are written without them", "LoadTest"),
    Slip("data/datafilereader.cpp", "(timeText.size() == 12 && ms > 0)", "(timeText.size() >= 10 && ms > 0)",
         ["test_data"], "data", "milliseconds are written with three digits", "LoadTest"),
    Slip("data/datafilereader.cpp", "return (int64_t(percent) * n + 99) / 100;", "return int64_t(percent) * n / 100;",
         ["test_data"], "data", "a percent is shown at the first line that reaches it", "LoadTest"),
    Slip("data/datafilereader.cpp", "if (uint8_t(c) >= 0x80) return FieldText(bytes);", "",
         ["test_data"], "data", "a text beyond ASCII is decoded, not widened byte by byte", "LoadTest"),
    Slip("data/datafilereader.cpp", "    lastSecond.known = false;\n", "",
         ["test_data"], "data", "a second of one date is not taken for the same clock on another", "LoadTest"),
    Slip("data/datafilereader.cpp", "clockWord == lastSecond.clock &&", "true &&",
         ["test_data"], "data", "a line takes the last second's instant only with its clock", "LoadTest"),
    Slip("data/datafilereader.cpp", "if (n < 10 || n > 12 || text[8] != '.') return false;",
         "if (n < 10 || n > 13 || text[8] != '.') return false;",
         ["test_data"], "data", "four digits of milliseconds are refused in a second read before", "LoadTest"),
    Slip("data/datafilereader.cpp", "    if (digit > 9) return false;\n    value = value * 10 + digit;",
         "    value = value * 10 + digit;",
         ["test_data"], "data", "a byte that is no digit among the milliseconds is refused", "LoadTest"),
    Slip("data/measurelines.cpp", "if (memo.name && *memo.name == name) return memo.id;",
         "if (memo.name) return memo.id;",
         ["test_data"], "data", "a name is taken from the memo of its place only when it is the same", "LoadTest"),
    Slip("data/measurelines.cpp", "if (deviceNumber != lastTypesDevice || !lastDeviceTypes) {",
         "if (!lastDeviceTypes) {",
         ["test_data"], "data", "each device's value types are kept apart", "LoadTest"),
    Slip("data/measurelines.cpp", "if (!field.starts_with('S')) continue;", "if (!field.starts_with('s')) continue;",
         ["test_data"], "data", "a long pulse's trace or extra values after the reference pair are found", "LoadTest"),
    Slip("data/measurelines.cpp", "writtenHead = writtenTime;", "writtenHead = queuesLines;",
         ["test_data"], "data", "an online line's date and clock must be the writer's", "LoadTest"),
    Slip("data/measurelines.cpp", "(FieldCount() == 7 || FieldCount() == 8)", "FieldCount() >= 7",
         ["test_data"], "data", "the writer drops fields past Ft", "LoadTest"),
    Slip("data/measurelines.cpp", "  bool written = false;\n", "  bool written = queuesLines;\n",
         ["test_data"], "data", "a trace without interval in the file gets the default one written", "LoadTest"),
    Slip("data/measurelines.cpp", "fields.TightTail(start - 1)", "fields.TightTail(start)",
         ["test_data"], "data", "the queued trace begins with its tag", "LoadTest"),
    Slip("data/measurelines.cpp", "if (!writtenHead || olderRevision > 0 ||", "if (!writtenHead ||",
         ["test_data"], "data", "a pulse line of an older file is queued as its record writes it", "LoadTest",
         equivalent="the bytes are compared with the record's line as it stands when queued, which is what the "
                    "built line holds; references applied later change neither"),
    Slip("data/measurelines.cpp", "(graphAt >= 0 && trace.empty())", "false",
         ["test_data"], "data", "a pulse line whose trace is not the writer's is built again", "LoadTest"),
    Slip("data/measurelines.cpp", " || fields.View(2, false) != pulse.TypeTagBytes()", "",
         ["test_data"], "data", "a pulse line is the writer's only with the record's tag", "LoadTest"),
    Slip("data/measurelines.cpp", "for (int column : {0, 1, 3, 4})", "for (int column : {0, 1, 3})",
         ["test_data"], "data", "a pulse line with a blank around its device number is built again", "LoadTest"),
    Slip("data/measurelines.cpp", "if (fields.View(column, false).size() != View(column).size()) return {};",
         "if (false) return {};",
         ["test_data"], "data", "a pulse line with a blank around its head is built again", "LoadTest"),
    Slip("data/data.h", "        sharedBytes[runTo] != '\\r' || sharedBytes[runTo + 1] != '\\n')", "        false)",
         ["test_data"], "data", "a run of the file's lines goes on only over a CR LF", "WinDataTest"),
    Slip("data/datainsert.cpp", "QueueFileLine(next.starts_with(lineScratch) ?",
         "QueueFileLine(!next.empty() ?",
         ["test_data"], "data", "a built line continues the run only where the file holds its bytes", "WinDataTest"),
    Slip("data/datainsert.cpp", "std::memcpy(file.data() + from, pending.data(), pending.size());", "",
         ["test_data"], "data", "the lines pending before a run stay in front of it", "WinDataTest"),
    Slip("data/datainsert.cpp", "  taken.erase(0, std::exchange(pendingFrom, 0));", "  pendingFrom = 0;",
         ["test_data"], "data", "the head of a file whose bytes became the queue is not taken with it",
         "WinDataTest"),
    Slip("data/datainsert.cpp", "if (!ended) file.append(\"\\r\\n\", 2);", "",
         ["test_data"], "data", "the file's last line gets its CR LF in the queue", "WinDataTest"),
    Slip("data/recordlines.cpp", "bool Matched() const { return at != nullptr && at == end; }",
         "bool Matched() const { return at != nullptr; }",
         ["test_data"], "data", "a pulse line with bytes past the writer's fields is built again", "LoadTest"),
    Slip("data/recordlines.cpp", "    if (d != 0)\n      for (int digits = 1;", "    if (true)\n      for (int digits = 1;",
         ["test_data"], "data", "a value read back as written has no zero in front of another digit", "LoadTest"),
    Slip("data/recordlines.cpp", "read->at == at && read->value == value &&", "read->at == at &&",
         ["test_data"], "data", "a field in the writer's form counts only for the value the record writes there",
         "LoadTest"),
    Slip("data/measurelines.cpp", "if (written && pulseFieldCount < pulseFields.size())",
         "if (pulseFieldCount < pulseFields.size())",
         ["test_data"], "data", "only a pulse field in the writer's form is passed as written", "LoadTest"),
    Slip("data/recordlines.cpp", "    if (character < 0x80)", "    if (character < 0x100)",
         ["test_data"], "data", "a mark above ASCII is written as UTF-8", ""),
    Slip("data/fieldtable.cpp", "      if (end == pairedLf) continue;\n", "",
         ["test_data"], "data", "the LF of a CR LF ends no line of its own", "FieldTable"),
    Slip("data/fieldtable.cpp", "if (in[end] == '\\r' && start < n && in[start] == '\\n') {",
         "if (in[end] == '\\r' && start < n) {",
         ["test_data"], "data", "only an LF right after a CR joins it", "FieldTable"),
    Slip("data/fieldtable.cpp", "if (start < n) lines.push_back({uint32_t(start), uint32_t(n - start)});",
         "if (start <= n) lines.push_back({uint32_t(start), uint32_t(n - start)});",
         ["test_data"], "data", "an empty last line is no line", "FieldTable"),
    Slip("data/fieldtable.cpp", "      bits |= uint64_t(uint32_t(_mm_movemask_epi8(", "      bits = uint64_t(uint32_t(_mm_movemask_epi8(",
         ["test_data"], "data", "the line ends of every block of a stretch count", "FieldTable"),
    Slip("data/fieldtable.cpp", "<< (8 * (8 - length));", "<< (8 * (7 - length));",
         ["test_data"], "data", "the bytes behind a sample are shifted out, none of its digits", "FieldNumber"),
    Slip("data/fieldtable.cpp", "length <= 8 && start + 8 <= runEnd", "length <= 9 && start + 8 <= runEnd",
         ["test_data"], "data", "a sample of nine digits does not fit the eight bytes read at once", "FieldNumber"),
    Slip("data/valuelayout.cpp", "if (known != nullptr && known->dynamicIds == dynamicIds) return *known;",
         "if (known != nullptr) return *known;",
         ["test_data"], "data", "a pulse takes the layout of its own extra ids, not the last pulse's", "SatMeasure"),
    Slip("data/satmeasure.h", "const cSatMeasure* AsPulse() const override { return this; }",
         "const cSatMeasure* AsPulse() const override { return nullptr; }",
         ["test_data"], "data", "a pulse's report row knows its trace", ""),
    Slip("data/dataindex.cpp", "return !numbers.empty() && m <= numbers.back() &&",
         "return !numbers.empty() && m < numbers.back() &&",
         ["test_data"], "data", "the last measure number of the index is a known one", "Insertion|Load"),
    Slip("data/dataindex.cpp", "if (numbers.empty() || m > numbers.back())", "if (numbers.empty() || m >= numbers.back())",
         ["test_data"], "data", "only a number beyond the last is appended unsearched", "Insertion",
         equivalent="a number is added only when Knows does not know it, so it is never the last one"),
    Slip("data/fieldtable.cpp", "_mm_setr_epi32(3, 7, 11, 15)", "_mm_setr_epi32(3, 7, 11, 16)",
         ["test_data"], "data", "four samples are read together only where all four have three digits", "FieldNumber"),
    Slip("data/fieldtable.cpp", "_mm_setr_epi16(100, 10, 1, 0, 100, 10, 1, 0)", "_mm_setr_epi16(100, 10, 1, 1, 100, 10, 1, 0)",
         ["test_data"], "data", "the separator behind a sample adds nothing to it", "FieldNumber"),
    Slip("data/fieldtable.cpp", "_mm_set1_epi8('0'))) & 0x1111) != 0;", "_mm_set1_epi8('0'))) & 0x0111) != 0;",
         ["test_data"], "data", "a zero in front of the fourth of four samples read together counts", "FieldNumber"),
    Slip("data/dataindex.cpp", "if (appended && !IsReportLine(code)) {", "if (!IsReportLine(code)) {",
         ["test_data"], "data", "only a record behind the last joins the list at its end", "Insertion"),
    Slip("data/dataindex.cpp", "if (!syncIndex.empty() && position <= syncIndex.back())",
         "if (!syncIndex.empty() && position < syncIndex.back())",
         ["test_data"], "data", "a record placed at a sync's position moves that sync on", "Insertion"),
    Slip("data/recordpool_posix.cpp", "if (--outstanding == 0) Restart();", "if (--outstanding <= 1) Restart();",
         ["test_data"], "data", "the slabs are cut again only once every block is back", "BlockPool"),
    Slip("data/recordpool_posix.cpp", "  unused = slabs;\n", "",
         ["test_data"], "data", "a restart cuts the slabs there are before taking new ones", "BlockPool"),
    Slip("data/recordpool_posix.cpp", "  outstanding += run.uncut;\n", "",
         ["test_data"], "data", "a run's stretch counts as out while the run can cut from it", "BlockPool"),
    Slip("data/recordpool_posix.cpp", "    --run->uncut;\n", "",
         ["test_data"], "data", "each block a run cuts counts as out after the run ends", "BlockPool"),
    Slip("data/recordpool_posix.cpp", "if (run.end == next) next = run.next;", "",
         ["test_data"], "data", "the uncut rest of a run's stretch is what the slab cuts next", "BlockPool"),
    Slip("data/recordpool_posix.cpp", "if (uncut > 0 && outstanding == 0) Restart();", "",
         ["test_data"], "data", "a run that ends with every block back lets the slabs be cut from the start",
         "BlockPool"),
    Slip("data/recordpool_posix.cpp", "const size_t stretch = std::min(kStretchBytes, size_t(end - next));",
         "const size_t stretch = kStretchBytes;",
         ["test_data"], "data", "a stretch ends where its slab ends", "BlockPool"),
    Slip("data/recordpool_posix.cpp", "if (cRun* run = threadRun; run && run->pool == this) {",
         "if (cRun* run = threadRun; run) {",
         ["test_data"], "data", "a run cuts only the takes of its own pool", "BlockPool"),
    Slip("data/dataindex.h", "if (!waiting && !IsReportLine(record->GetTypeCode()) &&", "if (!waiting &&",
         ["test_data"], "data", "a report line is never only appended", "Insertion"),
    Slip("data/data.h", "n < 1024 || n / 1024 != lastDataAmount", "n < 1000 || n / 1024 != lastDataAmount",
         ["test_data"], "data", "the thousandth record tells the first thousand", "Commands"),
    Slip("data/datafilereader.cpp", "if (std::none_of(numbers.begin(), numbers.end(),",
         "if (std::none_of(numbers.begin(), numbers.begin() + (numbers.empty() ? 0 : 1),",
         ["test_data"], "data", "every connected device is asked before the file is left unsearched", "LoadTest"),
    Slip("data/datafilereader.cpp", "return devices.Exists(number) && !devices.IsVirtual(number); }))",
         "return devices.Exists(number) && devices.IsVirtual(number); }))",
         ["test_data"], "data", "a connected device has the file searched for its device lines", "LoadTest"),
    Slip("data/valuearray.h", "const size_t room = (n + kHeapStep - 1) / kHeapStep * kHeapStep;",
         "const size_t room = n;",
         ["test_data"], "data", "values on the heap have room for a few more in their block", "ValueArray"),
    Slip("data/fieldtable.cpp", "if ((digits & looked) != 0x7777u ||", "if (false ||",
         ["test_data"], "data", "a trace's block is read whole only when its fields are digits", "FieldNumber"),
    Slip("data/fieldtable.cpp", "const unsigned looked = last ? 0x7FFFu : 0xFFFFu;", "const unsigned looked = 0x7FFFu;",
         ["test_data"], "data", "a block before the last four fields ends with their separator", "FieldNumber"),
    Slip("data/fieldtable.cpp", "(last ? start + 15 != runEnd : start + 16 > runEnd)",
         "(last ? start + 15 > runEnd : start + 16 > runEnd)",
         ["test_data"], "data", "the last four fields of a block end the run", "FieldNumber"),
    Slip("data/fieldtable.cpp", "zeroInFront |= length > 1 &&", "zeroInFront |= length > 2 &&",
         ["test_data"], "data", "a trace sample with a zero in front is not the writer's", "FieldNumber"),
    Slip("data/fieldtable.cpp", "_mm_set1_epi8(char(0x80 + 10))", "_mm_set1_epi8(char(0x80 + 11))",
         ["test_data"], "data", "a colon in a trace sample is no digit", "FieldNumber"),
    Slip("data/fieldtable.cpp", "if (in[i] != ';' && unsigned(uint8_t(in[i])) - unsigned('0') > 9) return false;",
         "if (in[i] != ';' && unsigned(uint8_t(in[i])) - unsigned('0') > 10) return false;",
         ["test_data"], "data", "a colon in a short run of trace samples is no digit", "FieldNumber"),
    Slip("data/fieldtable.cpp", "if (length - 1 >= 9) return false;", "if (length - 1 >= 10) return false;",
         ["test_data"], "data", "a trace sample of ten digits is read field by field", "FieldNumber"),
    Slip("data/fieldnumber.h", "(((digits & ~kHigh) + 0x7676767676767676u) & kHigh)",
         "(((digits & ~kHigh) + 0x7575757575757575u) & kHigh)",
         ["test_data"], "data", "a colon in a digit's place of the clock is no digit", "FieldNumber"),
    Slip("data/fieldtable.cpp", "size_t(column) + fieldCount != count", "size_t(column) + fieldCount > count",
         ["test_data"], "data", "samples with fields behind the last one are refused", "FieldNumber"),
    Slip("data/fieldnumber.h", "  if ((x & 0x0000FF0000FF0000u) != kColons) return false;\n", "",
         ["test_data"], "data", "a clock without its two colons goes the long way", "FieldNumber"),
    Slip("data/fieldnumber.h", "minute = int64_t((pairs >> 24) & 0xFF);", "minute = int64_t((pairs >> 32) & 0xFF);",
         ["test_data"], "data", "the minutes are the clock's fourth and fifth bytes", "FieldNumber"),
    Slip("data/fieldtable.h", "if (!plain || unsigned(column) >= count) return {};",
         "if (unsigned(column) >= count) return {};",
         ["test_data"], "data", "a quoted line's fields are not its bytes", "FieldTable"),
    Slip("data/fieldtable.cpp", "if (!plain || unsigned(column) >= count || line[length - 1] == ';') return {};",
         "if (!plain || unsigned(column) >= count) return {};",
         ["test_data"], "data", "an empty last field is dropped, so such a line is not its fields", "LoadTest"),
    Slip("data/fieldtable.cpp", "if (!plain || unsigned(column)", "if (unsigned(column)",
         ["test_data"], "data", "quotes are dropped, so a quoted line is not its fields", "LoadTest|FieldTable"),
    Slip("data/fieldtable.cpp", "block(_mm_or_si128(_mm_and_si128(last, inLine), _mm_andnot_si128(inLine, _mm_set1_epi8('0'))))",
         "block(last)",
         ["test_data"], "data", "the bytes after a line, read with its last block, are none of its fields",
         "FieldTable"),
    Slip("data/fieldtable.cpp", "_mm_andnot_si128(inLine, _mm_set1_epi8('0'))", "_mm_andnot_si128(inLine, _mm_set1_epi8(' '))",
         ["test_data"], "data", "the bytes after a line, read with its last block, leave it tight", "FieldTable",
         equivalent="a line taken as loose is only checked byte by byte by TightTail and trimmed by View, which "
                    "give the same tail and fields; the cost of that second look is all that changes"),
    Slip("data/fieldtable.cpp", "take(separators, (n - 1) & ~size_t(63));", "take(separators, (n - 1) & ~size_t(15));",
         ["test_data"], "data", "the separators after the last full stretch are placed from the stretch's start",
         "FieldTable"),
    Slip("data/fieldtable.cpp", "    if (readable - i >= 16) {", "    if (readable - i >= 8) {",
         ["test_data"], "data", "a last block is read in place only where all its bytes may be read", "FieldTable"),
    Slip("data/fieldtable.h", "fields.Split(std::string_view(text.data() + span.offset, span.length), text.size() - span.offset);",
         "fields.Split(std::string_view(text.data() + span.offset, span.length), text.size() - span.offset + 16);",
         ["test_data"], "data", "a table's line is read no further than the table's bytes", "FieldTable"),
    Slip("data/fieldtable.cpp", "(from + at)), firstPrintable)", "(from + at)), _mm_set1_epi8(' '))",
         ["test_data"], "data", "a blank in a line's first blocks keeps its line from being queued as it is",
         "LoadTest|FieldTable"),
    Slip("data/fieldtable.cpp", "    printable = _mm_and_si128(printable, _mm_cmpgt_epi8(bytes16, blank));\n", "",
         ["test_data"], "data", "a loose byte anywhere in a line's blocks sends its tail to the byte-wise check",
         "FieldTable"),
    Slip("data/fieldtable.cpp", "    quotes = _mm_or_si128(quotes, _mm_cmpeq_epi8(bytes16, quote));\n", "",
         ["test_data"], "data", "a quote anywhere in a line sends it to the quoted split", "FieldTable"),
    Slip("data/fieldtable.h", "if (!trim || tight ||", "if (!trim || plain ||",
         ["test_data"], "data", "only a line without blanks gives its fields untrimmed", "FieldTable"),
    Slip("data/fieldtable.cpp", "tightBytes &= uint8_t(in[i]) > ' ' &&", "tightBytes &= uint8_t(in[i]) >= ' ' &&",
         ["test_data"], "data", "a blank in a short line sends its tail to the byte-wise check", "FieldTable",
         equivalent="the byte-wise split is compiled only without SSE2: every x86-64 build splits a line's last "
                    "bytes as a block too"),
    Slip("data/fieldtable.cpp", "if (uint8_t(from[i]) <= ' ' || uint8_t(from[i]) >= 0x80) return {};",
         "if (uint8_t(from[i]) < ' ' || uint8_t(from[i]) >= 0x80) return {};",
         ["test_data"], "data", "a blank in a line's last bytes keeps its line from being queued as it is",
         "LoadTest"),
    Slip("data/fieldtable.cpp", "if (uint8_t(from[i]) <= ' ' || uint8_t(from[i]) >= 0x80) return {};",
         "if (uint8_t(from[i]) <= ' ') return {};",
         ["test_data"], "data", "a byte above ASCII is written as UTF-8, so the line is built again", "LoadTest",
         equivalent="each field of a tail must also read as a number or tag of the writer's form, which no byte "
                    "above ASCII is"),
    # logger
    Slip("logger/sarnvariables.cpp", "if (count + 1 >= capacity) return -1;", "if (count + 1 > capacity) return -1;",
         ["test_logger"], "logger", "the logger takes 29 variables of the program's own, not 30"),
    Slip("logger/sarnvariables.cpp", "if (next >= registerLimit) return -1;", "if (next > registerLimit) return -1;",
         ["test_logger"], "logger", "the 91st live register is one too many"),
    Slip("logger/sarnencoder.cpp", "if (out.length() > 28) return fail(", "if (out.length() > 29) return fail(",
         ["test_logger"], "logger", "an encoded command of 29 hex digits is refused",
         equivalent="the opcode and every operand encode to an even number of hex digits: 29 never occurs"),
    # updater/engine
    Slip("updater/engine/bootloader.cpp", "if (version >= ImageVersion()) {", "if (version > ImageVersion()) {",
         ["test_updater_engine"], "updater/engine", "a device at the image's version is not written again",
         "UpdaterWrite"),
    Slip("updater/engine/bootloader.cpp", "oldVersion < settingsVersion && newVersion >= settingsVersion",
         "oldVersion < settingsVersion && newVersion > settingsVersion",
         ["test_updater_engine"], "updater/engine", "an update that reaches the settings version adjusts the settings",
         "UpdaterWrite"),
    Slip("updater/engine/bootloader.cpp", "if (Heard(port, 255, 2) && whole) return true;",
         "if (Heard(port, 255, 2)) return true;", ["test_updater_engine"], "updater/engine",
         "a look before \"E\" without every listed device does not count", "UpdaterRun"),
    Slip("updater/engine/bootloader.cpp", "return ports.BytesHeard() != mark ? cHeard::kUnreadable : cHeard::kNothing;",
         "return cHeard::kNothing;", ["test_updater_engine"], "updater/engine",
         "a new answer that fails its check after \"E\" leaves the device that left untold", "UpdaterRun"),
    Slip("updater/engine/bootloader.cpp", "  GetDevices().YieldStep();\n  answer.clear();", "  answer.clear();",
         ["guitest_updater"], "updater", "the look and the search before and after \"E\" let the window answer a close",
         "UpdateWindow", gui=True),
    Slip("updater/engine/devicelist.cpp", "if (ports.BytesHeard() != mark && address <= 31) heard[port].insert(address);",
         "if (answered && address <= 31) heard[port].insert(address);", ["test_updater_engine"], "updater/engine",
         "an answer that fails its check in the scan marks its address as taken", "UpdaterRun"),
    Slip("updater/engine/bootloader.cpp", "  if (Heard(port, 255, 2)) {\n    newDevices.clear();",
         "  if (false) {\n    newDevices.clear();", ["test_updater_engine"], "updater/engine",
         "whatever the search found, a bootloader still at 255 has not left", "UpdaterRun"),
    # batch: the step that a line table offers after its own
    Slip("batch/runcontext.h", "return known.current == current && known.at == cInnerNode::TreeChanges(); }",
         "return known.current == current; }",
         ["test_batch"], "batch", "a changed tree lets an offered run go", "LineTable"),
    Slip("batch/runcontext.h", "      if (!tables) known.Drop();\n", "",
         ["test_batch"], "batch", "tables switched off let an offered step go", "LineTable",
         equivalent="an offered step does what the walk's would: the same line, last node and step state"),
    Slip("batch/runcontext.h",
         "if (known.stage != KnownStep::eStage::run || known.at != cInnerNode::TreeChanges()) return false;",
         "if (known.stage != KnownStep::eStage::run) return false;",
         ["test_batch"], "batch", "an offered run is taken only from the node it was offered at, the tree unchanged",
         "LineTable"),
    Slip("batch/linetable.cpp", "  table.FinishLine(table.lines[j]);\n  table.body->stepCursor = j + 1;\n"
         "  const Line& line = table.lines[j + 1];",
         "  table.body->stepCursor = j + 1;\n  const Line& line = table.lines[j + 1];",
         ["test_batch"], "batch", "a subroutine's line that the table leaves is re-armed", "LineTable"),
    Slip("batch/linetable.h", "    line.node->stepCursor = line.endIndex;\n    line.end->done = true;\n  }",
         "    line.node->stepCursor = line.endIndex;\n  }",
         ["test_batch"], "batch", "a subroutine's line that the table runs ends with its line end done", "LineTable"),
    Slip("batch/linetable.cpp", "table.lines[j + 2].end, static_cast<uint32_t>(j + 1));",
         "table.lines[j + 2].end, static_cast<uint32_t>(j));",
         ["test_batch"], "batch", "the run offered after a subroutine's line leaves that line", "LineTable"),
    Slip("core/tools/samebytes.h", "return at(a, n - word) == at(b, n - word);", "return true;",
         ["test_core_tools"], "core/tools", "runs that differ in their last bytes differ", "SameBytes"),
    Slip("core/tools/samebytes.h", "if (at(a, i) != at(b, i)) return false;", "if (false) return false;",
         ["test_core_tools"], "core/tools", "runs that differ before their last word differ", "SameBytes"),
    Slip("core/tools/samebytes.h", "for (size_t i = 0; i + word < n; i += word)",
         "for (size_t i = 0; i + 2 * word < n; i += word)", ["test_core_tools"], "core/tools",
         "every word before the last is compared", "SameBytes"),
    Slip("core/tools/samebytes.h", "if (n < word) return std::memcmp(a, b, n) == 0;", "if (n < word) return true;",
         ["test_core_tools"], "core/tools", "runs shorter than a word are compared too", "SameBytes"),
    Slip("batch/linetable.cpp", "  RearmLine(last);\n  body->stepCursor = 0;", "  body->stepCursor = 0;",
         ["test_batch"], "batch", "the last line of a body of lines is re-armed at the test", "LineTable"),
    Slip("batch/linetable.cpp", "  loopEnd->done = true;\n  context.current = loop;\n}",
         "  context.current = loop;\n}", ["test_batch"], "batch",
         "the quick test of a loop passes the loop's line end", "LineTable"),
    Slip("batch/linetable.cpp", "truth.IsTrue() != (K == cCondNode::kindDo);", "truth.IsTrue();", ["test_batch"],
         "batch", "a do-until's quick test goes on into the body while its condition is false", "LineTable"),
    Slip("batch/flatexpression.h", "a == entry ? value : *a", "*a", ["test_batch"], "batch",
         "a for's quick test reads the counter as the step leaves it", "LineTable"),
    Slip("batch/flatexpression.h", "b == entry ? value : *b", "*b", ["test_batch"], "batch",
         "a for's quick test reads a limit that is the counter as the step leaves it", "LineTable",
         equivalent="a limit that is the counter makes the first pass the last: no step and no test follow"),
    Slip("batch/flatexpression.h", "        scope->TellsListener(targetBatch))", "        false)", ["test_batch"],
         "batch", "a for's step whose write a listener is told of takes the pass that tells it", "LineTable"),
    Slip("batch/flatexpression.h", "operation.node->done || !OwnNumber(*operation.node) ||",
         "operation.node->done ||", ["test_batch"], "batch",
         "a for's quick step writes no value that another tree holds too", "LineTable",
         equivalent="a value comes to be shared only with a copy of the tree, which makes every table again: "
                    "its lists are bound anew, and their first pass, the slow one, gives the node its own"),
    Slip("batch/linetable.cpp", "if (loop == nullptr || loop->phase > cCondNode::phaseEvaluate) return nullptr;",
         "if (loop == nullptr) return nullptr;",
         ["test_batch"], "batch", "a for's last pass offers no search of the loop's line end", "LineTable"),
    Slip("batch/linetable.cpp", "    call->called = false;\n    body->stepCursor = j + 1;",
         "    body->stepCursor = j + 1;",
         ["test_batch"], "batch", "the table that goes on after a return clears the call", "LineTable"),
    Slip("batch/linetable.cpp", "  RearmBody();\n  Test(context);", "  Test(context);",
         ["test_batch"], "batch", "a return from the body's last call re-arms the body before the test", "LineTable"),
    Slip("batch/linetable.cpp",
         "  if (k + 1 == table->lines.size() && table->subroutine != nullptr) return nullptr;\n", "",
         ["test_batch"], "batch", "the search past a subroutine's last call is not the table's", "LineTable"),
    Slip("batch/linetable.cpp", "bool prepared = next == call->subroutine.Get();",
         "bool prepared = next != call->subroutine.Get();", ["test_batch"], "batch", "the search from a call enters the prepared copy at its header line", "LineTable"),
    Slip("batch/linetable.cpp", "if (!call->Call(context, context.current)) return true;",
         "if (!call->Call(context, context.current)) return false;", ["test_batch"], "batch",
         "a call that a table starts and that is skipped ends the run at the call", "LineTable"),
    Slip("batch/linetable.cpp",
         "    if (copy->callState == cSubroutineNode::bound) copy->callState = cSubroutineNode::running;\n", "",
         ["test_batch"], "batch", "the step over a started copy's header line makes the bound copy run", "LineTable"),
    Slip("batch/linetable.cpp", "    header->done = true;\n    context.current = header->parent;",
         "    context.current = header->parent;", ["test_batch"], "batch",
         "the step over a started copy's header line passes the line", "LineTable"),
    Slip("batch/linetable.cpp", "Announce(context, end, &StartCallKnown, 0);", "Announce(context, end, &LeaveKnown, 0);",
         ["test_batch"], "batch", "the search that prepares a call offers the call's start, not a line's run",
         "LineTable"),
    Slip("batch/linetable.cpp", "      calls[i]->called = false;\n", "", ["test_batch"], "batch",
         "re-arming a body of lines and calls clears each call's call", "LineTable",
         equivalent="every call of the body has returned before it ends, and the return cleared the call"),
    Slip("batch/linetable.cpp", "      lines[i].node->done = false;\n    } else {", "    } else {", ["test_batch"],
         "batch", "re-arming a body of lines and calls re-arms its lines", "LineTable"),
    Slip("batch/linetable.cpp", "table->lines.front().end, &EnterBlockKnown, 0);",
         "table->lines.front().end, &LeaveKnown, 0);", ["test_batch"], "batch",
         "a started call offers the step into its block's first line, not a line's run", "LineTable"),
    Slip("batch/subroutinenodes.cpp",
         "    std::copy(std::begin(parameterSlots), std::end(parameterSlots), std::begin(copy->parameterSlots));\n", "",
         ["test_batch"], "batch", "a fresh copy takes the parameter slots of the tree it is made from", "Subroutines"),
    Slip("batch/variables.h",
         "        std::memset(static_cast<void*>(frame.values.data()), 0, frame.values.size() * sizeof(cNumber));\n", "",
         ["test_batch"], "batch", "a frame taken back for the next call starts its locals at 0 again", "Subroutines"),
    Slip("batch/subroutinenodes.h", "      stepCursor = 0;\n      children.back()->done = false;\n",
         "      children.back()->done = false;\n", ["test_batch"], "batch",
         "a started call whose arguments are leaves re-arms its cursor with its line end", "LineTable|Subroutines",
         equivalent="a call steps its children by their done flags, never by its cursor, which stays at 0"),
    Slip("batch/subroutinenodes.h", "      stepCursor = 0;\n      children.back()->done = false;\n", "      stepCursor = 0;\n",
         ["test_batch"], "batch", "a started call whose arguments are leaves re-arms its line end", "LineTable|Subroutines"),
    Slip("batch/subroutinenodes.h", "    for (size_t i = 0; i < count; ++i) frame[parameterSlots[i]] = numbers[i];\n    callState = bound;",
         "    for (size_t i = 0; i < count; ++i) frame[i] = numbers[i];\n    callState = bound;", ["test_batch"], "batch",
         "a parameter's number goes to its name's entry of the frame, not to the entry of its place", "Subroutines"),
    Slip("batch/subroutinenodes.h", "    if (count != arguments) return SkipCall(context, next);\n", "", ["test_batch"],
         "batch", "a call's quick way skips the call when an argument has no number", "Subroutines"),
    Slip("batch/runcontext.h", "    if (sendingEvent || kept.length() != text.length() ||",
         "    if (kept.length() != text.length() ||", ["test_batch"], "batch",
         "an event sent while the listener is told of another gets one of its own", "Subroutines"),
    Slip("batch/runcontext.h", "        !SameBytes(kept.wc_str(), text.wc_str(), text.length() * sizeof(wchar_t))) {",
         "        false) {", ["test_batch"], "batch",
         "an event's text is compared with the kept one, which the listener may have changed", "Subroutines"),
    Slip("batch/variables.cpp", "    if (frame.stamp != 0) frame.stamp = ++lastFrameStamp;\n", "", ["test_batch"],
         "batch", "a declaration changes the binding of the kept frames too", "Variables"),
    Slip("batch/variables.cpp", "  scopeStamp = ++lastFrameStamp;\n", "", ["test_batch"], "batch",
         "a declaration changes the binding without a frame", "Variables"),
    Slip("batch/flatexpression.cpp", "return passes[first].twoAssigned[static_cast<size_t>(steps[1].kind)];",
         "return passes[first].twoAssigned[first];", ["test_batch"], "batch",
         "two operators assigned apply the outer one's own operation", "FlatExpression|LineTable"),
    Slip("batch/flatexpression.cpp", "  OperateAs<F>(first);", "  OperateAs<K>(first);", ["test_batch"], "batch",
         "two operators assigned apply the inner one's own operation", "FlatExpression|LineTable"),
    Slip("batch/linetable.cpp", "  if (!table.AsideHolds()) return Settled<&LeaveSubroutineLines>(table, context, step);",
         "", ["test_batch"], "batch",
         "a subroutine's line after a settle or a moved binding goes the tree's way", "LineTable"),
    Slip("batch/linetable.cpp", "  for (size_t i = 0; i < at; ++i) lines[i].node->done = true;", "",
         ["test_batch"], "batch", "settling a subroutine's lines kept aside leaves those before the one reached done",
         "LineTable"),
    Slip("batch/linetable.cpp", "  ran.end->done = true;\n", "",
         ["test_batch"], "batch", "settling a subroutine's lines kept aside leaves the reached line's end done",
         "LineTable"),
    Slip("batch/linetable.cpp", "  ran.statement->node->done = true;\n", "",
         ["test_batch"], "batch", "settling a subroutine's lines kept aside leaves the reached line's statement done",
         "LineTable"),
    Slip("batch/linetable.cpp", "  body->stepCursor = at;\n", "",
         ["test_batch"], "batch", "settling a subroutine's lines kept aside leaves the block's cursor at that line",
         "LineTable"),
    Slip("batch/linetable.cpp", "  if (staleAt < 0) return;\n  const auto at", "  const auto at",
         ["test_batch"], "batch", "settling a subroutine that has returned writes its values alone", "LineTable"),
    Slip("batch/linetable.cpp", "  if (loop == nullptr) return SettleSubroutineLines();",
         "  if (loop == nullptr) return;", ["test_batch"], "batch",
         "settling a subroutine's lines kept aside writes their state", "LineTable"),
    Slip("batch/linetable.cpp", "  staleAt = -1;\n  const cSubroutineNode* registered", "  const cSubroutineNode* registered",
         ["test_batch"], "batch", "a subroutine returned with its lines kept aside has only its values kept",
         "LineTable"),
    Slip("batch/linetable.cpp", "  if (context.unsettled != this) context.Settle();\n  staleAt = 0;", "  staleAt = 0;",
         ["test_batch"], "batch", "a subroutine's passes aside write another table's kept state first", "LineTable"),
    Slip("batch/linetable.cpp", "    line.node->done = !afterTest && i < at;", "    line.node->done = false;",
         ["test_batch"], "batch", "settling state kept aside leaves the lines before the one reached done",
         "LineTable"),
    Slip("batch/linetable.cpp", "    line.statement->node->done = ran;", "    line.statement->node->done = false;",
         ["test_batch"], "batch", "settling state kept aside leaves the statement of the line reached done",
         "LineTable"),
    Slip("batch/linetable.cpp", "    line.end->done = ran;", "    line.end->done = false;",
         ["test_batch"], "batch", "settling state kept aside leaves the line end of the line reached done",
         "LineTable"),
    Slip("batch/linetable.cpp", "  body->done = afterTest;", "  body->done = false;",
         ["test_batch"], "batch", "settling state kept aside after a test leaves the body done", "LineTable"),
    Slip("batch/linetable.cpp", "  body->stepCursor = afterTest ? 0 : at;", "  body->stepCursor = 0;",
         ["test_batch"], "batch", "settling state kept aside leaves the body's cursor at the line reached",
         "LineTable"),
    Slip("batch/linetable.cpp", "afterTest ? cCondNode::phaseBody : isFor ? cCondNode::phaseInit : cCondNode::phaseEvaluate;",
         "afterTest ? cCondNode::phaseBody : cCondNode::phaseEvaluate;", ["test_batch"], "batch",
         "settling state kept aside inside a for's body leaves the step ahead", "LineTable"),
    Slip("batch/linetable.cpp", "  for (const Line& line : lines) line.statement->expression.SettleValues();\n", "",
         ["test_batch"], "batch", "settling state kept aside gives the statements' nodes their values",
         "LineTable"),
    Slip("batch/linetable.cpp", "  conditionExpression->SettleValues();\n", "", ["test_batch"], "batch",
         "settling state kept aside gives the loop's test its value", "LineTable",
         equivalent="a pass aside follows only a test that held, whose value, true, the test before the "
                    "first pass aside has written as well"),
    Slip("batch/linetable.cpp", "  if (isFor) stepExpression->SettleValues();\n", "", ["test_batch"], "batch",
         "settling state kept aside gives a for's step its value", "LineTable"),
    Slip("batch/runcontext.cpp", "  const_cast<cBatchRunContext&>(*this).Settle();\n", "", ["test_batch"], "batch",
         "a dump finds the state kept aside written back", "LineTable"),
    Slip("batch/runcontext.cpp", "void cBatchRunContext::Reset() {\n  Settle();\n", "void cBatchRunContext::Reset() {\n",
         ["test_batch"], "batch", "a stop writes back the state kept aside before the tree is re-armed", "LineTable"),
    Slip("batch/runcontext.cpp", "bool cBatchRunContext::RunAsked() {\n  Settle();\n", "bool cBatchRunContext::RunAsked() {\n",
         ["test_batch"], "batch", "a run not offered finds the state kept aside written back", "LineTable"),
    Slip("batch/runcontext.cpp", "|| !OfferHolds()) Settle();\n", "|| !OfferHolds()) {}\n", ["test_batch"], "batch",
         "a search not offered finds the state kept aside written back", "LineTable"),
    Slip("batch/runcontext.cpp", "        Settle();\n        return SearchTree();", "        return SearchTree();",
         ["test_batch"], "batch", "a call's search that the table cannot take finds the state kept aside written back",
         "LineTable",
         equivalent="that search reads the call and its copy's header line alone: at a call no table keeps line "
                    "state aside (a loop holding a call takes no passes aside, a spare copy keeps only values), "
                    "and a dump settles first"),
    Slip("batch/linetable.cpp", "  if (!table.QuickTestGoesOn<K, T, S>(next, truth)) return",
         "  if (table.QuickTestGoesOn<K, T, S>(next, truth) && false) return", ["test_batch"], "batch",
         "the quick test after a call is taken only where every check holds", "LineTable"),
    Slip("batch/linetable.cpp", "  context.Settle();\n  table.asideBoundAt = {};\n  return then(", "  return then(",
         ["test_batch"], "batch", "a pass that cannot go aside writes back the state kept aside first", "LineTable"),
    Slip("batch/linetable.h", " && !asideScope->TellsListener(true);", ";", ["test_batch"], "batch",
         "passes aside stop where a listener is to be told", "LineTable"),
    Slip("batch/linetable.cpp", "    if (table.conditionExpression->RootOperandsEqualAside()) return",
         "    if (false) return", ["test_batch"], "batch", "a for's last pass does not go aside", "LineTable"),
    Slip("batch/linetable.cpp", "&& (K == cCondNode::kindDo) != truth.IsTrue();", "&& truth.IsTrue();",
         ["test_batch"], "batch", "a do-until's test aside goes on while its condition is false", "LineTable"),
    Slip("batch/flatexpression.cpp", "  if (!WholeAs<K>(second, *second.operands[0].in, *second.operands[1].in, outer))",
         "  if (!WholeAs<F>(second, *second.operands[0].in, *second.operands[1].in, outer))", ["test_batch"],
         "batch", "two operators assigned aside apply the outer one's own operation", "FlatExpression|LineTable"),
    # settings
    Slip("settings/lightlistcalibration.cpp", "++ticksSinceAbort < kAbortPatienceTicks) return;",
         "++ticksSinceAbort <= kAbortPatienceTicks) return;",
         ["guitest_settings"], "settings", "an unanswered abort closes the PAR-list window after 200 slow ticks",
         "CalibrationWindowTest", gui=True),
]
# fmt: on

CONFIGURE = [
    "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Debug", "-DQV_SANITIZE=ON", "-DQV_TESTS=ON", "-DQV_TEST_UNITY=ON",
    "-DCMAKE_C_COMPILER=clang", "-DCMAKE_CXX_COMPILER=clang++", "-DCMAKE_C_FLAGS_DEBUG=-g1",
    "-DCMAKE_CXX_FLAGS_DEBUG=-g1", "-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld", "-DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld",
]
# A compiler cache, where the machine has one, spares the rebuilds that the undone slips make; without one the
# check runs as well, only slower.
if shutil.which("ccache"):
    CONFIGURE += ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache", "-DCMAKE_C_COMPILER_LAUNCHER=ccache"]
TEST_TIMEOUT = 600  # seconds for one test process: a slip may make a loop endless


def run(command, **kwargs):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)


def git(top, *args):
    result = run(["git", "-C", top, *args])
    if result.returncode != 0:
        sys.exit("mutate: git " + " ".join(args) + " failed:\n" + result.stdout)
    return result.stdout.strip()


def prepare_copy(top, copy):
    """A worktree of HEAD at `copy`, fresh from the commit whatever an earlier run left in it."""
    head = git(top, "rev-parse", "HEAD")
    if git(top, "status", "--porcelain", "--untracked-files=no"):
        print("mutate: the checkout has uncommitted changes; the slips run against HEAD without them")
    if not os.path.exists(os.path.join(copy, ".git")):
        git(top, "worktree", "prune")
        git(top, "worktree", "add", "--detach", copy, head)
    else:
        git(copy, "checkout", "--detach", "--force", head)
        git(copy, "clean", "-fdq")  # the copy's build/ is ignored and stays
    return head


class Display:
    """An X server of this run's own for the window tests, started on first need, stopped at the end."""

    def __init__(self):
        self.server = None
        self.name = None

    def environment(self):
        if self.server is None:
            read, write = os.pipe()
            self.server = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write)
            with os.fdopen(read) as numbers:
                self.name = ":" + numbers.readline().strip()
        return {"DISPLAY": self.name, "QV_TEST_DISPLAYS": self.name}

    def stop(self):
        if self.server is not None:
            self.server.terminate()
            self.server.wait()


def build(build_dir, targets, jobs):
    result = run(["cmake", "--build", build_dir, "-j", str(jobs), "--target", *targets])
    return result.returncode == 0, result.stdout


def run_tests(build_dir, slip, display):
    command = ["ctest", "--test-dir", build_dir, "-j2", "--no-tests=error", "--timeout", str(TEST_TIMEOUT),
               "-L", "^" + slip.label + "$"]
    if slip.tests:
        command += ["-R", slip.tests]
    env = dict(os.environ)
    if slip.gui:
        env.update(display.environment())
    result = run(command, env=env)
    return result.returncode == 0, result.stdout


def apply(path, slip):
    """The file's text before the slip, or None when the slip's text is not there exactly once."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if text.count(slip.original) != 1:
        return None
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(slip.original, slip.replacement))
    return text


def main():
    parser = argparse.ArgumentParser(description="Applies the table of one-line slips one at a time.")
    parser.add_argument("words", nargs="*", help="only slips whose file or reason holds one of these")
    parser.add_argument("--list", action="store_true", help="print the table and stop")
    parser.add_argument("-j", "--jobs", type=int, default=3, help="build jobs (default 3)")
    parser.add_argument("-v", "--verbose", action="store_true", help="print the tests' output of survivors")
    args = parser.parse_args()

    slips = [s for s in SLIPS if not args.words or any(w in s.file or w in s.why for w in args.words)]
    if args.list:
        for s in slips:
            mark = "  (equivalent: " + s.equivalent + ")" if s.equivalent else ""
            print(f"{s.file}: {s.original!r} -> {s.replacement!r}\n    {s.label}: {s.why}{mark}")
        return 0
    if not slips:
        sys.exit("mutate: no slip matches " + " ".join(args.words))

    top = git(os.path.dirname(os.path.abspath(__file__)), "rev-parse", "--show-toplevel")
    copy = os.path.join(top, "build", "mutate")
    build_dir = os.path.join(copy, "build", "test")
    head = prepare_copy(top, copy)
    print(f"mutate: {len(slips)} slips against {head[:12]} in {copy}", flush=True)
    if not os.path.exists(os.path.join(build_dir, "build.ninja")):
        result = run(["cmake", "-S", copy, "-B", build_dir, *CONFIGURE])
        if result.returncode != 0:
            sys.exit("mutate: configuring failed:\n" + result.stdout)

    display = Display()
    results = []  # (verdict, slip)
    try:
        # Every slip's tests must pass unmutated, or a failure would prove nothing.
        targets = sorted({t for s in slips for t in s.targets})
        ok, output = build(build_dir, targets, args.jobs)
        if not ok:
            sys.exit("mutate: the unmutated copy does not build:\n" + output[-4000:])
        broken = set()
        for key in sorted({(s.label, s.tests, s.gui) for s in slips}):
            slip = next(s for s in slips if (s.label, s.tests, s.gui) == key)
            ok, output = run_tests(build_dir, slip, display)
            if not ok:
                print(f"mutate: the tests of {key[0]} {key[1]} fail without a slip:\n{output[-4000:]}")
                broken.add(key)
        for number, slip in enumerate(slips, 1):
            started = time.monotonic()
            path = os.path.join(copy, slip.file)
            if (slip.label, slip.tests, slip.gui) in broken:
                verdict = "not run"
            else:
                before = apply(path, slip)
                if before is None:
                    verdict = "stale"
                else:
                    try:
                        built, output = build(build_dir, slip.targets, args.jobs)
                        if not built:
                            verdict = "no build"
                        else:
                            passed, output = run_tests(build_dir, slip, display)
                            verdict = "SURVIVES" if passed else "caught"
                            if passed and args.verbose:
                                print(output[-3000:])
                    finally:
                        with open(path, "w", encoding="utf-8") as f:
                            f.write(before)
            if verdict == "SURVIVES" and slip.equivalent:
                verdict = "equivalent"
            elif verdict == "caught" and slip.equivalent:
                verdict = "caught (marked equivalent)"
            results.append((verdict, slip))
            print(f"[{number}/{len(slips)}] {verdict:<10} {slip.file}: {slip.why} ({time.monotonic() - started:.0f} s)",
                  flush=True)
    finally:
        display.stop()

    print()
    counts = {}
    for verdict, _ in results:
        counts[verdict] = counts.get(verdict, 0) + 1
    print("mutate: " + ", ".join(f"{n} {v}" for v, n in sorted(counts.items())))
    for verdict, slip in results:
        if verdict not in ("caught", "equivalent"):
            print(f"  {verdict}: {slip.file}: {slip.original!r} -> {slip.replacement!r} ({slip.why})")
        if verdict == "equivalent":
            print(f"  equivalent: {slip.file}: {slip.why}: {slip.equivalent}")
    if any(v in ("stale", "no build", "not run") for v, _ in results):
        return 2
    return 1 if any(v == "SURVIVES" for v, _ in results) else 0


if __name__ == "__main__":
    sys.exit(main())
