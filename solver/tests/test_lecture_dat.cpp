// Tests of the mechanism text file reader: the four-bar and slider-crank fixtures, line ends,
// locale, kind parameters, and truncated or malformed files that must leave nothing behind.
#include <clocale>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "attaches.h"
#include "effort.h"
#include "etats_contact.h"
#include "lecture_dat.h"
#include "liaison.h"
#include "messages.h"
#include "piece.h"
#include "solveur_test.h"

using namespace vorta;

namespace {

const std::string donnees = std::string(TORVIK_SOURCE_DIR) + "/solver/tests/data/";

std::string contenu(const std::string& chemin) { return hote_test::lit_fichier(chemin); }

// The text with its CR LF line ends turned into LF.
std::string en_lf(std::string texte)
{
    // Each CR is dropped wherever it stands, which is enough for files whose CR characters come
    // only with their line ends.
    std::string resultat;
    for (char c : texte) {
        if (c != '\r') resultat += c;
    }
    return resultat;
}

class LectureDat : public SolveurTest {
protected:
    // The reader expects Windows-1252, while the literals of the tests are in UTF-8: they are
    // converted here. lit_octets takes bytes that are already in the file's encoding, such as the
    // content of a fixture.
    bool lit_texte(const std::string& texte_utf8)
    {
        std::istringstream flux(texte_ansi(texte_utf8));
        return lit_flux_dat(flux, "essai.DAT");
    }
    bool lit_octets(const std::string& octets)
    {
        std::istringstream flux(octets);
        return lit_flux_dat(flux, "essai.DAT");
    }
    void attend_modele_vide() const
    {
        EXPECT_EQ(vorta::mecanisme.nb_pieces, 0);
        EXPECT_EQ(vorta::mecanisme.nb_liaisons, 0);
        EXPECT_EQ(vorta::mecanisme.nb_efforts, 0);
    }
    // Exactly one message, an error naming line n.
    void attend_message_ligne(int n) const
    {
        ASSERT_EQ(hote_test::messages.size(), 1u);
        EXPECT_EQ(hote_test::messages[0].type, 257);
        EXPECT_NE(hote_test::messages[0].texte.find("ligne " + std::to_string(n) + " "),
                  std::string::npos)
            << hote_test::messages[0].texte;
    }
};

TEST_F(LectureDat, QuatreBarres)
{
    // The model names the .VOR file, and the reader looks for the .DAT file beside it.
    vorta::mecanisme.fichier_mecanisme = donnees + "quatre_barres.VOR";
    ASSERT_TRUE(lit_fichier_dat());
    EXPECT_TRUE(hote_test::messages.empty());
    ASSERT_EQ(vorta::mecanisme.nb_pieces, 4);
    ASSERT_EQ(vorta::mecanisme.nb_liaisons, 4);
    ASSERT_EQ(vorta::mecanisme.nb_efforts, 3);

    const char* noms[] = {"Bati", "Manivelle", "Bielle", "Balancier"};
    const double masses[] = {0.0, 1.0, 2.0, 1.5};
    // Parts are numbered from 1, the arrays of expected values from 0.
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(vorta::mecanisme.pieces[p]->nom, noms[p - 1]);
        // Exact equality holds because the decimals in the file and those in the code convert to
        // the same doubles.
        EXPECT_EQ(vorta::mecanisme.pieces[p]->masse, masses[p - 1]);
        EXPECT_EQ(vorta::mecanisme.pieces[p]->axes[1][1], 1.0);
        EXPECT_EQ(vorta::mecanisme.pieces[p]->axes[3][3], 1.0);
    }
    EXPECT_EQ(vorta::mecanisme.pieces[3]->centre[1], 0.225);
    EXPECT_EQ(vorta::mecanisme.pieces[3]->inertie[2][2], 0.02);
    EXPECT_EQ(vorta::mecanisme.pieces[3]->inertie[3][3], 0.02);
    EXPECT_EQ(vorta::mecanisme.pieces[2]->inertie[1][1], 0.0001);

    // The first row fills the unused slot 0, so the row number is the joint number. The last joint
    // closes the ring from part 4 back to part 1.
    const int32_t extremites[5][2] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 1}};
    for (int j = 1; j <= 4; ++j) {
        const Tlsn_liaison& l = *vorta::mecanisme.liaisons[j];
        EXPECT_EQ(l.type_liaison, l_piv);
        EXPECT_EQ(l.pieces[1], extremites[j][0]);
        EXPECT_EQ(l.pieces[2], extremites[j][1]);
        EXPECT_EQ(l.axes[0][1][3], 1.0);  // joint x axis: global z
        EXPECT_EQ(l.axes[0][2][1], 1.0);
        EXPECT_EQ(l.axes[0][3][2], 1.0);
    }
    EXPECT_EQ(vorta::mecanisme.liaisons[3]->centres[0][1], 0.35);
    // This ordinate is a square root, which no finite decimal gives exactly, so it is compared
    // within a tolerance.
    EXPECT_NEAR(vorta::mecanisme.liaisons[3]->centres[0][2], std::sqrt(0.06), 1e-15);
    EXPECT_EQ(vorta::mecanisme.liaisons[2]->nom, "Pivot B");

    const TEffort& poids = *vorta::mecanisme.efforts[1];
    EXPECT_EQ(poids.type_effort, 0);
    EXPECT_EQ(poids.piece[1], 3);
    // The weight of the connecting rod, whose mass is 2: -2 * 9.81 = -19.62 along y.
    EXPECT_NEAR(poids.resultante_donnee[2], -2 * 9.81, 1e-15);
    EXPECT_EQ(poids.point_local[1][1], 0.225);

    const TEffort& moteur = *vorta::mecanisme.efforts[2];
    EXPECT_EQ(moteur.type_effort, 9);
    EXPECT_EQ(moteur.liaison[1], 1);
    // This load names only a joint: its two parts come from the ends of that joint, here 1 and 2.
    EXPECT_EQ(moteur.piece[1], 1);
    EXPECT_EQ(moteur.piece[2], 2);
    EXPECT_EQ(moteur.moment_donne[1], 1.5);

    const TEffort& ressort = *vorta::mecanisme.efforts[3];
    EXPECT_EQ(ressort.type_effort, 12);
    EXPECT_EQ(ressort.piece[1], 4);
    EXPECT_EQ(ressort.piece[2], 1);
    EXPECT_EQ(ressort.resultante_donnee[1], 0.2);
    EXPECT_EQ(ressort.resultante_donnee[2], 1000.0);
    EXPECT_EQ(ressort.point_absolu[2][2], 0.3);
}

TEST_F(LectureDat, BielleManivelle)
{
    // The name has no extension at all, and the reader must still find the .DAT file.
    vorta::mecanisme.fichier_mecanisme = donnees + "bielle_manivelle";
    ASSERT_TRUE(lit_fichier_dat());
    ASSERT_EQ(vorta::mecanisme.nb_pieces, 4);
    ASSERT_EQ(vorta::mecanisme.nb_liaisons, 4);
    ASSERT_EQ(vorta::mecanisme.nb_efforts, 5);
    EXPECT_EQ(vorta::mecanisme.liaisons[4]->type_liaison, l_glis);
    // Names stay in the model in Windows-1252, so the expected text is converted before the
    // comparison.
    EXPECT_EQ(vorta::mecanisme.liaisons[4]->nom, texte_ansi("Glissière D"));
    EXPECT_EQ(vorta::mecanisme.liaisons[4]->pieces[2], 4);
    EXPECT_EQ(vorta::mecanisme.liaisons[4]->axes[0][1][1], 1.0);

    const TEffort& charge = *vorta::mecanisme.efforts[1];
    EXPECT_EQ(charge.type_effort, 3);
    EXPECT_EQ(charge.piece[1], 4);
    EXPECT_EQ(charge.resultante_donnee[1], -100.0);
    EXPECT_EQ(charge.moment_donne[1], 0.0);

    const TEffort& moteur = *vorta::mecanisme.efforts[2];
    EXPECT_EQ(moteur.type_effort, 11);
    EXPECT_EQ(moteur.type_abscisse, abscisse_temps);
    // The kind of load decides which slot holds the curve file: slot 2 for this motor, with slot 1
    // left empty, and slot 1 for the jack below.
    EXPECT_EQ(moteur.fichier_courbe[2], "couple.crb");
    EXPECT_EQ(moteur.fichier_courbe[1], "");

    const TEffort& verin = *vorta::mecanisme.efforts[3];
    EXPECT_EQ(verin.type_effort, 8);
    EXPECT_EQ(verin.parametre, 4);
    EXPECT_EQ(verin.composante, 4);
    EXPECT_EQ(verin.type_abscisse, abscisse_position);
    EXPECT_EQ(verin.fichier_courbe[1], "poussee.crb");
    EXPECT_EQ(verin.piece[1], 3);
    EXPECT_EQ(verin.piece[2], 1);

    const TEffort& amortisseur = *vorta::mecanisme.efforts[4];
    EXPECT_EQ(amortisseur.type_effort, 18);
    EXPECT_EQ(amortisseur.liaison[1], 4);
    EXPECT_EQ(amortisseur.resultante_donnee[1], 12.5);

    const TEffort& guidage = *vorta::mecanisme.efforts[5];
    EXPECT_EQ(guidage.type_effort, 1);
    EXPECT_EQ(guidage.resultante_donnee[2], 1.0);

    // The curve files are asked for in the order of the loads: load 2 first, then load 3.
    EXPECT_EQ(hote_test::fichiers_courbe, (std::vector<std::string>{"couple.crb", "poussee.crb"}));
    // The loads as read must also be complete enough for their preparation to succeed.
    EXPECT_TRUE(prepare_efforts());
}

TEST_F(LectureDat, FinsDeLigneCrLfEtLfLuesPareil)
{
    for (const char* nom : {"quatre_barres.DAT", "bielle_manivelle.DAT"}) {
        const std::string crlf = contenu(donnees + nom);
        // Makes sure the fixture really has CR LF ends. Otherwise the two readings would be of the
        // same bytes and the comparison would prove nothing.
        ASSERT_NE(crlf.find("\r\n"), std::string::npos);
        ASSERT_TRUE(lit_octets(crlf));
        std::vector<std::string> noms;
        std::vector<double> valeurs;
        // The values are stored one after another in reading order, and the second pass takes them
        // back with two running indexes. Anything added to one set of loops must be added at the
        // same place in the other.
        for (int p = 1; p <= vorta::mecanisme.nb_pieces; ++p) {
            noms.push_back(vorta::mecanisme.pieces[p]->nom);
            valeurs.push_back(vorta::mecanisme.pieces[p]->masse);
            valeurs.push_back(vorta::mecanisme.pieces[p]->inertie[3][3]);
        }
        for (int j = 1; j <= vorta::mecanisme.nb_liaisons; ++j) {
            noms.push_back(vorta::mecanisme.liaisons[j]->nom);
            valeurs.push_back(vorta::mecanisme.liaisons[j]->centres[0][2]);
        }
        for (int e = 1; e <= vorta::mecanisme.nb_efforts; ++e) {
            // Joining the two slots covers loads that keep their curve file in either of them.
            noms.push_back(vorta::mecanisme.efforts[e]->fichier_courbe[1] +
                           vorta::mecanisme.efforts[e]->fichier_courbe[2]);
            valeurs.push_back(vorta::mecanisme.efforts[e]->resultante_donnee[1]);
        }
        // The counts are saved because the reset that follows empties the model.
        const int32_t compte[3] = {vorta::mecanisme.nb_pieces, vorta::mecanisme.nb_liaisons,
                                   vorta::mecanisme.nb_efforts};
        // A reading adds to what the model already holds, so without this reset the second one
        // would find twice the objects.
        ASSERT_EQ(R_a_Z(), 0);
        ASSERT_TRUE(lit_octets(en_lf(crlf)));
        EXPECT_EQ(vorta::mecanisme.nb_pieces, compte[0]);
        EXPECT_EQ(vorta::mecanisme.nb_liaisons, compte[1]);
        EXPECT_EQ(vorta::mecanisme.nb_efforts, compte[2]);
        std::size_t n = 0, v = 0;
        for (int p = 1; p <= vorta::mecanisme.nb_pieces; ++p) {
            EXPECT_EQ(vorta::mecanisme.pieces[p]->nom, noms[n++]);
            EXPECT_EQ(vorta::mecanisme.pieces[p]->masse, valeurs[v++]);
            EXPECT_EQ(vorta::mecanisme.pieces[p]->inertie[3][3], valeurs[v++]);
        }
        for (int j = 1; j <= vorta::mecanisme.nb_liaisons; ++j) {
            EXPECT_EQ(vorta::mecanisme.liaisons[j]->nom, noms[n++]);
            EXPECT_EQ(vorta::mecanisme.liaisons[j]->centres[0][2], valeurs[v++]);
        }
        for (int e = 1; e <= vorta::mecanisme.nb_efforts; ++e) {
            EXPECT_EQ(vorta::mecanisme.efforts[e]->fichier_courbe[1] +
                          vorta::mecanisme.efforts[e]->fichier_courbe[2],
                      noms[n++]);
            EXPECT_EQ(vorta::mecanisme.efforts[e]->resultante_donnee[1], valeurs[v++]);
        }
        ASSERT_EQ(R_a_Z(), 0);
    }
}

TEST_F(LectureDat, LesExemplesSeLisent)
{
    // The shipped examples have the same size: four parts and four joints each.
    for (const char* nom :
         {"four-bar/four-bar", "slider-crank/slider-crank", "driven-slider/driven-slider"}) {
        ASSERT_EQ(R_a_Z(), 0);
        vorta::mecanisme.fichier_mecanisme =
            std::string(TORVIK_SOURCE_DIR) + "/examples/" + nom + ".VOR";
        EXPECT_TRUE(lit_fichier_dat()) << nom;
        EXPECT_EQ(vorta::mecanisme.nb_pieces, 4) << nom;
        EXPECT_EQ(vorta::mecanisme.nb_liaisons, 4) << nom;
    }
}

// Every cut of a fixture either reads the whole mechanism or fails with one message naming a
// line, keeping the blocks read before the cut: never more objects than the whole file gives,
// and more of them the later the cut.
TEST_F(LectureDat, FichierTronqueGardeLesBlocsLus)
{
    const std::string complet = contenu(donnees + "bielle_manivelle.DAT");
    std::size_t fin = 0;
    int coupes = 0;
    int32_t objets_avant = 0;
    while ((fin = complet.find("\r\n", fin)) != std::string::npos) {
        // Moving past the line end keeps it in the cut text and lets the next search go forward
        // instead of finding the same one again.
        fin += 2;
        hote_test::reinitialise();
        const std::string tronque = complet.substr(0, fin);
        const bool lu = lit_octets(tronque);
        const int32_t objets =
            vorta::mecanisme.nb_pieces + vorta::mecanisme.nb_liaisons + vorta::mecanisme.nb_efforts;
        EXPECT_LE(vorta::mecanisme.nb_pieces, 4);
        EXPECT_LE(vorta::mecanisme.nb_liaisons, 4);
        EXPECT_LE(vorta::mecanisme.nb_efforts, 5);
        // A later cut can only add finished blocks. A drop would mean that a failed reading had
        // thrown away something it had already read.
        EXPECT_GE(objets, objets_avant);
        objets_avant = objets;
        // The counts are taken before this reset, and the next cut needs an empty model.
        ASSERT_EQ(R_a_Z(), 0);
        // A cut may fall after the last line that is really needed. The reading then succeeds, and
        // it must have found all 13 objects.
        if (lu) {
            EXPECT_EQ(objets, 4 + 4 + 5);
            continue;
        }
        ++coupes;
        ASSERT_EQ(hote_test::messages.size(), 1u);
        EXPECT_NE(hote_test::messages[0].texte.find("ligne "), std::string::npos);
    }
    // Guards against a loop that passes with almost nothing cut, for instance if the fixture were
    // shortened.
    EXPECT_GT(coupes, 100);
}

TEST_F(LectureDat, EnTeteVide)
{
    // Three counts of zero make a complete file: nothing follows the header and no message is due.
    EXPECT_TRUE(
        lit_texte("titre\nNombre des pièces: 0\nNombre des liaisons: 0\nNombre des efforts: 0\n"));
    attend_modele_vide();
    EXPECT_TRUE(hote_test::messages.empty());
}

const std::string entete =
    "titre\nNombre des pièces: 2\nNombre des liaisons: 1\nNombre des efforts: 0\n";

std::string bloc_piece(const std::string& nom, const std::string& masse = "1 ( kg )",
                       const std::string& izz = "Izz : 0.25")
{
    return "Nom : " + nom + "\nCentre de gravité : 0.1 0 0 ( m )\nMasse : " + masse +
           "\nInerties ( kg.m² ) :\nIxx : 1  Ixy : 0  Ixz : 0\nIyx : 0  Iyy : 2  Iyz : 0\n"
           "Izx : 0  Izy : 0  " +
           izz +
           "\nRepère de base :\nOrigine : 0 0 0\nAxe X : 1 0 0\n"
           "Axe Y : 0 1 0\nAxe Z : 0 0 1\n";
}

std::string bloc_liaison(const std::string& type, const std::string& suite = "",
                         const std::string& pieces = "Bati et Manivelle")
{
    return "Nom : L1\nType : " + type + "\nEntre les pièces : " + pieces +
           "\nRepère idéal :\nCentre : 0 0 0\nAxe X : 1 0 0\nAxe Y : 0 1 0\nAxe Z : 0 0 1\n" +
           suite;
}

TEST_F(LectureDat, NombresEnFormules)
{
    // A number is a formula, followed or not by its unit in parentheses; the unit is never the
    // argument of PI or T, which take none.
    const double pi = std::numbers::pi;
    // Parentheses after SQRT hold its argument, while after PI or T they hold a unit: "SQRT(16) (
    // kg )" gives 4 and "PI(kg)" gives pi. T is 0 at the time of reading.
    const struct {
        const char* masse;
        double attendu;
    } cas[] = {
        {"2*PI", 2 * pi},
        {"PI ( kg )", pi},
        {"2*PI ( kg )", 2 * pi},
        {"PI(kg)", pi},
        {"2.5 ( kg )", 2.5},
        {"SQRT(16) ( kg )", 4.0},
        {"(1+2)*PI ( kg )", 3 * pi},
        {"T ( s )", 0.0},
        {"PI2 ( kg )", pi},
        // A unit without parentheses is ignored as well.
        {"1.0 kg", 1.0},
        {"2*PI kg", 2 * pi},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.masse);
        // The model is emptied for each case, as otherwise part 2 would still be the one read in
        // the first case.
        ASSERT_EQ(R_a_Z(), 0);
        ASSERT_TRUE(lit_texte(entete + bloc_piece("Bati") +
                              bloc_piece("Manivelle", c.masse, "Izz : 0.25") +
                              bloc_liaison("Pivot")));
        // The first part and the inertias show that a formula in one value does not disturb its
        // neighbours.
        EXPECT_EQ(vorta::mecanisme.pieces[1]->masse, 1.0);
        EXPECT_EQ(vorta::mecanisme.pieces[2]->masse, c.attendu);
        EXPECT_EQ(vorta::mecanisme.pieces[2]->inertie[3][3], 0.25);
        EXPECT_EQ(vorta::mecanisme.pieces[2]->inertie[2][2], 2.0);
    }
}

TEST_F(LectureDat, ParametresDesTypes)
{
    // The text after the joint's axes depends on its kind, and each case gives the record expected
    // from it. The hand of a helix sets the sign of the pitch: D gives -0.005 and G gives 0.005.
    // The friction kind ends with an angle of 90 whatever its file line says, and the single
    // radius of the cam goes to the second slot.
    struct {
        const char* type;
        const char* suite;
        Ttype_liaison attendu;
        // Indexes 0 and 1 are compared with the two radii, 3 with the pitch parameter and 5 with
        // the pressure angle.
        double p[7];
    } const cas[] = {
        {"Helicoïdale",
         "Sens\nPas : 0.005 ( m )\nSens de l'hélice :   D\n",
         l_gl_h,
         {0, 0, 0, -0.005, 0, 0, 0}},
        {"Helicoïdale",
         "Sens\nPas : 0.005 ( m )\nSens de l'hélice :   G\n",
         l_gl_h,
         {0, 0, 0, 0.005, 0, 0, 0}},
        {"Friction cylindrique",
         "Rayon du pignon : 0.02\nRayon de la roue : 0.05\nAngle de pression : 20\n",
         l_galet_cyl,
         {0.02, 0.05, 0, 0, 0, 90, 0}},
        {"Pignon / crémaillère",
         "Rayon du pignon : 0.03\nAngle de pression : 20*PI/180\nAngle d'hélice : 0\n",
         l_pign_cr,
         {0.03, 0, 0, 0, 0, 20 * std::numbers::pi / 180, 0}},
        {"Roue / vis",
         "Rayon de la vis : 0.01\nRayon de la roue : 0.04\nAngle de pression : 0.3\nAngle d'hélice "
         ": 0.1\n",
         l_eng_g,
         {0.01, 0.04, 0, 0, 0, 0.3, 0.1}},
        {"Came à galet", "Rayon : 0.015\n", l_came, {0, 0.015, 0, 0, 0, 0, 0}},
        {"Tore / Plan", "", l_tore_pl, {0, 0, 0, 0, 0, 0, 0}},
        // Blanks after a value are not part of it.
        {"Glissière \t ", "", l_glis, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(R_a_Z(), 0);
        ASSERT_TRUE(lit_texte(entete + bloc_piece("Bati") + bloc_piece("Manivelle") +
                              bloc_liaison(c.type, c.suite)));
        const Tlsn_liaison& l = *vorta::mecanisme.liaisons[1];
        EXPECT_EQ(l.type_liaison, c.attendu);
        // The tolerance allows for values that go through a formula, such as 20*PI/180.
        EXPECT_NEAR(l.rayons[1], c.p[0], 1e-15);
        EXPECT_NEAR(l.rayons[2], c.p[1], 1e-15);
        EXPECT_NEAR(l.parametre, c.p[3], 1e-15);
        EXPECT_NEAR(l.angle_pression, c.p[5], 1e-15);
    }
}

TEST_F(LectureDat, ContactPonctuelEnFinDeFichierOuSuiviDuBlocSuivant)
{
    // The text ends right after 0.5, without a line end, so the last value must be accepted at the
    // end of the stream.
    const std::string contact =
        bloc_liaison("Pt - plan", "Rayon de la sphère : 0.1\nRestitution : 0.5");
    // The last block of the file, with no line end after its last line.
    ASSERT_TRUE(lit_texte(entete + bloc_piece("Bati") + bloc_piece("Manivelle") + contact));
    ASSERT_EQ(vorta::mecanisme.nb_liaisons, 1);
    EXPECT_EQ(vorta::mecanisme.liaisons[1]->type_liaison, l_pt_plan);
    EXPECT_EQ(vorta::mecanisme.liaisons[1]->rayons[2], 0.1);
    EXPECT_EQ(vorta::mecanisme.liaisons[1]->restitution, 0.5);

    // Followed at once, without a blank line, by a joint block and a load block.
    ASSERT_EQ(R_a_Z(), 0);
    // The leading line end closes the contact's last line. The name of the next joint then comes
    // at once, and it must not be taken for one more parameter of the contact.
    const std::string pivot =
        "\nNom : L2\nType : Pivot\nEntre les pièces : Bati et Manivelle"
        "\nRepère idéal :\nCentre : 0 0 0\nAxe X : 1 0 0\nAxe Y : 0 1 0"
        "\nAxe Z : 0 0 1\n";
    const std::string poids =
        "Nom : Poids\nType : Poids propre\nAppliqué sur la pièce : "
        "Manivelle\nPoint de réduction : 0 0 0\nRésultante : 0 -9.81 0\n"
        "Repère de référence de la résultante:\n";
    ASSERT_TRUE(
        lit_texte("titre\nNombre des pièces: 2\nNombre des liaisons: 2\nNombre des "
                  "efforts: 1\n" +
                  bloc_piece("Bati") + bloc_piece("Manivelle") + contact + pivot + poids));
    ASSERT_EQ(vorta::mecanisme.nb_liaisons, 2);
    // The contact keeps its own value although another joint block follows it directly.
    EXPECT_EQ(vorta::mecanisme.liaisons[1]->restitution, 0.5);
    EXPECT_EQ(vorta::mecanisme.liaisons[2]->type_liaison, l_piv);
    EXPECT_EQ(vorta::mecanisme.liaisons[2]->nom, "L2");
    EXPECT_EQ(vorta::mecanisme.nb_efforts, 1);
    EXPECT_TRUE(hote_test::messages.empty());
}

TEST_F(LectureDat, ContactSansLimiteDeRebond)
{
    // A cone of half-angle 0.5 rad: its angle stays its angle; the limit of rebound is the
    // line given, else a limit speed of 0.
    const struct {
        const char* nom;
        const char* limite;
        // A limit height of 0.2 is expected in two fields, the height and the angle, which then no
        // longer holds the cone's 0.5.
        double vitesse, hauteur, angle;
    } cas[] = {
        {"sans limite", "", 0.0, 0.0, 0.5},
        {"vitesse limite", "\nVitesse limite de rebond : 0.3", 0.3, 0.0, 0.5},
        // A limit height takes the place of the cone's angle in the joint record.
        {"hauteur limite", "\nHauteur limite de rebond : 0.2", 0.0, 0.2, 0.2},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        ASSERT_EQ(R_a_Z(), 0);
        ASSERT_TRUE(lit_texte(
            entete + bloc_piece("Bati") + bloc_piece("Manivelle") +
            bloc_liaison("Pt - cone", std::string("Rayon de la surface : 0.2\nRayon de la "
                                                  "sphère : 0.05\nDemi-angle du cône : "
                                                  "0.5\nRestitution : 0.5") +
                                          c.limite)));
        Tlsn_liaison& l = *vorta::mecanisme.liaisons[1];
        ASSERT_EQ(l.type_liaison, l_pt_cone);
        EXPECT_EQ(l.vitesse_rebond_limite, c.vitesse);
        EXPECT_EQ(l.hauteur_rebond_limite, c.hauteur);
        EXPECT_EQ(l.angle_pression, c.angle);
        // The cases with a limit stop here. Only the one without a limit goes on to the bounce.
        if (c.limite[0] != '\0') continue;
        // Met at 2 m/s under gravity, the contact bounces: the predicted height
        // (v e)^2 / (2 g) = 0.051 m is no matter without a limit height (a 0.5 m limit, the
        // angle read as one, would have stopped it).
        l.vitesse[vorta::courant][4] = -2.0;
        l.qpp[vorta::courant][4] = -9.81;
        EXPECT_TRUE(vorta::test_rebond(l, 0));
    }
    EXPECT_TRUE(hote_test::messages.empty());
}

// One malformed text and the line, counted from 1, that the message must name.
struct Tcas_defaut {
    const char* nom;
    std::string texte;
    int ligne;
};

TEST_F(LectureDat, FichierMalFormeEchoueEnNommantLaLigne)
{
    const std::string deux_pieces = entete + bloc_piece("Bati") + bloc_piece("Manivelle");
    const Tcas_defaut cas[] = {
        {"masse illisible", entete + bloc_piece("Bati", "beaucoup"), 7},
        {"type inconnu", deux_pieces + bloc_liaison("Charnière"), 30},
        {"pièce inconnue", deux_pieces + bloc_liaison("Pivot", "", "Bati et Absente"), 36},
        {"sans « et »", deux_pieces + bloc_liaison("Pivot", "", "Bati, Manivelle"), 31},
        // A cycle of one joint: every component of it hyperstatic, nothing it could move.
        {"pièce reliée à elle-même",
         deux_pieces + bloc_liaison("Pivot", "", "Manivelle et Manivelle"), 31},
        {"vecteur incomplet", entete + "Nom : Bati\nCentre de gravité : 0 0\n", 6},
        {"compte négatif", "titre\nNombre des pièces: -1\n", 2},
        // A decimal comma would read as the whole part.
        {"virgule décimale", entete + "Nom : Bati\nCentre de gravité : 0 0,2125 0.1707 ( m )\n", 6},
        {"virgule dans la masse", entete + bloc_piece("Bati", "1,5 kg"), 7},
        {"fonction sans argument avant l'unité", entete + bloc_piece("Bati", "SIN ( kg )"), 7},
    };
    for (const Tcas_defaut& c : cas) {
        SCOPED_TRACE(c.nom);
        ASSERT_EQ(R_a_Z(), 0);
        // Messages add up from case to case, so they are cleared before the count.
        hote_test::reinitialise();
        EXPECT_FALSE(lit_texte(c.texte));
        // An unknown part gives two messages, and the last one names the line, which is why the
        // check below looks at the last message.
        const std::size_t attendus = std::string(c.nom) == "pièce inconnue" ? 2u : 1u;
        ASSERT_EQ(hote_test::messages.size(), attendus);
        EXPECT_NE(hote_test::messages.back().texte.find("ligne " + std::to_string(c.ligne) + " "),
                  std::string::npos)
            << hote_test::messages.back().texte;
        if (std::string(c.nom) == "pièce reliée à elle-même") {
            // The message is in Windows-1252, so the quotes and accents are written as bytes. The
            // literal is cut after \xE8 because the c and e of "ce" are hexadecimal digits.
            EXPECT_NE(
                hote_test::messages.back().texte.find("la liaison \xAB L1 \xBB relie la pi\xE8"
                                                      "ce \xAB Manivelle \xBB \xE0 elle-m\xEAme"),
                std::string::npos);
        }
    }
}

TEST_F(LectureDat, UnEchecGardeCeQueLaLectureAAjoute)
{
    // A file announcing two parts and a joint that ends after its first part: that part stays
    // beside the mechanism read before, and the reading says where it stopped.
    vorta::mecanisme.fichier_mecanisme = donnees + "quatre_barres.DAT";
    ASSERT_TRUE(lit_fichier_dat());
    hote_test::reinitialise();
    EXPECT_FALSE(lit_texte(entete + bloc_piece("Autre")));
    // Four parts from the first reading and one from the second: the new part takes number 5,
    // after those already there.
    EXPECT_EQ(vorta::mecanisme.nb_pieces, 5);
    EXPECT_EQ(vorta::mecanisme.pieces[5]->nom, "Autre");
    // The announced joint was never reached, so the joints and loads of the first mechanism stay
    // as they were.
    EXPECT_EQ(vorta::mecanisme.nb_liaisons, 4);
    EXPECT_EQ(vorta::mecanisme.nb_efforts, 3);
    EXPECT_EQ(hote_test::messages.size(), 1u);
}

TEST_F(LectureDat, FichierAbsent)
{
    vorta::mecanisme.fichier_mecanisme = dossier + "absent.VOR";
    EXPECT_FALSE(lit_fichier_dat());
    ASSERT_EQ(hote_test::messages.size(), 1u);
    // The message names the file that was looked for, with its .DAT extension, not the .VOR name
    // held by the model.
    EXPECT_NE(hote_test::messages[0].texte.find("absent.DAT"), std::string::npos);
}

TEST_F(LectureDat, ParLExport)
{
    // The copy has a lower-case extension, so the reading below succeeds only if the reader finds
    // that spelling too on a file system that tells cases apart.
    const std::string copie = dossier + "meca.dat";
    std::ofstream(copie, std::ios::binary) << contenu(donnees + "quatre_barres.DAT");
    EXPECT_EQ(lecture_fichier_mecanisme((dossier + "meca.VOR").c_str()), 0);
    EXPECT_EQ(vorta::mecanisme.nb_pieces, 4);
    // The model keeps the path as the caller gave it, not the name of the text file that was read.
    EXPECT_EQ(vorta::mecanisme.fichier_mecanisme, dossier + "meca.VOR");
    // A missing file and a null path both end in the same failure value.
    EXPECT_EQ(lecture_fichier_mecanisme((dossier + "autre.VOR").c_str()), -1);
    EXPECT_EQ(lecture_fichier_mecanisme(nullptr), -1);
}

TEST_F(LectureDat, IndependantDeLaLocale)
{
    // The name is copied into a string because a later call to setlocale may overwrite the text it
    // points to.
    const std::string ancienne = std::setlocale(LC_ALL, nullptr);
    // The test is skipped where the system lacks this locale. A failed call changes nothing, so
    // there is nothing to put back.
    if (std::setlocale(LC_ALL, "fr_FR.UTF-8") == nullptr) GTEST_SKIP() << "fr_FR.UTF-8 absent";
    vorta::mecanisme.fichier_mecanisme = donnees + "quatre_barres.DAT";
    const bool lu = lit_fichier_dat();
    // The locale is put back before any check, since a failed ASSERT leaves the test and would
    // keep the whole process in French.
    std::setlocale(LC_ALL, ancienne.c_str());
    ASSERT_TRUE(lu);
    // French writes a decimal comma, so a reader that followed the locale would stop at the point
    // and give 1 instead of 1.5.
    EXPECT_EQ(vorta::mecanisme.pieces[4]->masse, 1.5);
    EXPECT_EQ(vorta::mecanisme.liaisons[2]->centres[0][1], 0.1);
}

}  // namespace
