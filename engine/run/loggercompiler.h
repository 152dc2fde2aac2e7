// What the engine needs of the logger compiler: one object compiles one program text and then answers for
// its counts, warnings, listing and upload commands. The real compiler stands behind it (MakeSarnCompiler);
// tests put a fake in its place.
#pragma once
#include <functional>
#include <memory>
#include <vector>
#include <wx/string.h>

struct cLineWarning {
  int line = 0;
  wxString text;
};

class cLoggerCompiler {
 public:
  virtual ~cLoggerCompiler() = default;
  // 0 when the text compiled, else an internal error number.
  virtual int Compile() = 0;
  // -1 when the compile recorded no error.
  virtual int ErrorLine() const = 0;
  virtual wxString ErrorText() const = 0;
  virtual size_t InstructionCount() const = 0;
  virtual size_t StringCount() const = 0;
  virtual std::vector<cLineWarning> Warnings() const = 0;
  // ":-----TEXT-----", one line per instruction, ":-----DATA-----", the string table.
  virtual std::vector<wxString> Listing() const = 0;
  virtual std::vector<wxString> UploadCommands() const = 0;
};

using cLoggerCompilerFactory = std::function<std::unique_ptr<cLoggerCompiler>(const wxString& source)>;

// The logger's limits: 28-byte records within 71 399 bytes, and its string table.
inline constexpr size_t kMaxLoggerInstructions = 2549;
inline constexpr size_t kMaxLoggerStrings = 499;

std::unique_ptr<cLoggerCompiler> MakeSarnCompiler(const wxString& source);
