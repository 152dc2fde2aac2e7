// The ranges of the record type codes, as the index, the selection and the announcements group them: sync
// marks 0-8, comments and device lines 10-12, slow measures 15-17, online and fast records from 19.
#pragma once
#include <cstdint>

#include "data/measure.h"
#include "data/sync.h"

// A mark of a chart, curve, recovery, regression or spectrum: these make the sync index.
constexpr bool IsSyncLine(int32_t code) { return code <= kSyncSpectrum; }
// A comment or a device line.
constexpr bool IsCommentLine(int32_t code) { return code > kSyncSpectrum && code <= kSyncDeviceLine; }
// A sync, comment or device line: a report row of its own, never joined to a measure's row.
constexpr bool IsTextLine(int32_t code) { return code < kTypeSatMeasure; }
// A saturation pulse, light-meter or slow dynamic measure.
constexpr bool IsSlowMeasure(int32_t code) { return code >= kTypeSatMeasure && code <= kTypeSlowDynMeasure; }
// A line of the report: the text lines and the slow measures; online and fast records are none.
constexpr bool IsReportLine(int32_t code) { return code <= kTypeSlowDynMeasure; }
// An online or fast record, announced as fast data.
constexpr bool IsFastRecord(int32_t code) { return code >= kTypeOnlineMeasure; }
