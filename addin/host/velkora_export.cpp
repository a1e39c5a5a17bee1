// The export command to Velkora: conditions, the user's choice, the file written through a
// temporary file in the target's folder.
#include "addin/host/velkora_export.h"
#include "platform/files/replacing_file.h"
#include "platform/files/write_guard.h"
#include "platform/texts/encoding.h"

#include "addin/bridge/analyze_condition.h"
#include "addin/bridge/translator.h"
#include "addin/bridge/vorta.h"
#include "addin/services/model_context.h"
#include "addin/model/export_items.h"
#include "addin/model/mechanism.h"
#include "platform/settings/settings.h"
#include "shared/utility/utility.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace torvik_10102006 {

const wchar_t* const CVelkoraExport::kNoConditionsText =
    L"Les conditions initiales du calcul n'ont pas encore été définies !";
const wchar_t* const CVelkoraExport::kCreateErrorText = L"Erreur lors de la création du fichier d'exportation !";
const wchar_t* const CVelkoraExport::kQualityValue = L"qualité polygonalisation export";

namespace {

// The solver records through the bridge's translator, the study record from its conditions.
class CBridgeRecords : public IExportRecords {
 public:
  CBridgeRecords(CMechanism& mechanism, CTvkAnalyzeCondition& condition)
      : m_translator(&mechanism), m_condition(condition)
  {
  }
  bool WritePart(CPart& part, CArchive& archive) override { return m_translator.WritePart(part, archive); }
  bool WriteLink(CLink& link, CArchive& archive) override { return m_translator.WriteLink(link, archive); }
  bool WriteLoad(CLoad& load, CArchive& archive) override { return m_translator.WriteLoad(load, archive); }
  void WriteStudy(CArchive& archive) override { m_condition.SerializeStudy(archive, *m_condition.GetCurrentStudy()); }

 private:
  CTvkVortaTranslator m_translator;
  CTvkAnalyzeCondition& m_condition;
};

// The conditions hold a current study within their studies.
bool HasCurrentStudy(CTvkAnalyzeCondition& condition)
{
  const int index = condition.GetCurrentStudyIndex();
  return index >= 0 && index < condition.GetStudyCount() && condition.GetCurrentStudy() != nullptr;
}

// The permissions a new file gets from the process's mask, never executable.
fs::perms NewFilePermissions()
{
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<fs::perms>(0666 & ~mask);
}

std::int64_t SystemClock() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace

CVelkoraExport::CVelkoraExport(CMechanism& mechanism, Chooser chooser, Clock clock)
    : m_mechanism(mechanism), m_chooser(std::move(chooser)), m_clock(clock ? std::move(clock) : Clock(SystemClock))
{
}

int CVelkoraExport::ReadQuality()
{
  using tvk::settings::Scope;
  const auto bytes = tvk::settings::GetBinary(Scope::User, CUtility::GetOptionKey(), kQualityValue);
  if (!bytes || bytes->size() != 4) return kDefaultQuality;
  const auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>((*bytes)[0]) |
                                               static_cast<std::uint32_t>((*bytes)[1]) << 8 |
                                               static_cast<std::uint32_t>((*bytes)[2]) << 16 |
                                               static_cast<std::uint32_t>((*bytes)[3]) << 24);
  return std::clamp(value, kLowestQuality, kHighestQuality);
}

bool CVelkoraExport::WriteQuality(int quality)
{
  using tvk::settings::Scope;
  const auto value = static_cast<std::uint32_t>(quality);
  const std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  return tvk::settings::SetBinary(Scope::User, CUtility::GetOptionKey(), kQualityValue, bytes);
}

std::wstring CVelkoraExport::ProposedPath() const
{
  std::wstring folder, baseName;
  if (!m_mechanism.GetStudyFolder(folder, baseName)) return {};
  return tvk::PathText(tvk::WidePath(folder).parent_path() / tvk::WidePath(baseName + L".tdf"));
}

bool CVelkoraExport::Run()
{
  std::wstring folder, baseName;
  if (!m_mechanism.GetStudyFolder(folder, baseName)) return false;
  CTvkVorta bridge(&m_mechanism, tvk::WideToUtf8(folder), baseName);
  if (!bridge.IsReady()) return false;
  CTvkAnalyzeCondition* condition = bridge.LoadConditions() ? bridge.GetCondition() : nullptr;
  if (condition == nullptr || !HasCurrentStudy(*condition)) {
    CurrentModelContext().ShowMessage(kNoConditionsText, tvk::ui::MessageIcon::Warning);
    return false;
  }
  std::wstring path = ProposedPath();
  int quality = ReadQuality();
  if (!m_chooser || !m_chooser(path, quality) || path.empty()) return false;
  return WriteFile(path, std::clamp(quality, kLowestQuality, kHighestQuality), bridge);
}

bool CVelkoraExport::WriteFile(const std::wstring& target, int quality, CTvkVorta& bridge)
{
  // A symbolic link at the target's place is written through: the file it points to takes the
  // export and the link stays.
  if (const std::wstring refusal = tvk::WriteRefusal(tvk::WidePath(target)); !refusal.empty()) {
    CurrentModelContext().ShowMessage(refusal, tvk::ui::MessageIcon::Error);
    return false;
  }
  std::string linkError;
  const fs::path targetPath = tvk::WritingDestination(tvk::WidePath(target), &linkError);
  if (targetPath.empty()) {
    CurrentModelContext().ShowMessage(kCreateErrorText + (L"\n" + target) + L" : " + tvk::Utf8ToWide(linkError),
                                      tvk::ui::MessageIcon::Error);
    return false;
  }
  const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : fs::path(".");
  // The file is written under a unique name beside the target and renamed onto it once
  // complete: a failure never leaves a damaged or truncated target.
  tvk::TemporaryListing listing;  // a killed export's file goes at the next start
  // Six letters follow the prefix: a name near the file system's limit takes a short one.
  constexpr std::size_t kMaxNameBytes = 255, kRandomLetters = 6;
  std::string prefix = ".";
  prefix += targetPath.filename().string();
  prefix += '.';
  if (prefix.size() + kRandomLetters > kMaxNameBytes) prefix = ".tvkexport.";
  // « Erreur lors de la création du fichier d'exportation ! », the file and the system's reason.
  const auto refuse = [&](int error) {
    CurrentModelContext().ShowMessage(kCreateErrorText + (L"\n" + target) +
                                          (error != 0 ? L" : " + tvk::Utf8ToWide(tvk::FileErrorReason(error)) : L""),
                                      tvk::ui::MessageIcon::Error);
    return false;
  };
  const std::string temporary = tvk::CreateListedTemporary(folder, prefix, listing).string();
  if (temporary.empty()) return refuse(errno);
  WriteQuality(quality);
  bool written = false;
  int error = 0;
  errno = 0;
  try {
    CFile file;
    if (file.Open(temporary, CFile::modeCreate | CFile::modeWrite)) {
      {
        CArchive ar(file, CArchive::store);
        CBridgeRecords records(m_mechanism, *bridge.GetCondition());
        m_mechanism.WriteExport(ar, records, m_clock(), quality);
      }
      file.Close();
      fs::permissions(temporary, NewFilePermissions());
      fs::rename(temporary, targetPath);
      written = true;
    }
    error = errno;
  } catch (const fs::filesystem_error& failure) {
    error = failure.code().value();
  } catch (const std::exception&) {
    error = errno;  // the failed write's or close's
  }
  if (!written) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    refuse(error);
  }
  return written;
}

}  // namespace torvik_10102006
