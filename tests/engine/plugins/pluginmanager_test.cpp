// The plug-in manager on a folder of files: which files become plug-ins and in what order, which are refused
// as unsafe, and the run, stop, halted and question paths between a plug-in's engine and the main window.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "batch/batchparser.h"
#include "tests/engine/plugins/pluginfixture.h"

namespace pluginmanager_test {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class PluginManager : public plugintest::PluginTest {};

// The files are written out of name order, so the expected a, b, c shows that the manager sorts,
// and Plugin(0) to Plugin(2) below index that sorted list. The last five entries give no plug-in:
// an upper-case extension, another extension, a leading dot, a text file, and a directory whose
// name ends in .qvp.
TEST_F(PluginManager, LoadsTheFolderInNameOrderWithTheStartPresetByExtension) {
  Write("b.qvp", "Plugin.Name \"b\"\nprint \"b\"\n");
  Write("a.qvb", "Plugin.Name \"a\"\nprint \"a\"\n");
  Write("c.qvp", "Quorvantel-3-Plugin\nPlugin.Name \"c\"\nPlugin.Autostart\n\nprint \"c\"\n");
  Write("d.QVB", "Plugin.Name \"upper case\"\n");
  Write("e.qvx", "Plugin.Name \"other extension\"\n");
  Write(".f.qvp", "Plugin.Name \"hidden\"\n");
  Write("g.txt", "Plugin.Name \"text\"\n");
  wxFileName::Mkdir(folder + "/h.qvp");
  Load();
  EXPECT_THAT(Names(), ElementsAre("a", "b", "c"));
  EXPECT_TRUE(Plugin(0).IsAutostart() && Plugin(0).IsRunning()) << ".qvb starts at once";
  EXPECT_FALSE(Plugin(1).IsAutostart() || Plugin(1).GetEngine()) << ".qvp waits for its menu item";
  EXPECT_TRUE(Plugin(2).IsRunning()) << "a declared start";
  EXPECT_EQ(Plugin(2).GetEngine()->GetCurrentLine(), 5) << "the program counts the file's lines";
}

TEST_F(PluginManager, AMissingFolderLoadsNothing) {
  // Load() would point the manager at the folder the fixture has already created, so this test
  // builds its own manager on a path that does not exist.
  manager = std::make_unique<cPluginManager>(&listener, folder + "/none");
  manager->LoadPlugins();
  EXPECT_TRUE(manager->Plugins().empty());
  EXPECT_TRUE(events.empty());
}

TEST_F(PluginManager, TheFolderDefaultsToPluginsBesideTheProgram) {
  cPluginManager beside(&listener);
  // Just the end of the path is compared, as what comes before it depends on where the test
  // program was built.
  EXPECT_TRUE(beside.GetFolder().EndsWith("/tests/engine/plugins/Plugins")) << beside.GetFolder();
}

TEST_F(PluginManager, FilesOthersCouldHaveChangedAreSkippedWithAWarningNamingThem) {
  // This has to come before Load(), because the warnings looked for in the log are raised while
  // the folder is read.
  Make("warnings", {}, cc_Warning);
  // 0664 adds write permission for the group and 0646 adds it for everyone else; either bit alone
  // is enough for a refusal. Write() sets the mode with chmod, so the umask of the test run cannot
  // take these bits away.
  const wxString group = Write("group.qvb", "Plugin.Name \"group\"\n", 0664);
  const wxString world = Write("world.qvb", "Plugin.Name \"world\"\n", 0646);
  Write("safe.qvp", "Plugin.Name \"safe\"\n", 0600);
  wxString foreign;
  // Giving a file to another user needs root. In an ordinary run the path stays empty and its
  // check at the end is skipped.
  if (geteuid() == 0) {
    foreign = Write("foreign.qvb", "Plugin.Name \"foreign\"\n");
    // The mode stays 0644, so ownership is the one thing that can get this file refused.
    ASSERT_EQ(chown(foreign.fn_str(), 65534, 65534), 0);
  }
  Load();
  EXPECT_THAT(Names(), ElementsAre("safe"));
  EXPECT_THAT(log, Contains(HasSubstr(group.utf8_string() + " not loaded: the file is writable by others")));
  EXPECT_THAT(log, Contains(HasSubstr(world.utf8_string() + " not loaded: the file is writable by others")));
  if (!foreign.empty()) {
    EXPECT_THAT(log, Contains(HasSubstr(foreign.utf8_string() + " not loaded: the file belongs to another user")));
  }
}

TEST_F(PluginManager, AFolderOthersMayWriteToLoadsNoneOfItsFiles) {
  Make("warnings", {}, cc_Warning);
  const wxString path = Write("pump.qvb", "Plugin.Name \"pump\"\n", 0644);
  // The file itself has mode 0644 and belongs to the user running the test, so the refusal can
  // come from the folder's mode alone.
  chmod(folder.fn_str(), 0777);
  Load();
  EXPECT_TRUE(manager->Plugins().empty());
  EXPECT_THAT(log, ElementsAre(HasSubstr("AddWarning:Plugin " + path.utf8_string() +
                                         " not loaded: its folder is writable by others")));
}

// A link is judged by the file it names and by the folders of both: a plug-in that links to the user's own
// file in a folder another user owns would be that user's to replace.
TEST_F(PluginManager, ALinkIsJudgedByTheFolderThatReallyHoldsItsFile) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's folder needs root";
  Make("warnings", {}, cc_Warning);
  namespace fs = std::filesystem;
  const fs::path home = qvtest::TestHome();
  const fs::path own = home / "own-plugins";
  const fs::path foreign = home / "foreign-plugins";
  // Both folders and files get the same modes, and each plug-in is named after its folder, so
  // Names() tells which of the two files was read.
  for (const fs::path& f : {own, foreign}) {
    fs::create_directories(f);
    chmod(f.c_str(), 0755);
    std::ofstream(f / "pump.qvp") << "Plugin.Name \"" << f.filename().string() << "\"\n";
    chmod((f / "pump.qvp").c_str(), 0644);
  }
  // Just the folder changes hands. The file inside still belongs to the user running the test, so
  // a check of the file alone would let b.qvp through.
  ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
  fs::create_symlink(own / "pump.qvp", fs::path(folder.utf8_string()) / "a.qvp");
  fs::create_symlink(foreign / "pump.qvp", fs::path(folder.utf8_string()) / "b.qvp");
  Load();
  EXPECT_THAT(Names(), ElementsAre("own-plugins"));
  // The warning names the link in the plug-in folder, not the file it leads to.
  EXPECT_THAT(log, ElementsAre(HasSubstr("/b.qvp not loaded: its folder belongs to another user")));
}

// Another user swaps the plug-in folder (the user's, with the user's plug-in) and a folder of their own while
// the program loads: whatever is at the path when it looks, the text that is loaded is the one that was
// checked, never the other user's.
TEST_F(PluginManager, AFolderSwappedWhileLoadingNeverLoadsTheOtherUsersText) {
  if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
  namespace fs = std::filesystem;
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char sharedName[] = "/tmp/qv-plugin-swap-XXXXXX";
  ASSERT_NE(mkdtemp(sharedName), nullptr);
  const fs::path shared = sharedName;
  const fs::path plugins = shared / "Plugins";
  const fs::path other = shared / "other";
  for (const fs::path& f : {plugins, other}) {
    fs::create_directories(f);
    chmod(f.c_str(), 0755);
    std::ofstream(f / "pump.qvp") << "Plugin.Name \"" << (f == plugins ? "users" : "attackers") << "\"\n";
    chmod((f / "pump.qvp").c_str(), 0644);
  }
  ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown((other / "pump.qvp").c_str(), 65534, 65534), 0);
  // Renaming an entry needs write permission on the directory that holds it, so the child can swap
  // the two folders only if it owns their parent.
  ASSERT_EQ(chown(shared.c_str(), 65534, 65534), 0);
  const pid_t swapper = fork();
  ASSERT_GE(swapper, 0);
  if (swapper == 0) {
    // The group has to change first: once the user id is no longer root, setgid would be refused.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    // RENAME_EXCHANGE swaps both names in one step, so neither path is ever missing while the
    // manager looks. The loop has an end, so the child finishes by itself even if the parent never
    // gets to kill it.
    for (int i = 0; i < 2000000; ++i)
      if (renameat2(AT_FDCWD, plugins.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) != 0) _exit(4);
    // _exit leaves without running the exit handlers or flushing the output buffers the child
    // inherited from the test process.
    _exit(0);
  }
  testing::internal::CaptureStdout();
  int users = 0, attackers = 0;
  for (int i = 0; i < 400; ++i) {
    manager = std::make_unique<cPluginManager>(&listener, wxString::FromUTF8(plugins.string()));
    manager->LoadPlugins();
    // Every name other than "users" counts against the test, so an unexpected text cannot go
    // unnoticed.
    for (const std::string& name : Names()) (name == "users" ? users : attackers) += 1;
  }
  testing::internal::GetCapturedStdout();
  // The child must be stopped and reaped before the folders are removed, or it could go on
  // swapping them during the removal.
  kill(swapper, SIGKILL);
  waitpid(swapper, nullptr, 0);
  fs::remove_all(shared);
  EXPECT_EQ(attackers, 0);
  // A manager that refused the folder in all 400 rounds would pass the check above, so at least
  // one round must have loaded the user's plug-in.
  EXPECT_GT(users, 0);
}

TEST_F(PluginManager, AProgramThatEndsTellsTheMainWindowAndKeepsItsEngine) {
  Write("ends.qvp", "Plugin.Name \"ends\"\nprint \"done\"\n");
  Load();
  // A new plug-in has menu id 0. The test assigns one itself, as RunByMenuId and the halted event
  // both identify the plug-in by it.
  Plugin(0).SetMenuId(1070);
  testing::internal::CaptureStdout();
  manager->RunByMenuId(1070);
  EXPECT_TRUE(Plugin(0).IsRunning());
  Tick(3);
  const std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_THAT(events, ElementsAre("halted 1070"));
  EXPECT_THAT(trace, HasSubstr("Run plugin: ends\n"));
  EXPECT_THAT(trace, HasSubstr("Send plugin halted event to mainframe\n"));
  ASSERT_NE(Plugin(0).GetEngine(), nullptr) << "the ended engine stays until the next start or stop";
  EXPECT_FALSE(Plugin(0).IsRunning());
  manager->RunByMenuId(1070);
  EXPECT_TRUE(Plugin(0).IsRunning()) << "an ended plug-in starts anew";
}

TEST_F(PluginManager, StoppingDeletesTheEngineInEveryStateWithoutAHaltedEvent) {
  Write("a.qvp", "Plugin.Name \"waits\"\n$a = 1\ndelay 100\n$a = 2\n");
  Write("b.qvp", "Plugin.Name \"loops\"\nwhile 1\nwend\n");
  Load();
  Plugin(0).SetMenuId(1070);
  Plugin(1).SetMenuId(1071);
  manager->RunByMenuId(1070);
  manager->RunByMenuId(1071);
  // Four ticks take the first program past its assignment into the delay, while the second keeps
  // looping.
  Tick(4);
  ASSERT_EQ(Plugin(0).GetEngine()->GetState(), eEngineState::Delaying);
  EXPECT_FALSE(Plugin(0).IsRunning()) << "a delaying plug-in does not count as running";
  // Pausing on top of the delay makes the stop below meet a paused engine as well as a running
  // one.
  Plugin(0).GetEngine()->Pause();
  EXPECT_TRUE(Plugin(1).IsRunning());
  manager->StopByMenuId(1070);
  manager->StopByMenuId(1071);
  EXPECT_EQ(Plugin(0).GetEngine(), nullptr);
  EXPECT_EQ(Plugin(1).GetEngine(), nullptr);
  // A halted event is for a program that ends by itself; a stop asked for through the menu reports
  // nothing.
  EXPECT_TRUE(events.empty());
  manager->RunByMenuId(1070);
  EXPECT_EQ(Plugin(0).GetEngine()->GetCurrentLine(), 2) << "a new start begins at the top";
  // No plug-in has this id, so both calls must simply return.
  manager->StopByMenuId(4711);
  manager->RunByMenuId(4711);
}

TEST_F(PluginManager, StartingARunningPluginKeepsItsEngine) {
  Write("loops.qvp", "Plugin.Name \"loops\"\nwhile 1\nwend\n");
  Load();
  Plugin(0).SetMenuId(1070);
  manager->RunByMenuId(1070);
  Tick(2);
  // The pointer is kept to compare identity: a restart would put another engine in its place. The
  // second start is tried both through the manager and on the plug-in directly.
  const cBatchEngine* running = Plugin(0).GetEngine();
  manager->RunByMenuId(1070);
  Plugin(0).Run();
  EXPECT_EQ(Plugin(0).GetEngine(), running);
  EXPECT_TRUE(Plugin(0).IsRunning());
}

TEST_F(PluginManager, QuestionsOfTheProgramReachTheMainWindowAndTheAnswerTheProgram) {
  Write("asks.qvb", "Plugin.Name \"asks\"\ninput OK \"hello\"\ninput YN $y \"go?\"\ndelay 100\n");
  Load();
  Tick(4);
  // The OK box is kind 0 and the yes/no question kind 1. The listener answers the latter with 1,
  // which is the value $y holds below.
  EXPECT_THAT(events, ElementsAre("ask 0", "ask 1"));
  ASSERT_NE(Plugin(0).GetEngine()->Program(), nullptr);
  EXPECT_EQ(Plugin(0).GetEngine()->Program()->variables.GetStoredValue("y").Format(), "1");
}

TEST_F(PluginManager, DestroyingTheManagerStopsRunningPluginsSilently) {
  Write("a.qvb", "Plugin.Name \"a\"\nwhile 1\nwend\n");
  Write("b.qvb", "Plugin.Name \"b\"\ndelay 100\n");
  Load();
  Tick(2);
  // The manager is destroyed here and not left to the fixture, so that the events can still be
  // checked afterwards.
  manager.reset();
  EXPECT_TRUE(events.empty());
}

}  // namespace pluginmanager_test
