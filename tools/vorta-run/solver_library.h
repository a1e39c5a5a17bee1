// The solver library opened at run time, as the add-in opens it: libvorta64.so from the
// program's own ../lib folder, its version record checked and every export bound by name.
#pragma once

#include <string>

#include "vorta64.h"

namespace vorta_run {

// Every export the command-line host calls, in the order of a run.
#define VORTA_RUN_EXPORTS(X)                                                                  \
  X(init_donnees) X(R_a_Z) X(end_donnees) X(msg_callback) X(spl_callback)                     \
  X(lecture_fichier_mecanisme) X(analyse_preliminaire) X(nombre_chaines_fermees)              \
  X(nombre_chaines_ouvertes) X(longueur_chaine_fermee) X(liste_chaine_fermee)                 \
  X(longueur_chaine_ouverte) X(liste_chaine_ouverte) X(info_mobilite) X(info_hyperstaticite)  \
  X(lecture_conditions_initiales) X(enregistrement_conditions_initiales) X(init_calcul)        \
  X(verification_donnees) X(position_suivante) X(temps_absolu) X(resultats_piece)             \
  X(resultats_liaison) X(resultats_effort) X(modifie_liaison)

// Addresses of the bound exports, named as the library names them.
struct SolverExports {
#define VORTA_RUN_DECLARE(name) decltype(&::name) name = nullptr;
  VORTA_RUN_EXPORTS(VORTA_RUN_DECLARE)
#undef VORTA_RUN_DECLARE
};

// One loaded copy of the solver. The library holds one mechanism in module state, so a
// program keeps one of these for as long as it works on a mechanism.
class SolverLibrary {
 public:
  SolverLibrary() = default;
  SolverLibrary(const SolverLibrary&) = delete;
  SolverLibrary& operator=(const SolverLibrary&) = delete;
  ~SolverLibrary();

  // Opens the library at `path`, checks its version record and binds every export.
  // False with `error()` set when any of this fails; nothing stays loaded then.
  bool open(const std::string& path);

  const SolverExports& exports() const { return exports_; }
  const std::string& error() const { return error_; }

 private:
  void close();

  void* handle_ = nullptr;
  SolverExports exports_;
  std::string error_;
};

// The library a program at `program_path` uses: <its folder>/../lib/libvorta64.so.
std::string library_beside(const std::string& program_path);

// The absolute path of the running program (/proc/self/exe).
std::string running_program();

// Versions a host accepts: major number at least 4 and third number at least 1, each tested
// on its own (a 5.0.0 library is refused as the add-in refuses it).
bool version_accepted(const vorta64_version_struct& version);

}  // namespace vorta_run
