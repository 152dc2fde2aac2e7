// A port for device tests that logs every job queued on it (address, text, tag, notify, request id) and
// answers none. A watcher job stays current on each port and sees every newly queued job first; the jobs
// behind it keep the real queue's replacement of equal tags.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/busjobs.h"
#include "comm/comjob.h"
#include "comm/comproc.h"
#include "tests/comm/fakeports.h"

namespace qvtest {

struct QueuedJob {
  int port;
  int address;
  std::string text;     // a bus job's command without its address, CRC and CR; other jobs' bytes
  std::string command;  // the bytes as queued
  std::string tag;
  bool notify;
  int requestId;
  const cComEventReceiver* receiver;
  bool secret;
  std::string expected;  // an echoed bus job's expected reply without address, CRC and CR; empty otherwise

  // "5 O tag= notify=1 id=1".
  std::string Line() const {
    return std::to_string(address) + " " + text + " tag=" + tag + " notify=" + (notify ? "1" : "0") +
           " id=" + std::to_string(requestId);
  }
};

class FakePort {
 public:
  // Opens the port indexes on fake lines under a scheduler of its own (which must be the only one).
  explicit FakePort(std::initializer_list<int> indexes) {
    for (int index : indexes) lines.Add(index);
    proc = std::make_unique<cComProc>();
    EXPECT_EQ(cComProc::Instance(), proc.get()) << "another scheduler would take the jobs";
    for (int index : indexes) proc->QueueJob(index, std::make_unique<Watcher>(index, jobs));
  }
  ~FakePort() { proc.reset(); }
  FakePort(const FakePort&) = delete;
  FakePort& operator=(const FakePort&) = delete;

  const std::vector<QueuedJob>& Jobs() const { return jobs; }
  std::vector<std::string> Lines(int port) const {
    std::vector<std::string> out;
    for (const QueuedJob& job : jobs)
      if (job.port == port) out.push_back(job.Line());
    return out;
  }
  void Clear() { jobs.clear(); }
  cComProc& Proc() { return *proc; }

 private:
  class Watcher : public cComJob {
   public:
    Watcher(int port, std::vector<QueuedJob>& jobs)
        : cComJob(0, std::string(), std::string(), false, 0), port(port), jobs(jobs) {}
    bool IsDuplicateOf(const cComJob& job) const override {
      std::string text = job.Command();
      if (dynamic_cast<const cBusPollComJob*>(&job) && text.size() >= 5) text = text.substr(2, text.size() - 5);
      std::string expected;
      if (auto* echoed = dynamic_cast<const cBusEchoedComJob*>(&job); echoed && echoed->ExpectedFrame().size() >= 5)
        expected = echoed->ExpectedFrame().substr(2, echoed->ExpectedFrame().size() - 5);
      jobs.push_back({port, job.Address(), text, job.Command(), job.Tag(), job.Notify(), job.RequestId(),
                      job.Receiver(), job.IsSecret(), expected});
      return false;
    }
    int ReplyKind() const override { return comReplyAwait; }
    int CheckResponse(const std::string&, bool) const override { return comCheckIncomplete; }

   private:
    int port;
    std::vector<QueuedJob>& jobs;
  };

  FakePorts lines;
  std::unique_ptr<cComProc> proc;
  std::vector<QueuedJob> jobs;
};

}  // namespace qvtest
