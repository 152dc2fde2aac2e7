// The data file: header, device lines and record lines; saving it, and the upload text of the same content.
#include <wx/filename.h>

#include "core/devicecollection.h"
#include "core/devicetypes.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/hexformat.h"
#include "core/tools/texttools.h"
#include "core/tools/utf8text.h"
#include "data/data.h"
#include "data/measure.h"

namespace {

// 7,200,000 ms are 7,200 s, or two hours: the age up to which BuildFileText takes records.
constexpr int64_t kUploadWindowMs = 7'200'000;
constexpr size_t kFilePieceBytes = 1 << 20;

wxString Quoted(const wxString& text) { return "\"" + DoubleQuotes(text) + "\""; }

}  // namespace

// The field order is fixed by the reader, which takes the number from field 3, the type code from
// 4, the comment from 6 and the serial number from 7, counting from 0. In field 4 it reads two
// characters of type and then two hex digits of firmware version.
wxString FormatDeviceRecord(const cDeviceBase& device, int64_t nowMs) {
  wxString date, time;
  FormatDateTimeFields(nowMs, date, time, false, false);
  // A serial number with a ';' or a '"' would shift the fields on reading, a line break end the line: it is
  // quoted like the comment.
  const wxString& serial = device.serialNumber;
  const bool quoteSerial = serial.find_first_of(";\"\r\n") != wxString::npos;
  return date + ";" + time + ";D;" + FormatFixedPoint(device.deviceNumber, 0, true) + ";" +
         DeviceTypeCode(device.modelNumber) + ByteToHex(device.firmwareVersion) + ";Device: " + device.ModelName() +
         ";" + Quoted(device.comment) + ";" + (quoteSerial ? Quoted(serial) : serial);
}

// The reader knows the header by "V" in field 2 and takes the revision from the digits after "QV"
// or "QVAS", so these must stay directly in front of the number. The autosave form drops the first
// two characters of the date and ignores upload.
wxString cData::HeaderLine(bool autosave, bool upload) const {
  wxString date, time;
  FormatDateTimeFields(clock(), date, time, false, false);
  const wxString revision = wxString::Format("%d", kDataFileRevision);
  const wxString product = "Quorvantel (rev " + revision + ") data file";
  if (autosave) return date.Mid(2) + "; " + time + "; V; QVAS" + revision + "; " + product;
  return date + ";" + time + ";V;QV" + revision + (upload ? "; " : ";") + product;
}

void cData::AddDeviceLines(wxArrayString& lines) const {
  for (int i = 0; i < DeviceCount(); ++i) {
    const cDeviceBase* device = DeviceAtIndex(i);
    if (!device) continue;
    lines.Add(FormatDeviceRecord(*device, clock()));
    const wxString valueTypes = device->ValueTypeHeaderText();
    if (!valueTypes.empty()) lines.Add(valueTypes);
  }
}

// The last line gets its line end too, so that record lines can follow the result directly.
std::string cData::JoinCrLf(const wxArrayString& lines) const {
  std::string bytes;
  for (const wxString& line : lines) bytes += ToStrictUtf8(line) + "\r\n";
  return bytes;
}

std::string cData::HeadBytes(bool autosave) const {
  wxArrayString lines;
  lines.Add(HeaderLine(autosave, false));
  AddDeviceLines(lines);
  return JoinCrLf(lines);
}

// Converted line by line and written a piece at a time: a large data set never stands in memory as bytes.
bool cData::WriteRecordLines(const cByteSink& write) const {
  const cLocalDaysScope days;
  std::string piece;
  // The margin of 4096 leaves room for the line that crosses the limit, which is checked only
  // after a whole line has been added.
  piece.reserve(kFilePieceBytes + 4096);
  for (const cRecord* record : Entries().Items()) {
    const size_t before = piece.size();
    record->AppendFileBytes(piece, false);
    // A record that adds no bytes has no line in the file; a line end for it would leave a blank
    // line.
    if (piece.size() == before) continue;
    piece += "\r\n";
    if (piece.size() < kFilePieceBytes) continue;
    if (!write(piece)) return false;
    piece.clear();
  }
  // The remainder after the last full piece. With no records there is nothing to write, and that
  // counts as success.
  return piece.empty() || write(piece);
}

// Nothing is built until the returned function runs, so the head shows the devices and the time of
// that moment, and this object must still exist then. The given lines are used only without
// records.
cByteSource cData::FileBytes(bool autosave, bool withRecords, std::string lines) const {
  return [this, autosave, withRecords, lines = std::move(lines)](const cByteSink& write) {
    if (!write(HeadBytes(autosave))) return false;
    if (withRecords) return WriteRecordLines(write);
    return lines.empty() || write(lines);
  };
}

wxArrayString cData::BuildFileLines() const {
  wxArrayString lines;
  lines.Add(HeaderLine(false, false));
  AddDeviceLines(lines);
  for (const cRecord* record : Entries().Items()) {
    const wxString line = record->ToFileLine(false);
    if (!line.empty()) lines.Add(line);
  }
  return lines;
}

// Clears the modified flag, so the caller must really keep the lines: the data set counts as saved
// from here on.
void cData::FillFileLines(wxArrayString& lines) {
  for (const wxString& line : BuildFileLines()) lines.Add(line);
  index.Records().ClearModified();
}

// Whether the file exists is asked before writing, as that decides between "cannot write" and
// "cannot create" on failure. The modified flag is left to the callers.
cData::eWriteResult cData::WriteDataFile(const wxString& path, eReplaceTarget whose) {
  const bool exists = files->Exists(path);
  if (exists && !files->CanRead(path)) return wr_CannotOpen;
  if (files->WriteReplacing(path, FileBytes(false, true), whose) != fw_Ok)
    return exists ? wr_CannotWrite : wr_CannotCreate;
  return wr_Ok;
}

bool cData::SaveDataFile(const wxString& path, eReplaceTarget whose) {
  const eWriteResult result = WriteDataFile(path, whose);
  if (result != wr_Ok) {
    const char* what = result == wr_CannotOpen     ? "Could not open file "
                       : result == wr_CannotCreate ? "Could not create file "
                                                   : "Could not write to file ";
    SendWarning(what + path, 0);
    Notify("Error", "Error saving to file " + path + ".\n");
    return false;
  }
  // Only now has the new file replaced the old one: a failed save leaves the data set modified.
  index.Records().ClearModified();
  PostPlain(ch_Unknown, "ProgramNameAffix=" + wxFileName(path).GetFullName());
  PostCommand(std::make_unique<cStringVarCommand>("CurrentFilename", path));
  const size_t dot = path.rfind('.');
  PostCommand(std::make_unique<cStringVarCommand>("CurrentFilenameWithoutExtension",
                                                  dot == wxString::npos ? wxString() : path.Left(dot)));
  return true;
}

wxString cData::BuildFileText(bool utc) const {
  wxArrayString lines;
  lines.Add(HeaderLine(false, true));
  AddDeviceLines(lines);
  // With the clock at 10,000,000 the limit is 2,800,000. Device line records have time 0 and so
  // fall below it; the devices are already named by AddDeviceLines.
  const uint64_t from = uint64_t(clock() - kUploadWindowMs);
  for (const cRecord* record : Entries().Items()) {
    if (uint64_t(record->GetTime()) < from) continue;
    const auto* measure = dynamic_cast<const cMeasure*>(record);
    // Fast measures are left out of the upload, whatever their age.
    if (measure && measure->IsFast()) continue;
    const wxString line = record->ToFileLine(utc);
    if (!line.empty()) lines.Add(line);
  }
  // Lines end in a bare line feed here, unlike the CR LF of the saved file.
  wxString text;
  for (const wxString& line : lines) text << line << '\n';
  return text;
}
