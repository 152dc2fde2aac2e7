// Marks in time, comments and device lines: records that carry texts instead of values.
#pragma once
#include <string_view>

#include "data/record.h"

// Type codes of the marks and comments.
inline constexpr int32_t kSyncChartStart = 0;
inline constexpr int32_t kSyncChartEnd = 1;
inline constexpr int32_t kSyncLightCurveStart = 2;
inline constexpr int32_t kSyncLightCurveEnd = 3;
inline constexpr int32_t kSyncInductionCurveStart = 4;
inline constexpr int32_t kSyncInductionCurveEnd = 5;
inline constexpr int32_t kSyncRegression = 6;
inline constexpr int32_t kSyncRecoveryStart = 7;
inline constexpr int32_t kSyncSpectrum = 8;
inline constexpr int32_t kSyncComment = 10;      // device events and warnings
inline constexpr int32_t kSyncUserComment = 11;  // the user's, a batch program's
inline constexpr int32_t kSyncDeviceLine = 12;

class cSync : public cRecord {
 public:
  cSync(int64_t time, int32_t typeCode, const wxString& description, const wxString& text);

  wxString GetTypeTag() const override;
  // Device lines (type 12) write none: the device writes its own line.
  wxString ToFileLine(bool utc) const override;
  void AppendFileBytes(std::string& out, bool utc) const override;
  virtual wxString GetDescription() const { return description; }
  virtual bool IsSpectrum() const { return false; }

  const wxString& GetText() const { return text; }
  // The data object replaces the text of a mark later.
  void SetText(const wxString& newText) { text = newText; }
  // The data object writes a device's serial number into its device line.
  void SetDescription(const wxString& newDescription) { description = newDescription; }

 private:
  wxString text;  // empty for marks made by devices
  wxString description;
};

// The data-file tag of a mark or comment of this type code; empty for 6 and negative codes.
wxString SyncTypeTag(int32_t typeCode);
// The same as the file's bytes, for the line writer.
std::string_view SyncTypeTagBytes(int32_t typeCode);
// The kind (chart, curve, recovery or spectrum sync) that a sync line's tag names, the bare "S" of older files
// included; -1 for any other tag.
int32_t SyncTypeOfTag(std::string_view tag);
