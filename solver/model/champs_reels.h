// Reading and writing the doubles of packed interface records by byte offset: a packed
// record's doubles may sit at addresses from which a double must not be loaded directly.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#include "vecteurs.h"

namespace vorta {

// N doubles of record r starting at byte offset decalage (offsetof of the field).
template <std::size_t N, class R>
std::array<double, N> lit_reels(const R& r, std::size_t decalage)
{
    std::array<double, N> valeurs;
    std::memcpy(valeurs.data(), reinterpret_cast<const unsigned char*>(&r) + decalage,
                sizeof valeurs);
    return valeurs;
}

template <std::size_t N, class R>
void ecrit_reels(R& r, std::size_t decalage, const std::array<double, N>& valeurs)
{
    std::memcpy(reinterpret_cast<unsigned char*>(&r) + decalage, valeurs.data(), sizeof valeurs);
}

// A vector of three doubles, or the three rows of a matrix, of a record.
template <class R>
vecteur_3 lit_vecteur(const R& r, std::size_t decalage)
{
    const std::array<double, 3> v = lit_reels<3>(r, decalage);
    return {{v[0], v[1], v[2]}};
}

template <class R>
matrice_3 lit_matrice(const R& r, std::size_t decalage)
{
    return {
        {lit_vecteur(r, decalage), lit_vecteur(r, decalage + 24), lit_vecteur(r, decalage + 48)}};
}

}  // namespace vorta
