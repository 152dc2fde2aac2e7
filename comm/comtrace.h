// The traces of device traffic: the device log lines "CS8" (a piece sent), "CR8" (a chunk received) and
// "CE8" (a reply rejected), and the outage lines on the standard output. A secret job shows its tag in hex
// and "*" instead of its bytes.
#pragma once
#include <string>

class cComJob;

void TraceSent(const cComJob& job, int attempts, int portIndex, const std::string& piece);
void TraceReceived(const cComJob& job, int portIndex, const std::string& bytes);
void TraceRejected(const cComJob& job, const std::string& received);
// "Communication error in " and the job's command, once per outage of a port.
void TraceCommunicationError(const cComJob& job);
void TraceCommunicationRestored();
