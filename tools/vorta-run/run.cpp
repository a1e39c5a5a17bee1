// The run sequence of the command-line host, in the order the add-in's bridge follows:
// initialise, transfer (here: the solver reads the mechanism file), analyse, read the study,
// start, verify, then one position after another with its results.
#include "run.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "host_callbacks.h"
#include "platform/files/checked_output.h"
#include "platform/files/replacing_file.h"
#include "mechanism_names.h"
#include "progress_bar.h"
#include "record_fields.h"
#include "results_table.h"
#include "shared/solverhost/study_file.h"
#include "solver_library.h"
#include "staging_folder.h"

namespace vorta_run {
namespace {

namespace fs = std::filesystem;

// Indexed by the study kind itself, so the order here must follow the numbering of the kinds from
// 0.
constexpr std::array<const char*, 5> study_names = {"geometric", "kinematic", "static", "mixed",
                                                    "dynamic"};
constexpr std::array<const char*, 6> kinematic_components = {
    "rotation about x", "rotation about y", "rotation about z",
    "translation along x", "translation along y", "translation along z"};
// The same codes select from both tables: the first is a rotation about x for a motion but a force
// along x for a hyperstatic component, so the caller has to pass the table that fits.
constexpr std::array<const char*, 6> static_components = {
    "force along x", "force along y", "force along z",
    "moment about x", "moment about y", "moment about z"};

// A code outside the six gives a text instead of an index past the table.
const char* component_name(const std::array<const char*, 6>& names, int code) {
  return (code >= composante_rotation_x && code <= composante_translation_z)
             ? names[static_cast<std::size_t>(code - composante_rotation_x)]
             : "unknown component";
}

const char* study_name(int kind) {
  return (kind >= etude_geometrique && kind <= etude_dynamique) ? study_names[static_cast<std::size_t>(kind)] : "unknown";
}

// Numbers start at 1 as in the solver, so number 2 reads names[1] and gives "Pivot (2)" when that
// name is "Pivot". An empty name, left when the file lacks one, or a number out of range gives
// "#2".
std::string name_of(const std::vector<std::string>& names, int number) {
  if (number >= 1 && number <= static_cast<int>(names.size()) && !names[number - 1].empty())
    return names[number - 1] + " (" + std::to_string(number) + ")";
  std::string unnamed = "#";
  unnamed += std::to_string(number);
  return unnamed;
}

// A name the solver can give extensions to: no dot, so nothing is mistaken for one.
std::string staged_name(const std::string& mechanism) {
  // The stem loses only the last extension: "arm.v2.DAT" leaves "arm.v2", which becomes "arm_v2".
  std::string stem = fs::path(mechanism).stem().string();
  std::replace(stem.begin(), stem.end(), '.', '_');
  return stem.empty() ? std::string("mecanisme") : stem;
}

// Carries one run from the input check to the exit status. The names and counts from check_inputs
// size the report, the result records and the table, and analysis_ passes from the structure
// analysis to the study. The methods therefore depend on the order set in run(): inputs, library,
// staging folder, initialisation, analysis, then the study or the writing of a default one.
class Job {
 public:
  Job(const Options& options, std::ostream& report, std::ostream& errors)
      : options_(options), report_(report), errors_(errors) {}

  int run();

 private:
  // Returns the status it is given, so that a caller can report and leave in one statement.
  int fail(int status, const std::string& message) {
    errors_ << "vorta-run: " << message << '\n';
    return status;
  }

  bool check_inputs();
  bool open_solver();
  bool initialise(const StagingFolder& staging);
  bool give_cam_callbacks(const StagingFolder& staging);
  void print_analysis();
  void print_chains(int count, bool closed);
  int write_study(const StagingFolder& staging);
  std::string study_refusal() const;
  int run_study();
  bool open_results(std::unique_ptr<tvk::ReplacingStream>& file, std::ostream*& out);
  // Puts the results file in place (or checks standard output); the message when they could
  // not all be written, empty otherwise.
  std::string finish_results(tvk::ReplacingStream* file);
  // Why the solver's own write into the staging folder failed, as far as can be told.
  static std::string staging_write_failure(const StagingFolder& staging);
  void collect(PositionResults& results, int kind);

  const Options& options_;
  std::ostream& report_;
  std::ostream& errors_;
  MechanismNames names_;
  // The mechanism file converted to Windows-1252 when it was saved as UTF-8.
  std::optional<std::string> converted_mechanism_;
  SolverLibrary library_;
  // Filled by the preliminary analysis in run() and passed again to verification_donnees, after
  // which run_study reads the study's kind, duration and positions from it.
  analyse_struct analysis_{};
  int output_error_ = 0;  // the error number of the results' first failed write
};

// Needs no solver, so a file without usable counts is turned down before the library is loaded.
bool Job::check_inputs() {
  bool converted = false;
  auto bytes = read_mechanism_bytes(options_.mechanism, &converted);
  if (!bytes) return false;
  // The names must be taken before the bytes are moved away below.
  auto names = mechanism_names_of(*bytes);
  if (!names) return false;
  names_ = std::move(*names);
  // A UTF-8 file reaches the solver converted to the encoding it reads.
  if (converted) converted_mechanism_ = std::move(*bytes);
  return true;
}

// Prints the library's own reason, which is why run() returns the status without a further
// message.
bool Job::open_solver() {
  if (library_.open(library_beside(running_program()))) return true;
  errors_ << "vorta-run: " << library_.error() << '\n';
  return false;
}

bool Job::initialise(const StagingFolder& staging) {
  const auto& solver = library_.exports();
  donnees_init_struct data{};
  const fs::path library = library_beside(running_program());
  // An empty option means the current folder. Normalising removes the dot this leaves: "/home/u/."
  // becomes "/home/u/".
  const std::string work = fs::absolute(options_.work_folder.empty() ? "." : options_.work_folder)
                               .lexically_normal().string();
  // copy_field does not shorten a text: a path or name too long for its field ends the
  // initialisation here, before the solver is given anything.
  if (!copy_field(data.repertoire_solveur, library.parent_path().string()) ||
      !copy_field(data.repertoire_travail, work) ||
      !copy_field(data.nom_mecanisme, staged_name(options_.mechanism)))
    return false;
  if (solver.init_donnees(&data) != 0 || solver.R_a_Z() < 0) return false;
  // The solver receives the address of this pointer and not the function itself; being static, the
  // pointer still exists after this method returns.
  static const fonction_courbe curve_service = &TerminalHost::on_curve;
  // The callbacks go in before the mechanism is read, so a message raised during the reading
  // already reaches the host.
  solver.msg_callback(&TerminalHost::on_message);
  solver.spl_callback(&curve_service);
  if (solver.lecture_fichier_mecanisme(staging.mechanism_name().c_str()) != 0) return false;
  return give_cam_callbacks(staging);
}

// The cams of the file get the circle callback: their records are read back from the file.
bool Job::give_cam_callbacks(const StagingFolder& staging) {
  // The index c given to read_cam_record below is a circle's place in this same list, so the order
  // must not change in between. With no circles the loop does nothing and the call succeeds.
  set_cam_circles(options_.cam_circles);
  for (std::size_t c = 0; c < options_.cam_circles.size(); ++c) {
    const std::string& joint = options_.cam_circles[c].joint;
    int32_t number = 0;
    const auto record =
        read_cam_record(staging.mechanism_file(), joint, static_cast<int32_t>(c), number);
    if (!record) {
      errors_ << "vorta-run: the mechanism file has no cam joint named " << joint << '\n';
      return false;
    }
    // Uses the joint number that read_cam_record hands back through its last argument.
    if (library_.exports().modifie_liaison(number, &*record) != 0) return false;
  }
  return true;
}

void Job::print_chains(int count, bool closed) {
  const auto& solver = library_.exports();
  for (int c = 1; c <= count; ++c) {
    const int length = closed ? solver.longueur_chaine_fermee(c) : solver.longueur_chaine_ouverte(c);
    // A negative length cannot size the list, so the chain is left out and the others are still
    // printed.
    if (length < 0) continue;
    // The joints are read from index 1 to length, so a chain of 3 needs 4 entries and entry 0
    // stays unused.
    std::vector<int32_t> joints(static_cast<std::size_t>(length) + 1, 0);
    if (closed)
      solver.liste_chaine_fermee(c, joints.data(), length);
    else
      solver.liste_chaine_ouverte(c, joints.data(), length);
    report_ << "  " << (closed ? "cycle " : "open chain ") << c << ':';
    for (int k = 1; k <= length; ++k) report_ << (k > 1 ? ", " : " ") << name_of(names_.joints, joints[k]);
    report_ << '\n';
  }
}

// Reads analysis_ and asks the solver for chains and suggestions, so it has to come after a
// successful preliminary analysis.
void Job::print_analysis() {
  const auto& solver = library_.exports();
  report_ << "Mechanism " << options_.mechanism << ": " << names_.parts.size() << " parts, "
          << names_.joints.size() << " joints, " << names_.loads.size() << " loads\n";
  for (std::size_t p = 0; p < names_.parts.size(); ++p)
    report_ << "  part " << p + 1 << ": " << names_.parts[p] << (p == 0 ? " (frame)" : "") << '\n';
  for (std::size_t j = 0; j < names_.joints.size(); ++j)
    report_ << "  joint " << j + 1 << ": " << names_.joints[j] << '\n';
  for (std::size_t l = 0; l < names_.loads.size(); ++l)
    report_ << "  load " << l + 1 << ": " << names_.loads[l] << '\n';
  const int closed = solver.nombre_chaines_fermees();
  const int open = solver.nombre_chaines_ouvertes();
  report_ << "Structure: " << closed << " cycle(s), " << open << " open chain(s)\n";
  print_chains(closed, true);
  print_chains(open, false);
  report_ << "Degree of mobility: " << analysis_.degre_mobilite << '\n'
          << "Degree of hyperstatism: " << analysis_.degre_hyperstaticite << '\n'
          << "Kinematic unknowns: " << analysis_.nb_inconnues_cinematiques
          << ", static unknowns of the joints: " << analysis_.nb_inconnues_statiques
          << ", of the loads: " << analysis_.nb_inconnues_efforts << '\n';
  report_ << "Suggested driven motions:\n";
  // Motions are numbered from 1. One the solver gives no record for is skipped, which leaves a gap
  // in the printed numbers; a degree of zero or less prints none.
  for (int m = 1; m <= analysis_.degre_mobilite; ++m) {
    mobilite_struct motion{};
    if (solver.info_mobilite(m, &motion) != 0) continue;
    report_ << "  " << m << ". " << name_of(names_.joints, motion.liaison) << ", "
            << component_name(kinematic_components, motion.composante) << " (" << motion.composante
            << ")\n";
  }
  report_ << "Suggested hyperstatic components:\n";
  for (int h = 1; h <= analysis_.degre_hyperstaticite; ++h) {
    // Zeroed anew on each turn, so nothing of the previous component carries over.
    hyper_struct component{};
    if (solver.info_hyperstaticite(h, &component) != 0) continue;
    report_ << "  " << h << ". " << name_of(names_.joints, component.liaison) << ", "
            << component_name(static_components, component.composante) << " ("
            << component.composante << ")\n";
  }
}

// The solver writes into the staging folder; the bytes are then read back and written to the
// user's path. Both ways of failing end with the bad-input status and a message that names the
// user's file, not the staged one.
int Job::write_study(const StagingFolder& staging) {
  library_.exports().enregistrement_conditions_initiales();
  // The study the solver wrote in the staging folder takes the study file's place whole: a
  // write that fails leaves the previous study as it was.
  std::ifstream written(staging.study_file(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  // The solver says nothing of a write it could not make; an empty study is never one it meant.
  if (!written.is_open() || written.bad() || bytes.empty())
    return fail(exit_bad_input, tvk::CannotWriteMessage(options_.study, staging_write_failure(staging)));
  std::string reason;
  if (!tvk::ReplacingFile::WriteWhole(options_.study, bytes.data(), bytes.size(), &reason))
    return fail(exit_bad_input, tvk::CannotWriteMessage(options_.study, reason));
  report_ << "Default study written to " << options_.study << '\n';
  return exit_done;
}

// Leaves out null when no results are wanted, and sets file only for a named file. False comes
// only from the Open of such a file, so the caller may then ask file for its reason.
bool Job::open_results(std::unique_ptr<tvk::ReplacingStream>& file, std::ostream*& out) {
  if (options_.results.empty()) return true;
  if (options_.results == "-") {
    out = &std::cout;
    return true;
  }
  file = std::make_unique<tvk::ReplacingStream>(options_.results);
  out = file.get();
  return file->Open();
}

std::string Job::staging_write_failure(const StagingFolder& staging) {
  // The solver gives no reason: a small file of our own in the same folder tells the system's.
  const fs::path probe = fs::path(staging.study_file()).parent_path() / "probe";
  std::string reason;
  // The reason is added to the message only when the probe fails too; a probe that succeeds shows
  // nothing about the solver's failure.
  const bool probed = tvk::ReplacingFile::WriteWhole(probe, "probe", 5, &reason);
  std::error_code ignored;
  // The overload with an error code does not throw for a failed removal, which would otherwise
  // hide the message being built.
  fs::remove(probe, ignored);
  return "the solver could not write the study into its staging folder" + (probed ? std::string() : " (" + reason + ")");
}

std::string Job::finish_results(tvk::ReplacingStream* file) {
  std::string reason;
  if (file != nullptr) return file->Commit() ? std::string() : tvk::CannotWriteMessage(file->Path(), file->Reason());
  // Standard output is checked only when the results went to "-"; with no results asked for, the
  // first test already ends the method with an empty message.
  if (options_.results != "-" || tvk::StandardOutputDelivered(&reason)) return {};
  // A buffer flushed while the rows were written failed first; its reason is the one kept.
  if (output_error_ != 0) reason = tvk::FileErrorReason(output_error_);
  return "cannot write the results to standard output: " + reason;
}

// Sizes each list from the names, so a row has as many blocks as the header. The solver counts
// objects from 1, hence the index plus one.
void Job::collect(PositionResults& results, int kind) {
  const auto& solver = library_.exports();
  // The records are zeroed for each position, so a value the solver does not fill in cannot be
  // left from the position before.
  results.parts.assign(names_.parts.size(), res_piece_struct{});
  for (std::size_t p = 0; p < results.parts.size(); ++p)
    solver.resultats_piece(static_cast<int32_t>(p + 1), &results.parts[p]);
  results.joints.assign(names_.joints.size(), res_liaison_struct{});
  for (std::size_t j = 0; j < results.joints.size(); ++j)
    solver.resultats_liaison(static_cast<int32_t>(j + 1), &results.joints[j]);
  results.loads.clear();
  // Relies on the order of the kinds, with geometric and kinematic below static. It must agree
  // with the test that gives the table its load columns in run_study.
  if (kind < etude_statique) return;
  results.loads.assign(names_.loads.size(), res_effort_struct{});
  for (std::size_t l = 0; l < results.loads.size(); ++l)
    solver.resultats_effort(static_cast<int32_t>(l + 1), &results.loads[l]);
}

// The solver refuses a study file without saying why: the line its reader stops at, found again
// against the analysed model.
std::string Job::study_refusal() const {
  // Opens the path the user knows, so the line number in the message fits the file they can edit.
  std::ifstream file(options_.study, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const solver_host::StudyFileProblem problem = solver_host::FindStudyFileProblem(
      text, analysis_.degre_mobilite, analysis_.degre_hyperstaticite,
      static_cast<int>(names_.joints.size()));
  const std::string refused = "the study file " + options_.study + " cannot be read";
  const std::string line = ": line " + std::to_string(problem.line);
  switch (problem.fault) {
    case solver_host::StudyFileFault::kUnreadable:
      return refused + line + " does not hold what the solver reads there";
    case solver_host::StudyFileFault::kMotionCount:
      return refused + line + " should give " + std::to_string(analysis_.degre_mobilite) +
             " driven motion(s), the mechanism's degree of mobility";
    case solver_host::StudyFileFault::kJointNumber:
      return refused + line + " names no joint of the mechanism (1 to " +
             std::to_string(names_.joints.size()) + ")";
    case solver_host::StudyFileFault::kHyperstaticCount:
      return refused + line + " should give " + std::to_string(analysis_.degre_hyperstaticite) +
             " hyperstatic component(s), the mechanism's degree of hyperstatism";
    // With no fault found the message below names the file alone, without a line.
    case solver_host::StudyFileFault::kNone: break;
  }
  return refused;
}

// Reads the initial conditions, starts the calculation and has the data verified before the
// results are opened, so a refused study leaves an earlier results file alone. An unreadable study
// gives the bad-input status, while a refusal by the solver gives exit_refused.
int Job::run_study() {
  const auto& solver = library_.exports();
  if (solver.lecture_conditions_initiales() != 0) return fail(exit_bad_input, study_refusal());
  if (solver.init_calcul() != 0) return fail(exit_refused, "the calculation cannot start");
  if (solver.verification_donnees(&analysis_) != 0)
    return fail(exit_refused, "the solver refused the study");
  const int kind = analysis_.type_etude;
  // A negative count becomes zero, and the loop below still computes position 0.
  const int positions = std::max(0, analysis_.nb_positions);
  // The step joins positions numbered from 0: a duration of 2 with 100 positions gives 0.02 and
  // 101 rows, from 0 to 2. Without positions the step is zero, which avoids a division by zero.
  const double step = positions > 0 ? analysis_.duree / positions : 0.0;
  std::unique_ptr<tvk::ReplacingStream> file;
  std::ostream* out = nullptr;
  if (!open_results(file, out)) return fail(exit_bad_input, tvk::CannotWriteMessage(options_.results, file->Reason()));
  const bool time_abscissa = kind != etude_geometrique && kind != etude_statique;
  // The table needs some stream to refer to; when out is null it gets standard output, but the
  // tests on out below keep it from writing there.
  ResultsTable table(out ? *out : std::cout, names_, time_abscissa, kind >= etude_statique);
  if (out) table.write_header();
  // One more than the count, because position 0 is computed too.
  ProgressBar progress(errors_, options_.progress && error_stream_is_terminal(), positions + 1);
  PositionResults results;
  // A dynamic study's shocks and events take positions of their own (a shock and the release
  // after it do not advance the time): its positions run until the time reaches the duration.
  const bool dynamic = kind == etude_dynamique;
  // A thousandth of a step of slack, so that rounding in the time does not cost an extra position:
  // with a duration of 2 and a step of 0.02 the end is taken at 1.99998.
  const double end_time = analysis_.duree - step / 1000.0;
  // Bounds a dynamic study whose time stops advancing: 100 positions allow indices up to 1010.
  const int most_positions = dynamic ? 10 * (positions + 1) : positions;
  int computed = 0;
  for (int i = 0; i <= most_positions; ++i) {
    // The time is looked at only once the planned positions are done, so with 100 positions the
    // first test comes at index 101.
    if (dynamic && i > positions && solver.temps_absolu() >= end_time) break;
    if (solver.position_suivante(i, nullptr) < 0) {
      // Clears the bar first, or the messages would be printed on its line.
      progress.finish();
      // The positions reached are results all the same: written whole before the refusal.
      if (const std::string failure = finish_results(file.get()); !failure.empty()) fail(exit_bad_input, failure);
      return fail(exit_refused, "position " + std::to_string(i) + " cannot be reached");
    }
    // Outside dynamic studies the abscissa is the index times the step, not a running sum, so
    // rounding errors do not build up: index 50 with a step of 0.02 is 1.
    results.abscissa = kind == etude_dynamique ? solver.temps_absolu() : i * step;
    collect(results, kind);
    // Cleared after the solver calls, so that an error number found after a failed write is not
    // one they left behind.
    errno = 0;
    if (out) table.write_row(results);
    if (out && !*out) {  // the results cannot be written: no use computing further
      output_error_ = errno;
      break;
    }
    // A dynamic study can pass the planned count. Without the limit the bar would get more filled
    // cells than its width, and the negative rest would turn into a huge string length.
    progress.update(std::min(i + 1, positions + 1));
    // Comes after the write test, so a position whose row failed is not counted.
    computed = i + 1;
  }
  progress.finish();
  // Also reached after a failed write has ended the loop, and then turns that failure into the
  // message and status.
  if (const std::string failure = finish_results(file.get()); !failure.empty()) return fail(exit_bad_input, failure);
  report_ << "Study: " << study_name(kind) << ", " << computed << " positions computed";
  if (!options_.results.empty() && options_.results != "-")
    report_ << ", results in " << options_.results;
  report_ << '\n';
  return exit_done;
}

int Job::run() {
  if (!check_inputs())
    return fail(exit_bad_input, "cannot read the mechanism file " + options_.mechanism);
  // Only a study named by the user has to exist; a missing default study leads to the structure
  // analysis alone. --write-study is exempt because it creates the file.
  if (options_.study_given && !options_.write_study && !fs::exists(options_.study))
    return fail(exit_bad_input, "cannot read the study file " + options_.study);
  if (!open_solver()) return exit_bad_input;
  // Made before initialise hands the solver its callbacks, and kept until after end_donnees, so it
  // exists for as long as the solver is in use here.
  TerminalHost host(options_.answer, errors_,
                    fs::absolute(options_.study).parent_path().lexically_normal().string());
  const bool use_study = !options_.write_study && !options_.analysis_only;
  // The study path is left empty when no study is to be run, so staging is not told of one.
  StagingFolder staging(options_.mechanism, use_study ? options_.study : std::string(),
                        staged_name(options_.mechanism), converted_mechanism_);
  if (!staging.ready()) return fail(exit_bad_input, "cannot prepare a temporary folder");
  // The solver's line errors name the file it reads; the user knows only their own.
  host.show_file_as(staging.mechanism_file(), options_.mechanism);
  if (!initialise(staging))
    return fail(exit_bad_input, "the solver cannot read the mechanism file " + options_.mechanism);
  const int analysed = library_.exports().analyse_preliminaire(&analysis_);
  if (analysed != 0) return fail(exit_refused, "the structure analysis failed");
  if (!options_.quiet) print_analysis();
  int status = exit_done;
  // Writing the default study comes before the other choices, so with --analysis-only given as
  // well the study file is still written.
  if (options_.write_study)
    status = write_study(staging);
  else if (use_study && fs::exists(options_.study))
    status = run_study();
  else if (use_study && !options_.quiet)
    report_ << "No study file " << options_.study << ": structure analysis only\n";
  // The branches above set status instead of returning, so this call closes the solver's data
  // whether the study succeeded or failed.
  library_.exports().end_donnees();
  return status;
}

}  // namespace

// The Job lives only for this call, so the references it keeps to the options and the streams stay
// valid throughout.
int run(const Options& options, std::ostream& report, std::ostream& errors) {
  return Job(options, report, errors).run();
}

}  // namespace vorta_run
