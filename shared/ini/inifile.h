// An INI file read once into memory and queried with the three profile calls, so that
// repeated queries do not reopen the file; changes rewrite the whole file.
#pragma once

#include "shared/text/textfile.h"

#include <cstdint>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

/// One line of a section: key and value exactly as written around the first "=" (no blanks
/// trimmed), or a comment line kept so that it is written back.
class CRecord {
 public:
  CRecord(std::wstring key, std::wstring value, bool comment = false);
  virtual ~CRecord();

  std::wstring m_key;
  std::wstring m_value;  ///< for a comment, the whole line
  bool m_comment;
};

/// A named section: its records in file order.
class CSection {
 public:
  explicit CSection(std::wstring name);
  virtual ~CSection();

  /// The first record of that key (case ignored, comments skipped), or null.
  CRecord* FindRecord(const std::wstring& key) const;

  std::vector<std::unique_ptr<CRecord>> m_records;
  std::wstring m_name;
};

/// The image of one INI file.
///
/// Syntax, after removing leading tabs and blanks: empty lines are ignored; ";" starts a
/// comment; "[" starts a section, named by the rest of the line with all its leading "[" and
/// trailing "]" removed (so "[B]  " names the section "B]  "); any other
/// line is a record, key before the first "=" and value after it (no "=": empty key, whole
/// line as value). Names compare without regard to case and the first match wins. Comments
/// and the lines before the first section are kept and written back. Files are read as
/// Windows-1252 unless they start with a UTF-8 or UTF-16 byte-order mark, and are written
/// back in the encoding they were read in, with CR LF line ends. The blank lines and blanks
/// that open a file are written back as they were read, so that a Windows-1252 file whose
/// text starts, after them, with the characters of a byte-order mark ("\u00FF\u00FE" or
/// "\u00EF\u00BB\u00BF") is still read as Windows-1252 the next time.
class CIniFile {
 public:
  /// The file error a failed save raises: the file and why (French).
  class SaveError : public std::runtime_error {
   public:
    SaveError(std::wstring path, std::wstring reason);
    const std::wstring& Path() const { return m_path; }
    const std::wstring& Reason() const { return m_reason; }
    /// "Impossible d'écrire le fichier <path> : <reason>".
    std::wstring Message() const;

   private:
    std::wstring m_path;
    std::wstring m_reason;
  };

  /// The most characters a name list may take, each name's terminator and the final one
  /// included: the work string the lists are built in.
  static constexpr std::size_t kNameListChars = 5120;

  /// An empty image with an empty path.
  CIniFile();
  /// `SetName` (name).
  explicit CIniFile(const std::wstring& name);
  virtual ~CIniFile();
  CIniFile(const CIniFile&) = delete;
  CIniFile& operator=(const CIniFile&) = delete;

  /// Sets the path and loads the file into the image (added to what it holds). A name
  /// without a folder separator lies in the configuration folder, which stands for the
  /// Windows folder. A file that cannot be read leaves the image as it was.
  void SetName(const std::wstring& name);
  /// The full path of the file.
  const std::wstring& GetPath() const { return m_path; }

  /// The first section of that name (case ignored), or null.
  CSection* FindSection(const std::wstring& name) const;

  /// As the Windows call: section null lists the section names, key null the keys of the
  /// section (each name followed by 0, then a final 0; a missing section gives ""); otherwise
  /// the key's value or the default. At most size - 1 characters and a terminating 0 are
  /// copied; returns the number of characters copied (a name list counts its final 0).
  /// Throws std::invalid_argument when a name list passes kNameListChars.
  std::uint32_t GetPrivateProfileStringW(const wchar_t* section, const wchar_t* key,
                                         const wchar_t* defaultValue, wchar_t* buffer,
                                         std::uint32_t size) const;
  /// The key's value read as a signed decimal (its leading part), or the default.
  int GetPrivateProfileIntW(const wchar_t* section, const wchar_t* key, int defaultValue) const;
  /// Sets the key's value (section and record appended when missing; a null key or value
  /// counts as empty), then rewrites the file and returns true. Throws SaveError when the
  /// file cannot be written (the image keeps the change).
  bool WritePrivateProfileStringW(const wchar_t* section, const wchar_t* key,
                                  const wchar_t* value);

 private:
  void Load();
  void Parse(const std::wstring& line);
  void Save() const;
  std::wstring SectionList() const;
  void EndSection();
  void KeepOpening(const std::vector<std::wstring>& lines);

  std::unique_ptr<CSection> m_filling;  // the section being filled while loading
  std::wstring m_path;
  std::vector<std::unique_ptr<CSection>> m_sections;
  // Records and comments met before the first section header, written back first.
  std::unique_ptr<CSection> m_preamble;
  stavelo::TextEncoding m_encoding = stavelo::TextEncoding::Windows1252;
  // The empty or blank lines that opened the file, and the blanks before its first text.
  std::vector<std::wstring> m_openingLines;
  std::wstring m_openingBlanks;
};
