// The global options of the add-in: one record per user, read from and written to the
// settings key "Software\Brano\Torvik SolidWorks\Options" with the same value names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace torvik_10102006 {

/// The option record. Numbers are stored as binary values of the field's width (4 bytes
/// for an int32 or a colour, 8 for a double), the material as a string.
struct COptionsData {
  std::int32_t repeatAdd;
  std::int32_t autoMassDefault;
  std::int32_t nameFromComponentDefault;
  std::wstring material;
  std::int32_t externalTangency;
  double helixAngle;
  double wormHelixAngle;
  double pressureAngle;
  std::int32_t rightHandHelix;
  double wheelRadius;
  double pinionRadius;
  std::int32_t rightHandThread;
  double threadPitch;
  std::int32_t detectPivots;
  std::int32_t detectSliders;
  std::int32_t createGears;
  double symbolSize;
  std::uint32_t partColour;
  std::uint32_t linkColour;
  std::uint32_t loadColour;
  std::uint32_t frameColour;
  std::uint32_t trajectoryColour;
  std::uint32_t fieldColour;
  std::uint32_t resultantColour;
  std::uint32_t momentColour;
  std::uint32_t centralAxisColour;
  std::uint32_t chainColour;
  std::uint32_t temporaryColour;
  std::int32_t isolatedPartAlone;
  std::int32_t simulationVsTime;
  std::int32_t showComments;
  std::int32_t showFlexibleWire;
  std::int32_t defragBeforeArchive;
  std::int32_t convertHiddenParts;
  std::int32_t regenOnPositionChange;
  std::int32_t positionLimit1;
  std::int32_t positionLimit2;
  std::int32_t positionLimit3;
  std::int32_t resultIncrement1;
  std::int32_t resultIncrement2;
  std::int32_t resultIncrement3;

  /// The factory values.
  COptionsData() { SetDefaults(); }
  void SetDefaults();
  void CopyFrom(const COptionsData& other) { *this = other; }
};

/// One entry of the option table: the stored value name and the field.
struct OptionField {
  enum class Type { Int32, Colour, Double, String };
  const wchar_t* valueName;
  Type type;
  void* (*field)(COptionsData& data);  ///< the field in a record
};

/// The option table, in the order of storage.
const OptionField* OptionTable(std::size_t& count);

/// The process-wide holder of the option record.
class COptions {
 public:
  COptions();
  virtual ~COptions();

  static COptionsData& GetData();
  /// Reads every value of the table from the key when it exists. A missing value, or one
  /// longer than the field, leaves the field; a shorter one overwrites its first bytes.
  static void Load();
  /// Writes every value of the table, creating the key when missing.
  static void Save();

  /// The fields' current values.
  static int GetRepeatAdd() { return GetData().repeatAdd; }
  static int GetAutoMassDefault() { return GetData().autoMassDefault; }
  static int GetNameFromComponentDefault() { return GetData().nameFromComponentDefault; }
  static const std::wstring& GetMaterial() { return GetData().material; }
  static int GetExternalTangency() { return GetData().externalTangency; }
  static double GetHelixAngle() { return GetData().helixAngle; }
  static double GetWormHelixAngle() { return GetData().wormHelixAngle; }
  static double GetPressureAngle() { return GetData().pressureAngle; }
  static int GetRightHandHelix() { return GetData().rightHandHelix; }
  static double GetWheelRadius() { return GetData().wheelRadius; }
  static double GetPinionRadius() { return GetData().pinionRadius; }
  static int GetRightHandThread() { return GetData().rightHandThread; }
  static double GetThreadPitch() { return GetData().threadPitch; }
  static int GetDetectPivots() { return GetData().detectPivots; }
  static int GetDetectSliders() { return GetData().detectSliders; }
  static int GetCreateGears() { return GetData().createGears; }
  static double GetSymbolSize() { return GetData().symbolSize; }
  static std::uint32_t GetPartColour() { return GetData().partColour; }
  static std::uint32_t GetLinkColour() { return GetData().linkColour; }
  static std::uint32_t GetLoadColour() { return GetData().loadColour; }
  static std::uint32_t GetFrameColour() { return GetData().frameColour; }
  static std::uint32_t GetTrajectoryColour() { return GetData().trajectoryColour; }
  static std::uint32_t GetFieldColour() { return GetData().fieldColour; }
  static std::uint32_t GetResultantColour() { return GetData().resultantColour; }
  static std::uint32_t GetMomentColour() { return GetData().momentColour; }
  static std::uint32_t GetCentralAxisColour() { return GetData().centralAxisColour; }
  static std::uint32_t GetChainColour() { return GetData().chainColour; }
  static std::uint32_t GetTemporaryColour() { return GetData().temporaryColour; }
  static int GetIsolatedPartAlone() { return GetData().isolatedPartAlone; }
  static int GetSimulationVsTime() { return GetData().simulationVsTime; }
  static int GetShowComments() { return GetData().showComments; }
  static int GetShowFlexibleWire() { return GetData().showFlexibleWire; }
  static int GetDefragBeforeArchive() { return GetData().defragBeforeArchive; }
  static int GetConvertHiddenParts() { return GetData().convertHiddenParts; }
  static int GetRegenOnPositionChange() { return GetData().regenOnPositionChange; }
  static int GetPositionLimit1() { return GetData().positionLimit1; }
  static int GetPositionLimit2() { return GetData().positionLimit2; }
  static int GetPositionLimit3() { return GetData().positionLimit3; }
  static int GetResultIncrement1() { return GetData().resultIncrement1; }
  static int GetResultIncrement2() { return GetData().resultIncrement2; }
  static int GetResultIncrement3() { return GetData().resultIncrement3; }

 private:
  std::unique_ptr<COptionsData> m_pData;
};

}  // namespace torvik_10102006
