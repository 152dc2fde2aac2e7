#include "tests/support/toolkitlog.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/types.h>

namespace qvtest {

namespace {

// The parts of GLib's structured logging that the writer needs, as the library's interface defines them;
// the library itself is already in the process (the toolkit links it) and is found at run time.
struct cLogField {
  const char* key;
  const void* value;
  ssize_t length;
};
constexpr int kLevelCritical = 1 << 3;
constexpr int kWriterHandled = 1;
using Writer = int (*)(int level, const cLogField* fields, size_t count, void* data);
using SetWriter = void (*)(Writer writer, void* data, void (*destroy)(void*));

Writer defaultWriter = nullptr;

std::string FieldText(const cLogField& field) {
  const auto* text = static_cast<const char*>(field.value);
  return field.length < 0 ? std::string(text) : std::string(text, size_t(field.length));
}

int Write(int level, const cLogField* fields, size_t count, void* data) {
  if ((level & kLevelCritical) && testing::UnitTest::GetInstance()->current_test_info()) {
    std::string domain, message;
    for (size_t i = 0; i < count; ++i) {
      if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = FieldText(fields[i]);
      if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = FieldText(fields[i]);
    }
    ADD_FAILURE() << domain << "-CRITICAL: " << message;
  }
  return defaultWriter ? defaultWriter(level, fields, count, data) : kWriterHandled;
}

}  // namespace

void FailTestsOnToolkitCriticals() {
  const auto set = reinterpret_cast<SetWriter>(dlsym(RTLD_DEFAULT, "g_log_set_writer_func"));
  defaultWriter = reinterpret_cast<Writer>(dlsym(RTLD_DEFAULT, "g_log_writer_default"));
  if (set && defaultWriter) set(&Write, nullptr, nullptr);
}

}  // namespace qvtest
