// A serial line: serial index n is the n-th serial device node (comm/ports/serialnodes.h).
#pragma once
#include "comm/ports/physicalcomport.h"
#include "comm/ports/seriallinesettings.h"

#include <memory>

class cUartComPort : public cPhysicalComPort {
 public:
  // Opens raw at 19200 8N1, exclusively and without becoming the controlling terminal.
  explicit cUartComPort(int index);
  ~cUartComPort() override;

  // Also restores 8 data bits, no parity and one stop bit. A rate the line refuses closes the line: the port
  // stays, reads nothing and writes nowhere.
  void SetBaudRate(std::uint32_t baud) override;
  // Even parity with parity checking on, every other setting kept; a refusal closes the line as above.
  void SetEvenParity();
  std::string Read() override;
  // Waits on the line itself, so that an answer is read the moment it is complete.
  void WaitReadable(std::chrono::microseconds timeout) override;
  void Write(const std::string& bytes) override;
  void Flush() override;
  std::size_t PendingWrite() const override;
  std::string Location() const override;
  // The USB product string of an adapter on a kernel driver, so that the search knows it as it knows one on
  // the vendor's library; empty for any other line.
  std::string Description() const override;

  // Whether the line is still usable (false after a refused setting).
  bool HasLine() const;
  // The settings last applied to the line.
  cSerialLineSettings LineSettings() const;

 private:
  struct Line;
  std::unique_ptr<Line> line;
};
