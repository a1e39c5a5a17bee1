// The row writers the analyses install for the joints' own rows.
#include "relations.h"

namespace vorta {

Tecriture_lignes ecriture_lignes;

int32_t ligne_cinematique(matrice_systeme& matrice, const std::set<int32_t>& composantes,
                          int32_t& ligne, const Tlsn_liaison& l, const double coefficients[7])
{
    if (ecriture_lignes.ligne_cinematique == nullptr) return -1;
    return ecriture_lignes.ligne_cinematique(matrice, composantes, ligne, l.numero, coefficients);
}

}  // namespace vorta
