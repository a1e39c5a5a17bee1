// A study of the assembly: its own mechanism, its CAD configuration, linked documents, a
// comment and an optional password; and the "Analyse" node of the tree.
#pragma once

#include "addin/services/commands.h"
#include "addin/model/mechanism.h"
#include "addin/model/tvkobject.h"

#include <memory>
#include <string>
#include <vector>

namespace tvk::cad {
class Configuration;
}

namespace torvik_10102006 {

/// The stored form of a password: two upper-case hexadecimal digits per character, of its
/// low 8 bits.
std::wstring EncodePasswordHex(const std::wstring& password);
/// The password of a stored hexadecimal text: empty for an odd length; within a pair only
/// "0"-"9" and "A"-"F" count, reading stops at the first other character.
std::wstring DecodePasswordHex(const std::wstring& hex);

class CCaseStudy : public CTvkObject {
  DECLARE_SERIAL(CCaseStudy)

 public:
  /// Named "Etude dd/mm/yyyy hh:mm:ss" after the local time; an empty mechanism owned by the
  /// study; no password; the option "handle passwords"; the active configuration of the
  /// active document.
  CCaseStudy();
  ~CCaseStudy() override;

  /// The mechanism, then (when its extended data were read) the study's header, password
  /// form and password, configuration name and linked documents, each gated on the
  /// mechanism's file version. A mechanism that failed to read ends the reading here.
  void Serialize(CArchive& ar) override;
  std::wstring& GetProperties(std::wstring& text) override;
  std::unique_ptr<CMenuModel> GetContextMenu() override;
  /// Base data, a new name, the configuration and linked documents, then the mechanism with
  /// its study files; the mechanism copy's result.
  BOOL CopyFrom(const CTvkObject& other) override;

  /// Sets the current flag; a study made current shows its configuration in the CAD
  /// document (message 2651 and the active one taken when it cannot).
  void Activate(BOOL current);
  /// Full paths of the linked documents (relative ones resolved against the assembly's
  /// folder): existing files into the first list, others into the second, skipping a path
  /// its list already holds (equal once normalised).
  void CollectLinkedDocuments(std::vector<std::wstring>& existing, std::vector<std::wstring>& missing) const;
  /// The password dialogs: set or change it on an unlocked study, unlock a locked one.
  /// TRUE when the password or the lock changed. A password with a character above U+00FF
  /// is refused: its stored form would keep only the low byte.
  BOOL EditPassword();

  CMechanism& GetMechanism() { return m_mechanism; }
  const CMechanism& GetMechanism() const { return m_mechanism; }
  const std::wstring& GetPassword() const { return m_strPassword; }
  void SetPassword(const std::wstring& password) { m_strPassword = password; }
  BOOL IsLocked() const { return m_bLocked; }
  BOOL IsCurrent() const { return m_bCurrent; }
  BOOL ArePasswordsHandled() const { return m_bHandlePasswords; }
  std::vector<std::wstring>& GetLinkedDocuments() { return m_linkedDocuments; }
  /// The configuration's name ("" without one).
  std::wstring GetConfigurationName() const;
  /// Associates the document's configuration of that name; FALSE when it has none.
  BOOL SetConfiguration(const std::wstring& name);
  /// What the study menu depends on in the tree: the number of studies and whether the
  /// structure graph window is open.
  void SetTreeState(int studyCount, bool graphOpen)
  {
    m_nStudiesInTree = studyCount;
    m_bGraphOpen = graphOpen;
  }

  /// The tree's state overlay of the study: 2 with error flags, 5 while locked by its
  /// password, else 1 (the icon manager's numbering).
  int GetStateOverlay() const { return m_wErrors != 0 ? 2 : m_bLocked ? kLockedOverlay : 1; }
  static constexpr int kLockedOverlay = 5;

  /// The study name of a local time: "Etude %02d/%02d/%d %02d:%02d:%02d".
  static std::wstring NameForTime(std::int64_t seconds);

 private:
  std::shared_ptr<tvk::cad::Configuration> m_configuration;
  std::wstring m_strConfigurationName;  ///< the name read when no document could resolve it
  std::vector<std::wstring> m_linkedDocuments;
  CMechanism m_mechanism;
  std::wstring m_strPassword;
  BOOL m_bLocked = FALSE;
  BOOL m_bCurrent = FALSE;
  BOOL m_bHandlePasswords = FALSE;
  int m_nStudiesInTree = 1;
  bool m_bGraphOpen = false;
};

/// The "Analyse" node: the structure graph, the hyperstatism assistant and the calculation.
class CAnalyse : public CTvkObject {
 public:
  CAnalyse();
  BOOL CanRename() override { return 0; }
  std::unique_ptr<CMenuModel> GetContextMenu() override;
};

}  // namespace torvik_10102006
