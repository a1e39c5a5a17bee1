// Runs the CAD program with the add-in on an assembly and a script, as a user's session
// runs it, offscreen, with a configuration folder of its own.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <string>

namespace tvk_model_test {

struct CadhostRun {
  bool ended = false;
  int exitCode = -1;
  std::string output;
  std::string errors;
};

/// Starts cadhost in `folder` (its configuration under folder/config) on the assembly with
/// the script, and waits for its end.
inline CadhostRun RunCadhostScript(const std::filesystem::path& folder, const std::filesystem::path& assembly,
                                   const std::filesystem::path& script)
{
  CadhostRun run;
  QProcess cadhost;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("TORVIK_CONFIG_HOME", QString::fromStdString((folder / "config").string()));
  cadhost.setProcessEnvironment(environment);
  cadhost.setWorkingDirectory(QString::fromStdString(folder.string()));
  cadhost.start(TORVIK_BINARY_DIR "/bin/cadhost", {"--addin", TORVIK_BINARY_DIR "/lib/libtorvik.so",
                                                   QString::fromStdString(assembly.string()), "--script",
                                                   QString::fromStdString(script.string())});
  if (!cadhost.waitForStarted(10000)) return run;
  // The script's own limit ends it; this one only keeps the test from outliving it.
  run.ended = cadhost.waitForFinished(300000);
  if (!run.ended) cadhost.kill();
  run.exitCode = cadhost.exitCode();
  run.output = cadhost.readAllStandardOutput().toStdString();
  run.errors = cadhost.readAllStandardError().toStdString();
  return run;
}

}  // namespace tvk_model_test
