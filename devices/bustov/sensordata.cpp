// The sensor-data item "KO" of the status reply: typed blocks with the current readings of the attached
// sensor modules, posted as value variables, recorded when recording is on, and the result fetches that
// the spectrometer, the algae analysis and the porometer flag.
#include <algorithm>
#include <cmath>
#include <map>

#include "core/commands.h"
#include "core/tools/hexparse.h"
#include "core/tools/timestamps.h"
#include "core/valuetypeids.h"
#include "core/varcommand.h"
#include "data/onlinemeasure.h"
#include "devices/bustov/bustov.h"
#include "devices/replyfields.h"

namespace {

struct PoroValue {
  int position;
  int width;
  bool isSigned;
  int valueType;
};

// clang-format off
const PoroValue kPorometerBlock[] = {
  { 4, 8, true,  vt_cPoroH2OIn},
  {12, 4, true,  vt_cPorodH2O},
  {16, 4, true,  vt_cPoroFlowIn},
  {20, 4, true,  vt_cPoroFlowOut},
  {28, 8, true,  vt_cPoroGT},
  {36, 4, true,  vt_cPoroE},
  {40, 4, true,  vt_cPoroVPD},
  {48, 8, false, vt_cPoroH2OOut},
  {56, 8, true,  vt_cPoroGS},
  {72, 4, true,  vt_cPoroCO2},
};
const int kPorometerPostOrder[] = {
  vt_cPorodH2O, vt_cPoroH2OIn, vt_cPoroFlowIn, vt_cPoroFlowOut, vt_cPoroFlowOutPercent, vt_cPoroGT, vt_cPoroE,
  vt_cPoroVPD, vt_cPoroH2OOut, vt_cPoroGS, vt_cPoroCO2,
};
// clang-format on

// The blocks that carry plain readings: 4-digit values of consecutive value types from the first on.
enum eBlockPosting { bpDeviceAndCurrent, bpCurrentFirst, bpDeviceOnly };
enum eBlockDelivery { bdNever, bdAlways, bdWhenRecording };
struct cValueBlock {
  int type;
  int sensorKind;
  int firstValueType;
  int count;
  bool isSigned;
  eBlockPosting posting;
  eBlockDelivery delivery;
};
// clang-format off
const cValueBlock kValueBlocks[] = {
  // type sensor first value  count signed posted              recorded
  {0x10,  6,  vt_cpH,     1,  false, bpCurrentFirst,     bdNever},
  {0x61,  2,  vt_cpH,     1,  false, bpCurrentFirst,     bdAlways},
  {0x11,  5,  vt_cOD1,    3,  true,  bpDeviceAndCurrent, bdWhenRecording},
  {0x21,  8,  vt_cPMI,    1,  true,  bpDeviceOnly,       bdNever},
  {0xf0, 10,  vt_ciAx1,   4,  true,  bpDeviceAndCurrent, bdWhenRecording},
  {0xf1, 12,  vt_ciAxB1, 12,  true,  bpDeviceAndCurrent, bdWhenRecording},
};

// Status bits of a block: the byte of the block's data, the bit and the status value it sets to 0 or 1.
struct cBlockStatusBit {
  int type;
  int byte;
  int mask;
  const char* name;
};
const cBlockStatusBit kBlockStatusBits[] = {
  {0x30, 0, 0x01, "PORO_PUMP"},
  {0x30, 0, 0x04, "PORO_FLUSH"},
};

// The flag of a block that says a result waits on the instrument: the command that clears the flag and the
// poll that fetches the result.
struct cResultFlag {
  int type;
  int byte;
  int mask;
  const char* clear;
  const char* poll;
};
const cResultFlag kResultFlags[] = {
  {0x50, 0, 0x02, "Ha1fd00",          "XS"},  // spectrum
  {0x23, 1, 0x80, "KF002300ff7f0000", "XC"},  // algae analysis
  {0x30, 1, 0x01, "KF003000fffe0000", "XP"},  // porometer
};
// clang-format on

int BlockByte(const wxString& data, int byte) { return ParseHex(data.Mid(2 * byte, 2), false); }

const cValueBlock* FindValueBlock(int type) {
  for (const cValueBlock& block : kValueBlocks)
    if (block.type == type) return &block;
  return nullptr;
}

// The LED code of the algae block as the panels number the LEDs.
int AlgaeLed(int code) {
  switch (code) {
    case 0: return 1;
    case 1: return 2;
    case 3: return 3;
    case 7: return 4;
    default: return 0;
  }
}

// Flow out in percent of flow in, at most 100.
int FlowPercent(int flowIn, int flowOut) {
  if (flowIn == 0 || flowIn == NO_VALUE || flowOut == NO_VALUE) return NO_VALUE;
  int percent = static_cast<int>(std::lround(flowOut * 100.0 / flowIn));
  return std::min(percent, 100);
}

}  // namespace

void cBusTov::DecodeSensorDataItem(const wxString& item) {
  size_t p = 0;
  while (p < item.length()) {
    int type = ParseHexUnsigned(item.Mid(p, 2));
    const int32_t length = ParseHexUnsigned(item.Mid(p + 2, 2));
    if (!BlockLengthReadable(item, p, length)) return;
    wxString data = item.Mid(p + 4, length);
    if (!DecodeValueBlock(type, data)) {
      switch (type) {
        case 0x50: {
          if (BlockByte(data, 0) & 0x01) SetStatusValue("SPEC_MEASURE", 1, true, false, deviceNumber);
          if (FetchFlaggedResult(type, data)) SetStatusValue("SPEC_MEASURE", 0, true, false, deviceNumber);
          break;
        }
        case 0x23: {
          std::vector<int> list = {AlgaeLed(ParseHexUnsigned(data.Mid(0, 2)))};
          for (int i = 0; i < 5; ++i) list.push_back(SignedWordOrNone(data, 4 + 4 * i));
          PostCommand(std::make_unique<cVarListCommand>(ch_OtherVars, "AlgaeAnalysisF", list, -1));
          FetchFlaggedResult(type, data);
          break;
        }
        case 0x30: DecodePorometerBlock(data); break;
        case 0x80: break;
        default: return;
      }
    }
    p += 4 + size_t(length);
  }
}

void cBusTov::DeliverSensorValues(std::vector<int32_t> ids, std::vector<int32_t> values) {
  auto record = std::make_unique<cUniversalOnlineMeasure>(NowMs(), deviceNumber, modelNumber, measureNumber,
                                                          std::move(ids), std::move(values));
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(record)));
}

bool cBusTov::FetchFlaggedResult(int type, const wxString& data) {
  for (const cResultFlag& flag : kResultFlags) {
    if (flag.type != type || !(BlockByte(data, flag.byte) & flag.mask)) continue;
    QueueEchoed(flag.clear, "");
    QueuePoll(flag.poll, "", busIdDecoded);
    return true;
  }
  return false;
}

bool cBusTov::DecodeValueBlock(int type, const wxString& data) {
  const cValueBlock* block = FindValueBlock(type);
  if (!block) return false;
  AddSensor(block->sensorKind);
  std::vector<int32_t> ids, values;
  for (int i = 0; i < block->count; ++i) {
    wxString digits = data.Mid(4 * i, 4);
    ids.push_back(block->firstValueType + i);
    values.push_back(block->isSigned ? ParseHexSignedOrNone(digits) : ParseHexUnsignedOrNone(digits));
    switch (block->posting) {
      case bpDeviceAndCurrent: PostValue(ids.back(), values.back()); break;
      case bpCurrentFirst: PostValue(ids.back(), values.back(), true); break;
      case bpDeviceOnly:
        PostCommand(std::make_unique<cVarCommand>(false, ids.back(), values.back(), deviceNumber));
        break;
    }
  }
  if (block->delivery == bdAlways || (block->delivery == bdWhenRecording && rop)) DeliverSensorValues(ids, values);
  return true;
}

void cBusTov::DecodePorometerBlock(const wxString& data) {
  AddSensor(11);
  for (const cBlockStatusBit& bit : kBlockStatusBits)
    if (bit.type == 0x30)
      SetStatusValue(bit.name, (BlockByte(data, bit.byte) & bit.mask) ? 1 : 0, true, false, deviceNumber);
  std::map<int, int> values;
  for (const PoroValue& field : kPorometerBlock) {
    wxString digits = data.Mid(field.position, field.width);
    values[field.valueType] = field.isSigned ? ParseHexSignedOrNone(digits) : ParseHexUnsignedOrNone(digits);
  }
  values[vt_cPoroFlowOutPercent] = FlowPercent(values[vt_cPoroFlowIn], values[vt_cPoroFlowOut]);
  for (int id : kPorometerPostOrder) PostValue(id, values[id]);
  if (rop) {
    std::vector<int32_t> ids, list;
    for (int id = vt_cPoroGS; id <= vt_cPoroFlowOutPercent; ++id) {
      ids.push_back(id);
      list.push_back(values[id]);
    }
    DeliverSensorValues(ids, list);
  }
  FetchFlaggedResult(0x30, data);
}
