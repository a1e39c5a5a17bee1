// Fixture of the white-box solver tests: the scripted host registered, a fresh work folder
// given to init_donnees, an empty model and no chains.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "hote_test.h"
#include "module_state.h"
#include "vorta64.h"

class SolveurTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hote_test::reinitialise();
        msg_callback(hote_test::boite_message);
        const fonction_courbe courbe = hote_test::service_courbe;
        spl_callback(&courbe);
        dossier = hote_test::dossier_du_test();
        const donnees_init_struct d = hote_test::donnees("/opt/torvik", dossier, "bielle");
        ASSERT_EQ(init_donnees(&d), 0);
        ASSERT_EQ(R_a_Z(), 0);
        vorta::calcul.chaines.clear();
        vorta::calcul.nb_chaines = 0;
        vorta::calcul.nb_chaines_fermees = 0;
    }

    // As a host ends: the curves released, then the model freed (end_donnees keeps it).
    void TearDown() override
    {
        end_donnees();
        R_a_Z();
    }

    std::string journal() const { return hote_test::lit_fichier(dossier + "tvk.err"); }

    std::string dossier;
};
