// The model turned into the solver's fixed-layout records: parts, links and loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "vorta64.h"

class CArchive;

namespace torvik_10102006 {
class CMechanism;
class CPart;
class CLink;
class CLoad;
}  // namespace torvik_10102006

/// Packs a text into a fixed 8-bit field as Windows-1252 with its terminating zero. False,
/// with the field left all zeros, when the text does not fit (size − 1 bytes at most) or
/// holds a character the code page lacks or a zero: a text is never cut or reduced.
bool PackText(const std::wstring& text, char* field, std::size_t size);
/// A folder packed as the file system spells it (bytes as they are); same refusals.
bool PackPath(const std::string& path, char* field, std::size_t size);

/// Translates model objects for the solver. Link numbers are those of the solver: 1-based
/// among the active links of the mechanism, in collection order.
class CTvkVortaTranslator {
 public:
  explicit CTvkVortaTranslator(torvik_10102006::CMechanism* mechanism = nullptr);
  virtual ~CTvkVortaTranslator() = default;

  /// Fill a record cleared by the caller; false when the object cannot be expressed, with
  /// the reason in `GetError` (naming the object and its kind).
  bool TranslatePart(torvik_10102006::CPart& part, piece_struct& record);
  bool TranslateLink(torvik_10102006::CLink& link, liaison_struct& record);
  bool TranslateLoad(torvik_10102006::CLoad& load, effort_struct& record);

  /// Translate into a cleared record and write its fields to the archive in the export
  /// order; a failed translation writes nothing and gives false.
  bool WritePart(torvik_10102006::CPart& part, CArchive& archive);
  bool WriteLink(torvik_10102006::CLink& link, CArchive& archive);
  bool WriteLoad(torvik_10102006::CLoad& load, CArchive& archive);

  /// The solver joint code of a link type, or -1 when the type has none.
  static int JointCode(int linkType);
  /// The solver kind and mode of a load type; false for a type sent by name only.
  static bool LoadKind(int loadType, int& kind, int& mode);
  /// The solver number of a link named so (1-based among active links), 0 when none.
  int LinkNumber(const std::wstring& name) const;
  /// The 32-bit context of a cam link: its place in the link collection + 1.
  int LinkHandle(const torvik_10102006::CLink& link) const;

  /// Cam contact callback placed in cam link records: the context is a link handle.
  static std::int32_t CamContactCallback(std::int32_t context, void* block);

  const std::wstring& GetError() const { return m_error; }

 private:
  bool Fail(const std::wstring& object, const std::wstring& kind, const std::wstring& why);

  torvik_10102006::CMechanism* m_mechanism;
  std::wstring m_error;
};
