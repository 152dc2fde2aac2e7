// Takes the data set's measurement lines that "StartInternetTransfer" hands over and uploads them to the
// monitoring service for the user of "MonitoringUser". Only the service's confirmation lets the data object
// clear its data; a transfer that cannot start, fails or is refused leaves every record and warns.
#pragma once
#include "core/commandprocessor.h"

class cInternetTransfer : public cCommandProcessor {
 public:
  cInternetTransfer();
  void OnStringDeliveryCommand(cStringDeliveryCommand* command) override;
};
