// Joints the host adds without what their kind needs (a contact joint without its host
// callbacks), or whose parameters the kind's equations would divide by: refused with a message, the
// model left as it was.
#include <gtest/gtest.h>

#include <string>

#include "classes_liaisons.h"
#include "engrenages_test.h"

namespace {

using namespace engrenages_test;

struct CasRefus {
    const char* nom;
    int32_t code;
    double p[7];
    const char* extrait;  // part of the message (Windows-1252 texts are compared in ASCII)
};

class Refus : public Mecanisme, public ::testing::WithParamInterface<CasRefus> {};

TEST_P(Refus, MessageEtModeleInchange)
{
    pieces({"Bati", "Roue"});
    ajoute(liaison(code_pivot, "A", {0, 0, 0}, "Bati", "Roue", gz, gx));
    liaison_struct r = liaison(GetParam().code, "Fautive", {0, 0, 0}, "Bati", "Roue", gz, gx);
    for (int k = 0; k < 7; ++k) r.parametres[k] = GetParam().p[k];
    hote_test::messages.clear();
    EXPECT_EQ(ajoute_liaison(&r), -1);
    EXPECT_EQ(vorta::mecanisme.nb_liaisons, 1);
    ASSERT_EQ(hote_test::messages.size(), 1u);
    EXPECT_NE(hote_test::messages[0].texte.find("Fautive"), std::string::npos);
    EXPECT_NE(hote_test::messages[0].texte.find(GetParam().extrait), std::string::npos)
        << hote_test::messages[0].texte;
    // Changing a joint into such a record is refused the same way.
    EXPECT_EQ(modifie_liaison(1, &r), -1);
    EXPECT_EQ(vorta::mecanisme.liaisons[1]->type_liaison, vorta::l_piv);
}

INSTANTIATE_TEST_SUITE_P(
    Liaisons, Refus,
    ::testing::Values(CasRefus{"pas_nul", 8, {0, 0, 0, 0, 0, 0, 0}, "pas d"},
                      CasRefus{"rayons_opposes", 9, {0.05, -0.05, 0, 0, 0, 0.3, 0}, "somme"},
                      CasRefus{
                          "rayons_opposes_friction", 13, {0.05, -0.05, 0, 0, 0, 0, 0}, "somme"},
                      CasRefus{"brin_nul", 35, {0.02, 0.05, 0, 0.03, 0, 0, 0}, "brin"},
                      CasRefus{"helice_droite", 9, {0.02, 0.05, 0, 0, 0, 0.3, pi / 2}, "angle"},
                      CasRefus{"cone_droit", 31, {0.02, 0.01, 0, 0, 0, pi / 2, 0}, "demi-angle"},
                      CasRefus{"contact_sans_fonctions", 22, {0, 0, 0, 0, 0, 0, 0}, "placement"}),
    [](const auto& info) { return std::string(info.param.nom); });

class Modification : public Mecanisme {};

// A joint whose two sides are one part would close a cycle of that joint alone, every component
// of it hyperstatic: added or changed into, it is refused with a message naming it and the part.
TEST_F(Modification, UneLiaisonDUnePieceAElleMemeEstRefusee)
{
    pieces({"Bati", "Roue"});
    ajoute(liaison(code_pivot, "A", {0, 0, 0}, "Bati", "Roue", gz, gx));
    const liaison_struct r = liaison(code_pivot, "Boucle", {0, 0, 0}, "Roue", "Roue", gz, gx);
    hote_test::messages.clear();
    EXPECT_EQ(ajoute_liaison(&r), -1);
    EXPECT_EQ(vorta::mecanisme.nb_liaisons, 1);
    EXPECT_EQ(modifie_liaison(1, &r), -1);
    EXPECT_EQ(vorta::mecanisme.liaisons[1]->pieces[2], 2);
    ASSERT_EQ(hote_test::messages.size(), 2u);
    for (const auto& m : hote_test::messages)
        EXPECT_NE(m.texte.find("\xAB Boucle \xBB relie la pi\xE8"
                               "ce \xAB Roue \xBB \xE0 elle-m\xEAme"),
                  std::string::npos)
            << m.texte;
}

TEST_F(Modification, DesNomsDePiecesVidesPrennentLeBatiDesDeuxCotes)
{
    // No part named on either side: the frame on both, without a word; the frame named on one
    // side and left empty on the other names one part twice.
    pieces({"Bati", "Roue"});
    ajoute(liaison(code_pivot, "A", {0, 0, 0}, "Bati", "Roue", gz, gx));
    hote_test::messages.clear();
    ajoute(liaison(code_pivot, "Vide", {0, 0, 0}, "", "", gz, gx));
    ASSERT_EQ(vorta::mecanisme.nb_liaisons, 2);
    EXPECT_EQ(vorta::mecanisme.liaisons[2]->pieces[1], 1);
    EXPECT_EQ(vorta::mecanisme.liaisons[2]->pieces[2], 1);
    EXPECT_TRUE(hote_test::messages.empty());
    const liaison_struct r = liaison(code_pivot, "Demi", {0, 0, 0}, "Bati", "", gz, gx);
    EXPECT_EQ(ajoute_liaison(&r), -1);
    EXPECT_EQ(vorta::mecanisme.nb_liaisons, 2);
    EXPECT_EQ(hote_test::messages.size(), 1u);
}

TEST_F(Modification, EnEngrenagePrendLaClasseDeSonType)
{
    pieces({"Bati", "Roue"});
    ajoute(liaison(code_pivot, "A", {0, 0, 0}, "Bati", "Roue", gz, gx));
    liaison_struct r = liaison(9, "A", {0, 0, 0}, "Bati", "Roue", gz, gx);
    r.parametres[0] = 0.02;
    r.parametres[1] = 0.05;
    r.parametres[5] = 0.3;
    ASSERT_EQ(modifie_liaison(1, &r), 0);
    const vorta::Tlsn_liaison& l = *vorta::mecanisme.liaisons[1];
    EXPECT_NE(dynamic_cast<const vorta::Tlsn_eng_cyl*>(&l), nullptr);
    EXPECT_EQ(l.type_liaison, vorta::l_eng_cyl);
    EXPECT_EQ(l.numero, 1);
    EXPECT_EQ(vorta::mecanisme.nb_liaisons, 1);
}

}  // namespace
