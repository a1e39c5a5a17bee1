// Heap traffic of a position: once a study has started, computing a position allocates
// nothing. The global allocation functions of this executable count the allocations made
// while counting is on.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "vorta64.h"

namespace {

// Counts heap allocations inside a chosen window while the solver computes successive positions of
// several example mechanisms. Each case goes through demarre, runs three warm-up positions, then
// turns compte on around the measured loop. Every replaced operator new goes through alloue, which
// reads compte and increments allocations, so the whole executable shares these two variables.
std::atomic<bool> compte{false};
std::atomic<long> allocations{0};

void* alloue(std::size_t taille)
{
    if (compte.load(std::memory_order_relaxed)) allocations.fetch_add(1);
    // malloc(0) may return null, which would pass for exhausted memory, so an empty request takes
    // one byte.
    if (void* p = std::malloc(taille == 0 ? 1 : taille)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t taille) { return alloue(taille); }
void* operator new[](std::size_t taille) { return alloue(taille); }
// Memory from alloue comes from malloc, so every replaced delete must hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

int32_t accepte(const char*, int32_t, int32_t, int32_t) { return 1; }
int32_t sans_courbe(courbe_struct*) { return 0; }

template <std::size_t N>
void copie_texte(char (&champ)[N], const std::string& texte)
{
    std::memset(champ, 0, N);
    // At most N - 1 bytes are copied over the zeroed field, so it stays terminated: with N = 8, a
    // ten-character text keeps seven.
    std::memcpy(champ, texte.data(), std::min(texte.size(), N - 1));
}

struct cas_etude {
    const char* exemple;
    int32_t type_etude;
};

class Allocations : public ::testing::TestWithParam<cas_etude> {
protected:
    // GoogleTest also runs this after a failed ASSERT in the test body, so a refused study is
    // still closed before the next case.
    void TearDown() override { end_donnees(); }
};

// The example's mechanism with its crank driven uniformly (or, for a dynamic study, its own
// initial conditions), started; false when the solver refuses it.
bool demarre(const cas_etude& cas)
{
    donnees_init_struct d{};
    copie_texte(d.repertoire_travail, ::testing::TempDir());
    copie_texte(d.nom_mecanisme, "allocations");
    if (init_donnees(&d) != 0 || R_a_Z() != 0) return false;
    // Static, so that the address given to spl_callback outlives this call.
    static const fonction_courbe courbes = &sans_courbe;
    msg_callback(&accepte);
    spl_callback(&courbes);
    const std::string chemin =
        std::string(TORVIK_SOURCE_DIR) + "/examples/" + cas.exemple + "/" + cas.exemple + ".DAT";
    analyse_struct analyse{};
    if (lecture_fichier_mecanisme(chemin.c_str()) != 0 || analyse_preliminaire(&analyse) != 0)
        return false;
    if (cas.type_etude == etude_dynamique) {
        if (lecture_conditions_initiales() != 0) return false;
    } else {
        // 1000 positions leave room for the 200 that the test computes.
        type_etude_struct etude{1000, cas.type_etude, 1.0};
        ajoute_type_etude(&etude);
        mobilite_struct mobilite{};
        mobilite.liaison = 1;
        mobilite.composante = 1;
        mobilite.vitesse_initiale = 1.0;
        if (ajoute_mobilite(1, &mobilite) != 0) return false;
    }
    return init_calcul() == 0 && verification_donnees(&analyse) == 0;
}

TEST_P(Allocations, PositionsAfterTheFirstAllocateNothing)
{
    ASSERT_TRUE(demarre(GetParam()));
    // The first positions size what the study keeps from one position to the next.
    for (int32_t n = 0; n < 3; ++n) ASSERT_EQ(position_suivante(n, nullptr), 0);
    allocations = 0;
    compte = true;
    int32_t resultat = 0;
    // A failure ends the loop without an assertion inside it, because building a GoogleTest
    // message could allocate and be counted.
    for (int32_t n = 3; n < 200 && resultat == 0; ++n) resultat = position_suivante(n, nullptr);
    compte = false;
    // A loop cut short would make a zero count meaningless, so the result is checked too.
    EXPECT_EQ(resultat, 0);
    EXPECT_EQ(allocations.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Etudes, Allocations,
                         ::testing::Values(cas_etude{"four-bar", etude_geometrique},
                                           cas_etude{"four-bar", etude_cinematique},
                                           cas_etude{"slider-crank", etude_cinematique},
                                           cas_etude{"pendulum", etude_dynamique},
                                           cas_etude{"four-bar-gravity", etude_dynamique}),
                         [](const auto& info) {
                             std::string nom = info.param.exemple;
                             // GoogleTest accepts no dash in a test name: "four-bar" becomes
                             // "four_bar".
                             for (char& c : nom)
                                 if (c == '-') c = '_';
                             // The study type keeps the two four-bar cases apart, as names must be
                             // unique.
                             return nom + "_" + std::to_string(info.param.type_etude);
                         });

}  // namespace
