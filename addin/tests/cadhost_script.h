// Runs cadhost with the add-in on an assembly and a script, offscreen, in a folder of its own
// with settings of its own, as a user's shell would.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tvk_model_test {

struct CadhostRun {
  bool ended = false;  ///< false when it had to be killed
  bool crashed = false;  ///< ended by a signal
  int exitCode = -1;
  std::string out, err;
};

/// Kills what is left of a process group and waits, a few seconds at most, until it is gone.
inline void EndProcessGroup(pid_t group)
{
  if (group <= 0 || ::kill(-group, SIGKILL) != 0) return;
  for (int i = 0; i < 500 && ::kill(-group, 0) == 0; ++i) ::usleep(10000);
}

/// `script` is a file name in `folder`, which is the working folder and holds the settings.
inline CadhostRun RunCadhostScript(const std::filesystem::path& folder, const std::filesystem::path& assembly,
                                   const std::string& script)
{
  CadhostRun run;
  QProcess cadhost;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("TORVIK_CONFIG_HOME", QString::fromStdString((folder / "config").string()));
  cadhost.setProcessEnvironment(environment);
  cadhost.setWorkingDirectory(QString::fromStdString(folder.string()));
  // cadhost leads a process group of its own, which the programs it starts detached (the
  // converter of "Import Excel...", a browser) join: the group is ended with the run, so the
  // test leaves none of them behind.
  cadhost.setChildProcessModifier([] { ::setpgid(0, 0); });
  cadhost.start(TORVIK_BINARY_DIR "/bin/cadhost", {"--addin", TORVIK_BINARY_DIR "/lib/libtorvik.so",
                                                   QString::fromStdString(assembly.string()), "--script",
                                                   QString::fromStdString(script)});
  if (!cadhost.waitForStarted(10000)) return run;
  const pid_t group = static_cast<pid_t>(cadhost.processId());
  // The script's own limit ends it; this one only keeps the test from outliving it.
  run.ended = cadhost.waitForFinished(300000);
  if (!run.ended) cadhost.kill();
  EndProcessGroup(group);
  run.crashed = run.ended && cadhost.exitStatus() == QProcess::CrashExit;
  run.exitCode = cadhost.exitCode();
  run.out = cadhost.readAllStandardOutput().toStdString();
  run.err = cadhost.readAllStandardError().toStdString();
  return run;
}

/// A file's bytes (empty when it cannot be read): what a script wrote.
inline std::string ReadScriptOutput(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tvk_model_test
