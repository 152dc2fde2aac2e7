// The stored-file models as the device core makes them: their constructors for the factory's model types.
// The program calls this once at start-up.
#pragma once

void RegisterDownloadModels();
