// The solver's failure type, the error-log block that records one, and the checks that stand in
// for floating-point traps.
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
    if (std::isnan(x)) throw echec_calcul(message_operation_invalide);
    if (std::isinf(x)) throw echec_calcul(message_depassement);
    return x;
}

}  // namespace vorta
