// The solver's elimination with total pivoting against the reference routine: on random
// systems of many shapes, ranks, ties, signed zeros and non-finite entries, the same rank or
// failure, the same record order and bit for bit the same entries and right-hand side.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "algebre.h"
#include "cadre.h"
#include "reference_elimination.h"

using namespace vorta;

namespace {

// How the coefficients of a random system are drawn.
enum class genre {
    dense,        // normal entries
    creux,        // 85 % exact zeros
    entiers,      // small integers: many ties and exact cancellations
    egaux,        // magnitudes 0, 0.5 and 1 only, both signs, signed zeros
    rang_reduit,  // integer product of two thin factors: exact rank deficiency
    seuils,       // entries at and around the stop thresholds
    echelles,     // normal entries scaled by 1e-12 .. 1e12
    bande,        // nonzero only near the diagonal, like chained loops
    debordement,  // huge and tiny entries: overflow in the eliminations
    non_fini,     // one NaN or infinite entry
};

constexpr genre genres[] = {genre::dense,       genre::creux,   genre::entiers,  genre::egaux,
                            genre::rang_reduit, genre::seuils,  genre::echelles, genre::bande,
                            genre::debordement, genre::non_fini};

struct systeme {
    matrice_systeme m;
    std::vector<double> b;
    std::vector<Ac_bloc_ptr> colonnes;
    int32_t ne = 0;
    int32_t n = 0;
};

class tirage {
public:
    explicit tirage(uint64_t graine) : gen_(graine) {}

    int32_t entier(int32_t a, int32_t b)
    {
        return std::uniform_int_distribution<int32_t>(a, b)(gen_);
    }
    double normal() { return std::normal_distribution<double>()(gen_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(gen_); }
    template <size_t N>
    double parmi(const double (&valeurs)[N])
    {
        return valeurs[entier(0, N - 1)];
    }

private:
    std::mt19937_64 gen_;
};

double coefficient(genre g, tirage& t, int32_t e, int32_t u)
{
    static constexpr double egaux[] = {0.0, -0.0, 0.5, -0.5, 1.0, -1.0};
    static constexpr double seuils[] = {1e-8,     -1e-8,    0.99e-8, 1.01e-8, 1e-10, -1e-10,
                                        1.01e-10, 0.99e-10, 0.0,     -0.0,    1.0,   2e-8};
    static constexpr double extremes[] = {1e300, -1e300, 1e-300, 3.0, -0.0, 1e-9};
    switch (g) {
    case genre::creux: return t.chance(0.15) ? t.normal() : 0.0;
    case genre::entiers: return t.entier(-3, 3);
    case genre::egaux: return t.parmi(egaux);
    case genre::seuils: return t.parmi(seuils) * (t.chance(0.2) ? 1e-3 : 1.0);
    case genre::echelles: return t.normal() * std::pow(10.0, t.entier(-12, 12));
    case genre::bande: return std::abs(e - u) <= 3 && t.chance(0.8) ? t.normal() : 0.0;
    case genre::debordement: return t.parmi(extremes);
    default: return t.normal();
    }
}

// Integer factors of a rank-deficient system.
std::vector<double> produit_entier(tirage& t, int32_t ne, int32_t n)
{
    const int32_t k = t.entier(0, std::max(0, std::min(ne, n) - 1));
    std::vector<double> f(static_cast<size_t>(ne) * k), g(static_cast<size_t>(k) * n);
    for (double& x : f) x = t.entier(-2, 2);
    for (double& x : g) x = t.entier(-2, 2);
    std::vector<double> a(static_cast<size_t>(ne) * n, 0.0);
    for (int32_t e = 0; e < ne; ++e)
        for (int32_t u = 0; u < n; ++u)
            for (int32_t i = 0; i < k; ++i) a[e * n + u] += f[e * k + i] * g[i * n + u];
    return a;
}

// A random system; unknown u carries identity entries 100 + u, u % 6, 1 + u % 3, u % 3 - 1,
// record 0 random values, column record u the label u.
// With a size given, both dimensions are drawn between half of it and it (the unknowns between
// half of `inconnues` and it when that is given).
systeme construit(genre g, uint64_t graine, int32_t taille = 0, int32_t inconnues = 0)
{
    tirage t(graine);
    systeme s;
    s.ne = t.chance(0.1) ? t.entier(30, 70) : t.entier(0, 24);
    s.n = t.chance(0.3) ? s.ne : t.entier(0, 24);
    if (taille > 0) {
        s.ne = t.entier(taille / 2, taille);
        s.n = t.chance(0.3) ? s.ne : t.entier(taille / 2, taille);
    }
    if (inconnues > 0) s.n = t.entier(inconnues / 2, inconnues);
    const std::vector<double> produit =
        g == genre::rang_reduit ? produit_entier(t, s.ne, s.n) : std::vector<double>{};
    s.m.resize(static_cast<size_t>(s.n) + 1);
    s.colonnes.resize(static_cast<size_t>(s.n) + 1);
    for (int32_t u = 0; u <= s.n; ++u) {
        s.m[u] = std::make_unique<Mc_bloc_struct>();
        std::vector<double>& v = s.m[u]->valeurs;
        v.assign(static_cast<size_t>(s.ne) + nb_entrees_identite + 1, 0.0);
        for (int32_t e = 1; e <= s.ne; ++e)
            v[e] = u == 0                    ? t.normal()
                   : g == genre::rang_reduit ? produit[(e - 1) * s.n + (u - 1)]
                                             : coefficient(g, t, e, u);
        v[s.ne + entree_liaison] = 100 + u;
        v[s.ne + entree_composante] = u % 6;
        v[s.ne + entree_type] = 1 + u % 3;
        v[s.ne + entree_mobilite] = u % 3 - 1;
        s.colonnes[u] = std::make_unique<Ac_bloc_struct>();
        s.colonnes[u]->valeurs[0] = u;
    }
    s.b.assign(static_cast<size_t>(s.ne) + 1, 0.0);
    for (double& x : s.b) x = t.chance(0.1) ? 0.0 : t.normal();
    if (g == genre::non_fini && s.ne > 0 && s.n > 0) {
        const double mauvais = t.chance(0.5) ? std::numeric_limits<double>::quiet_NaN()
                                             : -std::numeric_limits<double>::infinity();
        s.m[t.entier(1, s.n)]->valeurs[t.entier(1, s.ne)] = mauvais;
    }
    return s;
}

systeme copie(const systeme& s)
{
    systeme c;
    c.ne = s.ne;
    c.n = s.n;
    c.b = s.b;
    for (const auto& r : s.m) c.m.push_back(std::make_unique<Mc_bloc_struct>(*r));
    for (const auto& r : s.colonnes) c.colonnes.push_back(std::make_unique<Ac_bloc_struct>(*r));
    return c;
}

// Everything an elimination leaves behind, as bits: the rank or failure text, then per
// record its column label and entries, then the right-hand side.
std::vector<uint64_t> empreinte(const systeme& s, const std::string& issue)
{
    std::vector<uint64_t> bits(issue.begin(), issue.end());
    for (int32_t u = 0; u <= s.n; ++u) {
        bits.push_back(std::bit_cast<uint64_t>(s.colonnes[u]->valeurs[0]));
        for (double x : s.m[u]->valeurs) bits.push_back(std::bit_cast<uint64_t>(x));
    }
    for (double x : s.b) bits.push_back(std::bit_cast<uint64_t>(x));
    return bits;
}

template <class F>
std::string issue(F&& elimination)
{
    try {
        return "rang " + std::to_string(elimination());
    } catch (const echec_calcul& e) {
        return std::string("echec ") + e.what();
    }
}

struct regle_nommee {
    const char* nom;
    regle_elimination regle;
    bool avec_colonnes;
};

constexpr regle_nommee regles[] = {
    {"cinematique", regle_cinematique, true},
    {"globale", regle_globale, false},
    {"choc", regle_choc, false},
};

}  // namespace

namespace {

// Eliminates systems of every kind drawn with the given size by both routines and compares
// them bit for bit; counts the failures and the early stops.
void compare_tirages(int tirages_par_genre, int32_t taille, int& echecs, int& rangs_deficients,
                     int32_t inconnues = 0)
{
    for (const genre g : genres) {
        for (int i = 0; i < tirages_par_genre; ++i) {
            const uint64_t graine =
                1000 * static_cast<uint64_t>(g) + i + 100000 * taille + 10000000 * inconnues;
            const systeme modele = construit(g, graine, taille, inconnues);
            for (const regle_nommee& r : regles) {
                systeme attendu = copie(modele), obtenu = copie(modele);
                auto* col_a = r.avec_colonnes ? &attendu.colonnes : nullptr;
                auto* col_o = r.avec_colonnes ? &obtenu.colonnes : nullptr;
                const std::string issue_a = issue([&] {
                    return reference::elimine_pivot_total(attendu.m, attendu.b, attendu.ne,
                                                          attendu.n, r.regle, col_a);
                });
                const std::string issue_o = issue([&] {
                    return elimine_pivot_total(obtenu.m, obtenu.b, obtenu.ne, obtenu.n, r.regle,
                                               col_o);
                });
                ASSERT_EQ(issue_o, issue_a) << r.nom << " graine " << graine;
                ASSERT_TRUE(empreinte(obtenu, issue_o) == empreinte(attendu, issue_a))
                    << r.nom << " graine " << graine << " " << issue_a;
                echecs += issue_a.starts_with("echec");
                rangs_deficients +=
                    issue_a != "rang " + std::to_string(std::min(modele.ne, modele.n));
            }
        }
    }
}

}  // namespace

TEST(EliminationReference, RandomSystemsGiveTheSameBits)
{
    int echecs = 0, rangs_deficients = 0;
    compare_tirages(60, 0, echecs, rangs_deficients);
    // The draws do reach failures and early stops, not only full-rank systems.
    EXPECT_GT(echecs, 20);
    EXPECT_GT(rangs_deficients, 100);
}

// Larger systems, whose records' bookkeeping is kept by position up to 255 equations and
// unknowns, by identity beyond (with the pivot choice in a tournament past 128 unknowns, in a
// plain scan of the maxima below); below 64 equations (one word of bits per record, where the
// global systems of the examples lie) with as many unknowns or up to three times as many, more
// draws of each.
TEST(EliminationReference, LargeSystemsGiveTheSameBits)
{
    struct forme {
        int32_t taille;
        int32_t inconnues;
        int tirages;
    };
    for (const forme f : {forme{200, 0, 1}, forme{288, 0, 1}, forme{300, 100, 1}, forme{63, 0, 6},
                          forme{40, 0, 6}, forme{63, 190, 6}}) {
        int echecs = 0, rangs_deficients = 0;
        compare_tirages(f.tirages, f.taille, echecs, rangs_deficients, f.inconnues);
        EXPECT_GT(echecs, 0) << f.taille << " " << f.inconnues;
        EXPECT_GT(rangs_deficients, 0) << f.taille << " " << f.inconnues;
    }
}

// Told where the records may hold something else than +0.0 (runs noted in any order, merged
// as they come, or below 64 equations the equations themselves), the elimination leaves the same
// bits and the same report as when it reads every entry.
TEST(EliminationReference, WrittenRunsGiveTheSameBits)
{
    for (const genre g : {genre::creux, genre::bande, genre::egaux, genre::non_fini}) {
        for (int i = 0; i < 6; ++i) {
            // Sizes below 64 equations and on both sides of 255 equations and unknowns.
            const int32_t tailles[] = {60, 150, 150, 300, 300, 300};
            const systeme modele =
                construit(g, 7000 + 100 * static_cast<uint64_t>(g) + i, tailles[i]);
            tirage t(i);
            entrees_ecrites ecrites;
            ecrites.vide(modele.n, true);
            for (int32_t u = 1; u <= modele.n; ++u) {
                const std::vector<double>& v = modele.m[u]->valeurs;
                std::vector<entrees_ecrites::plage> plages;
                for (int32_t e = 1; e <= modele.ne; ++e) {
                    if (std::bit_cast<uint64_t>(v[e]) == 0) continue;
                    if (!plages.empty() && plages.back().derniere + 1 >= e - t.entier(0, 3))
                        plages.back().derniere = e;
                    else
                        plages.push_back({e, e});
                }
                if (t.chance(0.2)) std::reverse(plages.begin(), plages.end());
                for (const auto& p : plages) ecrites.note(u, p.premiere, p.derniere);
            }
            systeme attendu = copie(modele), obtenu = copie(modele);
            presence_elimination presence_a, presence_o;
            const std::string issue_a = issue([&] {
                return elimine_pivot_total(attendu.m, attendu.b, attendu.ne, attendu.n,
                                           regle_globale, presence_a);
            });
            const std::string issue_o = issue([&] {
                return elimine_pivot_total(obtenu.m, obtenu.b, obtenu.ne, obtenu.n, regle_globale,
                                           presence_o, &ecrites);
            });
            ASSERT_EQ(issue_o, issue_a) << "graine " << i;
            ASSERT_TRUE(empreinte(obtenu, issue_o) == empreinte(attendu, issue_a))
                << "graine " << i;
            if (issue_a.starts_with("rang")) {
                EXPECT_EQ(presence_o.bits, presence_a.bits);
                EXPECT_EQ(presence_o.lignes, presence_a.lignes);
                // Every entry the report leaves unmarked is +0.0, and it reads the same by
                // equation.
                for (int32_t u = 1; u <= obtenu.n; ++u)
                    for (int32_t e = 1; e <= obtenu.ne; ++e) {
                        const size_t mot = static_cast<size_t>(u) * presence_o.mots + (e >> 6);
                        const size_t mot_ligne =
                            static_cast<size_t>(e) * presence_o.mots_lignes + (u >> 6);
                        const bool marque = (presence_o.bits[mot] >> (e & 63)) & 1;
                        ASSERT_EQ(marque, ((presence_o.lignes[mot_ligne] >> (u & 63)) & 1) != 0)
                            << "graine " << i << " record " << u << " equation " << e;
                        if (!marque) {
                            ASSERT_EQ(std::bit_cast<uint64_t>(obtenu.m[u]->valeurs[e]), 0u)
                                << "graine " << i << " record " << u << " equation " << e;
                        }
                    }
            }
        }
    }
}

// One report kept from one elimination to the next, through small and large systems of
// several sizes, reads as a fresh report of each, kept by equation or not.
TEST(EliminationReference, KeptReportReadsAsAFreshOne)
{
    presence_elimination gardee, gardee_par_records;
    // Systems drawn again from the same seed have the same size.
    struct tirage_systeme {
        uint64_t graine;
        int32_t taille;
    };
    const tirage_systeme tirages[] = {{1, 6},  {1, 6},  {2, 6}, {1, 6},   {3, 12},  {4, 150},
                                      {3, 12}, {3, 12}, {1, 6}, {5, 150}, {5, 150}, {2, 6}};
    for (size_t i = 0; i < std::size(tirages); ++i) {
        const systeme modele = construit(genre::creux, 9000 + tirages[i].graine, tirages[i].taille);
        systeme attendu = copie(modele), obtenu = copie(modele), par_records = copie(modele);
        presence_elimination fraiche;
        const std::string issue_a = issue([&] {
            return elimine_pivot_total(attendu.m, attendu.b, attendu.ne, attendu.n, regle_globale,
                                       fraiche);
        });
        const std::string issue_o = issue([&] {
            return elimine_pivot_total(obtenu.m, obtenu.b, obtenu.ne, obtenu.n, regle_globale,
                                       gardee);
        });
        ASSERT_EQ(issue_o, issue_a) << "systeme " << i;
        ASSERT_TRUE(empreinte(obtenu, issue_o) == empreinte(attendu, issue_a)) << "systeme " << i;
        // A report kept by record alone holds the same bits.
        gardee_par_records.par_equations = false;
        ASSERT_EQ(issue([&] {
                      return elimine_pivot_total(par_records.m, par_records.b, par_records.ne,
                                                 par_records.n, regle_globale, gardee_par_records);
                  }),
                  issue_a);
        ASSERT_TRUE(empreinte(par_records, issue_a) == empreinte(attendu, issue_a));
        ASSERT_EQ(gardee.n, fraiche.n);
        ASSERT_EQ(gardee.ne, fraiche.ne);
        ASSERT_EQ(gardee.mots, fraiche.mots);
        ASSERT_EQ(gardee.mots_lignes, fraiche.mots_lignes);
        // Records 1..n, equations 1..ne (the words of record 0 and equation 0 say nothing).
        auto rangees = [](const std::vector<uint64_t>& bits, int32_t mots, int32_t nombre) {
            return std::vector<uint64_t>(bits.begin() + mots, bits.begin() + (nombre + 1) * mots);
        };
        EXPECT_EQ(rangees(gardee.bits, gardee.mots, gardee.n),
                  rangees(fraiche.bits, fraiche.mots, fraiche.n))
            << "systeme " << i;
        EXPECT_EQ(rangees(gardee_par_records.bits, gardee_par_records.mots, gardee_par_records.n),
                  rangees(fraiche.bits, fraiche.mots, fraiche.n))
            << "systeme " << i;
        EXPECT_EQ(rangees(gardee.lignes, gardee.mots_lignes, gardee.ne),
                  rangees(fraiche.lignes, fraiche.mots_lignes, fraiche.ne))
            << "systeme " << i;
    }
}

// Small systems of a few sizes coming back in turn, each with its own equations of zeros of
// either sign (as the motions a planar mechanism leaves out): the equations that held zeros in
// the last system of a size, and no longer do, are read again.
TEST(EliminationReference, EquationsOfZerosThatChangeFromOneSystemToTheNext)
{
    struct taille {
        int32_t ne;
        int32_t n;
    };
    constexpr taille tailles[] = {{6, 3}, {6, 4}, {12, 7}, {6, 3}, {3, 6}, {24, 6}, {1, 5}};
    tirage t(4242);
    int echecs = 0;
    for (int i = 0; i < 600; ++i) {
        const taille& d = tailles[static_cast<size_t>(t.entier(0, std::size(tailles) - 1))];
        systeme modele;
        modele.ne = d.ne;
        modele.n = d.n;
        modele.m.resize(static_cast<size_t>(d.n) + 1);
        modele.colonnes.resize(static_cast<size_t>(d.n) + 1);
        for (int32_t u = 0; u <= d.n; ++u) {
            modele.m[u] = std::make_unique<Mc_bloc_struct>();
            modele.m[u]->valeurs.assign(static_cast<size_t>(d.ne) + nb_entrees_identite + 1, 0.0);
            modele.colonnes[u] = std::make_unique<Ac_bloc_struct>();
            modele.colonnes[u]->valeurs[0] = u;
        }
        // Equations of zeros: the planar ones, none, or drawn.
        const int choix = t.entier(0, 3);
        std::vector<bool> zeros(static_cast<size_t>(d.ne) + 1, false);
        for (int32_t e = 1; e <= d.ne; ++e)
            zeros[e] = choix == 0   ? (e % 6 == 1 || e % 6 == 2 || e % 6 == 0)
                       : choix == 1 ? false
                                    : t.chance(0.4);
        for (int32_t u = 0; u <= d.n; ++u)
            for (int32_t e = 1; e <= d.ne; ++e) {
                double& x = modele.m[u]->valeurs[e];
                if (zeros[e])
                    x = t.chance(0.5) ? -0.0 : 0.0;
                else
                    x = t.chance(0.2) ? 0.0 : t.normal();
                // Now and then one entry breaks an equation of zeros, or is not finite.
                if (zeros[e] && t.chance(0.01)) x = t.chance(0.8) ? 1e-300 : -HUGE_VAL;
            }
        modele.b.assign(static_cast<size_t>(d.ne) + 1, 0.0);
        for (double& x : modele.b) x = t.normal();
        for (const regle_nommee& r : regles) {
            systeme attendu = copie(modele), obtenu = copie(modele);
            auto* col_a = r.avec_colonnes ? &attendu.colonnes : nullptr;
            auto* col_o = r.avec_colonnes ? &obtenu.colonnes : nullptr;
            const std::string issue_a = issue([&] {
                return reference::elimine_pivot_total(attendu.m, attendu.b, attendu.ne, attendu.n,
                                                      r.regle, col_a);
            });
            const std::string issue_o = issue([&] {
                return elimine_pivot_total(obtenu.m, obtenu.b, obtenu.ne, obtenu.n, r.regle, col_o);
            });
            ASSERT_EQ(issue_o, issue_a) << r.nom << " systeme " << i;
            ASSERT_TRUE(empreinte(obtenu, issue_o) == empreinte(attendu, issue_a))
                << r.nom << " systeme " << i;
            echecs += issue_a.starts_with("echec");
        }
    }
    EXPECT_GT(echecs, 0);
}
