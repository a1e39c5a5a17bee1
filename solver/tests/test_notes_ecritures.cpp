// The global build's notes of where it writes, which the elimination's first search reads in
// place of every entry: a system past the size it scans whole is noted, and every entry its
// build writes lies in the runs noted for its record.
#include <bit>
#include <cstdint>

#include "dynamique_test.h"
#include "echec.h"
#include "etat_analyse.h"
#include "lois_efforts.h"
#include "systeme_global.h"

namespace {

using namespace dynamique_test;

class NotesEcritures : public Dynamique {
protected:
    // The four-bar under gravity after a few steps (24 records in 24 equations).
    void quadrilatere()
    {
        charge_quadrilatere_pesant();
        etude({{1, 1}}, 10, 0.5);
        parcourt(3, [](int32_t) {});
    }

    // The first equation in which record u holds something else than +0.0 outside its noted
    // runs (or, where they are kept, its noted equations), or 0.
    static int32_t hors_des_notes(int32_t u)
    {
        const vorta::entrees_ecrites& notes =
            vorta::travail_analyse.systeme_global.ecrites_globales;
        const double* v = vorta::calcul.matrice_globale[static_cast<size_t>(u)]->valeurs.data();
        const auto& plages = notes.plages[static_cast<size_t>(u)];
        for (int32_t e = 1; e <= vorta::calcul.nb_equations_globales; ++e) {
            if (std::bit_cast<uint64_t>(v[e]) == 0) continue;
            bool notee = false;
            for (int32_t k = 0; k < notes.nombre[static_cast<size_t>(u)]; ++k)
                notee = notee || (e >= plages[k].premiere && e <= plages[k].derniere);
            // Below 64 equations the elimination reads the noted equations themselves.
            if (notes.mots_tenus && e < 64)
                notee = notee && ((notes.mots[static_cast<size_t>(u)] >> e) & 1) != 0;
            if (!notee) return e;
        }
        return 0;
    }
};

TEST_F(NotesEcritures, FourBarSystemIsNotedByItsBuild)
{
    quadrilatere();
    EXPECT_TRUE(vorta::travail_analyse.systeme_global.ecrites_globales.tenues);
    // Its 24 equations are noted one by one.
    EXPECT_TRUE(vorta::travail_analyse.systeme_global.ecrites_globales.mots_tenus);
}

TEST_F(NotesEcritures, EveryEntryTheBuildWritesIsInItsRecordsRuns)
{
    quadrilatere();
    // The build of a dynamic position, its notes taken, stopped before the elimination.
    vorta::raz_systeme_global(0, 0);
    vorta::inconnues_globales();
    vorta::travail_analyse.systeme_global.ecrites_globales.vide(
        vorta::calcul.nb_inconnues_reservees, true);
    vorta::equations_cycles();
    vorta::equations_relations();
    vorta::calcule_efforts(vorta::calcul.pas_calcul);
    vorta::equations_pieces();
    vorta::inconnues_efforts();
    vorta::composantes_imposees();
    vorta::mouvements_imposes();
    ASSERT_GT(vorta::calcul.nb_inconnues_globales, 20);
    int32_t ecrites = 0;
    for (int32_t u = 1; u <= vorta::calcul.nb_inconnues_globales; ++u) {
        EXPECT_EQ(hors_des_notes(u), 0) << "record " << u;
        for (int32_t e = 1; e <= vorta::calcul.nb_equations_globales; ++e)
            ecrites += vorta::calcul.matrice_globale[static_cast<size_t>(u)]->valeurs[e] != 0.0;
    }
    // The build did write the system.
    EXPECT_GT(ecrites, 2 * vorta::calcul.nb_inconnues_globales);
}

// A build stopped halfway by a failure (a load of a kind without a law, met after the cycles'
// and the relations' rows are written) leaves nothing behind the next clear: every entry of the
// system is +0.0 again for the next build, whose notes name only what it writes itself.
TEST_F(NotesEcritures, ABuildStoppedHalfwayIsClearedWhole)
{
    quadrilatere();
    ASSERT_GT(vorta::mecanisme.nb_efforts, 0);
    vorta::TEffort& effort = *vorta::mecanisme.efforts[1];
    const uint8_t genre = effort.type_effort;
    effort.type_effort = 250;
    vorta::raz_systeme_global(0, 0);
    EXPECT_THROW(vorta::calcul_efforts(vorta::Tsolution::sur_place, vorta::calcul.pas_calcul),
                 vorta::echec_calcul);
    effort.type_effort = genre;
    vorta::raz_systeme_global(0, 0);
    int32_t restees = 0;
    for (int32_t u = 1; u <= vorta::calcul.nb_inconnues_reservees; ++u)
        for (int32_t e = 1; e <= vorta::calcul.nb_equations_globales; ++e)
            restees += std::bit_cast<uint64_t>(
                           vorta::calcul.matrice_globale[static_cast<size_t>(u)]->valeurs[e]) != 0;
    EXPECT_EQ(restees, 0);
}

}  // namespace
