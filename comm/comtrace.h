// The traces of device traffic: the device log lines "CS8" (a piece sent), "CR8" (a chunk received) and
// "CE8" (a reply rejected), each with the port index in hex, and the outage lines on the standard output,
// which name the port index and show control characters escaped. A secret job, and any job that a settings
// reply reaches, shows its tag in hex and "*" instead of its bytes.
#pragma once
#include <string>

class cComJob;

void TraceSent(const cComJob& job, int attempts, int portIndex, const std::string& piece);
// reply: everything received for the job so far, bytes included, which tells a settings reply.
void TraceReceived(const cComJob& job, int portIndex, const std::string& bytes, const std::string& reply);
void TraceRejected(const cComJob& job, int portIndex, const std::string& received);
// "Communication error in ", the job's command and " on port " with the index, once per outage of a port.
void TraceCommunicationError(const cComJob& job, int portIndex);
void TraceCommunicationRestored(int portIndex);
