#include "comm/comtrace.h"

#include "comm/busframe.h"
#include "comm/comjob.h"

#include <string>

#include "core/tools/codepage.h"
#include "core/tools/devicelog.h"
#include "core/tools/hexformat.h"
#include "core/tools/traceline.h"

namespace {

// The bytes as the log may show them: in hex, or for a secret job only its tag. A settings reply ("S") is
// secret whichever job it reaches: one that comes after its poll gave up lands in the next job.
std::string ShownHex(const cComJob& job, const std::string& bytes, const std::string& reply) {
  const bool secret = job.IsSecret() || (reply.size() > 2 && BusRequestCode(reply.substr(2)).starts_with("S"));
  return secret ? BytesToHexRaw(job.Tag()) + "*" : BytesToHexRaw(bytes);
}

}  // namespace

void TraceSent(const cComJob& job, int attempts, int portIndex, const std::string& piece) {
  WriteDeviceLog("CS8" + ByteToHex(attempts % 10) + ByteToHex(portIndex) +
                 BytesToText(ShownHex(job, piece, std::string())));
}

void TraceReceived(const cComJob& job, int portIndex, const std::string& bytes, const std::string& reply) {
  WriteDeviceLog("CR8" + ByteToHex(portIndex) + BytesToText(ShownHex(job, bytes, reply)));
}

void TraceRejected(const cComJob& job, int portIndex, const std::string& received) {
  WriteDeviceLog("CE8" + ByteToHex(portIndex) + BytesToText(ShownHex(job, received, received)));
}

void TraceCommunicationError(const cComJob& job, int portIndex) {
  WriteTraceLine("Communication error in " + (job.IsSecret() ? BytesToHexRaw(job.Tag()) + "*" : job.Command()) +
                 " on port " + std::to_string(portIndex));
}

void TraceCommunicationRestored(int portIndex) {
  WriteTraceLine("Communication restored on port " + std::to_string(portIndex) + ".");
}
