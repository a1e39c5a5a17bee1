// The add-in's bridge to the solver library: loading it, handing the mechanism over and
// asking it about the mechanism's structure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "addin/bridge/library_loader.h"
#include "vorta64.h"

namespace torvik_10102006 {
class CMechanism;
}

/// Texts of the bridge's message boxes.
std::wstring SolverNotFoundText();  ///< "Le fichier libvorta64.so est introuvable !"
std::wstring SolverDamagedText();   ///< "Le fichier libvorta64.so est endommagé !"
std::wstring SolverVersionText();   ///< "Version incorrecte du fichier libvorta64.so"
inline constexpr const wchar_t* kSolverModuleText = L"Version du module de Calcul incorrecte !!!";
inline constexpr const wchar_t* kIsostaticText = L"Le mécanisme est isostatique\nCette analyse est inutile";

/// One bridge serves one mechanism for one operation. It is ready once the library was
/// accepted and `init_donnees` called; an unready bridge's operations give false or 0.
class CTvkVorta {
 public:
  /// Loads the solver from the installation folder and initialises it with that folder, the
  /// study folder and the base name (by default the document's folder and the mechanism's
  /// name from the model context).
  explicit CTvkVorta(torvik_10102006::CMechanism* mechanism, const std::string& studyFolder = {},
                     const std::wstring& baseName = {});
  /// Frees every registered curve, ends the solver's data and unloads it.
  virtual ~CTvkVorta();
  CTvkVorta(const CTvkVorta&) = delete;
  CTvkVorta& operator=(const CTvkVorta&) = delete;

  bool IsReady() const { return m_ready; }
  void* GetModule() const { return m_loader ? m_loader->GetModule() : nullptr; }

  bool ResetModel();
  /// Calls an export without argument; true when it returns >= 0.
  bool CallSolver(const char* name);
  bool AnalysePreliminaire(analyse_struct& record);
  /// Hands the callbacks and every active part, link and load to the solver. A refused
  /// object or a solver refusal fails the transfer with a message naming the object.
  bool TransferModel();
  /// With run: the search's solution count. Without: the hyperstatism degree (0 shows the
  /// isostatic message).
  int AnalyseHyperstatism(const std::int32_t* parameters, int count, bool run);
  /// Transfers the model and counts its chains; 1 when counted, 0 otherwise.
  int GetChainCounts(int& open, int& closed);
  /// The 1-based link numbers of chain index (0-based: the closed chains first), sized from
  /// the solver's length query; the count, or -1.
  int GetSimpleStructure(int index, std::vector<std::int32_t>& links);

 private:
  void* Export(const char* name) const;
  void Message(const std::wstring& text) const;

  torvik_10102006::CMechanism* m_mechanism;
  std::unique_ptr<CLibraryLoader> m_loader;
  bool m_ready = false;
  analyse_struct m_analysis{};
};
