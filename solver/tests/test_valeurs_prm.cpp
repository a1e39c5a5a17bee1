// Values by address through get_valeur_prm and set_valeur_prm: every grandeur of a part, a
// joint and a load reads its own field, writes it with its previous-step copy, and addresses
// outside the tables are refused.
#include <cmath>
#include <cstring>

#include "effort.h"
#include "liaison.h"
#include "piece.h"
#include "solveur_test.h"

using namespace vorta;

namespace {

// The braces zero the fields not set below. The axes need the identity written in, since zeroed
// axes would be no frame at all. Indices in this input structure run from 0, while the addresses
// under test count from 1.
piece_struct piece(const char* nom)
{
    piece_struct r{};
    std::strcpy(r.nom, nom);
    r.masse = 1.0;
    for (int k = 0; k < 3; ++k) r.axes[k][k] = 1.0;
    return r;
}

// Gives each test two parts, one joint and one load. The refusal test depends on these counts:
// part 3, joint 2 and load 2 must not exist, so adding an object here means changing its table.
class ValeursPrm : public SolveurTest {
protected:
    void SetUp() override
    {
        SolveurTest::SetUp();
        // The order of adding gives the numbers: Bati is part 1 and Bras part 2, which bras() and
        // the part addresses rely on.
        for (const char* nom : {"Bati", "Bras"}) {
            const piece_struct p = piece(nom);
            ASSERT_EQ(ajoute_piece(&p), 0);
        }
        liaison_struct l{};
        l.code_liaison_hote = 3;
        for (int k = 0; k < 3; ++k) l.axes[k][k] = 1.0;
        std::strcpy(l.nom_piece_1, "Bati");
        std::strcpy(l.nom_piece_2, "Bras");
        std::strcpy(l.nom, "Pivot");
        ASSERT_EQ(ajoute_liaison(&l), 0);
        effort_struct e{};
        std::strcpy(e.nom_piece_1, "Bras");
        std::strcpy(e.nom, "Poids");
        e.force[1] = -9.81;
        ASSERT_EQ(ajoute_effort(&e), 0);
    }

    // Reads one value and checks that the address was accepted. The flag starts at 0, which is
    // neither accepted (1) nor refused (-1), so a getter that left it alone would fail too.
    double lit(int32_t objet, int32_t grandeur, int32_t numero, int32_t composante)
    {
        int32_t valide = 0;
        const double v = get_valeur_prm(objet, grandeur, numero, composante, &valide);
        EXPECT_EQ(valide, 1) << objet << " " << grandeur << " " << composante;
        return v;
    }
};

// One address and the fields it reads and writes: the value read, the value written, and its
// previous-step copy (null when the object keeps none).
struct adresse_champ {
    int32_t objet;
    int32_t grandeur;
    int32_t composante;
    // Functions rather than plain pointers, because the table is built before any fixture has
    // created the objects; each call looks the object up in the current mechanism.
    double* (*lu)();
    // Kept apart from the field read because they can differ: a joint's speed is read from vitesse
    // but written to qp.
    double* (*ecrit)();
    double* (*copie)();
};

// The solver's tables are indexed from 1 here, so these references hold only once SetUp has added
// the objects.
Tpiece& bras() { return *vorta::mecanisme.pieces[2]; }
Tlsn_liaison& pivot() { return *vorta::mecanisme.liaisons[1]; }
TEffort& poids() { return *vorta::mecanisme.efforts[1]; }

// For loads the third accessor is no earlier step but a second field that must follow the write:
// point_absolu, resultante_donnee or moment_donne.
const adresse_champ adresses[] = {
    {1, 1, 4, [] { return &bras().position[4]; }, [] { return &bras().position[4]; }, nullptr},
    {1, 2, 3, [] { return &bras().vitesse[3]; }, [] { return &bras().vitesse[3]; },
     [] { return &bras().vitesse_precedente[3]; }},
    {1, 3, 6, [] { return &bras().acceleration[6]; }, [] { return &bras().acceleration[6]; },
     nullptr},
    {2, 1, 1, [] { return &pivot().q[courant][1]; }, [] { return &pivot().q[courant][1]; },
     [] { return &pivot().q[precedent][1]; }},
    {2, 2, 6, [] { return &pivot().vitesse[courant][6]; }, [] { return &pivot().qp[courant][6]; },
     [] { return &pivot().qp[precedent][6]; }},
    {2, 3, 2, [] { return &pivot().qpp[courant][2]; }, [] { return &pivot().qpp[courant][2]; },
     [] { return &pivot().qpp[precedent][2]; }},
    {2, 4, 5, [] { return &pivot().effort[courant][5]; },
     [] { return &pivot().effort[courant][5]; }, [] { return &pivot().effort[precedent][5]; }},
    {2, 5, 3, [] { return &pivot().centres[1][3]; }, [] { return &pivot().centres[1][3]; },
     nullptr},
    {2, 6, 1, [] { return &pivot().centres[2][1]; }, [] { return &pivot().centres[2][1]; },
     nullptr},
    {3, 1, 2, [] { return &poids().point_local[1][2]; }, [] { return &poids().point_local[1][2]; },
     [] { return &poids().point_absolu[1][2]; }},
    {3, 2, 3, [] { return &poids().point_local[2][3]; }, [] { return &poids().point_local[2][3]; },
     [] { return &poids().point_absolu[2][3]; }},
    {3, 3, 1, [] { return &poids().resultante[1]; }, [] { return &poids().resultante[1]; },
     [] { return &poids().resultante_donnee[1]; }},
    {3, 4, 2, [] { return &poids().moment[2]; }, [] { return &poids().moment[2]; },
     [] { return &poids().moment_donne[2]; }},
};

}  // namespace

TEST_F(ValeursPrm, ChaqueAdresseLitEtEcritSonChamp)
{
    // Steps of 0.25 are exact in binary, so the equality checks need no tolerance, and each row
    // reads a value different from its neighbours'.
    double valeur = 0.5;
    for (const adresse_champ& a : adresses) {
        SCOPED_TRACE(testing::Message() << a.objet << " " << a.grandeur << " " << a.composante);
        *a.lu() = valeur;
        // Parts are addressed as number 2, the Bras; the joint and the load are each number 1.
        EXPECT_EQ(lit(a.objet, a.grandeur, a.objet == 1 ? 2 : 1, a.composante), valeur);
        // The setter also returns 1 for refused addresses, as the last check of
        // AdressesHorsDesTablesRefusees shows, so only the fields checked next prove the write.
        EXPECT_EQ(
            set_valeur_prm(a.objet, a.grandeur, a.objet == 1 ? 2 : 1, a.composante, valeur + 1.0),
            1);
        EXPECT_EQ(*a.ecrit(), valeur + 1.0);
        if (a.copie != nullptr) {
            EXPECT_EQ(*a.copie(), valeur + 1.0);
        }
        valeur += 0.25;
    }
}

TEST_F(ValeursPrm, NormesDesEffortsEnLectureSeule)
{
    poids().resultante = {{3.0, 4.0, 0.0}};
    poids().moment = {{0.0, 5.0, 12.0}};
    // The norms are scalars, sqrt(9 + 16) = 5 and sqrt(25 + 144) = 13, so the component is
    // ignored: even 0 and 9 are accepted here.
    for (int32_t composante : {0, 1, 9}) {
        EXPECT_DOUBLE_EQ(lit(3, 5, 1, composante), 5.0);
        EXPECT_DOUBLE_EQ(lit(3, 6, 1, composante), 13.0);
    }
    // Writing a norm reports 1 yet changes nothing, as the second reading shows.
    EXPECT_EQ(set_valeur_prm(3, 5, 1, 1, 99.0), 1);
    EXPECT_DOUBLE_EQ(lit(3, 5, 1, 1), 5.0);
}

TEST_F(ValeursPrm, AdressesHorsDesTablesRefusees)
{
    struct cas {
        int32_t objet, grandeur, numero, composante;
    };
    // Each row breaks one bound: for example component 7 of a part, which has six, component 4 of
    // a joint centre, which has three, or part 3 when two exist.
    const cas hors_table[] = {
        {0, 1, 1, 1}, {4, 1, 1, 1}, {1, 1, 1, 7}, {1, 1, 1, 0}, {1, 4, 1, 1},
        {1, 1, 3, 1}, {2, 1, 0, 1}, {2, 1, 2, 1}, {2, 5, 1, 4}, {2, 7, 1, 1},
        {3, 1, 1, 4}, {3, 1, 2, 1}, {3, 0, 1, 1},
    };
    for (const cas& c : hors_table) {
        int32_t valide = 0;
        // A refused reading gives 0.0, which could also be a real value; the flag at -1 is what
        // tells them apart.
        EXPECT_EQ(get_valeur_prm(c.objet, c.grandeur, c.numero, c.composante, &valide), 0.0);
        EXPECT_EQ(valide, -1) << c.objet << " " << c.grandeur << " " << c.numero << " "
                              << c.composante;
        EXPECT_EQ(set_valeur_prm(c.objet, c.grandeur, c.numero, c.composante, 1.0), 1);
    }
    EXPECT_TRUE(journal().empty());
}

// The pendulum of the examples: its weight acts at G = (0.0436, -0.4981, 0), its pivot at the
// origin with the axes x = global z, y = global x, z = global y. An application point reads in
// the joint's frame, R0 · (G - O): (0, Gx, Gy), not G itself.
TEST_F(ValeursPrm, PointDApplicationLuDansLeRepereDeSaLiaison)
{
    ASSERT_EQ(R_a_Z(), 0);
    ASSERT_EQ(lecture_fichier_mecanisme(TORVIK_SOURCE_DIR "/examples/pendulum/pendulum.DAT"), 0);
    analyse_struct analyse{};
    ASSERT_EQ(analyse_preliminaire(&analyse), 0);
    const double gx = 0.04357787137382908, gy = -0.4980973490458728;
    const double attendus[] = {0.0, gx, gy};
    // Components count from 1 and the expected array from 0, hence the shift.
    for (int32_t c = 1; c <= 3; ++c) EXPECT_NEAR(lit(3, 1, 1, c), attendus[c - 1], 1e-12) << c;
    res_effort_struct r{};
    // The results give the same point in global axes, (Gx, Gy, 0), so the two readings together
    // show that only the parameter address changes frame.
    ASSERT_EQ(resultats_effort(1, &r), 0);
    EXPECT_NEAR(r.point_1[0], gx, 1e-12);
    EXPECT_NEAR(r.point_1[1], gy, 1e-12);
    EXPECT_NEAR(r.point_1[2], 0.0, 1e-12);
}
