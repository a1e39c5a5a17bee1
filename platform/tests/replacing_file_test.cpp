// Temporaries listed while they exist: what a killed process left goes at the next start,
// what a living one holds stays, and only files and study folders are ever removed.
#include "platform/files/replacing_file.h"
#include "platform/tests/config_home.h"
#include "platform/tests/file_size_limit.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// A file saved again unchanged keeps its inode (it was not replaced); any other bytes are
// written as a whole file. Through a link, the same holds of the file behind it.
TEST(ReplacingFile, AFileSavedAgainUnchangedIsLeftAsItIs)
{
  UseFreshConfigHome();
  const fs::path folder = fs::absolute("unchanged-work");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "etude.vsc";
  const auto inode = [](const fs::path& p) {
    struct stat info {};
    return ::lstat(p.c_str(), &info) == 0 ? info.st_ino : ino_t{0};
  };
  const auto text = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string first = "0x150\n1\n2\n";
  ASSERT_TRUE(tvk::ReplacingFile::WriteWholeIfChanged(file, first.data(), first.size()));  // missing: written
  EXPECT_EQ(text(file), first);
  const ino_t written = inode(file);

  std::string reason = "old";
  EXPECT_TRUE(tvk::ReplacingFile::WriteWholeIfChanged(file, first.data(), first.size(), &reason));
  EXPECT_EQ(inode(file), written);
  EXPECT_TRUE(reason.empty());

  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"same size, one byte apart", "0x150\n1\n3\n"},
      {"longer", "0x150\n1\n3\n4\n"},
      {"shorter", "0x150\n"},
      {"empty", ""},
      {"bytes after an empty file", "0x150\n1\n2\n"},
  };
  for (const auto& c : cases) {
    const ino_t before = inode(file);
    ASSERT_TRUE(tvk::ReplacingFile::WriteWholeIfChanged(file, c.bytes.data(), c.bytes.size())) << c.what;
    EXPECT_EQ(text(file), c.bytes) << c.what;
    EXPECT_NE(inode(file), before) << c.what;
  }
  // Empty saved again empty: left as it is too.
  ASSERT_TRUE(tvk::ReplacingFile::WriteWhole(file, "", 0));
  const ino_t empty = inode(file);
  EXPECT_TRUE(tvk::ReplacingFile::WriteWholeIfChanged(file, "", 0));
  EXPECT_EQ(inode(file), empty);

  // A link to a file holding the bytes: both left as they are; other bytes go to the file
  // behind the link, which stays a link.
  const fs::path target = folder / "cible.vsc", link = folder / "lien.vsc";
  ASSERT_TRUE(tvk::ReplacingFile::WriteWhole(target, first.data(), first.size()));
  fs::create_symlink(target, link);
  const ino_t behind = inode(target);
  ASSERT_TRUE(tvk::ReplacingFile::WriteWholeIfChanged(link, first.data(), first.size()));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(inode(target), behind);
  const std::string other = "0x150\n9\n";
  ASSERT_TRUE(tvk::ReplacingFile::WriteWholeIfChanged(link, other.data(), other.size()));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(text(target), other);
  fs::remove_all(folder);
}

// A document kept behind a symbolic link is saved through it: the file the link finally
// points to takes the new content (relative links read from their own folder, chains
// followed), its permissions kept, and the link stays a link; a dangling link's target is
// created where its folder exists. A link to a missing folder, or a loop, is refused with the
// reason naming them, nothing written.
TEST(ReplacingFile, ADocumentIsSavedThroughALink)
{
  UseFreshConfigHome();
  const fs::path folder = fs::absolute("through-link-work");
  fs::remove_all(folder);
  fs::create_directories(folder / "documents");
  fs::create_directories(folder / "bureau");
  const auto text = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const fs::path document = folder / "documents" / "bielle.tvkasm";
  std::ofstream(document) << "ancien";
  fs::permissions(document, fs::perms::owner_read | fs::perms::owner_write);
  struct Case {
    const char* what;
    fs::path link;
    fs::path points_to;  // as the link holds it
    fs::path written;    // the file that must take the content
  };
  const Case cases[] = {
      {"absolute link", folder / "bureau" / "absolu.tvkasm", document, document},
      {"relative link from its own folder", folder / "bureau" / "relatif.tvkasm", "../documents/bielle.tvkasm",
       document},
      {"link to a link", folder / "chaine.tvkasm", "bureau/absolu.tvkasm", document},
      {"dangling link", folder / "bureau" / "nouveau.tvkasm", "../documents/nouveau.tvkasm",
       folder / "documents" / "nouveau.tvkasm"},
  };
  for (const Case& c : cases) {
    fs::create_symlink(c.points_to, c.link);
    const std::string content = std::string("sauvé par ") + c.what;
    std::string reason;
    ASSERT_TRUE(tvk::ReplacingFile::WriteWhole(c.link, content.data(), content.size(), &reason)) << c.what << reason;
    EXPECT_TRUE(fs::is_symlink(c.link)) << c.what;
    EXPECT_EQ(fs::read_symlink(c.link), c.points_to) << c.what;
    EXPECT_EQ(text(c.written), content) << c.what;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.written))) << c.what;
  }
  EXPECT_EQ(fs::status(document).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // No temporary left beside the link or the file.
  for (const char* sub : {"", "documents", "bureau"})
    for (const auto& entry : fs::directory_iterator(folder / sub))
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();

  const fs::path nowhere = folder / "nulle-part.tvkasm", loop = folder / "boucle.tvkasm";
  fs::create_symlink("absent/nulle-part.tvkasm", nowhere);
  fs::create_symlink("boucle.tvkasm", loop);
  std::string reason;
  EXPECT_FALSE(tvk::ReplacingFile::WriteWhole(nowhere, "x", 1, &reason));
  EXPECT_NE(reason.find(nowhere.string()), std::string::npos) << reason;
  EXPECT_NE(reason.find("absent/nulle-part.tvkasm"), std::string::npos) << reason;
  EXPECT_FALSE(fs::exists(folder / "absent"));
  EXPECT_TRUE(fs::is_symlink(nowhere));
  EXPECT_FALSE(tvk::ReplacingFile::WriteWhole(loop, "x", 1, &reason));
  EXPECT_EQ(reason, tvk::FileErrorReason(ELOOP));
  EXPECT_TRUE(fs::is_symlink(loop));

  // A link another user put in a folder anyone writes to is not followed (only root can make
  // one here).
  if (::geteuid() == 0) {
    const fs::path shared = folder / "partage", planted = shared / "piege.tvkasm";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    fs::create_symlink(document, planted);
    ASSERT_EQ(::lchown(planted.c_str(), 65534, 65534), 0);
    const std::string before = text(document);
    EXPECT_FALSE(tvk::ReplacingFile::WriteWhole(planted, "x", 1, &reason));
    EXPECT_NE(reason.find(planted.string()), std::string::npos) << reason;
    EXPECT_EQ(text(document), before);
    EXPECT_TRUE(fs::is_symlink(planted));
  }
  fs::remove_all(folder);
}

}  // namespace

namespace {

// A name near the file system's limit of 255 bytes leaves no room for "<file>.tmp-<pid>": the
// temporary takes a short name beside the file, the file is replaced in place, and what a
// killed writer leaves under that short name still goes at the next start.
TEST(ReplacingFile, ANameNearTheLimitIsReplacedInPlace)
{
  UseFreshConfigHome();
  const fs::path folder = fs::absolute("long-name-work");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / (std::string(236, 'n') + ".tvkasm");  // 243 bytes
  ASSERT_EQ(file.filename().string().size(), 243u);
  for (const std::string bytes : {"first\n", "second, longer\n"}) {
    std::string reason;
    ASSERT_TRUE(tvk::ReplacingFile::WriteWhole(file, bytes.data(), bytes.size(), &reason)) << reason;
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    tvk::ReplacingFile writer(file);
    if (!writer.Create() || writer.TemporaryPath().filename().string().size() > 255) ::_exit(1);
    ::kill(::getpid(), SIGKILL);  // killed with its temporary written
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
  tvk::ReplacingFile::RemoveAbandonedTemporaries();
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// A file replaced keeps its permissions (a private file stays private); a new file gets those
// a new file gets.
TEST(ReplacingFile, AReplacedFileKeepsItsPermissions)
{
  UseFreshConfigHome();
  const fs::path folder = fs::absolute("permissions-work");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string bytes = "saved again\n";
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}}) {
    const fs::path file = folder / ("kept-" + std::to_string(mode) + ".tvkasm");
    std::ofstream(file) << "first\n";
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    std::string reason;
    ASSERT_TRUE(tvk::ReplacingFile::WriteWhole(file, bytes.data(), bytes.size(), &reason)) << reason;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode) << file;
  }
  const mode_t mask = ::umask(022);
  const fs::path fresh = folder / "new.tvkasm";
  std::string reason;
  ASSERT_TRUE(tvk::ReplacingFile::WriteWhole(fresh, bytes.data(), bytes.size(), &reason)) << reason;
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, mode_t{0644});
}

// A link standing where the temporary goes, put there by another user of the folder, is not
// written through: the file it names stays as it was, and the file is replaced all the same.
TEST(ReplacingFile, ALinkAtTheTemporarysNameIsNotFollowed)
{
  UseFreshConfigHome();
  const fs::path folder = fs::absolute("link-work");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path victim = folder / "victim", file = folder / "four-bar.tvkasm";
  std::ofstream(victim) << "kept\n";
  fs::create_symlink(victim, folder / ("four-bar.tvkasm.tmp-" + std::to_string(::getpid())));
  const std::string bytes = "saved\n";
  std::string reason;
  ASSERT_TRUE(tvk::ReplacingFile::WriteWhole(file, bytes.data(), bytes.size(), &reason)) << reason;
  std::ifstream in(victim, std::ios::binary), saved(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept\n");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), bytes);
  EXPECT_FALSE(fs::is_symlink(file));
}

// A study folder a save stopped naming, listed with the assembly as the keeper that drops it:
// left by a killed process, the next start removes it once the assembly was written after the
// listing (the save was complete), and leaves it while the assembly is the one that names it.
TEST(Temporaries, AFolderASaveStoppedNamingGoesOnceTheSaveWroteItsFile)
{
  UseFreshConfigHome();
  const fs::path folder = fs::absolute("dropped-work");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const struct {
    const char* study;
    const char* assembly;
    bool written;  // the assembly written after the listing
  } cases[] = {{"{0001-aaaa}", "ecrit.tvkasm", true}, {"{0002-bbbb}", "pas-ecrit.tvkasm", false}};
  for (const auto& c : cases) {
    fs::create_directories(folder / c.study);
    std::ofstream(folder / c.study / "etude.trs") << "résultats";
    std::ofstream(folder / c.assembly) << "avant";
    // Written well before the listing: file times tick coarsely.
    fs::last_write_time(folder / c.assembly, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    static tvk::TemporaryListing listings[2];
    for (int i = 0; i < 2; ++i) {
      listings[i].List(folder / cases[i].study, folder / cases[i].assembly, tvk::TemporaryListing::Keeper::kDropsIt);
      if (cases[i].written) std::ofstream(folder / cases[i].assembly) << "après";
    }
    ::kill(::getpid(), SIGKILL);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  tvk::ReplacingFile::RemoveAbandonedTemporaries();
  for (const auto& c : cases) EXPECT_EQ(fs::exists(folder / c.study), !c.written) << c.study;
  fs::remove_all(folder);
}

// A copy past the file-size limit says so, as a full disk does, and leaves the file it was
// to replace byte for byte, with no temporary beside it; within the limit, the copy is whole.
TEST(ReplacingFile, ACopyPastTheFileSizeLimitSaysSoAndLeavesTheFileAsItWas)
{
  UseFreshConfigHome();
  const fs::path folder = fs::absolute("copy-work");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const auto text = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // A result file several times the limit, so that the copy stops within it.
  constexpr rlim_t kLimit = 4096;
  std::string results;
  for (int i = 0; results.size() < 6 * kLimit; ++i) results += "position " + std::to_string(i) + "\n";
  const fs::path source = folder / "etude.trs", earlier = folder / "copie.trs", fresh = folder / "neuve.trs";
  std::ofstream(source, std::ios::binary) << results;
  std::ofstream(earlier, std::ios::binary) << "résultats d'avant";
  for (const fs::path& target : {earlier, fresh}) {
    const bool existed = fs::exists(target);
    const std::string before = existed ? text(target) : std::string();
    std::string reason;
    {
      const FileSizeLimit limit(kLimit);
      EXPECT_FALSE(tvk::ReplacingFile::CopyWhole(source, target, &reason)) << target;
    }
    EXPECT_EQ(reason, "fichier trop volumineux") << target;
    EXPECT_EQ(fs::exists(target), existed) << target;
    if (existed) {
      EXPECT_EQ(text(target), before);
    }
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"copie.trs", "etude.trs"}));
  std::string reason;
  ASSERT_TRUE(tvk::ReplacingFile::CopyWhole(source, earlier, &reason)) << reason;
  EXPECT_EQ(text(earlier), results);
  EXPECT_FALSE(tvk::ReplacingFile::CopyWhole(folder / "absente.trs", fresh, &reason));
  EXPECT_EQ(reason, "dossier introuvable");
  EXPECT_FALSE(fs::exists(fresh));
  fs::remove_all(folder);
}

}  // namespace
