// The export of a mechanism to Velkora as the command runs it: the study's conditions read,
// the file and quality confirmed by the user, the file written beside its target and renamed
// into place, the quality remembered.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CTvkVorta;

namespace torvik_10102006 {

class CMechanism;

class CVelkoraExport {
 public:
  static const wchar_t* const kNoConditionsText;  ///< "Les conditions initiales du calcul n'ont pas encore été définies !"
  static const wchar_t* const kCreateErrorText;   ///< "Erreur lors de la création du fichier d'exportation !"
  /// The user setting (4 bytes) under the options key that keeps the last quality.
  static const wchar_t* const kQualityValue;  ///< "qualité polygonalisation export"
  /// The quality when none was kept, and its range.
  static constexpr int kDefaultQuality = 100;
  static constexpr int kLowestQuality = 0;
  static constexpr int kHighestQuality = 100;

  /// Asks the user for the file and the quality, both given as proposed and changed in place;
  /// false when the user cancels.
  using Chooser = std::function<bool(std::wstring& path, int& quality)>;
  /// Seconds since 1970.
  using Clock = std::function<std::int64_t()>;

  /// The clock by default is the system's.
  CVelkoraExport(CMechanism& mechanism, Chooser chooser, Clock clock = {});

  /// The command: the solver bridge over the study folder (nothing when it is not ready);
  /// the study's conditions, else the message kNoConditionsText; the chooser, with the
  /// assembly's folder + base name + ".tdf" and the kept quality; then a temporary file
  /// beside the target (kCreateErrorText when it cannot be made: nothing written, nothing
  /// kept), the quality kept, the file written and renamed onto the target. A failure while
  /// writing leaves an earlier target as it was. True when the file was written.
  bool Run();

  /// The kept quality within [0, 100]; kDefaultQuality when none is kept or it is not 4 bytes.
  static int ReadQuality();
  static bool WriteQuality(int quality);
  /// The file proposed: the assembly's folder, the base name of the study files, ".tdf".
  std::wstring ProposedPath() const;

 private:
  bool WriteFile(const std::wstring& target, int quality, CTvkVorta& bridge);

  CMechanism& m_mechanism;
  Chooser m_chooser;
  Clock m_clock;
};

}  // namespace torvik_10102006
