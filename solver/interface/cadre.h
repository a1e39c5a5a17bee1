// Failure frame of the exports: the catch-all frame that logs one error-log block and returns
// the export's failure value, and the check of the host addresses the exports receive.
#pragma once

#include "echec.h"
#include "integration.h"

namespace vorta {

// The record behind a host address, or a raised failure when the address is null.
template <class T>
T& enregistrement(T* adresse)
{
    if (adresse == nullptr) throw echec_calcul(message_adresse_nulle);
    return *adresse;
}

// Runs the body of an export that only reads the model or computes the next position: its
// result, or the failure value after one error-log block naming procedure when anything fails
// inside it. Nothing unwinds past this frame.
template <class R, class Corps>
R cadre_lecture(const char* procedure, R echec, Corps&& corps) noexcept
{
    try {
        return corps();
    } catch (...) {
        journal_erreur(procedure);
    }
    return echec;
}

// Every export that may change the model, its study, its state or the host callbacks enters
// through one of the three functions below, and they alone count the change (modele_modifie),
// first, since a failure may leave part of it done. Only the exports that read the model, and
// the step itself, enter through cadre_lecture or no frame at all.

// The frame of an export that may change the model.
template <class R, class Corps>
R cadre_export(const char* procedure, R echec, Corps&& corps) noexcept
{
    modele_modifie();
    return cadre_lecture(procedure, echec, corps);
}

// The same frame for an export without a result.
template <class Corps>
void cadre_export(const char* procedure, Corps&& corps) noexcept
{
    modele_modifie();
    try {
        corps();
    } catch (...) {
        journal_erreur(procedure);
    }
}

// An export that may change the model and has no failure frame (its body raises nothing).
template <class Corps>
auto export_sans_cadre(Corps&& corps) noexcept
{
    modele_modifie();
    return corps();
}

}  // namespace vorta
