// Putting a refused study file aside: a name that takes no other file's place, a move in the
// folder read and a copy beside the saved file.
#include "addin/bridge/study_file_aside.h"

#include "platform/files/replacing_file.h"
#include "platform/texts/encoding.h"

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace torvik_10102006 {

namespace {

std::string Bytes(const fs::path& file)
{
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

fs::path AsideName(const fs::path& folder, const fs::path& refused)
{
  const std::string bytes = Bytes(refused);
  const std::wstring stem = tvk::PathText(refused.stem()) + L"-refusé";
  for (int n = 1;; ++n) {
    const fs::path candidate = folder / tvk::WidePath(stem + (n == 1 ? L"" : L"-" + std::to_wstring(n)) + L".vsc");
    std::error_code error;
    if (!fs::exists(candidate, error) || Bytes(candidate) == bytes) return candidate;
  }
}

StudyFileAside PutStudyFileAside(const fs::path& read, const fs::path& savedFolder)
{
  StudyFileAside result;
  const bool saved = !savedFolder.empty() && savedFolder != read.parent_path();
  result.shown = tvk::PathText(saved ? savedFolder / read.filename() : read);
  std::error_code error;
  if (!fs::is_regular_file(read, error)) return result;
  fs::path kept;
  if (saved) {
    kept = AsideName(savedFolder, read);
    std::string reason;
    const std::string bytes = Bytes(read);
    // Whole or not at all: a copy cut short (a full disk) would take the aside name.
    if (!fs::exists(kept, error) && !tvk::ReplacingFile::WriteWhole(kept, bytes.data(), bytes.size(), &reason)) {
      result.failure = L"impossible d'écrire " + tvk::PathText(kept) + L" : " + tvk::Utf8ToWide(reason) + L".";
      return result;
    }
  }
  const fs::path moved = AsideName(read.parent_path(), read);
  if (fs::exists(moved, error)) {
    fs::remove(read, error);  // the same bytes are kept there already
  } else {
    fs::rename(read, moved, error);
  }
  if (error) return result;
  result.aside = tvk::PathText(saved ? kept : moved);
  return result;
}

}  // namespace torvik_10102006
