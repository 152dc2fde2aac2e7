#include "batch/batchtokens.h"

#include <iterator>

namespace {

#define QV_BATCH_TOKEN_NAME(symbol, id, name) name,
constexpr const char* tokenNames[] = {QV_BATCH_TOKEN_TABLE(QV_BATCH_TOKEN_NAME)};
#undef QV_BATCH_TOKEN_NAME

#define QV_BATCH_TOKEN_NUMBER(symbol, id, name) id,
constexpr int32_t tokenIds[] = {QV_BATCH_TOKEN_TABLE(QV_BATCH_TOKEN_NUMBER)};
#undef QV_BATCH_TOKEN_NUMBER

// The names are found by index, so the rows must run from the first named id without a gap.
constexpr bool IdsRunWithoutGap() {
  for (size_t i = 0; i < std::size(tokenIds); ++i)
    if (tokenIds[i] != batchtoken::firstNamed + static_cast<int32_t>(i)) return false;
  return std::size(tokenIds) == batchtoken::lastNamed - batchtoken::firstNamed + 1;
}
static_assert(IdsRunWithoutGap(), "the named tokens are numbered from 257 without a gap");

}  // namespace

wxString TokenName(int32_t id) {
  if (id >= 0 && id < batchtoken::firstNamed) return wxString(static_cast<wchar_t>(id));
  if (id >= batchtoken::firstNamed && id <= batchtoken::lastNamed) return tokenNames[id - batchtoken::firstNamed];
  return "unknown";
}
