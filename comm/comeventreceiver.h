// The side of a device object (or search agent) that hands jobs to ports and receives their outcomes.
#pragma once
#include "comm/comjob.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <string>

class cComEventReceiver {
 public:
  explicit cComEventReceiver(bool sendSlowly = false);
  // Withdraws every job of this receiver from every open port, so that no outcome reaches it afterwards.
  virtual ~cComEventReceiver();
  cComEventReceiver(const cComEventReceiver&) = delete;
  cComEventReceiver& operator=(const cComEventReceiver&) = delete;

  // The outcome with command and answer as received bytes; for receivers whose WantsRawAnswer is true.
  virtual void OnRawComAnswer(int status, int requestId, const std::string& command, const std::string& answer,
                              std::int64_t sendTime, int portIndex);
  // The outcome with command and answer converted through the code page, one character per byte.
  virtual void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer,
                           std::int64_t sendTime, int portIndex);
  virtual bool WantsRawAnswer() const;

  // Hands the job to the port; with no open port there it is destroyed without answer. On an idle port a job
  // that is not sent slowly has been written when this returns.
  void SendJob(int portIndex, std::unique_ptr<cComJob> job);
  // Withdraws every job of this receiver from that port, the current one included, without outcome.
  void CancelJobs(int portIndex);

  bool SendSlowly() const { return sendSlowly; }
  void SetSendSlowly(bool slowly) { sendSlowly = slowly; }

 private:
  bool sendSlowly;
};

// Hands one outcome to its receiver: raw bytes or code-page text, as the receiver wants it.
void DeliverComResult(cComEventReceiver* receiver, int status, int requestId, const std::string& command,
                      const std::string& answer, std::int64_t sendTime, int portIndex);
