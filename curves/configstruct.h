// The curve manager's display options: colours, pen styles, marker, decimals, min/max and
// zoom switches and the thirteen display units, kept in the settings store and ".cfg" files.
#pragma once

#include <cstdint>
#include <string>

class CArchive;
class CKey;

/// A colour as the options keep it: 0x00BBGGRR.
using COLORREF = std::uint32_t;

/// The display options record.
///
/// In the settings store (key: the options key + "\Curvano") every number is a 4-byte
/// binary value named as its field and every unit a string value named as its quantity. In a
/// ".cfg" file (an archive) the stamp 0x27032005, the 19 numbers and the 13 units follow each
/// other; files stamped 0x27032003 and 0x27032004 are read too.
///
/// A number outside its range (colours 0 to 0xFFFFFF, pen styles 0 to 3, marker shape 0 to 7,
/// marker size 1 to 6, screen decimals 1 to 3, printer and list decimals 1 to 6, switches 0 or
/// 1), from a file or the store, takes its default.
class CConfigStruct {
 public:
  /// Stamp of the current options file, and the oldest one read.
  static constexpr std::int32_t kVersion = 0x27032005;
  static constexpr std::int32_t kOldestVersion = 0x27032003;
  /// Number of display units and of numbers.
  static constexpr int kUnitCount = 13;
  static constexpr int kNumberCount = 19;

  /// Empty units; the numbers at their defaults.
  CConfigStruct();
  CConfigStruct(const CConfigStruct&) = default;
  CConfigStruct& operator=(const CConfigStruct&) = default;
  virtual ~CConfigStruct();
  bool operator==(const CConfigStruct&) const = default;

  /// Every number and unit at its default.
  void SetDefaults();
  /// Reads every value of the open key; a missing, longer than 4 bytes or out-of-range number
  /// and a missing unit take their defaults.
  void LoadFromRegistry(CKey& key);
  /// Writes the 19 numbers then the 13 units; failures are not reported.
  void SaveToRegistry(CKey& key) const;
  /// Writes the 13 units only.
  void SaveUnitsToRegistry(CKey& key) const;

  /// Stores the record into a storing archive, or loads it from a loading one. A file of
  /// another stamp is ignored (record unchanged, false); a file that ends early or is damaged
  /// is refused whole (record unchanged, false). Never throws.
  bool Serialize(CArchive& ar);
  /// The same through a file on disk; false when it cannot be opened or is refused. A saved
  /// file is replaced whole or left as it was, and never one a program holds open (the write
  /// guard's refusal); a failure gives its message, naming the file, when asked for.
  bool SaveToFile(const std::wstring& path, std::wstring* error = nullptr);
  bool LoadFromFile(const std::wstring& path);

  /// The unit of quantity index i (0 Time ... 12 Power), and its value name.
  std::wstring& Unit(int i);
  const std::wstring& Unit(int i) const;
  static const wchar_t* UnitName(int i);
  /// The number of index i in table order, and its value name.
  std::int32_t& Number(int i);
  std::int32_t Number(int i) const;
  static const wchar_t* NumberName(int i);

  // Display units, named after their quantities.
  std::wstring Time, Distance, LinearSpeed, LinearAcceleration, Angle, AngularSpeed,
      AngularAcceleration, Force, Torque, Stiffness, DamperConstant, KineticEnergy, Power;

  // Numbers, in table order.
  std::int32_t GridColor, AxisColor, MinMaxColor, CurveColor, MarkerOnColor, MarkerOffColor;
  std::int32_t GridPenStyle, AxisPenStyle, MinMaxPenStyle, CurvePenStyle;
  std::int32_t MarkerShape, MarkerSize, DecimalNumber, PrinterDecimalNumber, ListDecimalNumber;
  std::int32_t YOnly, ShowMinmax, PrintMinmax, ZoomType;

 private:
  /// Numbers outside their ranges back to their defaults.
  void ClampNumbers();
};
