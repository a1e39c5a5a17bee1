// Temporaries listed while they exist: what a killed process left goes at the next start,
// what a living one holds stays, and only files and study folders are ever removed.
#include "platform/files/replacing_file.h"
#include "platform/tests/config_home.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(Temporaries, WhatAKilledProcessListedGoesAtTheNextStartAndNothingElse)
{
  UseFreshConfigHome();
  const fs::path folder = fs::absolute("temporaries-work");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / ".video.avi.Ab12Cd", study = folder / "{0123-abcd}", plain = folder / "dossier",
                 replaced = folder / "courbe.crb", kept = folder / "vivant.tmp",
                 saved = folder / "sauve.tvkasm", savedStudy = folder / "{4567-ef01}";
  std::ofstream(replaced) << "ancien";
  // A file beside the temporaries whose name only starts like theirs stays.
  std::ofstream(folder / ".tvkzipAutre") << "autre";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::ofstream(file) << "partial";
    fs::create_directories(study / "inner");
    std::ofstream(study / "inner" / "a.trs") << "partial";
    fs::create_directories(plain);
    static tvk::TemporaryListing listings[3], made, folderOfASave;
    listings[0].List(file);
    listings[1].List(study);
    listings[2].List(plain);
    // A temporary made listed, and a library's own temporary of it beside it.
    const fs::path partial = tvk::CreateListedTemporary(folder, ".tvkzip", made);
    if (partial.empty() || fs::file_size(partial) != 0) ::_exit(3);
    std::ofstream(partial.string() + ".x1Y2z3") << "libzip";
    // A study folder of a save killed after its file was written stays with the file.
    fs::create_directories(savedStudy);
    folderOfASave.List(savedStudy, saved);
    std::ofstream(saved) << "complet";
    static tvk::ReplacingFile writer(replaced);
    if (writer.Create() && writer.Write("nouveau", 7)) ::kill(::getpid(), SIGKILL);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  // This process's own temporaries stay.
  std::ofstream(kept) << "vivant";
  tvk::TemporaryListing living(kept);

  tvk::ReplacingFile::RemoveAbandonedTemporaries();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(study));
  EXPECT_TRUE(fs::is_directory(plain));  // not a study folder: never removed
  EXPECT_TRUE(fs::exists(kept));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".tvkzipAutre", "courbe.crb", "dossier", "sauve.tvkasm", "vivant.tmp",
                                             "{4567-ef01}"}));
  std::ifstream in(replaced);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "ancien");
  living.Forget();
  fs::remove_all(folder);
}

}  // namespace
