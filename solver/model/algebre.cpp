// Gaussian elimination with total pivoting on systems stored per unknown and back-substitution.
// The 3×3 solver and the Cardan angles are in algebre_3.cpp.
#include "algebre.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "algebre_etat.h"
#include "echec.h"

namespace vorta {

namespace {

// Raises a failure unless the system holds n records (and record 0 when it is used) of at
// least `entrees` entries and a right-hand side of ne + 1 entries.
void verifie_dimensions(const matrice_systeme& m, const std::vector<double>& b, int32_t ne,
                        int32_t n, size_t entrees, bool avec_record_0)
{
    if (ne < 0 || n < 0 || m.size() < static_cast<size_t>(n) + 1 ||
        b.size() < static_cast<size_t>(ne) + 1)
        throw echec_calcul(message_hors_limites);
    for (int32_t u = avec_record_0 ? 0 : 1; u <= n; ++u)
        if (!m[u] || m[u]->valeurs.size() < entrees) throw echec_calcul(message_hors_limites);
}

struct pivot {
    double grandeur = 0.0;
    int32_t equation = 0;
    int32_t inconnue = 0;
};

// Entries whose magnitude exceeds this are infinite (or NaN, which compares false).
constexpr double plus_grand_fini = std::numeric_limits<double>::max();

// The types of what the eliminations keep from one to the next are declared with the model
// layer's work record (algebre_etat.h).
using maximum_record = etat_algebre::maximum_record;
using suivi_record = etat_algebre::suivi_record;
using candidat = etat_algebre::candidat;
using espace_elimination = etat_algebre::espace_elimination;
using equations_gardees = etat_algebre::equations_gardees;
using espace_moyen = etat_algebre::espace_moyen;

// The pivot order: an entry of magnitude a in equation e comes before the maximum m when it is
// larger, or as large (and not zero) in a lower equation. Candidates of one equation met in
// increasing unknowns keep the first, as a scan of equations then unknowns does.
bool passe_devant(double a, int32_t e, const maximum_record& m)
{
    return a > m.grandeur || (a == m.grandeur && a != 0.0 && e < m.equation);
}

// Raises the failure of the first NaN or infinite entry met by a scan of equations r..ne
// (outer) and unknowns r..n (inner), so that the message is the one of that entry.
void verifie_bloc_fini(const matrice_systeme& m, int32_t r, int32_t ne, int32_t n)
{
    for (int32_t e = r; e <= ne; ++e)
        for (int32_t u = r; u <= n; ++u) verifie_fini(m[u]->valeurs[e]);
}

bool arrete(const regle_elimination& regle, double grandeur)
{
    return regle.rejette_seuil ? grandeur <= regle.seuil : grandeur < regle.seuil;
}

void echange_entrees(Mc_bloc_struct& a, Mc_bloc_struct& b, int32_t derniere)
{
    for (int32_t e = 1; e <= derniere; ++e) std::swap(a.valeurs[e], b.valeurs[e]);
}

// The maximum, the nonzero interval and the negative zeros of entries 1..ne of a record, in
// one pass over its runs of entries that may be other than +0.0, or over the equations of the
// word ecrites when it is given (the others are +0.0, which changes none of them); negatif(e) is
// called for each -0.0 met.
template <class N>
suivi_record suivi_initial(const double* v, int32_t ne, const entrees_ecrites::plage* plages,
                           int32_t nb_plages, const uint64_t* ecrites, bool& non_fini, N&& negatif)
{
    suivi_record s;
    s.premiere = ne + 1;
    bool fini = true;
    auto entree = [&](int32_t e) {
        const double x = v[e];
        if (x != 0.0) {
            const double a = std::fabs(x);
            fini &= a <= plus_grand_fini;
            if (a > s.maximum.grandeur) s.maximum = {a, e};
            if (s.premiere > ne) s.premiere = e;
            s.derniere = e;
        } else if (std::signbit(x)) {
            s.zero_negatif = true;
            negatif(e);
        }
    };
    if (ecrites != nullptr)
        for (uint64_t mot = *ecrites; mot != 0; mot &= mot - 1) entree(std::countr_zero(mot));
    for (int32_t k = 0; ecrites == nullptr && k < nb_plages; ++k) {
        const int32_t derniere = plages[k].derniere;
        // Most entries of a large system are +0.0, whose bits are all zero: eight of them at a
        // time are passed over on one test.
        int32_t e = plages[k].premiere;
        for (; e + 7 <= derniere; e += 8) {
            uint64_t bits[8];
            std::memcpy(bits, v + e, sizeof bits);
            uint64_t tous = 0;
            for (const uint64_t mot : bits) tous |= mot;
            if (tous == 0) continue;
            for (int q = 0; q < 8; ++q) entree(e + q);
        }
        for (; e <= derniere; ++e) entree(e);
    }
    non_fini |= !fini;
    return s;
}

// What an elimination knows of record u (entries v) at its start, read over the equations the
// record may hold when they are told (ecrites: as a word of bits below 64 equations, else as
// runs), else over 1..ne: marque(e) is called for every entry other than +0.0, and negatif(e)
// besides for every -0.0.
template <class M, class N>
suivi_record lit_record(const double* v, int32_t ne, const entrees_ecrites* ecrites, int32_t u,
                        bool& non_fini, M&& marque, N&& negatif)
{
    if (ecrites != nullptr && ecrites->mots_tenus && ne < 64 &&
        ecrites->mots.size() > static_cast<size_t>(u)) {
        const uint64_t mot =
            ecrites->mots[static_cast<size_t>(u)] & (~uint64_t{0} >> (63 - ne)) & ~uint64_t{1};
        const suivi_record s = suivi_initial(v, ne, nullptr, 0, &mot, non_fini, [&](int32_t e) {
            marque(e);
            negatif(e);
        });
        for (uint64_t reste = mot; reste != 0; reste &= reste - 1) {
            const int32_t e = std::countr_zero(reste);
            if (v[e] != 0.0) marque(e);
        }
        return s;
    }
    // Runs of equations clipped to 1..ne.
    entrees_ecrites::plage plages[entrees_ecrites::plages_max];
    int32_t nb_plages = 0;
    if (ecrites != nullptr) {
        const auto& notees = ecrites->plages[static_cast<size_t>(u)];
        for (int32_t k = 0; k < ecrites->nombre[static_cast<size_t>(u)]; ++k) {
            const int32_t premiere = std::max(notees[k].premiere, 1);
            const int32_t derniere = std::min(notees[k].derniere, ne);
            if (premiere <= derniere) plages[nb_plages++] = {premiere, derniere};
        }
    } else {
        plages[nb_plages++] = {1, ne};
    }
    const suivi_record s =
        suivi_initial(v, ne, plages, nb_plages, nullptr, non_fini, [&](int32_t e) {
            marque(e);
            negatif(e);
        });
    for (int32_t k = 0; k < nb_plages; ++k) {
        const int32_t premiere = std::max(plages[k].premiere, s.premiere);
        const int32_t derniere = std::min(plages[k].derniere, s.derniere);
        for (int32_t e = premiere; e <= derniere; ++e)
            if (v[e] != 0.0) marque(e);
    }
    return s;
}

// Kept from one elimination to the next, as the systems it serves are (the storage lives in the
// model layer's work record, algebre_etat.h).
espace_elimination& espace = travail_algebre.espace;

// Above this many records, the pivot choice keeps a tournament (below, the plain scan of the
// maxima costs less than the replays of the matches a step changes).
constexpr int32_t records_sans_tournoi = 1024;

espace_elimination& espace_prepare(int32_t ne, int32_t n)
{
    espace.lignes.resize(static_cast<size_t>(ne) + 1);
    espace.facteurs.resize(static_cast<size_t>(ne) + 1);
    // Every record's entry is written by the first pass.
    espace.suivis.resize(static_cast<size_t>(n) + 1);
    espace.mots = (n + 64) / 64;
    espace.presence.assign(static_cast<size_t>(ne + 1) * espace.mots, 0);
    espace.negatifs.assign(static_cast<size_t>(ne + 1) * espace.mots, 0);
    espace.mots_record = (ne + 64) / 64;
    espace.equations_negatives.assign(static_cast<size_t>(espace.mots_record), 0);
    espace.presence_record.assign(static_cast<size_t>(n + 1) * espace.mots_record, 0);
    espace.masque_lignes.assign(static_cast<size_t>(espace.mots_record), 0);
    espace.mot_premier = 0;
    espace.mot_dernier = -1;
    espace.identite.resize(static_cast<size_t>(n) + 1);
    espace.position.resize(static_cast<size_t>(n) + 1);
    for (int32_t u = 0; u <= n; ++u) espace.identite[u] = espace.position[u] = u;
    espace.en_jeu.assign(static_cast<size_t>(espace.mots), ~uint64_t{0});
    espace.en_jeu[0] &= ~uint64_t{1};
    if ((n + 1) & 63) espace.en_jeu.back() &= ((uint64_t{1} << ((n + 1) & 63)) - 1);
    espace.a_visiter.clear();
    espace.a_visiter.reserve(static_cast<size_t>(n) + 1);
    espace.listee.assign(static_cast<size_t>(n) + 1, 0);
    espace.feuilles = static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(n) + 1));
    // Only a tournament reads its nodes.
    if (n > records_sans_tournoi)
        espace.tournoi.assign(2 * static_cast<size_t>(espace.feuilles), candidat{});
    return espace;
}

// Whether candidate a comes before b in the pivot choice (one out of play comes after every
// record): the larger maximum, then the lower equation, then the lower position. The first of
// all is the entry that a scan of equations r..ne (outer) and unknowns r..n (inner) keeping
// the first strict maximum finds; a record whose maximum is zero holds no pivot, whatever its
// place.
bool avant(const candidat& a, const candidat& b)
{
    if (a.position < 0) return false;
    if (b.position < 0) return true;
    if (a.grandeur != b.grandeur) return a.grandeur > b.grandeur;
    if (a.equation != b.equation) return a.equation < b.equation;
    return a.position < b.position;
}

// The leaf of position u, from the record's maximum (or out of play).
void pose_feuille(espace_elimination& f, int32_t u, bool en_jeu)
{
    candidat& c = f.tournoi[static_cast<size_t>(f.feuilles) + u];
    c = {};
    if (en_jeu) c = {f.suivis[u].maximum.grandeur, f.suivis[u].maximum.equation, u};
}

// Plays again the matches above the leaf of position u, whose candidate changed. A match whose
// winner stays another record decides nothing new above it: the matches above depend on that
// record alone, and are played again when its own candidate changes.
void rejoue(espace_elimination& f, int32_t u)
{
    for (size_t i = (static_cast<size_t>(f.feuilles) + u) >> 1; i >= 1; i >>= 1) {
        const candidat& a = f.tournoi[2 * i];
        const candidat& b = f.tournoi[2 * i + 1];
        const candidat& gagnant = avant(b, a) ? b : a;
        const bool inchange = gagnant.position == f.tournoi[i].position && gagnant.position != u;
        f.tournoi[i] = gagnant;
        if (inchange) return;
    }
}

// Puts the records at positions 1..n in play and plays every match.
void ouvre_tournoi(espace_elimination& f, int32_t n)
{
    for (int32_t u = 1; u <= n; ++u) pose_feuille(f, u, true);
    for (size_t i = static_cast<size_t>(f.feuilles) - 1; i >= 1; --i) {
        const candidat& a = f.tournoi[2 * i];
        const candidat& b = f.tournoi[2 * i + 1];
        f.tournoi[i] = avant(b, a) ? b : a;
    }
}

// The pivot: the maximum of the record that comes first.
pivot choisit_pivot(const espace_elimination& f)
{
    const candidat& c = f.tournoi[1];
    if (c.position < 0) return {};
    return {c.grandeur, c.equation, c.position};
}

// The same pivot from a scan of the maxima of the records at positions r..n, which costs less
// than keeping the tournament up to date for a few records.
pivot choisit_pivot(const std::vector<suivi_record>& suivis, int32_t r, int32_t n)
{
    pivot p;
    maximum_record meilleur;
    for (int32_t u = r; u <= n; ++u) {
        const maximum_record& maximum = suivis[u].maximum;
        // Most records come after the best so far on their magnitude alone.
        if (__builtin_expect(maximum.grandeur < meilleur.grandeur, 1)) continue;
        // At least as large: it comes first when larger, or as large (and not zero) in a lower
        // equation.
        if (maximum.grandeur != meilleur.grandeur ||
            (maximum.equation < meilleur.equation && maximum.grandeur != 0.0)) {
            meilleur = maximum;
            p = {meilleur.grandeur, meilleur.equation, u};
        }
    }
    return p;
}

// Calls f(e) for every equation e after r whose bit is set, in increasing order.
template <class F>
void pour_chaque_bit_apres(const uint64_t* bits, int32_t mots, int32_t r, F&& f)
{
    const int32_t debut = r + 1;
    int32_t w = debut >> 6;
    if (w >= mots) return;
    uint64_t mot = bits[w] & (~uint64_t{0} << (debut & 63));
    for (;;) {
        for (; mot != 0; mot &= mot - 1) f(64 * w + std::countr_zero(mot));
        if (++w >= mots) return;
        mot = bits[w];
    }
}

// The maximum of a record (entries v, presence bits `bits` over `mots` words) over its entries
// r+1..ne that may be nonzero, read from its presence bits in increasing equations; with
// Second, also the first of the other entries in the same order (*second). Every entry was
// checked for finiteness when it was read or last changed.
template <bool Second = false>
maximum_record maximum_restant(const double* v, const uint64_t* bits, int32_t mots, int32_t r,
                               maximum_record* second = nullptr)
{
    maximum_record m;
    if constexpr (Second) *second = {};
    const int32_t debut = r + 1;
    int32_t w = debut >> 6;
    if (w >= mots) return m;
    uint64_t mot = bits[w] & (~uint64_t{0} << (debut & 63));
    for (;;) {
        const double* entrees = v + 64 * static_cast<ptrdiff_t>(w);
        for (; mot != 0; mot &= mot - 1) {
            const int32_t i = std::countr_zero(mot);
            const double a = std::fabs(entrees[i]);
            if constexpr (Second) {
                if (a > m.grandeur) {
                    *second = m;
                    m = {a, 64 * w + i};
                } else if (a > second->grandeur) {
                    *second = {a, 64 * w + i};
                }
            } else {
                if (a > m.grandeur) m = {a, 64 * w + i};
            }
        }
        if (++w >= mots) break;
        mot = bits[w];
    }
    return m;
}

// The factors of step r: every equation below r whose entry in the pivot record c is not
// exactly zero, with that entry divided by the pivot.
void prepare_facteurs(espace_elimination& f, const double* c, int32_t id, int32_t r)
{
    const double p = c[r];
    int32_t nb = 0;
    pour_chaque_bit_apres(f.record(id), f.mots_record, r, [&](int32_t e) {
        if (c[e] != 0.0) {
            f.lignes[nb] = e;
            f.facteurs[nb] = c[e] / p;
            ++nb;
        }
    });
    f.nb_lignes = nb;
    f.contigues = nb > 0 && f.lignes[nb - 1] - f.lignes[0] + 1 == nb;
    for (int32_t w = f.mot_premier; w <= f.mot_dernier; ++w) f.masque_lignes[w] = 0;
    f.mot_premier = nb > 0 ? f.lignes[0] >> 6 : 0;
    f.mot_dernier = nb > 0 ? f.lignes[nb - 1] >> 6 : -1;
    for (int32_t k = 0; k < nb; ++k)
        f.masque_lignes[f.lignes[k] >> 6] |= uint64_t{1} << (f.lignes[k] & 63);
}

// v[e] -= factor(e) · vr over the equations of the factors.
void soustrait(double* v, double vr, const espace_elimination& f)
{
    const double* facteurs = f.facteurs.data();
    if (f.contigues) {
        double* w = v + f.lignes[0];
        for (int32_t k = 0; k < f.nb_lignes; ++k) w[k] -= facteurs[k] * vr;
    } else {
        const int32_t* lignes = f.lignes.data();
        for (int32_t k = 0; k < f.nb_lignes; ++k) v[lignes[k]] -= facteurs[k] * vr;
    }
}

// Whether eliminating changes nothing in a record whose entry in equation r is vr: each entry
// x becomes x - factor·(±0.0), which is x bit for bit unless x is -0.0 (the factors are finite:
// the pivot is the largest entry of its record, so none exceeds 1 in magnitude).
bool elimination_neutre(double vr, const suivi_record& s) { return vr == 0.0 && !s.zero_negatif; }

// Eliminates unknown r from record v (an unknown after r) and brings what is known of it over
// equations r+1..ne up to date. Equation r has left the block and equation e_echange received
// the former entry of r; the other entries that changed are those of the factors. The maximum
// is searched again only when its own entry moved or changed; otherwise only the changed
// entries can overtake it (the moved one cannot: it was below the maximum, or the maximum was
// in equation r). With Second, the record's second entry is kept too, and stands for the
// unchanged entries when the maximum leaves or changes, as long as it did not move or change.
template <bool Second = false>
[[gnu::always_inline]] inline void elimine_record(double* v, const double* c, int32_t r,
                                                  int32_t e_echange, const espace_elimination& f,
                                                  suivi_record& s, const uint64_t* bits,
                                                  int32_t mots, bool& non_fini)
{
    maximum_record& m = s.maximum;
    const double vr = v[r];
    const bool change = !elimination_neutre(vr, s);
    const bool deplace = m.equation == r || m.equation == e_echange;
    // Whether an entry in play (equation > r) is one of the factors'.
    auto changee = [&](const maximum_record& x) { return x.equation > r && c[x.equation] != 0.0; };
    auto cherche = [&] {
        if constexpr (Second) {
            m = maximum_restant<true>(v, bits, mots, r, &s.second);
            s.second_valide = true;
        } else {
            m = maximum_restant(v, bits, mots, r);
        }
    };
    if constexpr (Second) {
        if (s.second_valide && (s.second.equation == r || s.second.equation == e_echange))
            s.second_valide = false;
    }
    // The maximum left with equation e_echange, now r, and the second entry did not move.
    const bool second_suit = Second && s.second_valide && m.equation == e_echange;
    if (!change) {
        if (second_suit) {
            m = s.second;
            s.second_valide = false;
        } else if (deplace) {
            cherche();
        }
        return;
    }
    // The changed entries checked for finiteness: the sum of their magnitudes is finite unless
    // one of them is not (or it overflows).
    double somme = 0.0;
    const int32_t* lignes = f.lignes.data();
    const double* facteurs = f.facteurs.data();
    if (deplace && !(second_suit && !changee(s.second))) {
        for (int32_t k = 0; k < f.nb_lignes; ++k) {
            const int32_t e = lignes[k];
            const double x = v[e] - facteurs[k] * vr;
            v[e] = x;
            somme += std::fabs(x);
        }
        non_fini |= !(somme <= plus_grand_fini);
        cherche();
        return;
    }
    // The largest changed entry, in the lowest equation at equal magnitudes.
    maximum_record change_max;
    for (int32_t k = 0; k < f.nb_lignes; ++k) {
        const int32_t e = lignes[k];
        const double x = v[e] - facteurs[k] * vr;
        v[e] = x;
        const double a = std::fabs(x);
        somme += a;
        if (a > change_max.grandeur) change_max = {a, e};
    }
    non_fini |= !(somme <= plus_grand_fini);
    // The first of the changed entries and the unchanged ones, the second standing for these.
    auto avec_second = [&] {
        m = passe_devant(change_max.grandeur, change_max.equation, s.second) ? change_max
                                                                             : s.second;
        s.second_valide = false;
    };
    if (deplace) {
        avec_second();
        return;
    }
    if (!changee(m)) {
        // The maximum kept its entry: only a changed entry can overtake it.
        if (passe_devant(change_max.grandeur, change_max.equation, m)) {
            m = change_max;
            s.second_valide = false;
        } else if (Second && s.second_valide) {
            if (changee(s.second))
                s.second_valide = false;
            else if (passe_devant(change_max.grandeur, change_max.equation, s.second))
                s.second = change_max;
        }
        return;
    }
    // The maximum's own entry changed. Every entry left unchanged is at most the former
    // maximum, and those as large lie in later equations: a changed entry beyond it, or as
    // large in its equation or before, is still the first.
    if (change_max.grandeur > m.grandeur ||
        (change_max.grandeur == m.grandeur && change_max.equation <= m.equation)) {
        m = change_max;
        s.second_valide = false;
    } else if (Second && s.second_valide && !changee(s.second)) {
        avec_second();
    } else {
        cherche();
    }
}

// Adds to the records a step visits those still in play (identities, at positions after the
// last pivot's) that the bits of one equation name.
void liste_ligne(espace_elimination& f, const uint64_t* bits, int32_t etape)
{
    const uint64_t* en_jeu = f.en_jeu.data();
    for (int32_t w = 0; w < f.mots; ++w)
        for (uint64_t mot = bits[w] & en_jeu[w]; mot != 0; mot &= mot - 1) {
            const int32_t id = 64 * w + std::countr_zero(mot);
            if (f.listee[id] == etape) continue;
            f.listee[id] = etape;
            f.a_visiter.push_back(id);
        }
}

// Lists the records at positions r and after that may hold something else than +0.0 in
// equation r or e: the only ones the exchange of r and e changes, and (a record's maximum being
// a nonzero entry) the only ones whose maximum lies in either.
void liste_records(espace_elimination& f, int32_t r, int32_t e)
{
    f.a_visiter.clear();
    liste_ligne(f, f.ligne(r), r);
    liste_ligne(f, f.ligne(e), r);
}

// Exchanges bits e and r.
void echange_bits(uint64_t* bits, int32_t e, int32_t r)
{
    // Both flip when they differ.
    const uint64_t difference = ((bits[e >> 6] >> (e & 63)) ^ (bits[r >> 6] >> (r & 63))) & 1;
    bits[e >> 6] ^= difference << (e & 63);
    bits[r >> 6] ^= difference << (r & 63);
}

// Exchanges equations e and r (e at or after r) in the listed records, in record 0 when asked,
// and in the right-hand side; the presence bits of the two equations follow.
void echange_equations_listees(matrice_systeme& m, std::vector<double>& b, int32_t e, int32_t r,
                               espace_elimination& f, bool avec_record_0)
{
    if (e != r) {
        for (int32_t id : f.a_visiter) {
            double* v = m[f.position[id]]->valeurs.data();
            std::swap(v[e], v[r]);
            echange_bits(f.record(id), e, r);
        }
        std::swap_ranges(f.ligne(e), f.ligne(e) + f.mots, f.ligne(r));
        std::swap_ranges(f.ligne_negatifs(e), f.ligne_negatifs(e) + f.mots, f.ligne_negatifs(r));
        echange_bits(f.equations_negatives.data(), e, r);
    }
    if (avec_record_0) std::swap(m[0]->valeurs[e], m[0]->valeurs[r]);
    std::swap(b[e], b[r]);
}

// Subtracts from every equation below r its multiple that cancels unknown r, keeping track of
// the listed records after r, and of those that may hold a -0.0 in an equation of the factors
// (x - f·(±0.0) is x bit for bit unless x is -0.0): the others are unchanged. Every update is
// v[e] -= (c[e] / c[r]) · v[r] with c the pivot record, skipped where c[e] is exactly zero; c
// itself is updated last, from its own entries. The nonzero interval of c needs no widening
// for the equation exchange: it holds the pivot's former equation.
void elimine_sous_pivot(matrice_systeme& m, std::vector<double>& b, int32_t r, int32_t e_echange,
                        espace_elimination& f, bool& non_fini)
{
    double* c = m[r]->valeurs.data();
    prepare_facteurs(f, c, f.identite[r], r);
    soustrait(b.data(), b[r], f);
    for (int32_t w = f.mot_premier; w <= f.mot_dernier; ++w)
        for (uint64_t mot = f.masque_lignes[w] & f.equations_negatives[w]; mot != 0; mot &= mot - 1)
            liste_ligne(f, f.ligne_negatifs(64 * w + std::countr_zero(mot)), r);
    for (int32_t id : f.a_visiter) {
        const int32_t u = f.position[id];
        if (u <= r) continue;
        double* v = m[u]->valeurs.data();
        if (!elimination_neutre(v[r], f.suivis[u])) f.marque_lignes(id);
        elimine_record(v, c, r, e_echange, f, f.suivis[u], f.record(id), f.mots_record, non_fini);
    }
    soustrait(c, c[r], f);
}

// From this many records (and below 64 equations and records), turning the report square by
// square costs less than bit by bit (measured on planar mechanisms: a 24 × 24 system's report
// of some 100 bits takes a sixth of the square's instructions bit by bit, a 60 × 60 one's of
// some 1,500 bits twice as many).
constexpr int32_t records_carre_bits = 40;

// Transposes a square of 64 × 64 bits: bit i of word k goes to bit k of word i (the halves,
// then the quarters… of the square exchanged across its diagonal).
void transpose_64(uint64_t a[64])
{
    uint64_t masque = 0x00000000FFFFFFFFull;
    for (int j = 32; j != 0; j >>= 1, masque ^= masque << j) {
        for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
            const uint64_t t = ((a[k] >> j) ^ a[k | j]) & masque;
            a[k] ^= t << j;
            a[k | j] ^= t;
        }
    }
}

// The presence bits of the records at positions 1..n, copied by position, and by equation.
// Fills the equations' bits from the records'.
void transpose_non_nulles(presence_elimination& p)
{
    if (!p.par_equations) return;
    if (p.mots == 1 && p.mots_lignes == 1 && p.lignes.size() == 64 && p.n >= records_carre_bits) {
        // Fewer than 64 equations and records: one square of bits.
        uint64_t carre[64] = {};
        for (int32_t u = 1; u <= p.n; ++u) carre[u] = p.bits[static_cast<size_t>(u)];
        transpose_64(carre);
        std::copy_n(carre, 64, p.lignes.begin());
        return;
    }
    std::fill(p.lignes.begin(), p.lignes.end(), 0);
    for (int32_t u = 1; u <= p.n; ++u) {
        const uint64_t* bits = p.bits.data() + static_cast<size_t>(u) * p.mots;
        for (int32_t w = 0; w < p.mots; ++w)
            for (uint64_t mot = bits[w]; mot != 0; mot &= mot - 1) {
                const size_t e = 64 * static_cast<size_t>(w) + std::countr_zero(mot);
                p.lignes[e * p.mots_lignes + (u >> 6)] |= uint64_t{1} << (u & 63);
            }
    }
}

void copie_non_nulles(const espace_elimination& f, int32_t n, presence_elimination& sortie)
{
    const size_t mots = static_cast<size_t>(sortie.mots);
    for (int32_t u = 1; u <= n; ++u) {
        uint64_t* bits = sortie.bits.data() + static_cast<size_t>(u) * mots;
        const uint64_t* source =
            f.presence_record.data() + static_cast<size_t>(f.identite[u]) * f.mots_record;
        std::copy(source, source + mots, bits);
    }
    transpose_non_nulles(sortie);
}

// Sets bits 1..nb_bits of rows 1..nb_rangees (mots words each) and clears the other bits of
// those rows.
void marque_tout(std::vector<uint64_t>& bits, int32_t mots, int32_t nb_rangees, int32_t nb_bits)
{
    for (int32_t w = 0; w < mots; ++w) {
        const int32_t premier = std::max(64 * w, 1), dernier = std::min(64 * w + 63, nb_bits);
        uint64_t mot = 0;
        if (dernier >= premier) {
            const int32_t largeur = dernier - premier + 1;
            mot = (largeur == 64 ? ~uint64_t{0} : ((uint64_t{1} << largeur) - 1))
                  << (premier - 64 * w);
        }
        for (int32_t i = 1; i <= nb_rangees; ++i) bits[static_cast<size_t>(i) * mots + w] = mot;
    }
}

// Up to this many entries (equations times unknowns) the plain scan of the whole block at
// every step costs less than the records' bookkeeping (measured on chained loops: a 24 × 13
// velocity system takes a quarter of the bookkeeping's time by the scan; past about a thousand
// entries the bookkeeping wins).
constexpr int64_t entrees_elimination_dense = 400;

}  // namespace

void echange_inconnues(matrice_systeme& m, int32_t a, int32_t b) { echange_pointeurs(m[a], m[b]); }

void echange_equations(matrice_systeme& m, std::vector<double>& second_membre, int32_t e1,
                       int32_t e2, int32_t premier, int32_t dernier, bool avec_record_0)
{
    for (int32_t u = premier; u <= dernier; ++u) std::swap(m[u]->valeurs[e1], m[u]->valeurs[e2]);
    if (avec_record_0) std::swap(m[0]->valeurs[e1], m[0]->valeurs[e2]);
    std::swap(second_membre[e1], second_membre[e2]);
}

namespace {

// A set of equations 0..64·W-1, as bits.
template <int W>
struct ensemble_equations {
    uint64_t mots[W];

    void ajoute(int32_t e) { mots[e >> 6] |= uint64_t{1} << (e & 63); }
    void retire(int32_t e) { mots[e >> 6] &= ~(uint64_t{1} << (e & 63)); }
    bool contient(int32_t e) const { return (mots[e >> 6] >> (e & 63)) & 1; }
    // f(e) for every equation e of the set, in increasing order.
    template <class F>
    void pour_chaque(F&& f) const
    {
        for (int w = 0; w < W; ++w)
            for (uint64_t mot = mots[w]; mot != 0; mot &= mot - 1)
                f(64 * w + std::countr_zero(mot));
    }
};

// The equations 1..ne of records 1..n (entries v[u]) where some record's entry is not a zero
// of either sign: those whose bits, without the sign, are not all zero.
template <int W>
ensemble_equations<W> lit_equations_vives(double* const* v, int32_t ne, int32_t n)
{
    ensemble_equations<W> vives{};
    uint64_t bits[entrees_elimination_dense + 1];
    for (int32_t e = 1; e <= ne; ++e) bits[e] = std::bit_cast<uint64_t>(v[1][e]);
    for (int32_t u = 2; u <= n; ++u) {
        const double* w = v[u];
        for (int32_t e = 1; e <= ne; ++e) bits[e] |= std::bit_cast<uint64_t>(w[e]);
    }
    for (int32_t e = 1; e <= ne; ++e)
        if ((bits[e] << 1) != 0) vives.ajoute(e);
    return vives;
}

// The equations found for the last small systems of a few sizes: the same sizes mostly come back
// with the same equations of zeros (those of the motions a planar mechanism leaves out). The
// storage lives in the model layer's work record (algebre_etat.h).
auto& gardees = travail_algebre.gardees;
int32_t& prochaine_gardee = travail_algebre.prochaine_gardee;

// The same equations, or a superset (an equation of zeros taken as one that may hold something
// costs only its reading): those kept for the size when every other equation holds zeros of
// either sign in every record.
template <int W>
ensemble_equations<W> equations_vives(double* const* v, int32_t ne, int32_t n)
{
    if constexpr (W == 1) {
        for (equations_gardees& g : gardees) {
            if (g.ne != ne || g.n != n) continue;
            const uint64_t zeros = ((~uint64_t{0} >> (63 - ne)) & ~uint64_t{1}) & ~g.vives;
            uint64_t bits = 0;
            for (int32_t u = 1; u <= n; ++u) {
                const double* w = v[u];
                for (uint64_t mot = zeros; mot != 0; mot &= mot - 1)
                    bits |= std::bit_cast<uint64_t>(w[std::countr_zero(mot)]);
            }
            if ((bits << 1) == 0) return {{g.vives}};
            g.vives = lit_equations_vives<1>(v, ne, n).mots[0];
            return {{g.vives}};
        }
        equations_gardees& g = gardees[prochaine_gardee];
        prochaine_gardee = (prochaine_gardee + 1) % static_cast<int32_t>(std::size(gardees));
        g = {ne, n, lit_equations_vives<1>(v, ne, n).mots[0]};
        return {{g.vives}};
    } else {
        return lit_equations_vives<W>(v, ne, n);
    }
}

// The elimination of a small system: every step scans the remaining block for its pivot (the
// first strict maximum, equations outer and unknowns inner, a non-finite entry raising its
// failure as it is met) and updates every record after it. The same choices and the same
// operations as the bookkeeping form: an update that the latter passes over changes no bit.
// Each update is v[e] -= (c[e] / c[r]) · v[r], the factor c[e] / c[r] computed once per step.
// The block is read over its equations holding something else than zeros of either sign (W
// words of bits): an equation of zeros holds no pivot and adds nothing to the maxima, and no
// step changes it (its factor is zero) until the exchange of a pivot's equation brings it there.
template <int W>
int32_t elimine_petit_systeme(matrice_systeme& m, std::vector<double>& b, int32_t ne, int32_t n,
                              const regle_elimination& regle, std::vector<Ac_bloc_ptr>* colonnes,
                              int32_t derniere)
{
    const int32_t fin = min_entier(n, ne);
    if (fin <= 0) return fin;
    // The records' entries (index 0 unused), following the exchanges of unknowns.
    double* v[entrees_elimination_dense + 1];
    for (int32_t u = 1; u <= n; ++u) v[u] = m[u]->valeurs.data();
    double* b0 = b.data();
    double* record_0 = regle.avec_record_0 ? m[0]->valeurs.data() : nullptr;
    // The equations of the block that may hold a nonzero entry.
    ensemble_equations<W> vives = equations_vives<W>(v, ne, n);
    // The equations below the pivot with a nonzero entry in its record, and their factors.
    int32_t lignes[entrees_elimination_dense + 1];
    double facteurs[entrees_elimination_dense + 1];
    for (int32_t r = 1; r <= fin; ++r) {
        // Record by record, its maximum (the first of equal entries): a record whose maximum
        // equals the pivot so far comes first when it lies in a lower equation (in the same
        // equation the lower unknown, met first, stays). The sum of the magnitudes is finite
        // unless an entry is not (or the sum overflows, when the block is then checked entry
        // by entry for nothing).
        pivot p;
        double somme = 0.0;
        for (int32_t u = r; u <= n; ++u) {
            const double* w = v[u];
            double plus_grande = 0.0;
            int32_t equation = 0;
            vives.pour_chaque([&](int32_t e) {
                const double a = std::fabs(w[e]);
                somme += a;
                if (a > plus_grande) {
                    plus_grande = a;
                    equation = e;
                }
            });
            if (plus_grande > p.grandeur ||
                (plus_grande == p.grandeur && plus_grande != 0.0 && equation < p.equation))
                p = {plus_grande, equation, u};
        }
        if (!(somme <= plus_grand_fini)) verifie_bloc_fini(m, r, ne, n);
        if (arrete(regle, p.grandeur)) return r - 1;
        if (p.equation != r) {
            for (int32_t u = r; u <= n; ++u) std::swap(v[u][p.equation], v[u][r]);
            if (record_0 != nullptr) std::swap(record_0[p.equation], record_0[r]);
        }
        std::swap(b0[p.equation], b0[r]);
        if (regle.echange_par_entrees) {
            echange_entrees(*m[p.inconnue], *m[r], derniere);
        } else if (p.inconnue != r) {
            echange_inconnues(m, p.inconnue, r);
            std::swap(v[p.inconnue], v[r]);
            if (colonnes != nullptr) echange_pointeurs((*colonnes)[p.inconnue], (*colonnes)[r]);
        }
        // Equation r leaves the block; the pivot's former equation now holds the former
        // equation r, zeros if that one was not read.
        if (!vives.contient(r)) vives.retire(p.equation);
        vives.retire(r);
        const double* c = v[r];
        const double pivot_r = c[r];
        int32_t nb = 0;
        vives.pour_chaque([&](int32_t e) {
            if (c[e] != 0.0) {
                lignes[nb] = e;
                facteurs[nb] = c[e] / pivot_r;
                ++nb;
            }
        });
        const double br = b0[r];
        for (int32_t k = 0; k < nb; ++k) b0[lignes[k]] -= facteurs[k] * br;
        for (int32_t u = n; u >= r; --u) {
            double* w = v[u];
            const double wr = w[r];
            for (int32_t k = 0; k < nb; ++k) w[lignes[k]] -= facteurs[k] * wr;
        }
    }
    return fin;
}

// Systems of up to this many equations and unknowns that the plain scan does not take keep
// the records' bookkeeping by position, in a few words of bits per record.
constexpr int32_t equations_moyennes_max = 255;
constexpr int32_t inconnues_moyennes_max = 255;

// What the elimination of such a system knows of the record at each position (the storage lives
// in the model layer's work record, algebre_etat.h).
espace_moyen& moyen = travail_algebre.moyen;

// The presence bits of the records at positions 1..n, and by equation.
template <int W>
void copie_presence_moyenne(const espace_moyen& f, int32_t n, presence_elimination& sortie)
{
    for (int32_t u = 1; u <= n; ++u)
        std::copy_n(f.presence.data() + static_cast<size_t>(u) * W, sortie.mots,
                    sortie.bits.data() + static_cast<size_t>(u) * sortie.mots);
    transpose_non_nulles(sortie);
}

// The elimination of a system of at most 64·W - 1 equations and inconnues_moyennes_max
// unknowns: the same choices and operations as the large systems' bookkeeping, which follows
// the records by identity and lists the records of each equation; here every step reads the
// bits of the records still in play for the pivot's two equations instead, and the pivot is
// the first of the records' maxima in a plain scan.
template <int W>
int32_t elimine_systeme_moyen(matrice_systeme& m, std::vector<double>& b, int32_t ne, int32_t n,
                              const regle_elimination& regle, std::vector<Ac_bloc_ptr>* colonnes,
                              presence_elimination* non_nulles, const entrees_ecrites* ecrites,
                              int32_t derniere)
{
    const int32_t fin = min_entier(n, ne);
    // From 128 equations on, the record's second entry is kept: a maximum more often leaves
    // with the pivot's equation, and the second spares a search (measured on chained loops;
    // below, the keeping costs more than it spares).
    constexpr bool garde_second = W >= 3;
    espace_moyen& f = moyen;
    f.suivis.resize(static_cast<size_t>(n) + 1);
    f.presence.assign(static_cast<size_t>(n + 1) * W, 0);
    f.negatifs.assign(static_cast<size_t>(n + 1) * W, 0);
    f.entrees.resize(static_cast<size_t>(n) + 1);
    espace.lignes.resize(static_cast<size_t>(ne) + 1);
    espace.facteurs.resize(static_cast<size_t>(ne) + 1);
    auto presence = [&](int32_t u) { return f.presence.data() + static_cast<size_t>(u) * W; };
    auto negatifs = [&](int32_t u) { return f.negatifs.data() + static_cast<size_t>(u) * W; };
    double** v = f.entrees.data();
    bool non_fini = false;
    for (int32_t u = 1; u <= n; ++u) {
        v[u] = m[u]->valeurs.data();
        uint64_t* p = presence(u);
        uint64_t* z = negatifs(u);
        f.suivis[u] = lit_record(
            v[u], ne, ecrites, u, non_fini,
            [p](int32_t e) { p[e >> 6] |= uint64_t{1} << (e & 63); },
            [z](int32_t e) { z[e >> 6] |= uint64_t{1} << (e & 63); });
    }
    double* b0 = b.data();
    double* record_0 = regle.avec_record_0 ? m[0]->valeurs.data() : nullptr;
    // The pivot of each step is chosen while the step before it updates the records.
    pivot p = choisit_pivot(f.suivis, 1, n);
    for (int32_t r = 1; r <= fin; ++r) {
        if (non_fini) verifie_bloc_fini(m, r, ne, n);
        if (arrete(regle, p.grandeur)) {
            if (non_nulles != nullptr) copie_presence_moyenne<W>(f, n, *non_nulles);
            return r - 1;
        }
        // The pivot's record comes to position r (the exchanges of unknowns and of equations
        // commute).
        const int32_t e = p.equation;
        const int32_t q = p.inconnue;
        if (regle.echange_par_entrees) {
            echange_entrees(*m[q], *m[r], derniere);
        } else if (q != r) {
            echange_inconnues(m, q, r);
            std::swap(v[q], v[r]);
            if (colonnes != nullptr) echange_pointeurs((*colonnes)[q], (*colonnes)[r]);
        }
        if (q != r) {
            std::swap(f.suivis[q], f.suivis[r]);
            std::swap_ranges(presence(q), presence(q) + W, presence(r));
            std::swap_ranges(negatifs(q), negatifs(q) + W, negatifs(r));
        }
        // Equations e and r exchange their entries in the records still in play that may hold
        // something in either (the others hold +0.0 in both), in record 0 and in the
        // right-hand side.
        const int32_t mot_e = e >> 6, mot_r = r >> 6;
        const uint64_t bit_e = uint64_t{1} << (e & 63), bit_r = uint64_t{1} << (r & 63);
        // The exchange in the record at position u, whose bits of equations e and r are dans_e
        // and dans_r, not both zero.
        auto echange_equations_record = [&](int32_t u, uint64_t dans_e, uint64_t dans_r) {
            if (e == r) return;
            uint64_t* bits = presence(u);
            std::swap(v[u][e], v[u][r]);
            if ((dans_e == 0) != (dans_r == 0)) {
                bits[mot_e] ^= bit_e;
                bits[mot_r] ^= bit_r;
            }
            // Only a record that held a -0.0 at the start has bits of negative zeros.
            if (f.suivis[u].zero_negatif) echange_bits(negatifs(u), e, r);
        };
        // The pivot's record holds the pivot in equation e.
        echange_equations_record(r, bit_e, presence(r)[mot_r] & bit_r);
        if (record_0 != nullptr) std::swap(record_0[e], record_0[r]);
        std::swap(b0[e], b0[r]);
        // The factors: every equation after r whose entry in the pivot record is not exactly
        // zero.
        const double* c = v[r];
        const double pivot_r = c[r];
        uint64_t masque[W];
        int32_t nb = 0;
        const uint64_t* bits_c = presence(r);
        for (int32_t w = 0; w < W; ++w) {
            uint64_t mot = w < mot_r ? 0 : bits_c[w];
            if (w == mot_r) mot &= ~uint64_t{0} << (r & 63) << 1;
            masque[w] = 0;
            for (; mot != 0; mot &= mot - 1) {
                const int32_t ligne = 64 * w + std::countr_zero(mot);
                if (c[ligne] == 0.0) continue;
                espace.lignes[nb] = ligne;
                espace.facteurs[nb] = c[ligne] / pivot_r;
                masque[w] |= uint64_t{1} << (ligne & 63);
                ++nb;
            }
        }
        espace.nb_lignes = nb;
        espace.contigues = nb > 0 && espace.lignes[nb - 1] - espace.lignes[0] + 1 == nb;
        soustrait(b0, b0[r], espace);
        // Every record after r that may hold something in equation r or e: its equations
        // exchanged; then it is updated (its maximum may lie there), as is a record that may
        // hold a -0.0 in an equation of the factors (x - f·(±0.0) is x bit for bit otherwise);
        // then the next step's pivot is looked for among the maxima as choisit_pivot does.
        p = {};
        maximum_record meilleur;
        for (int32_t u = r + 1; u <= n; ++u) {
            uint64_t* bits = presence(u);
            suivi_record& s = f.suivis[u];
            const uint64_t dans_e = bits[mot_e] & bit_e, dans_r = bits[mot_r] & bit_r;
            bool visite = (dans_e | dans_r) != 0;
            if (visite) {
                echange_equations_record(u, dans_e, dans_r);
            } else if (s.zero_negatif) {
                const uint64_t* z = negatifs(u);
                for (int32_t w = 0; w < W; ++w) visite |= (z[w] & masque[w]) != 0;
            }
            if (visite) {
                double* x = v[u];
                if (!elimination_neutre(x[r], s))
                    for (int32_t w = 0; w < W; ++w) bits[w] |= masque[w];
                elimine_record<garde_second>(x, c, r, e, espace, s, bits, W, non_fini);
            }
            // The rule of choisit_pivot.
            const maximum_record& maximum = s.maximum;
            if (maximum.grandeur < meilleur.grandeur) continue;
            if (maximum.grandeur != meilleur.grandeur ||
                (maximum.equation < meilleur.equation && maximum.grandeur != 0.0)) {
                meilleur = maximum;
                p = {meilleur.grandeur, meilleur.equation, u};
            }
        }
        soustrait(v[r], pivot_r, espace);
    }
    if (non_nulles != nullptr) copie_presence_moyenne<W>(f, n, *non_nulles);
    return fin;
}

}  // namespace

namespace {

int32_t elimine(matrice_systeme& m, std::vector<double>& b, int32_t ne, int32_t n,
                const regle_elimination& regle, std::vector<Ac_bloc_ptr>* colonnes,
                presence_elimination* non_nulles, const entrees_ecrites* ecrites)
{
    const int32_t derniere = regle.echange_par_entrees ? ne + nb_entrees_identite : ne;
    verifie_dimensions(m, b, ne, n, static_cast<size_t>(derniere) + 1, regle.avec_record_0);
    if (colonnes != nullptr && colonnes->size() <= static_cast<size_t>(n))
        throw echec_calcul(message_hors_limites);
    // A system without equations or without unknowns has nothing to eliminate (and reports
    // nothing present).
    if (min_entier(n, ne) <= 0 && non_nulles == nullptr) return 0;
    const bool petit = static_cast<int64_t>(ne) * n <= entrees_elimination_dense;
    if (non_nulles != nullptr &&
        !(petit && non_nulles->tout_present && non_nulles->ne == ne && non_nulles->n == n)) {
        non_nulles->mots = (ne + 64) / 64;
        non_nulles->n = n;
        non_nulles->bits.resize(static_cast<size_t>(n + 1) * non_nulles->mots);
        non_nulles->ne = ne;
        non_nulles->mots_lignes = (n + 64) / 64;
        if (non_nulles->par_equations)
            non_nulles->lignes.resize(static_cast<size_t>(64 * non_nulles->mots) *
                                      non_nulles->mots_lignes);
        non_nulles->tout_present = petit;
        if (petit) {
            // Every equation of every record, and every record of every equation.
            marque_tout(non_nulles->bits, non_nulles->mots, n, ne);
            if (non_nulles->par_equations) {
                std::fill(non_nulles->lignes.begin(), non_nulles->lignes.end(), 0);
                marque_tout(non_nulles->lignes, non_nulles->mots_lignes, ne, n);
            }
        }
    }
    if (petit)
        return ne < 64 ? elimine_petit_systeme<1>(m, b, ne, n, regle, colonnes, derniere)
                       : elimine_petit_systeme<(entrees_elimination_dense + 64) / 64>(
                             m, b, ne, n, regle, colonnes, derniere);
    const bool avec_plages = ecrites != nullptr && ecrites->tenues &&
                             ecrites->nombre.size() > static_cast<size_t>(n) &&
                             ecrites->plages.size() > static_cast<size_t>(n);
    const entrees_ecrites* plages = avec_plages ? ecrites : nullptr;
    if (ne <= equations_moyennes_max && n <= inconnues_moyennes_max && min_entier(n, ne) > 0) {
        switch ((ne + 64) / 64) {
        case 1:
            return elimine_systeme_moyen<1>(m, b, ne, n, regle, colonnes, non_nulles, plages,
                                            derniere);
        case 2:
            return elimine_systeme_moyen<2>(m, b, ne, n, regle, colonnes, non_nulles, plages,
                                            derniere);
        case 3:
            return elimine_systeme_moyen<3>(m, b, ne, n, regle, colonnes, non_nulles, plages,
                                            derniere);
        default:
            return elimine_systeme_moyen<4>(m, b, ne, n, regle, colonnes, non_nulles, plages,
                                            derniere);
        }
    }
    const bool suit_colonnes = colonnes != nullptr;
    const int32_t fin = min_entier(n, ne);
    espace_elimination& espace = espace_prepare(ne, n);
    bool non_fini = false;
    for (int32_t u = 1; fin > 0 && u <= n; ++u) {
        espace.suivis[u] = lit_record(
            m[u]->valeurs.data(), ne, plages, u, non_fini, [&](int32_t e) { espace.marque(e, u); },
            [&](int32_t e) {
                espace.ligne_negatifs(e)[u >> 6] |= uint64_t{1} << (u & 63);
                espace.equations_negatives[e >> 6] |= uint64_t{1} << (e & 63);
            });
    }
    const bool tournoi = n > records_sans_tournoi;
    if (fin > 0 && tournoi) ouvre_tournoi(espace, n);
    for (int32_t r = 1; r <= fin; ++r) {
        if (non_fini) verifie_bloc_fini(m, r, ne, n);
        const pivot p = tournoi ? choisit_pivot(espace) : choisit_pivot(espace.suivis, r, n);
        if (arrete(regle, p.grandeur)) {
            if (non_nulles != nullptr) copie_non_nulles(espace, n, *non_nulles);
            return r - 1;
        }
        liste_records(espace, r, p.equation);
        echange_equations_listees(m, b, p.equation, r, espace, regle.avec_record_0);
        if (regle.echange_par_entrees) {
            echange_entrees(*m[p.inconnue], *m[r], derniere);
        } else {
            echange_inconnues(m, p.inconnue, r);
            if (suit_colonnes) echange_pointeurs((*colonnes)[p.inconnue], (*colonnes)[r]);
        }
        std::swap(espace.suivis[p.inconnue], espace.suivis[r]);
        std::swap(espace.identite[p.inconnue], espace.identite[r]);
        espace.position[espace.identite[p.inconnue]] = p.inconnue;
        espace.position[espace.identite[r]] = r;
        espace.en_jeu[espace.identite[r] >> 6] &= ~(uint64_t{1} << (espace.identite[r] & 63));
        elimine_sous_pivot(m, b, r, p.equation, espace, non_fini);
        if (!tournoi) continue;
        // Position r leaves play; the maxima that changed are those of the records exchanged
        // and visited.
        pose_feuille(espace, r, false);
        rejoue(espace, r);
        if (p.inconnue != r) {
            pose_feuille(espace, p.inconnue, true);
            rejoue(espace, p.inconnue);
        }
        for (int32_t id : espace.a_visiter) {
            const int32_t u = espace.position[id];
            if (u <= r || u == p.inconnue) continue;
            pose_feuille(espace, u, true);
            rejoue(espace, u);
        }
    }
    if (non_nulles != nullptr) copie_non_nulles(espace, n, *non_nulles);
    return fin;
}

}  // namespace

int32_t elimine_pivot_total(matrice_systeme& m, std::vector<double>& b, int32_t ne, int32_t n,
                            const regle_elimination& regle, std::vector<Ac_bloc_ptr>* colonnes)
{
    return elimine(m, b, ne, n, regle, colonnes, nullptr, nullptr);
}

int32_t elimine_pivot_total(matrice_systeme& m, std::vector<double>& b, int32_t ne, int32_t n,
                            const regle_elimination& regle, presence_elimination& non_nulles,
                            const entrees_ecrites* ecrites)
{
    return elimine(m, b, ne, n, regle, nullptr, &non_nulles, ecrites);
}

std::vector<double> retro_substitution(const matrice_systeme& m, std::vector<double>& b,
                                       int32_t rang)
{
    std::vector<double> y;
    retro_substitution(m, b, rang, y);
    return y;
}

void retro_substitution(const matrice_systeme& m, std::vector<double>& b, int32_t rang,
                        std::vector<double>& y)
{
    if (rang < 0 || m.size() < static_cast<size_t>(rang) + 1 ||
        b.size() < static_cast<size_t>(rang) + 1)
        throw echec_calcul(message_hors_limites);
    y.assign(b.size() > static_cast<size_t>(rang) ? b.size() : rang + 1, 0.0);
    for (int32_t r = rang; r >= 1; --r) {
        for (int32_t j = r + 1; j <= rang; ++j) b[r] -= y[j] * m[j]->valeurs[r];
        y[r] = verifie_fini(b[r] / m[r]->valeurs[r]);
    }
}

void retro_substitution(const matrice_systeme& m, std::vector<double>& b, int32_t rang,
                        std::vector<double>& y, const presence_elimination& non_nulles)
{
    // A small system's report marks every entry: nothing to pass over.
    if (rang > non_nulles.n || rang > non_nulles.ne || !non_nulles.par_equations ||
        non_nulles.tout_present) {
        retro_substitution(m, b, rang, y);
        return;
    }
    if (rang < 0 || m.size() < static_cast<size_t>(rang) + 1 ||
        b.size() < static_cast<size_t>(rang) + 1)
        throw echec_calcul(message_hors_limites);
    y.assign(b.size() > static_cast<size_t>(rang) ? b.size() : rang + 1, 0.0);
    const int32_t mots = non_nulles.mots_lignes;
    for (int32_t r = rang; r >= 1; --r) {
        double br = b[r];
        // b - y·(+0.0) is b bit for bit unless b is -0.0: the records whose entry in equation
        // r is +0.0 are passed over while the sum is not -0.0, the others taken in order.
        int32_t suivant = r + 1;
        auto negatif = [&br] { return br == 0.0 && std::signbit(br); };
        const uint64_t* bits = non_nulles.lignes.data() + static_cast<size_t>(r) * mots;
        bool complet = true;
        pour_chaque_bit_apres(bits, mots, r, [&](int32_t j) {
            if (!complet || j > rang) return;
            if (negatif()) {
                complet = false;
                return;
            }
            br -= y[j] * m[j]->valeurs[r];
            suivant = j + 1;
        });
        if (!complet || negatif())
            for (int32_t j = suivant; j <= rang; ++j) br -= y[j] * m[j]->valeurs[r];
        b[r] = br;
        y[r] = verifie_fini(b[r] / m[r]->valeurs[r]);
    }
}

int32_t cherche_inconnue(const matrice_systeme& m, int32_t ne, int32_t liaison, int32_t composante,
                         int32_t n)
{
    for (int32_t u = 1; u <= n && static_cast<size_t>(u) < m.size(); ++u) {
        const std::vector<double>& v = m[u]->valeurs;
        if (v.size() <= static_cast<size_t>(ne + entree_composante)) continue;
        if (static_cast<int32_t>(v[ne + entree_liaison]) == liaison &&
            static_cast<int32_t>(v[ne + entree_composante]) == composante)
            return u;
    }
    return -1;
}

}  // namespace vorta
