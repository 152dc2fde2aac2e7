// How a plug-in reads its own lines: which lines are declarations and with what values, which alias
// signatures hold and what they declare, and what a plug-in makes of its declarations as a whole.
#include "engine/plugins/declarations.h"

#include <gmock/gmock.h>

#include "engine/plugins/plugins.h"

namespace declarations_test {

// "Key|value|value", or "none".
std::string Read(const char* line) {
  std::optional<cPluginDeclaration> d = ReadDeclarationLine(wxString::FromUTF8(line));
  if (!d) return "none";
  std::string text = d->key.utf8_string();
  for (const wxString& value : d->values) text += "|" + value.utf8_string();
  return text;
}

// "Ns.Cmd" and one word per descriptor: prefix, kind, "!" and "-" flags, the constant and the bound name.
std::string Render(const cAliasDeclaration& alias) {
  std::string text = (alias.nameSpace + "." + alias.command).utf8_string();
  for (const cAliasDescriptor& d : alias.descriptors) {
    static const char* const prefixes[] = {"", "<", ">", "="};
    text += std::string(" ") + prefixes[static_cast<int>(d.prefix)];
    if (d.prefix == cAliasDescriptor::ePrefix::Constant) {
      text += wxString::Format("%g", d.constant).utf8_string();
    } else {
      text += d.text ? "T" : "#";
    }
    if (d.mustExist) text += "!";
    if (d.remove) text += "-";
    if (!d.name.empty()) text += "(" + d.name.utf8_string() + ")";
  }
  return text;
}

std::string Alias(std::vector<const char*> values) {
  std::vector<wxString> texts;
  for (const char* v : values) texts.push_back(wxString::FromUTF8(v));
  std::optional<cAliasDeclaration> alias = ParseAliasDeclaration(texts);
  return alias ? Render(*alias) : "invalid";
}

TEST(PluginDeclarationLines, ReadAsKeyAndQuotedValues) {
  const struct {
    const char* line;
    const char* read;
  } rows[] = {
      {"Plugin.Name \"Pump control\"", "Name|Pump control"},
      {"  Plugin.Autostart  ", "Autostart"},
      {"\tPlugin.Invisible\t", "Invisible"},  // white space at both ends is trimmed
      {"Plugin.Alias \"Pump.Dose # >#\" \"Volume*1\"", "Alias|Pump.Dose # >#|Volume*1"},
      {"Plugin.Name \"a\"\"b\"", "Name|a|b"},                     // values need no blank between them
      {"Plugin.Name \"\"", "Name|"},                               // an empty value is a value
      {"Plugin.Name \"x\" / the menu label", "Name|x"},           // a comment after the values
      {"Plugin.Autostart / at once", "Autostart"},                 // ... or after the key and a blank
      {"Plugin.Name \"a\" \"unclosed", "Name|a"},                  // a value without its closing quote drops
      {"Plugin.Name \"it's / here\"", "Name|it's / here"},         // inside quotes a "/" is text
      {"Plugin.Mystery \"x\"", "Mystery|x"},                       // unknown keys are read, then ignored
      {"Plugin.Name \"a\" x", "none"},                             // a stray character between values
      {"Plugin.Name\t\"a\"", "none"},                              // a tab where a blank is expected
      {"Plugin.Name2 \"a\"", "none"},                              // a digit in the key
      {"Plugin.Name\"a\"", "none"},                                // the key must end with a blank
      {"Plugin.Name/", "none"},
      {"Plugin. \"a\"", "none"},                                   // no key
      {"plugin.Name \"a\"", "none"},                               // the word is case-sensitive
      {"xPlugin.Name \"a\"", "none"},
      {"Quorvantel-3-Plugin", "none"},
      {"", "none"},
  };
  for (const auto& row : rows) EXPECT_EQ(Read(row.line), row.read) << row.line;
}

TEST(PluginAliasDeclarations, SignatureTokensAndBoundNames) {
  const struct {
    std::vector<const char*> values;
    const char* declared;
  } rows[] = {
      {{"Pump.Dose # >#", "Volume*1"}, "Pump.Dose # >#(Volume*1)"},
      {{"A.B <#!- >T", "r", "s"}, "A.B <#!-(r) >T(s)"},
      {{"A.B   T  <T-", "r"}, "A.B T <T-(r)"},  // runs of blanks count as one
      {{"A.B <#-junk", "r"}, "A.B <#-(r)"},      // after a "-" the rest of the token is not examined
      {{"A.B <T!", "r"}, "A.B <T!(r)"},
      {{"A.B =-12 =7 =-", "x", "y", "z"}, "A.B =-12(x) =7(y) =0(z)"},
      {{"A.B #", "x"}, "invalid"},                 // two values need one bound token
      {{"A.B <# >#", "x"}, "invalid"},             // two bound tokens need three values
      {{"A.B", "x"}, "invalid"},                   // no parameter token
      {{"A.B <#"}, "invalid"},                     // one value only
      {{"AB <#", "x"}, "invalid"},                 // the command needs its namespace
      {{"A.B.C <#", "x"}, "invalid"},
      {{"A.B <#!x", "x"}, "invalid"},
      {{"A.B <#x", "x"}, "invalid"},
      {{"A.B <", "x"}, "invalid"},
      {{"A.B >#!", "x"}, "invalid"},               // inputs take no flags
      {{"A.B >", "x"}, "invalid"},
      {{"A.B ##", "x"}, "invalid"},
      {{"A.B =", "x"}, "invalid"},
      {{"A.B =1.5", "x"}, "invalid"},              // constants are whole numbers
      {{"A.B =--1", "x"}, "invalid"},
      {{"A.B S <#", "x"}, "invalid"},
  };
  for (const auto& row : rows) EXPECT_EQ(Alias(row.values), row.declared) << row.values[0];
}

class PluginHeaders : public ::testing::Test {
 protected:
  PluginHeaders() { AliasTable().Clear(); }
  ~PluginHeaders() override { AliasTable().Clear(); }

  struct cNoOwner : cPluginEventListener {
    void OnPluginHalted(int) override {}
    void OnPluginInteraction(cBatchInteraction&) override {}
  } owner;
};

wxArrayString Lines(std::vector<const char*> lines) {
  wxArrayString out;
  for (const char* line : lines) out.Add(wxString::FromUTF8(line));
  return out;
}

TEST_F(PluginHeaders, DeclarationsSetNameVisibilityAndStart) {
  const struct {
    const char* name;
    std::vector<const char*> lines;
    bool preset;
    const char* label;
    bool invisible;
    bool autostart;
  } rows[] = {
      {"the example header", {"Quorvantel-3-Plugin", "Plugin.Name \"Pump control\"", "Plugin.Autostart", ""},
       false, "Pump control", false, true},
      {"no declarations: invisible, preset kept", {"print \"x\""}, true, "-", true, true},
      {"no declarations from a .qvp", {"print \"x\""}, false, "-", true, false},
      {"Autostart with values still counts", {"Plugin.Name \"a\"", "Plugin.Autostart \"no\""}, false, "a", false,
       true},
      {"declarations anywhere in the file", {"print \"x\"", "Plugin.Name \"late\""}, false, "late", false, false},
      {"a Name with two values is ignored", {"Plugin.Name \"a\" \"b\""}, false, "-", true, false},
      {"a Name without value is ignored", {"Plugin.Name \"a\"", "Plugin.Name"}, false, "a", false, false},
      {"the last valid Name wins", {"Plugin.Name \"a\"", "Plugin.Name \"b\""}, false, "b", false, false},
      {"the name \"-\" hides it", {"Plugin.Name \"-\""}, false, "-", true, false},
      {"Invisible hides a named one", {"Plugin.Name \"a\"", "Plugin.Invisible"}, false, "a", true, false},
      {"a broken line declares nothing", {"Plugin.Name \"a\" x", "Plugin.Autostart\t\"x\""}, false, "-", true, false},
      {"keys are case-sensitive", {"Plugin.name \"a\"", "Plugin.AutoStart"}, false, "-", true, false},
  };
  for (const auto& row : rows) {
    cPlugin plugin(&owner, Lines(row.lines), row.preset);
    EXPECT_EQ(plugin.GetName().utf8_string(), row.label) << row.name;
    EXPECT_EQ(plugin.IsInvisible(), row.invisible) << row.name;
    EXPECT_EQ(plugin.IsAutostart(), row.autostart) << row.name;
    EXPECT_EQ(plugin.GetMenuId(), 0) << row.name;
    EXPECT_EQ(plugin.GetLines(), Lines(row.lines)) << row.name << ": every line is kept as it was";
  }
}

TEST_F(PluginHeaders, TheEngineGetsTheMarkerAndTheDeclarationsAsEmptyLines) {
  cPlugin plugin(&owner,
                 Lines({"Quorvantel-3-Plugin", "Plugin.Name \"a\" / label", "  Plugin.Autostart", "",
                        "print \"x\"", "Plugin.Name \"a\" x", "Quorvantel-3-Plugin"}),
                 false);
  EXPECT_EQ(plugin.GetProgramLines(),
            Lines({"", "", "", "", "print \"x\"", "Plugin.Name \"a\" x", "Quorvantel-3-Plugin"}))
      << "only the first line is the marker, and a line that is no declaration goes to the engine as written";
}

TEST_F(PluginHeaders, AliasesGoIntoTheTableNewestFirstAndBrokenOnesAreTraced) {
  testing::internal::CaptureStdout();
  cPlugin first(&owner, Lines({"Plugin.Alias \"Pump.Dose # >#\" \"Volume*1\"", "Plugin.Alias \"Pump.Rate\""}),
                false);
  cPlugin broken(&owner, Lines({"Plugin.Alias \"Pump.Stop #\" \"x\""}), false);
  const std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_EQ(trace, "Error parsing alias in plugin\n") << "one value only is ignored without a word";
  ASSERT_NE(AliasTable().Find("Pump", "Dose"), nullptr);
  EXPECT_EQ(Render(*AliasTable().Find("Pump", "Dose")), "Pump.Dose # >#(Volume*1)");
  EXPECT_EQ(AliasTable().Find("Pump", "Rate"), nullptr);
  EXPECT_EQ(AliasTable().Find("Pump", "Stop"), nullptr);

  cPlugin second(&owner, Lines({"Plugin.Alias \"Pump.Dose <#! >#\" \"Done*2\" \"Volume*1\""}), false);
  EXPECT_EQ(Render(*AliasTable().Find("Pump", "Dose")), "Pump.Dose <#!(Done*2) >#(Volume*1)")
      << "the newer declaration of a command is the one in force";
}

}  // namespace declarations_test
