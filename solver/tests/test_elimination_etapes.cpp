// Elimination across the stages of an integration step: the kept order comes from a total
// pivoting left exactly as it was, a nearby system is solved in that order, and a system the
// order no longer suits (a pivot that vanished, an unknown past the rank that came back) is
// eliminated with total pivoting exactly as triangule_global does.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cstring>
#include <random>

#include "algebre.h"
#include "elimination_etapes.h"

using namespace vorta;

namespace {

// Records 1..n of a.cols() unknowns over a.rows() equations; record u carries u as its joint
// number; record 0 holds -e (as the global system, it only follows the equation exchanges).
struct systeme_etape {
    matrice_systeme m;
    std::vector<double> b;
    int32_t ne = 0;
    int32_t n = 0;

    systeme_etape(const Eigen::MatrixXd& a, const Eigen::VectorXd& rhs)
        : ne(static_cast<int32_t>(a.rows())), n(static_cast<int32_t>(a.cols()))
    {
        for (int32_t u = 0; u <= n; ++u) {
            auto record = std::make_unique<Mc_bloc_struct>();
            record->valeurs.assign(static_cast<size_t>(ne + nb_entrees_identite + 1), 0.0);
            for (int32_t e = 1; e <= ne; ++e) record->valeurs[e] = u == 0 ? -e : a(e - 1, u - 1);
            record->valeurs[ne + entree_liaison] = u;
            m.push_back(std::move(record));
        }
        b.assign(static_cast<size_t>(ne) + 1, 0.0);
        for (int32_t e = 1; e <= ne; ++e) b[e] = rhs(e - 1);
    }

    // The solved value of each unknown (by its joint number); unknowns past the rank get 0.
    // An elimination in the kept order has its triangle written into the records first.
    Eigen::VectorXd solution(int32_t rang)
    {
        std::vector<double> y;
        if (derniere_elimination_dans_l_ordre()) {
            EXPECT_TRUE(ecrit_triangle_dans_l_ordre(m));
        }
        retro_substitution(m, b, rang, y);
        Eigen::VectorXd x = Eigen::VectorXd::Zero(n);
        for (int32_t r = 1; r <= rang; ++r)
            x(static_cast<int>(m[r]->valeurs[ne + entree_liaison]) - 1) = y[r];
        return x;
    }
};

bool memes_bits(const systeme_etape& a, const systeme_etape& b)
{
    if (a.b.size() != b.b.size() || std::memcmp(a.b.data(), b.b.data(), a.b.size() * 8) != 0)
        return false;
    for (int32_t u = 0; u <= a.n; ++u)
        if (std::memcmp(a.m[u]->valeurs.data(), b.m[u]->valeurs.data(),
                        a.m[u]->valeurs.size() * 8) != 0)
            return false;
    return true;
}

Eigen::MatrixXd aleatoire(std::mt19937& alea, int lignes, int colonnes)
{
    std::uniform_real_distribution<double> uniforme(-1.0, 1.0);
    return Eigen::MatrixXd::NullaryExpr(lignes, colonnes, [&] { return uniforme(alea); }).eval();
}

// Nine equations of seven unknowns (two equations dependent), the last unknown absent.
Eigen::MatrixXd systeme_de_depart(std::mt19937& alea)
{
    Eigen::MatrixXd a = aleatoire(alea, 9, 7);
    a.row(7) = a.row(0) + a.row(1);
    a.row(8) = a.row(2) - a.row(3);
    a.col(6).setZero();
    return a;
}

class EliminationEtapes : public ::testing::Test {
protected:
    void SetUp() override { oublie_ordre_pivots(); }
    void TearDown() override { oublie_ordre_pivots(); }
    std::mt19937 alea{17};
};

}  // namespace

TEST_F(EliminationEtapes, KeptOrderComesFromATotalPivotingLeftBitForBit)
{
    const Eigen::MatrixXd a = systeme_de_depart(alea);
    const Eigen::VectorXd rhs = a * aleatoire(alea, 7, 1);
    systeme_etape attendu(a, rhs), obtenu(a, rhs);
    const int32_t rang = triangule_global(attendu.m, attendu.b, attendu.ne, attendu.n);
    EXPECT_EQ(triangule_global_ordre_garde(obtenu.m, obtenu.b, obtenu.ne, obtenu.n), rang);
    EXPECT_EQ(rang, 6);
    EXPECT_TRUE(memes_bits(attendu, obtenu));
}

TEST_F(EliminationEtapes, NearbySystemIsSolvedInTheKeptOrder)
{
    const Eigen::MatrixXd a = systeme_de_depart(alea);
    systeme_etape premier(a, a * aleatoire(alea, 7, 1));
    ASSERT_EQ(triangule_global_ordre_garde(premier.m, premier.b, premier.ne, premier.n), 6);

    // The next stage: every coefficient moved by a small amount, the dependencies kept.
    Eigen::MatrixXd proche = a + 1e-3 * aleatoire(alea, 9, 7);
    proche.row(7) = proche.row(0) + proche.row(1);
    proche.row(8) = proche.row(2) - proche.row(3);
    proche.col(6).setZero();
    Eigen::VectorXd x = aleatoire(alea, 7, 1);
    x(6) = 0.0;
    systeme_etape etape(proche, proche * x);
    EXPECT_EQ(triangule_global_ordre_repris(etape.m, etape.b, etape.ne, etape.n), 6);
    for (int32_t u = 1; u <= etape.n; ++u)
        EXPECT_EQ(etape.m[u]->valeurs[etape.ne + entree_liaison],
                  premier.m[u]->valeurs[premier.ne + entree_liaison])
            << "record " << u;
    // Record 0 follows the equations into the kept order.
    for (int32_t e = 1; e <= etape.ne; ++e)
        EXPECT_EQ(etape.m[0]->valeurs[e], premier.m[0]->valeurs[e]) << "equation " << e;
    EXPECT_LT((etape.solution(6) - x).cwiseAbs().maxCoeff(), 1e-12);
}

TEST_F(EliminationEtapes, SystemsTheOrderNoLongerSuitsGetTotalPivoting)
{
    const Eigen::MatrixXd a = systeme_de_depart(alea);
    // A kept pivot far below the entries under it, and the absent unknown present again.
    Eigen::MatrixXd pivot_perdu = a;
    {
        systeme_etape premier(a, Eigen::VectorXd::Zero(9));
        triangule_global_ordre_garde(premier.m, premier.b, premier.ne, premier.n);
        const int u = static_cast<int>(premier.m[1]->valeurs[premier.ne + entree_liaison]) - 1;
        pivot_perdu.col(u) *= 1e-6;
        pivot_perdu(8, u) = 1.0;
    }
    Eigen::MatrixXd inconnue_revenue = a;
    inconnue_revenue(4, 6) = 0.25;
    for (const Eigen::MatrixXd& suivant : {pivot_perdu, inconnue_revenue}) {
        systeme_etape premier(a, Eigen::VectorXd::Zero(9));
        triangule_global_ordre_garde(premier.m, premier.b, premier.ne, premier.n);
        const Eigen::VectorXd rhs = aleatoire(alea, 9, 1);
        systeme_etape attendu(suivant, rhs), obtenu(suivant, rhs);
        const int32_t rang = triangule_global(attendu.m, attendu.b, attendu.ne, attendu.n);
        EXPECT_EQ(triangule_global_ordre_repris(obtenu.m, obtenu.b, obtenu.ne, obtenu.n), rang);
        EXPECT_TRUE(memes_bits(attendu, obtenu));
    }
}

TEST_F(EliminationEtapes, WithoutAKeptOrderOrOfAnotherSizeTheSearchIsFull)
{
    const Eigen::MatrixXd a = aleatoire(alea, 5, 5);
    const Eigen::VectorXd rhs = aleatoire(alea, 5, 1);
    systeme_etape attendu(a, rhs), sans_ordre(a, rhs);
    const int32_t rang = triangule_global(attendu.m, attendu.b, 5, 5);
    EXPECT_EQ(triangule_global_ordre_repris(sans_ordre.m, sans_ordre.b, 5, 5), rang);
    EXPECT_TRUE(memes_bits(attendu, sans_ordre));

    // The order kept from the 5 × 5 system does not apply to a 6 × 6 one.
    const Eigen::MatrixXd grand = aleatoire(alea, 6, 6);
    systeme_etape reference(grand, aleatoire(alea, 6, 1));
    systeme_etape autre_taille = systeme_etape(grand, Eigen::VectorXd::Zero(6));
    autre_taille.b = reference.b;
    EXPECT_EQ(triangule_global_ordre_repris(autre_taille.m, autre_taille.b, 6, 6),
              triangule_global(reference.m, reference.b, 6, 6));
    EXPECT_TRUE(memes_bits(reference, autre_taille));
}

// A sparse system: a tridiagonal band of 8 unknowns, with a coupling entry in the last
// equation and a corner entry in the first.
Eigen::MatrixXd bande(double couplage, double coin)
{
    Eigen::MatrixXd a = Eigen::MatrixXd::Zero(8, 8);
    for (int i = 0; i < 8; ++i) {
        a(i, i) = 4.0 + 0.1 * i;
        if (i > 0) a(i, i - 1) = -1.0;
        if (i < 7) a(i, i + 1) = -1.0 + 0.01 * i;
    }
    a(7, 0) = couplage;
    a(0, 5) = coin;
    return a;
}

TEST_F(EliminationEtapes, EntriesThatBecomeNonzeroAreTakenIntoTheKeptOrder)
{
    // The first stage has an exact zero where the later ones do not (a joint at its assembly
    // angle), then loses an entry.
    systeme_etape premier(bande(0.0, 0.0), Eigen::VectorXd::Ones(8));
    ASSERT_EQ(triangule_global_ordre_garde(premier.m, premier.b, premier.ne, premier.n), 8);
    for (const auto& [couplage, coin] : {std::pair{0.5, 0.0}, {0.5, 0.3}, {0.0, 0.3}, {0.0, 0.0}}) {
        const Eigen::MatrixXd a = bande(couplage, coin);
        const Eigen::VectorXd x = aleatoire(alea, 8, 1);
        systeme_etape etape(a, a * x);
        EXPECT_EQ(triangule_global_ordre_repris(etape.m, etape.b, etape.ne, etape.n), 8);
        EXPECT_TRUE(derniere_elimination_dans_l_ordre());
        EXPECT_LT((etape.solution(8) - x).cwiseAbs().maxCoeff(), 1e-13) << couplage << " " << coin;
    }
}

TEST_F(EliminationEtapes, ChecksKeptToTheBuildsWritesGiveTheBitsOfTheFullCheck)
{
    // The build notes the band, the coupling and the corner as written; the entries that become
    // nonzero in later stages lie inside those notes, and every entry outside them is +0.0.
    entrees_ecrites ecrites;
    ecrites.vide(8, true);
    for (int32_t u = 1; u <= 8; ++u) ecrites.note(u, std::max(1, u - 1), std::min(8, u + 1));
    ecrites.note(1, 8, 8);
    ecrites.note(6, 1, 1);
    const std::pair<double, double> etapes[] = {{0.0, 0.0}, {0.5, 0.0}, {0.5, 0.3}, {0.0, 0.3}};
    auto suite = [&](bool annoncees) {
        oublie_ordre_pivots();
        std::mt19937 tirage{5};
        systeme_etape premier(bande(0.0, 0.0), Eigen::VectorXd::Ones(8));
        EXPECT_EQ(triangule_global_ordre_garde(premier.m, premier.b, premier.ne, premier.n), 8);
        std::vector<std::vector<double>> resultats;
        for (size_t i = 0; i < std::size(etapes); ++i) {
            const Eigen::MatrixXd a = bande(etapes[i].first, etapes[i].second);
            const Eigen::VectorXd x = aleatoire(tirage, 8, 1);
            systeme_etape etape(a, a * x);
            // The notes given with the first stage, the same writes announced after it.
            if (annoncees) entrees_du_prochain_systeme(i == 0 ? &ecrites : nullptr, i > 0);
            EXPECT_EQ(triangule_global_ordre_repris(etape.m, etape.b, etape.ne, etape.n), 8);
            EXPECT_TRUE(derniere_elimination_dans_l_ordre());
            const Eigen::VectorXd y = etape.solution(8);
            EXPECT_LT((y - x).cwiseAbs().maxCoeff(), 1e-13) << i;
            resultats.push_back(etape.b);
            resultats.emplace_back(y.data(), y.data() + y.size());
        }
        return resultats;
    };
    const auto restreintes = suite(true);
    const auto completes = suite(false);
    ASSERT_EQ(restreintes.size(), completes.size());
    for (size_t i = 0; i < completes.size(); ++i)
        EXPECT_EQ(std::memcmp(restreintes[i].data(), completes[i].data(), completes[i].size() * 8),
                  0)
            << i;
}

TEST_F(EliminationEtapes, BackSubstitutionInTheKeptOrderGivesTheSameBits)
{
    // A sparse band with a coupling row and negative zeros in it, and a diagonal whose other
    // entries are all -0.0; right-hand sides with zeros of either sign, so that sums of -0.0
    // meet entries outside the pattern (-0.0 - (-0.0) is +0.0).
    Eigen::MatrixXd bande = Eigen::MatrixXd::Zero(8, 8);
    for (int i = 0; i < 8; ++i) {
        bande(i, i) = (i % 2 == 0 ? 3.0 : -2.0) + 0.1 * i;
        if (i > 0) bande(i, i - 1) = i % 3 == 0 ? -0.0 : -1.0;
        if (i < 7) bande(i, i + 1) = 0.5 - 0.01 * i;
    }
    bande(7, 0) = 0.25;
    bande(2, 6) = -0.0;
    Eigen::MatrixXd diagonale = Eigen::MatrixXd::Constant(8, 8, -0.0);
    for (int i = 0; i < 8; ++i) diagonale(i, i) = 1.0 + 0.1 * i;
    Eigen::VectorXd melange = aleatoire(alea, 8, 1);
    melange(1) = -0.0;
    melange(3) = 0.0;
    melange(6) = -0.0;
    const Eigen::VectorXd negatifs = Eigen::VectorXd::Constant(8, -0.0);
    std::vector<Eigen::VectorXd> seuls;
    for (int i : {0, 7}) {
        seuls.push_back(negatifs);
        seuls.back()(i) = 1.0;
    }
    for (const Eigen::MatrixXd& a : {bande, diagonale}) {
        systeme_etape premier(a, Eigen::VectorXd::Ones(8));
        ASSERT_EQ(triangule_global_ordre_garde(premier.m, premier.b, premier.ne, premier.n), 8);
        for (const Eigen::VectorXd& rhs : {melange, negatifs, seuls[0], seuls[1]}) {
            systeme_etape etape(a, rhs);
            ASSERT_EQ(triangule_global_ordre_repris(etape.m, etape.b, etape.ne, etape.n), 8);
            ASSERT_TRUE(derniere_elimination_dans_l_ordre());
            std::vector<double> b_attendu = etape.b, y_attendu, b_obtenu = etape.b, y_obtenu;
            ASSERT_TRUE(ecrit_triangle_dans_l_ordre(etape.m));
            retro_substitution(etape.m, b_attendu, 8, y_attendu);
            ASSERT_TRUE(retro_substitution_dans_l_ordre(b_obtenu, 8, y_obtenu));
            ASSERT_EQ(y_obtenu.size(), y_attendu.size());
            EXPECT_EQ(std::memcmp(y_obtenu.data(), y_attendu.data(), y_attendu.size() * 8), 0);
            EXPECT_EQ(std::memcmp(b_obtenu.data(), b_attendu.data(), b_attendu.size() * 8), 0);
        }
    }
    // Of another rank, or after a total pivoting, nothing is done.
    std::vector<double> b(9, 1.0), y;
    EXPECT_FALSE(retro_substitution_dans_l_ordre(b, 7, y));
    systeme_etape plein(aleatoire(alea, 8, 8), Eigen::VectorXd::Ones(8));
    triangule_global_ordre_garde(plein.m, plein.b, plein.ne, plein.n);
    EXPECT_FALSE(retro_substitution_dans_l_ordre(b, 8, y));
    EXPECT_FALSE(ecrit_triangle_dans_l_ordre(plein.m));
}

TEST_F(EliminationEtapes, KeptOrderGivesTheValuesOfTheWholeBlocksElimination)
{
    // A sparse system of rank 6 (two equations dependent, the last unknown absent) whose later
    // stages move every entry a little and gain entries the first stage lacked (then lose them).
    const Eigen::MatrixXd depart = systeme_de_depart(alea);
    auto creuse = [&](const Eigen::MatrixXd& a, const Eigen::MatrixXi& garde) {
        Eigen::MatrixXd s = a.cwiseProduct(garde.cast<double>());
        s.row(7) = s.row(0) + s.row(1);
        s.row(8) = s.row(2) - s.row(3);
        for (int i = 0; i < 7; ++i) s(i, i) += 3.0;
        s.col(6).setZero();
        return s;
    };
    std::bernoulli_distribution present(0.45);
    auto tirage = [&] {
        return Eigen::MatrixXi::NullaryExpr(9, 7, [&] { return present(alea) ? 1 : 0; }).eval();
    };
    const Eigen::MatrixXi garde_depart = tirage();
    systeme_etape premier(creuse(depart, garde_depart), Eigen::VectorXd::Ones(9));
    const int32_t rang = triangule_global_ordre_garde(premier.m, premier.b, premier.ne, premier.n);
    ASSERT_EQ(rang, 6);
    // The kept order: record k holds unknown inconnue[k], record 0 equation -equation[i].
    std::vector<int> inconnue(8), equation(10);
    for (int k = 1; k <= 7; ++k)
        inconnue[k] = static_cast<int>(premier.m[k]->valeurs[premier.ne + entree_liaison]);
    for (int i = 1; i <= 9; ++i) equation[i] = static_cast<int>(-premier.m[0]->valeurs[i]);

    int dans_l_ordre = 0;
    for (int etape_n = 0; etape_n < 12; ++etape_n) {
        // Every third stage keeps the first pattern; the others draw entries anew around it.
        Eigen::MatrixXi garde = garde_depart;
        if (etape_n % 3 != 0) garde = garde.cwiseMax(tirage()).cwiseMin(tirage() + garde_depart);
        const Eigen::MatrixXd a = creuse(depart + 1e-3 * aleatoire(alea, 9, 7), garde);
        Eigen::VectorXd rhs = a * aleatoire(alea, 7, 1);
        systeme_etape etape(a, rhs);
        ASSERT_EQ(triangule_global_ordre_repris(etape.m, etape.b, etape.ne, etape.n), rang);
        if (!derniere_elimination_dans_l_ordre()) continue;  // a pivot the order lost
        ++dans_l_ordre;

        // The whole block eliminated in the kept order, every entry updated.
        Eigen::MatrixXd bloc(rang, rang);
        Eigen::VectorXd second(9);
        for (int i = 0; i < 9; ++i) second(i) = rhs(equation[i + 1] - 1);
        for (int i = 0; i < rang; ++i)
            for (int k = 0; k < rang; ++k) bloc(i, k) = a(equation[i + 1] - 1, inconnue[k + 1] - 1);
        for (int r = 0; r < rang; ++r)
            for (int e = r + 1; e < rang; ++e) {
                const double f = bloc(e, r) / bloc(r, r);
                second(e) -= f * second(r);
                for (int u = r + 1; u < rang; ++u) bloc(e, u) -= f * bloc(r, u);
            }
        Eigen::VectorXd y(rang);
        for (int r = rang - 1; r >= 0; --r) {
            double s = second(r);
            for (int u = r + 1; u < rang; ++u) s -= y(u) * bloc(r, u);
            second(r) = s;
            y(r) = s / bloc(r, r);
        }

        // The same values (a zero's sign aside), in the triangle, the right-hand side and the
        // solution.
        std::vector<double> b = etape.b, valeurs;
        ASSERT_TRUE(retro_substitution_dans_l_ordre(b, rang, valeurs));
        ASSERT_TRUE(ecrit_triangle_dans_l_ordre(etape.m));
        for (int k = 1; k <= rang; ++k) {
            EXPECT_EQ(valeurs[k], y(k - 1)) << "stage " << etape_n << ", unknown " << k;
            for (int i = 1; i <= k; ++i)
                EXPECT_EQ(etape.m[k]->valeurs[i], bloc(i - 1, k - 1))
                    << "stage " << etape_n << ", entry " << i << " of record " << k;
        }
        for (int i = 1; i <= 9; ++i) EXPECT_EQ(b[i], second(i - 1)) << "stage " << etape_n;
    }
    EXPECT_GE(dans_l_ordre, 8);
}

// The records an elimination in the kept order exchanged are given back in the places the build
// gave them, entry for entry, once; not after something wrote into them or searched again, nor
// to another system.
TEST_F(EliminationEtapes, RecordsGivenBackAreTheSystemAsBuilt)
{
    const Eigen::MatrixXd a = systeme_de_depart(alea);
    systeme_etape premier(a, a * aleatoire(alea, 7, 1));
    ASSERT_EQ(triangule_global_ordre_garde(premier.m, premier.b, premier.ne, premier.n), 6);
    EXPECT_FALSE(rend_records_construits(premier.m));

    Eigen::MatrixXd proche = a + 1e-3 * aleatoire(alea, 9, 7);
    proche.row(7) = proche.row(0) + proche.row(1);
    proche.row(8) = proche.row(2) - proche.row(3);
    proche.col(6).setZero();
    const Eigen::VectorXd rhs = proche * aleatoire(alea, 7, 1);
    const systeme_etape construit(proche, rhs);
    auto memes_records = [&construit](const systeme_etape& s) {
        for (int32_t u = 0; u <= s.n; ++u)
            if (std::memcmp(s.m[u]->valeurs.data(), construit.m[u]->valeurs.data(),
                            s.m[u]->valeurs.size() * 8) != 0)
                return false;
        return true;
    };

    systeme_etape etape(proche, rhs);
    ASSERT_EQ(triangule_global_ordre_repris(etape.m, etape.b, etape.ne, etape.n), 6);
    ASSERT_TRUE(derniere_elimination_dans_l_ordre());
    ASSERT_FALSE(memes_records(etape));  // the records (and record 0) were exchanged
    systeme_etape autre(proche, rhs);
    EXPECT_FALSE(rend_records_construits(autre.m));
    EXPECT_TRUE(rend_records_construits(etape.m));
    EXPECT_TRUE(memes_records(etape));
    EXPECT_FALSE(rend_records_construits(etape.m));

    // The triangle written into the records: nothing to give back.
    systeme_etape ecrit(proche, rhs);
    ASSERT_EQ(triangule_global_ordre_repris(ecrit.m, ecrit.b, ecrit.ne, ecrit.n), 6);
    ASSERT_TRUE(ecrit_triangle_dans_l_ordre(ecrit.m));
    EXPECT_FALSE(rend_records_construits(ecrit.m));

    // Given back before the next stage, the same system is eliminated in the kept order again,
    // with the same bits as a fresh one.
    systeme_etape repris(proche, rhs);
    ASSERT_EQ(triangule_global_ordre_repris(repris.m, repris.b, repris.ne, repris.n), 6);
    ASSERT_TRUE(rend_records_construits(repris.m));
    repris.b.assign(rhs.size() + 1, 0.0);
    for (int32_t e = 1; e <= repris.ne; ++e) repris.b[e] = rhs(e - 1);
    systeme_etape frais(proche, rhs);
    ASSERT_EQ(triangule_global_ordre_repris(repris.m, repris.b, repris.ne, repris.n), 6);
    ASSERT_EQ(triangule_global_ordre_repris(frais.m, frais.b, frais.ne, frais.n), 6);
    EXPECT_TRUE(memes_bits(repris, frais));

    // A search with total pivoting leaves nothing to give back either.
    systeme_etape cherche(proche, rhs);
    ASSERT_EQ(triangule_global_ordre_garde(cherche.m, cherche.b, cherche.ne, cherche.n), 6);
    EXPECT_FALSE(rend_records_construits(cherche.m));
}
