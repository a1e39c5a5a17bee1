// Mechanisms of the dynamic-study tests, written as mechanism text files (parts, joints, loads)
// and studies, and the loop that runs a study position after position.
#pragma once

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "choix.h"
#include "liaison.h"
#include "messages.h"
#include "module_state.h"
#include "solveur_test.h"

namespace dynamique_test {

inline constexpr double g = 9.81;

// A part: name, mass, centre of gravity, and the moment of inertia about z at that centre.
struct piece_dat {
    std::string nom;
    double masse = 0.0;
    double x = 0.0, y = 0.0, z = 0.0;
    double izz = 0.0;
};

inline std::string vecteur(double x, double y, double z)
{
    std::ostringstream s;
    s.precision(17);
    s << x << ' ' << y << ' ' << z;
    return s.str();
}

inline std::string bloc_piece(const piece_dat& p)
{
    const double i = p.izz;
    return "Nom : " + p.nom + "\r\nCentre de gravité : " + vecteur(p.x, p.y, p.z) +
           " ( m )\r\nMasse : " + std::to_string(p.masse) +
           " ( kg )\r\nInerties ( kg.m² ) :\r\nIxx : " + std::to_string(i) +
           "  Ixy : 0  Ixz : 0\r\nIyx : 0  Iyy : " + std::to_string(i) +
           "  Iyz : 0\r\nIzx : 0  Izy : 0  Izz : " + std::to_string(i) +
           "\r\nRepère de base :\r\nOrigine : " + vecteur(p.x, p.y, p.z) +
           "\r\nAxe X : 1 0 0\r\nAxe Y : 0 1 0\r\nAxe Z : 0 0 1\r\n\r\n";
}

// A joint of the named type between two parts, centred at c, its x axis along ax and its y
// axis along ay.
inline std::string bloc_liaison(const std::string& nom, const std::string& type,
                                const std::string& p1, const std::string& p2, const std::string& c,
                                const std::string& ax, const std::string& ay, const std::string& az)
{
    return "Nom : " + nom + "\r\nType : " + type + "\r\nEntre les pièces : " + p1 + " et " + p2 +
           "\r\nRepère idéal :\r\nCentre : " + c + "\r\nAxe X : " + ax + "\r\nAxe Y : " + ay +
           "\r\nAxe Z : " + az + "\r\n\r\n";
}

// The weight of a part, applied at its centre of gravity, gravity (gx, gy, gz): along -y
// unless told.
inline std::string bloc_poids(const piece_dat& p, double gx = 0.0, double gy = -g, double gz = 0.0)
{
    return "Nom : Poids " + p.nom + "\r\nType : Poids propre\r\nAppliqué sur la pièce : " + p.nom +
           "\r\nPoint de réduction : " + vecteur(p.x, p.y, p.z) +
           " ( m )\r\nRésultante : " + vecteur(p.masse * gx, p.masse * gy, p.masse * gz) +
           " ( N )\r\nRepère de référence de la résultante:\r\n\r\n";
}

inline std::string mecanisme_dat(const std::vector<piece_dat>& pieces,
                                 const std::vector<std::string>& liaisons,
                                 const std::vector<std::string>& efforts)
{
    std::string t = "Essai\r\n\r\nNombre des pièces: " + std::to_string(pieces.size()) +
                    "\r\nNombre des liaisons: " + std::to_string(liaisons.size()) +
                    "\r\nNombre des efforts: " + std::to_string(efforts.size()) +
                    "\r\n\r\n--- Pièces ---\r\n\r\n";
    for (const piece_dat& p : pieces) t += bloc_piece(p);
    t += "--- Liaisons ---\r\n\r\n";
    for (const std::string& l : liaisons) t += l;
    t += "--- Efforts ---\r\n\r\n";
    for (const std::string& e : efforts) t += e;
    return vorta::texte_ansi(t);
}

class Dynamique : public SolveurTest {
protected:
    // Reads the mechanism and analyses it.
    void charge(const std::string& dat)
    {
        const std::string chemin = dossier + "essai.DAT";
        std::ofstream(chemin, std::ios::binary) << dat;
        ASSERT_EQ(lecture_fichier_mecanisme(chemin.c_str()), 0)
            << (hote_test::messages.empty() ? "" : hote_test::messages.back().texte);
        ASSERT_EQ(analyse_preliminaire(&analyse), 0);
    }

    // The crank-rocker example under gravity, its three suggested hyperstatic components of
    // joint 4 imposed at 0.
    void charge_quadrilatere_pesant()
    {
        std::ifstream f(TORVIK_SOURCE_DIR "/examples/four-bar-gravity/four-bar-gravity.DAT",
                        std::ios::binary);
        charge(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
        const int32_t composantes[3] = {6, 1, 5};
        for (int32_t k = 1; k <= 3; ++k) {
            hyper_struct h{};
            h.liaison = 4;
            h.composante = composantes[k - 1];
            ASSERT_EQ(ajoute_hyperstaticite(k, &h), 0);
        }
    }

    // A 1 kg ball of radius 0.1 m resting on the floor (the frame's y = 0), guided by a
    // horizontal slider along x (it cannot roll); donnees are more lines of its contact's
    // block. The contact carries the weight: the slider's force across the floor is imposed at 0.
    void charge_balle_glissante(const std::string& donnees)
    {
        const piece_dat bati{"Bati"}, balle{"Balle", 1.0, 0.0, 0.1, 0.0, 0.004};
        std::string contact =
            bloc_liaison("Sol", "Pt - plan", "Bati", "Balle", "0 0.1 0", "0 1 0", "0 0 1", "1 0 0");
        contact.resize(contact.size() - 2);
        contact += "Rayon de la sphère : 0.1\r\nDécalage : 0.1\r\n" + donnees + "\r\n";
        charge(mecanisme_dat({bati, balle},
                             {bloc_liaison("Guide", "Glissière", "Bati", "Balle", "0 0.1 0",
                                           "1 0 0", "0 1 0", "0 0 1"),
                              contact},
                             {bloc_poids(balle)}));
        ASSERT_EQ(vorta::mecanisme.liaisons[2]->etat, 3);
        ASSERT_EQ(analyse.degre_hyperstaticite, 1);
        hyper_struct h{};
        h.liaison = 1;
        h.composante = 2;
        ASSERT_EQ(ajoute_hyperstaticite(1, &h), 0);
    }

    // A dynamic study whose driven motions are all free: (joint, component, initial speed),
    // with the suggested hyperstatic components imposed at 0.
    struct libre {
        int32_t liaison, composante;
        double vitesse = 0.0;
    };
    void etude(std::initializer_list<libre> libres, int32_t positions, double duree)
    {
        const type_etude_struct t{positions, etude_dynamique, duree};
        ajoute_type_etude(&t);
        int32_t i = 0;
        for (const libre& l : libres) {
            mobilite_struct m{};
            m.liaison = l.liaison;
            m.composante = l.composante;
            m.vitesse_initiale = l.vitesse;
            m.type_mouvement = 3;
            ASSERT_EQ(ajoute_mobilite(++i, &m), 0);
        }
        ASSERT_EQ(init_calcul(), 0);
        ASSERT_EQ(verification_donnees(&analyse), 0)
            << (hote_test::messages.empty() ? "" : hote_test::messages.back().texte);
    }

    // Runs every position, calling f after each.
    void parcourt(int32_t positions, const std::function<void(int32_t)>& f)
    {
        for (int32_t i = 0; i <= positions; ++i) {
            ASSERT_EQ(position_suivante(i, nullptr), 0) << "position " << i;
            f(i);
        }
    }

    // The study's one driven motion is still `avant`, free on component c of joint 1, and the
    // positions premiere to derniere run that joint at the constant rate v (coordinate v·t).
    void garde_le_mouvement(const std::shared_ptr<vorta::Tmobilite>& avant, int32_t c, double v,
                            int32_t premiere, int32_t derniere)
    {
        ASSERT_EQ(vorta::mecanisme.degre_mobilite, 1);
        EXPECT_EQ(vorta::mecanisme.mobilites[1], avant);
        EXPECT_EQ(avant->liaison, 1);
        EXPECT_EQ(avant->composante, c);
        EXPECT_EQ(avant->type_mouvement, vorta::mouvement_libre);
        const vorta::Tlsn_liaison& l = *vorta::mecanisme.liaisons[1];
        for (int32_t i = premiere; i <= derniere; ++i) {
            ASSERT_EQ(position_suivante(i, nullptr), 0) << "position " << i;
            const double t = temps_absolu();
            EXPECT_NEAR(l.qp[vorta::courant][c], v, 1e-9) << t;
            EXPECT_NEAR(l.q[vorta::courant][c], v * t, 1e-9) << t;
        }
    }

    res_piece_struct piece(int32_t p)
    {
        res_piece_struct r{};
        EXPECT_EQ(resultats_piece(p, &r), 0);
        return r;
    }

    analyse_struct analyse{};
};

}  // namespace dynamique_test
