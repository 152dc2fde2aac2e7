// The sensor-data item "KO" of the status reply: typed blocks with the current readings of the attached
// sensor modules, posted as value variables, recorded when recording is on, and the result fetches that
// the spectrometer, the algae analysis and the porometer flag.
#include <algorithm>
#include <cmath>
#include <map>

#include "core/commands.h"
#include "core/tools/hexparse.h"
#include "core/tools/timestamps.h"
#include "core/varcommand.h"
#include "data/onlinemeasure.h"
#include "devices/bustov.h"
#include "devices/replyfields.h"

namespace {

// Position and width count hex digits within the block's data, not bytes; valueType is the id
// under which the value is posted.
struct PoroValue {
  int position;
  int width;
  bool isSigned;
  int valueType;
};

// clang-format off
const PoroValue kPorometerBlock[] = {
  { 4, 8, true,   98},  // H2O in
  {12, 4, true,   96},  // dH2O
  {16, 4, true,  100},  // flow in
  {20, 4, true,  101},  // flow out
  {28, 8, true,   93},  // gt
  {36, 4, true,   94},  // E
  {40, 4, true,   95},  // VPD
  {48, 8, false,  99},  // H2O out
  {56, 8, true,   92},  // gs
  {72, 4, true,   97},  // CO2
};
// Holds 102 as well, which is computed and so has no entry in kPorometerBlock.
const int kPorometerPostOrder[] = {96, 98, 100, 101, 102, 93, 94, 95, 99, 92, 97};
// clang-format on

// The LED code of the algae block as the panels number the LEDs.
int AlgaeLed(int code) {
  // The known codes are runs of low bits. Any other code, 2 for instance, gives 0.
  switch (code) {
    case 0: return 1;
    case 1: return 2;
    case 3: return 3;
    case 7: return 4;
    default: return 0;
  }
}

// A signed word; "8000" is no value.

// Flow out in percent of flow in, at most 100.
int FlowPercent(int flowIn, int flowOut) {
  // A zero flow in would divide by zero, and NO_VALUE must not enter the calculation as a number.
  if (flowIn == 0 || flowIn == NO_VALUE || flowOut == NO_VALUE) return NO_VALUE;
  // 300 in and 200 out give 66.67, rounded to 67; 400 in and 410 out give 103, cut to 100.
  int percent = static_cast<int>(std::lround(flowOut * 100.0 / flowIn));
  return std::min(percent, 100);
}

}  // namespace

// Walks the item block by block: two hex digits of type, two of length, then that many characters
// of data. "10040123" is type 0x10 with length 4 and data "0123", and the next block starts at 8.
void cBusTov::DecodeSensorDataItem(const wxString& item) {
  auto deliver = [&](std::vector<int32_t> ids, std::vector<int32_t> values) {
    auto record = std::make_unique<cUniversalOnlineMeasure>(NowMs(), deviceNumber, modelNumber, measureNumber,
                                                            std::move(ids), std::move(values));
    PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(record)));
  };
  size_t p = 0;
  while (p < item.length()) {
    int type = ParseHexUnsigned(item.Mid(p, 2));
    const int32_t length = ParseHexUnsigned(item.Mid(p + 2, 2));
    // Ends the item at a block that does not fit; the blocks before it have already taken effect.
    if (!BlockFitsItem(item, p, length)) return;
    wxString data = item.Mid(p + 4, length);
    switch (type) {
      case 0x50: {
        // The two bits are tested independently: with both set the status goes to 1 and then back
        // to 0, after the fetch has been queued.
        int flags = ParseHexSigned(data.Mid(0, 2));
        if (flags & 0x01) SetStatusValue("SPEC_MEASURE", 1, true, false, deviceNumber);
        if (flags & 0x02) {
          QueueEchoed("Ha1fd00", "");
          QueuePoll("XS", "", busIdDecoded);
          SetStatusValue("SPEC_MEASURE", 0, true, false, deviceNumber);
        }
        break;
      }
      case 0x10:
      case 0x61: {
        AddSensor(type == 0x10 ? 6 : 2);
        int ph = ParseHexUnsignedOrNone(data.Mid(0, 4));
        PostValue(66, ph, true);
        // Type 0x61 is delivered as a record whether or not rop is set; type 0x10 only posts the
        // value.
        if (type == 0x61) deliver({66}, {ph});
        break;
      }
      case 0x23: {
        std::vector<int> list = {AlgaeLed(ParseHexUnsigned(data.Mid(0, 2)))};
        // The words start at digit 4, behind the LED code and the flag byte, so the fifth one
        // covers digits 20 to 23.
        for (int i = 0; i < 5; ++i) list.push_back(SignedWordOrNone(data, 4 + 4 * i));
        PostCommand(std::make_unique<cVarListCommand>(ch_OtherVars, "AlgaeAnalysisF", list, -1));
        if (ParseHex(data.Mid(2, 2), false) & 0x80) {
          QueueEchoed("KF002300ff7f0000", "");
          QueuePoll("XC", "", busIdDecoded);
        }
        break;
      }
      case 0x11: {
        AddSensor(5);
        std::vector<int32_t> values;
        for (int i = 0; i < 3; ++i) {
          int v = ParseHexSigned(data.Mid(4 * i, 4));
          // The digits "8000" read as a signed word are -32768, which stands for no reading.
          values.push_back(v == -32768 ? NO_VALUE : v);
          PostValue(71 + i, values.back());
        }
        if (rop) deliver({71, 72, 73}, values);
        break;
      }
      case 0x30: {
        AddSensor(11);
        int flags = ParseHex(data.Mid(0, 2), false);
        // Bit 0 is the pump and bit 2 the flush: flags 05 set both, 04 the flush alone.
        SetStatusValue("PORO_PUMP", flags & 0x01, true, false, deviceNumber);
        SetStatusValue("PORO_FLUSH", (flags >> 2) & 0x01, true, false, deviceNumber);
        bool ready = ParseHex(data.Mid(2, 2), false) & 0x01;
        std::map<int, int> values;
        // Digits 0 to 3 are the two flag bytes read above; digits 24 to 27 are not read.
        for (const PoroValue& field : kPorometerBlock) {
          wxString digits = data.Mid(field.position, field.width);
          values[field.valueType] = field.isSigned ? ParseHexSignedOrNone(digits) : ParseHexUnsignedOrNone(digits);
        }
        // Needs 100 and 101 from the loop above, and must come before the posting, which includes
        // 102.
        values[102] = FlowPercent(values[100], values[101]);
        for (int id : kPorometerPostOrder) PostValue(id, values[id]);
        if (rop) {
          std::vector<int32_t> ids, list;
          // The record lists the same eleven ids as the posting, but in rising order.
          for (int id = 92; id <= 102; ++id) {
            ids.push_back(id);
            list.push_back(values[id]);
          }
          deliver(ids, list);
        }
        // The fetch is queued only after the current readings have been posted and delivered.
        if (ready) {
          QueueEchoed("KF003000fffe0000", "");
          QueuePoll("XP", "", busIdDecoded);
        }
        break;
      }
      case 0x21: {
        AddSensor(8);
        int v = ParseHexSigned(data.Mid(0, 4));
        PostCommand(std::make_unique<cVarCommand>(false, 199, v == -32768 ? NO_VALUE : v, deviceNumber));
        break;
      }
      case 0xf0:
      case 0xf1: {
        bool four = type == 0xf0;
        AddSensor(four ? 10 : 12);
        int first = four ? 117 : 121;
        std::vector<int32_t> ids, values;
        // Type 0xf0 fills ids 117 to 120, type 0xf1 ids 121 to 132, so the two never share an id.
        for (int i = 0; i < (four ? 4 : 12); ++i) {
          ids.push_back(first + i);
          values.push_back(SignedWordOrNone(data, 4 * i));
          PostValue(first + i, values.back());
        }
        if (rop) deliver(ids, values);
        break;
      }
      // Skipped by its length; without this case the default would give up the blocks that follow.
      case 0x80:
        break;
      default:
        // An unknown type ends the whole item, although its length would allow a skip.
        return;
    }
    // The 4 covers the type and length digits, so even a block of length 0 moves on and the loop
    // ends.
    p += 4 + size_t(length);
  }
}
