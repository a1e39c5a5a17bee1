// Loading the solver, transferring the mechanism and the structure queries.
#include "addin/bridge/vorta.h"

#include "addin/bridge/analyze_condition.h"
#include "addin/bridge/graph_callback.h"
#include "addin/bridge/solver_callbacks.h"
#include "addin/model/result_file.h"
#include "addin/bridge/translator.h"
#include "addin/cad/assembly.h"
#include "addin/services/model_context.h"
#include "addin/linksloads/linkkinds.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "platform/texts/encoding.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <cstring>
#include <cwchar>

using namespace torvik_10102006;

namespace {

// Built during static initialisation, so the three text functions below give the full file name
// only once this file's globals exist.
const std::wstring kFileName = tvk::Utf8ToWide(kSolverFileName);

// Callers pass `decltype` of the header's declaration, which ties the call to the header's
// signature. A null address stays null, so each result is tested before use.
template <class F>
F As(void* address)
{
  return reinterpret_cast<F>(address);
}

// The host curve function, at an address the solver reads it from.
fonction_courbe g_curveFunction = &OnSolverCurve;

// The load that carries an elastic link to the solver: named by the link's place in the
// collection, acting between the link's parts at the origin of the frame of the first
// entity named in the link's data; null when the assembly cannot find that entity.
std::unique_ptr<CLoad> MakeElasticLoad(CLink& link, int index)
{
  auto* data = dynamic_cast<CElasticData*>(link.GetData());
  ICadAssembly* assembly = CurrentModelContext().assembly;
  if (data == nullptr || assembly == nullptr || data->GetEntityNames().empty()) return nullptr;
  std::vector<std::wstring> names{data->GetEntityNames().front()};
  std::vector<std::uint16_t> flags{1};
  std::array<double, 12> frame{};
  if (!assembly->FindFrame(names, flags, frame)) return nullptr;
  CTvkPoint3d origin;
  // The frame's twelve values end with its origin: entries 9, 10 and 11.
  origin.SetValue(frame.data() + 9);

  auto load = std::make_unique<CLoad>();
  // The kind comes first because the data fetched next must be the elastic one; any other type
  // gives null.
  load->SetKind(78, FALSE);
  auto* loadData = dynamic_cast<CElasticLoadData*>(load->GetData());
  if (loadData == nullptr) return nullptr;
  wchar_t name[32];
  // The index counts inactive links too and starts at 0, so it is not the solver's link number:
  // the fifth link gives "Elastic004".
  std::swprintf(name, 32, L"Elastic%03d", index);
  load->SetName(name);
  loadData->link = &link;
  // The load points into the link's own data instead of holding values of its own, so it must not
  // outlive the link. `TransferModel` drops these loads when it returns.
  loadData->stiffness = &data->GetStiffness();
  loadData->damping = &data->GetDamping();
  loadData->further = &data->GetFurtherValues();
  loadData->SetComponents({link.GetPart(0), link.GetPart(1)});
  loadData->SetAnchorPoint(0, origin);
  loadData->SetAnchorPoint(1, origin);
  return load;
}

// The mechanism starts its calculations over this bridge, whose runs write to the log of the
// mechanism's document.
std::shared_ptr<ICalculationBridge> MakeBridge(CMechanism* mechanism, const std::string& studyFolder,
                                               const std::wstring& baseName)
{
  auto bridge = std::make_shared<CTvkVorta>(mechanism, studyFolder, baseName);
  bridge->SetLog(CurrentModelContext().log);
  // The bridge is returned even when its constructor failed; `IsReady` tells the caller.
  return bridge;
}

// The comma expression installs the factory while the library's globals are initialised; the
// constant exists only to run that call.
[[maybe_unused]] const bool kBridgeFactoryInstalled = (ICalculationBridge::SetFactory(MakeBridge), true);

}  // namespace

std::wstring SolverNotFoundText() { return L"Le fichier " + kFileName + L" est introuvable !"; }
std::wstring SolverDamagedText() { return L"Le fichier " + kFileName + L" est endommagé !"; }
std::wstring SolverVersionText() { return L"Version incorrecte du fichier " + kFileName; }

void CTvkVorta::Message(const std::wstring& text) const
{
  CurrentModelContext().ShowMessage(text, tvk::ui::MessageIcon::Information);
}

bool CTvkVorta::PackFolder(const std::string& folder, char* field, std::size_t size)
{
  if (PackPath(folder, field, size)) return true;
  // Longer than the solver's field: the same folder through a descriptor held open while the
  // solver lives ("/proc/self/fd/N"), which fits whatever the folder's path.
  const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Recorded before the packing, so the destructor closes it even if that fails. It closes
  // descriptors after the solver is unloaded, since the short path resolves only while the
  // descriptor is open: descriptor 12 gives "/proc/self/fd/12".
  m_folderDescriptors.push_back(fd);
  return PackPath("/proc/self/fd/" + std::to_string(fd), field, size);
}

void* CTvkVorta::Export(const char* name) const { return m_loader ? m_loader->GetProcAddress(name) : nullptr; }

// No failure throws: each one shows its message and leaves `m_ready` false, which the other
// operations test first.
CTvkVorta::CTvkVorta(CMechanism* mechanism, const std::string& studyFolder, const std::wstring& baseName)
    : m_mechanism(mechanism)
{
  auto loader = std::make_unique<CLibraryLoader>();
  if (!loader->IsLoaded()) {
    Message(SolverNotFoundText());
    return;
  }
  const vorta64_version_struct* version = loader->GetVersion();
  if (version == nullptr || !vorta64_version_acceptee(*version)) {
    Message(SolverVersionText());
    return;  // the loader is deleted, unloading the library
  }
  // Kept only once the version is accepted, and before `init_donnees` is looked up, because
  // `Export` searches through `m_loader`.
  m_loader = std::move(loader);

  donnees_init_struct init{};
  const std::string folder = studyFolder.empty() ? tvk::WideToUtf8(CurrentModelContext().documentFolder) : studyFolder;
  const std::wstring base = !baseName.empty() ? baseName : (m_mechanism ? m_mechanism->GetName() : std::wstring());
  if (!PackFolder(CLibraryLoader::InstallationFolder(), init.repertoire_solveur, sizeof init.repertoire_solveur) ||
      !PackFolder(folder, init.repertoire_travail, sizeof init.repertoire_travail) ||
      // The name makes the solver's file names: bytes of the file system, as the folder's.
      !PackPath(tvk::WideToUtf8(base), init.nom_mecanisme, sizeof init.nom_mecanisme)) {
    Message(L"Dossier ou nom du mécanisme trop long ou non représentable : " +
            tvk::PathText(std::filesystem::path(folder) / tvk::WidePath(base)));
    // Without a loader the destructor skips `end_donnees`, which would otherwise close data that
    // `init_donnees` never set up.
    m_loader.reset();
    return;
  }
  auto init_function = As<decltype(&init_donnees)>(Export("init_donnees"));
  if (init_function == nullptr) {
    Message(SolverDamagedText());
    m_loader.reset();
    return;
  }
  m_studyFolder = folder;
  m_baseName = base;
  init_function(&init);
  m_ready = true;
  // `TransferModel` moves this mark to the register's count once all objects are accepted.
  CCurveRegister::SetMark(0);
}

// Only for exports that take nothing and return a 32-bit integer. False covers an unready bridge,
// a missing export and a negative result, and only the missing export shows a message.
bool CTvkVorta::CallSolver(const char* name)
{
  if (!m_ready) return false;
  auto function = As<int32_t (*)()>(Export(name));
  if (function == nullptr) {
    Message(SolverDamagedText());
    return false;
  }
  return function() >= 0;
}

// `TransferModel` only adds objects, so its callers reset first; otherwise a second transfer would
// add to the model already sent.
bool CTvkVorta::ResetModel() { return CallSolver("R_a_Z"); }

bool CTvkVorta::AnalysePreliminaire(analyse_struct& record)
{
  if (!m_ready) return false;
  auto function = As<decltype(&analyse_preliminaire)>(Export("analyse_preliminaire"));
  if (function == nullptr) {
    Message(SolverDamagedText());
    return false;
  }
  return function(&record) >= 0;
}

// Sends parts, then links, then loads, and stops at the first refusal. Objects already accepted
// stay in the solver, so a new attempt starts with `ResetModel`.
bool CTvkVorta::TransferModel()
{
  if (!m_ready || m_mechanism == nullptr) return false;
  auto messages = As<decltype(&msg_callback)>(Export("msg_callback"));
  auto curves = As<decltype(&spl_callback)>(Export("spl_callback"));
  // Both exports are checked before either callback is installed, so a mismatched library gets
  // neither.
  if (messages == nullptr || curves == nullptr) {
    Message(kSolverModuleText);
    return false;
  }
  messages(&OnSolverMessage);
  curves(&g_curveFunction);

  CTvkVortaTranslator translator(m_mechanism);
  auto refuse = [&]() {
    Message(translator.GetError());
    return false;
  };
  auto addPart = As<decltype(&ajoute_piece)>(Export("ajoute_piece"));
  if (addPart == nullptr) return false;
  auto& parts = m_mechanism->GetParts();
  for (int i = 0; i < parts.GetCount(); ++i) {
    auto* part = dynamic_cast<CPart*>(parts.GetAt(i));
    // Skipped parts take no solver number. With parts A, B (inactive) and C, C is sent second, and
    // `ComputePosition` repeats this walk to ask for C's results as number 2.
    if (part == nullptr || !part->IsActive()) continue;
    // Declared inside the loop so that each object starts from a zeroed record, as the translator
    // requires.
    piece_struct record{};
    if (!translator.TranslatePart(*part, record)) return refuse();
    if (addPart(&record) < 0) {
      Message(L"Pièce \"" + part->GetName() + L"\" refusée par le calcul");
      return false;
    }
  }
  auto addLink = As<decltype(&ajoute_liaison)>(Export("ajoute_liaison"));
  if (addLink == nullptr) return false;
  auto& links = m_mechanism->GetLinks();
  // Owns the loads that `sent` holds as plain pointers, so it must live until the last
  // `ajoute_effort` call.
  std::vector<std::unique_ptr<CLoad>> elastic;  // the elastic links' loads, sent last
  for (int i = 0; i < links.GetCount(); ++i) {
    auto* link = dynamic_cast<CLink*>(links.GetAt(i));
    if (link == nullptr || !link->IsActive()) continue;
    liaison_struct record{};
    if (!translator.TranslateLink(*link, record)) return refuse();
    if (addLink(&record) < 0) {
      Message(L"Liaison \"" + link->GetName() + L"\" refusée par le calcul");
      return false;
    }
    // An elastic link goes to the solver twice: as a link here, and as a load once the mechanism's
    // own loads are listed.
    if (link->GetKind() == 78) {
      std::unique_ptr<CLoad> load = MakeElasticLoad(*link, i);
      if (!load) {
        Message(L"Liaison Elastique \"" + link->GetName() + L"\" : entité d'ancrage introuvable");
        return false;
      }
      elastic.push_back(std::move(load));
    }
  }
  auto addLoad = As<decltype(&ajoute_effort)>(Export("ajoute_effort"));
  if (addLoad == nullptr) return false;
  auto& loads = m_mechanism->GetLoads();
  std::vector<CLoad*> sent;
  for (int i = 0; i < loads.GetCount(); ++i) {
    auto* load = dynamic_cast<CLoad*>(loads.GetAt(i));
    if (load != nullptr && load->IsActive()) sent.push_back(load);
  }
  // Appended last so that the mechanism's active loads keep the first numbers: with three of them,
  // the first elastic load is the fourth sent. `ComputePosition` asks for load results by these
  // numbers.
  for (auto& load : elastic) sent.push_back(load.get());
  for (CLoad* load : sent) {
    effort_struct record{};
    if (!translator.TranslateLoad(*load, record)) return refuse();
    if (addLoad(&record) < 0) {
      Message(L"Effort \"" + load->GetName() + L"\" refusé par le calcul");
      return false;
    }
  }
  CCurveRegister::SetMark(CCurveRegister::Count());
  return true;
}

// With `run`, the search works on the model the solver already holds; nothing is reset or
// transferred. Without it, the model is sent afresh and analysed into a local record, leaving
// `m_analysis` as it was.
int CTvkVorta::AnalyseHyperstatism(const std::int32_t* parameters, int count, bool run)
{
  if (!m_ready) return 0;
  if (run) {
    auto function = As<decltype(&analyse_hyperstaticite)>(Export("analyse_hyperstaticite"));
    if (function == nullptr) {
      Message(SolverNotFoundText());
      return 0;
    }
    return function(parameters, count);
  }
  analyse_struct record{};
  // A failure gives 0 just like an isostatic mechanism, but only the latter shows the isostatic
  // message.
  if (!ResetModel() || !TransferModel() || !AnalysePreliminaire(record)) return 0;
  if (record.degre_hyperstaticite == 0) Message(kIsostaticText);
  return record.degre_hyperstaticite;
}

int CTvkVorta::GetHyperstatismResult(int index, std::int32_t* buffer)
{
  if (!m_ready || buffer == nullptr) return 0;
  auto function = As<decltype(&resultat_hyperstaticite)>(Export("resultat_hyperstaticite"));
  if (function == nullptr) {
    Message(SolverNotFoundText());
    return 0;
  }
  return function(index, reinterpret_cast<solution_hyper_struct*>(buffer));
}

int CTvkVorta::GetChainCounts(int& open, int& closed)
{
  // Cleared first, so the caller reads 0 and 0 after a failure.
  open = 0;
  closed = 0;
  if (!m_ready) return 0;
  if (!ResetModel() || !TransferModel() || !AnalysePreliminaire(m_analysis)) return 0;
  // A missing count export or a negative count leaves 0, and the call still reports success.
  if (auto f = As<decltype(&nombre_chaines_fermees)>(Export("nombre_chaines_fermees"))) closed = std::max(0, f());
  if (auto f = As<decltype(&nombre_chaines_ouvertes)>(Export("nombre_chaines_ouvertes"))) open = std::max(0, f());
  return 1;
}

// Queries the model as last transferred and analysed, so `GetChainCounts` must come first. Since
// `links` is cleared at the start, it is empty whenever the result is -1.
int CTvkVorta::GetSimpleStructure(int index, std::vector<std::int32_t>& links)
{
  links.clear();
  if (!m_ready || index < 0) return -1;
  auto closedCount = As<decltype(&nombre_chaines_fermees)>(Export("nombre_chaines_fermees"));
  auto closedLength = As<decltype(&longueur_chaine_fermee)>(Export("longueur_chaine_fermee"));
  auto openLength = As<decltype(&longueur_chaine_ouverte)>(Export("longueur_chaine_ouverte"));
  auto list = As<decltype(&info_structure_simple)>(Export("info_structure_simple"));
  if (!closedCount || !closedLength || !openLength || !list) return -1;
  const int closed = closedCount();
  // Each length query numbers its own kind from 1, while `info_structure_simple` numbers both
  // kinds in one run. With 3 closed chains, index 2 asks for closed length 3, and index 3 asks for
  // open length 1 but list entry 4.
  const int length = index < closed ? closedLength(index + 1) : openLength(index - closed + 1);
  if (length < 0) return -1;
  // One spare entry: the solver writes exactly `length` entries.
  std::vector<std::int32_t> buffer(static_cast<std::size_t>(length) + 1, 0);
  const int count = list(index + 1, buffer.data());
  // A count above the queried length is refused, as copying it would read past the entries asked
  // for.
  if (count < 0 || count > length) return -1;
  links.assign(buffer.begin(), buffer.begin() + count);
  return count;
}
