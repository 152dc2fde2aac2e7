/*
 * Puts the logger's batch parser behind the cLoggerCompiler interface. Each object holds one
 * parser made over the source, and the getters read what Compile left in that parser, so Compile
 * comes first.
 */
#include "engine/run/loggercompiler.h"
#include "logger/sarnbatchparser.h"

namespace {

class cSarnCompiler : public cLoggerCompiler {
 public:
  explicit cSarnCompiler(const wxString& source) : parser(source) {}
  int Compile() override { return parser.Compile(); }
  int ErrorLine() const override { return parser.GetFirstErrorLine(); }
  wxString ErrorText() const override { return parser.GetFirstErrorText(); }
  size_t InstructionCount() const override { return parser.GetRecords().size(); }
  size_t StringCount() const override { return parser.GetStrings().size(); }
  std::vector<cLineWarning> Warnings() const override {
    std::vector<cLineWarning> out;
    // Copied into the interface's own type, so that the warnings can outlive the parser they came
    // from.
    for (const SarnWarning& w : parser.GetWarnings()) out.push_back({w.lineNr, w.text});
    return out;
  }
  std::vector<wxString> Listing() const override {
    std::vector<wxString> lines;
    parser.WriteListing(lines);
    return lines;
  }
  std::vector<wxString> UploadCommands() const override {
    std::vector<wxString> lines;
    parser.BuildUploadCommands(lines);
    return lines;
  }

 private:
  cSarnBatchParser parser;
};

}  // namespace

// The caller owns the result and still has to call Compile.
std::unique_ptr<cLoggerCompiler> MakeSarnCompiler(const wxString& source) {
  return std::make_unique<cSarnCompiler>(source);
}
