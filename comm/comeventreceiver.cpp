/*
 * Links receivers to the port queues: a job is stamped with its receiver on the way out, and
 * DeliverComResult brings the outcome back through one of two answer hooks.
 */
#include "comm/comeventreceiver.h"

#include "comm/comproc.h"
#include "core/tools/codepage.h"

cComEventReceiver::cComEventReceiver(bool sendSlowly) : sendSlowly(sendSlowly) {}

cComEventReceiver::~cComEventReceiver() {
  // Jobs hold a plain pointer to their receiver, so they must go before it does; with no cComProc
  // instance there is nothing to withdraw.
  if (cComProc* proc = cComProc::Instance()) proc->RemoveReceiver(this);
}

void cComEventReceiver::OnRawComAnswer(int, int, const std::string&, const std::string&, std::int64_t, int) {}

void cComEventReceiver::OnComAnswer(int, int, const wxString&, const wxString&, std::int64_t, int) {}

bool cComEventReceiver::WantsRawAnswer() const { return false; }

void cComEventReceiver::SendJob(int portIndex, std::unique_ptr<cComJob> job) {
  job->SetReceiver(this);
  // Only switches slow sending on, so a job that asked for it itself keeps it.
  if (sendSlowly) job->SetSendSlowly(true);
  GetComProc().QueueJob(portIndex, std::move(job));
}

void cComEventReceiver::CancelJobs(int portIndex) {
  cComProc* proc = cComProc::Instance();
  if (!proc) return;
  if (cIntelliComPort* port = proc->Port(portIndex)) port->RemoveJobsOf(this);
}

void DeliverComResult(cComEventReceiver* receiver, int status, int requestId, const std::string& command,
                      const std::string& answer, std::int64_t sendTime, int portIndex) {
  if (receiver->WantsRawAnswer()) {
    receiver->OnRawComAnswer(status, requestId, command, answer, sendTime, portIndex);
  } else {
    receiver->OnComAnswer(status, requestId, BytesToText(command), BytesToText(answer), sendTime, portIndex);
  }
}
