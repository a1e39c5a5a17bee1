// The static helpers every library uses: number formatting and the two tolerances, the
// product's settings paths, small string and file helpers, process start and help calls.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

/// Map from an object address to a 16-bit number, and an array of addresses (the
/// framework's CMapPtrToWord and CPtrArray).
using CMapPtrToWord = std::unordered_map<void*, std::uint16_t>;
using CPtrArray = std::vector<void*>;

class QWidget;
struct QMetaObject;

/// Static helpers; no instance data.
class CUtility {
 public:
  virtual ~CUtility();

  /// When p >= 0 it becomes the display precision (initially 6); returns the previous one.
  static int SetPrecision(int p);
  /// The display precision.
  static int GetPrecision();
  /// tol = 0.6 x 10^-precision (6e-7 at precision 6), the tolerance for equality within
  /// the display precision; returns tol.
  static double GetPrecision(double& tol);
  /// 1e-20, the tiny value of null tests.
  static double GetTinyValue();
  /// s = x in left-justified scientific notation with precision decimals, padded with
  /// blanks to precision + 9 characters (printf "%-*.*e"); always with a decimal point,
  /// whatever the process locale; returns s.
  static std::wstring& DoubleToCString(double x, std::wstring& s);
  /// x unchanged.
  static double Truncate(double x);

  /// A message box through the message service. type holds the framework's MB_* codes;
  /// returns the ID* code of the button chosen.
  static int MessageBoxW(const std::wstring& text, const std::wstring& caption, std::uint32_t type);

  /// array = the keys of map ordered by their values: each key is put at the index of its
  /// value, then the empty slots are removed.
  static void MapToOrderedArray(const CMapPtrToWord& map, CPtrArray& array);
  /// to = a copy of from.
  static void CopyMap(const CMapPtrToWord& from, CMapPtrToWord& to);
  /// Each character of s cut to its low 8 bits, then a 0; buffer must hold s.size() + 1.
  static char* Copy(char* buffer, const std::wstring& s);
  /// The characters of s, then a 0; buffer must hold s.size() + 1.
  static wchar_t* TCopy(wchar_t* buffer, const std::wstring& s);
  /// Removes leading and trailing white space; returns s.
  static std::wstring& StripBlanks(std::wstring& s);
  /// The run of decimal digits that ends s ("Pivot12" gives "12"; none gives "").
  static std::wstring GetEndNum(const std::wstring& s);
  /// When c occurs in s, s becomes what precedes its last occurrence; returns s.
  static std::wstring& TrimRightFromRight(std::wstring& s, wchar_t c);

  /// True when a file or folder matches the path; the last component may hold the
  /// wildcards * and ?.
  static bool DoesFileExist(const std::wstring& path);
  /// Deletes the file unless its status cannot be read, it is read-only (no write
  /// permission for its owner) or it is a folder; true when it was deleted.
  static bool RemoveFile(const std::wstring& path);

  /// The nearest ancestor of w (by parent widget, a dialog's owner included) whose class is c
  /// or derives from it (c is a class's staticMetaObject); null when there is none, or when w
  /// or c is null. w itself is not considered. Defined in libstavelo_ui (Stavelo's windows).
  static QWidget* GetParent(QWidget* w, const QMetaObject* c);

  /// Starts the command line (a program and its arguments, split by the Windows quoting
  /// rules) as a new process, with an argument vector and no shell, and does not wait for
  /// it; true when it was started; false for a null or empty command line. show (the
  /// window's show state) has no counterpart here and is ignored.
  static bool ExecApp(const wchar_t* commandLine, std::uint16_t show);

  /// Windows version tests, answered for the version this system reports (6.2): 5.0; 5.1 to
  /// 5.65535; above 5.0; 6.0; 6.1; 6.2.
  static bool IsWin2000();
  static bool IsWinXP();
  static bool IsWinXPorLater();
  static bool IsWinVista();
  static bool IsWinSeven();
  static bool IsWinEight();

  /// "Software\Brano\Torvik SolidWorks", user scope.
  static std::wstring GetProductKey();
  /// "Software\Brano\Torvik SolidWorks\Options", user scope.
  static std::wstring GetOptionKey();
  /// v = the product key's "Current Version" (empty when missing); false when the key
  /// does not exist.
  static bool GetCurrentVersion(std::wstring& v);
  /// out = the value name of the installation key "<product key>\<version>\Home" (machine
  /// scope; "DLLPath" the libraries and help, "Support" the support files), empty when
  /// missing; false, out untouched, when either key does not exist.
  static bool GetCurrentPath(const std::wstring& name, std::wstring& out);

  /// Help by topic from the help file (default "tvksolid.hlp") in the "DLLPath" folder.
  static bool OnHelp(const wchar_t* topic, const wchar_t* file = nullptr);
  /// HTML help by context number from the help file (default "dorsel.chm") in the
  /// "DLLPath" folder.
  static bool OnHelp(std::uint32_t id, const wchar_t* file = nullptr);

 private:
  static int s_precision;
};
