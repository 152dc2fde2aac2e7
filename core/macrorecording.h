// Whether a batch page is recording a macro. The page that records sets it; the bound status controls read it
// and then also post each click as a batch line.
#pragma once

extern bool MacroRecordingActive;
