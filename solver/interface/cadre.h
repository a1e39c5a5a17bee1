// Failure frame of the exports: the solver's failure type, the catch-all frame that logs one
// error-log block and returns the export's failure value, and checks that stand in for FP traps.
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>

namespace vorta {

// A failure raised inside the solver; its message goes into the error log.
class echec_calcul : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* message_hors_limites = "Range check error";
inline constexpr const char* message_adresse_nulle = "Adresse nulle transmise au solveur";
inline constexpr const char* message_operation_invalide = "Invalid floating point operation";
inline constexpr const char* message_depassement = "Floating point overflow";

// Appends one block to the error log naming the routine procedure (text in UTF-8). Inside a
// catch handler the block quotes the failure being handled. A failure of the log itself
// (missing or read-only directory) loses the block silently.
void journal_erreur(const std::string& procedure) noexcept;

// Raises the failure of an export whose work is not part of this build of the solver.
[[noreturn]] void non_disponible(const char* fonction);

// The value itself when it is finite; otherwise the failure that a floating-point trap would
// have raised (this platform computes NaN and infinities silently).
inline double verifie_fini(double x)
{
    if (std::isnan(x))
        throw echec_calcul(message_operation_invalide);
    if (std::isinf(x))
        throw echec_calcul(message_depassement);
    return x;
}

// The record behind a host address, or a raised failure when the address is null.
template <class T>
T& enregistrement(T* adresse)
{
    if (adresse == nullptr)
        throw echec_calcul(message_adresse_nulle);
    return *adresse;
}

// Runs the body of an export: its result, or the failure value after one error-log block
// naming procedure when anything fails inside it. Nothing unwinds past this frame.
template <class R, class Corps>
R cadre_export(const char* procedure, R echec, Corps&& corps) noexcept
{
    try {
        return corps();
    } catch (...) {
        journal_erreur(procedure);
    }
    return echec;
}

// The same frame for an export without a result.
template <class Corps>
void cadre_export(const char* procedure, Corps&& corps) noexcept
{
    try {
        corps();
    } catch (...) {
        journal_erreur(procedure);
    }
}

}  // namespace vorta
