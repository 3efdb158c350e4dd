// Two modeler sessions on the same home: what the settings dialog stores in
// the first is applied when the second loads the plug-in. Each session is a
// script of tests/scenarios/settings_sessions/ compared with its transcript
// (paths under the build tree read <root>).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Runs the modeler on a script with the given home and user customization
// folder; answers its standard output.
std::string run_modeler(const fs::path& script, const fs::path& home, const fs::path& user) {
  std::string command = "env -u MODELER_CORP_DIR -u MODELER_SITE_DIR MODELER_HOME='" + home.string() +
                        "' MODELER_USER_DIR='" + user.string() + "' '" + MODULE_ROOT + "/bin/modeler' --strict '" +
                        script.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "<cannot run the modeler>";
  std::string out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  int status = pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "<modeler answered " + std::to_string(status) + ">\n";
  replace_all(out, MODULE_ROOT, "<root>");
  return out;
}

TEST(SettingsSessions, TheSecondSessionAppliesWhatTheFirstStored) {
  fs::path work = fs::temp_directory_path() / ("settings_sessions_" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work / "user" / "lumo_cables");
  std::ofstream(work / "user" / "lumo_cables" / "customize.lsp")
      << "(in-package \"LUMO-CABLES\")\n(setq *kro-cable-color* 255)\n";
  fs::path scripts = fs::path(SOURCE_ROOT) / "tests" / "scenarios" / "settings_sessions";
  for (const char* session : {"first", "second"}) {
    std::string actual = run_modeler(scripts / (std::string(session) + ".lsp"), work / "home", work / "user");
    EXPECT_EQ(actual, read_file(scripts / (std::string(session) + ".expected"))) << session;
  }
  fs::remove_all(work);
}

}  // namespace
