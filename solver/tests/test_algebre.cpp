// Dense linear algebra of the solver: pivot order and ties, stop thresholds, ranks of random
// matrices against Eigen, identity entries travelling with their unknowns, the 3×3 solver and
// the Newton recovery of Cardan angles.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "algebre.h"
#include "cadre.h"

using namespace vorta;

namespace {

// A system of a.rows() equations and a.cols() unknowns; unknown u carries joint 100 + u,
// component 1 + u % 6, type 2 and mark 0 in its identity entries; record 0 holds 1000 + e.
struct systeme {
    matrice_systeme m;
    std::vector<double> b;
    int32_t ne = 0;
    int32_t n = 0;
};

systeme construit(const Eigen::MatrixXd& a, const Eigen::VectorXd& rhs)
{
    systeme s;
    s.ne = static_cast<int32_t>(a.rows());
    s.n = static_cast<int32_t>(a.cols());
    s.m.resize(static_cast<size_t>(s.n) + 1);
    for (int32_t u = 0; u <= s.n; ++u) {
        s.m[u] = std::make_unique<Mc_bloc_struct>();
        s.m[u]->valeurs.assign(static_cast<size_t>(s.ne) + 5, 0.0);
        for (int32_t e = 1; e <= s.ne; ++e)
            s.m[u]->valeurs[e] = u == 0 ? 1000.0 + e : a(e - 1, u - 1);
        if (u > 0) {
            s.m[u]->valeurs[s.ne + entree_liaison] = 100 + u;
            s.m[u]->valeurs[s.ne + entree_composante] = 1 + u % 6;
            s.m[u]->valeurs[s.ne + entree_type] = 2;
        }
    }
    s.b.assign(static_cast<size_t>(s.ne) + 1, 0.0);
    for (int32_t e = 1; e <= s.ne; ++e) s.b[e] = rhs(e - 1);
    return s;
}

systeme construit(const Eigen::MatrixXd& a)
{
    return construit(a, Eigen::VectorXd::Zero(a.rows()));
}

int32_t inconnue_du_record(const systeme& s, int32_t r)
{
    return static_cast<int32_t>(s.m[r]->valeurs[s.ne + entree_liaison]) - 100;
}

// A random ne × n matrix of rank k (product of two random factors).
Eigen::MatrixXd matrice_de_rang(std::mt19937& alea, int ne, int n, int k)
{
    std::uniform_real_distribution<double> uniforme(-1.0, 1.0);
    const auto aleatoire = [&](int l, int c) {
        return Eigen::MatrixXd::NullaryExpr(l, c, [&] { return uniforme(alea); }).eval();
    };
    return aleatoire(ne, k) * aleatoire(k, n);
}

}  // namespace

TEST(Elimination, TinyEntriesGiveRankZeroAndLeaveTheSystem)
{
    Eigen::MatrixXd a(2, 2);
    a << 1e-9, -5e-9, 0.0, 9e-9;
    systeme s = construit(a, Eigen::Vector2d(1, 2));
    EXPECT_EQ(elimine_pivot_total(s.m, s.b, s.ne, s.n, regle_cinematique), 0);
    EXPECT_EQ(s.m[1]->valeurs[1], 1e-9);
    EXPECT_EQ(s.b[2], 2.0);
    EXPECT_EQ(retro_substitution(s.m, s.b, 0), std::vector<double>({0.0, 0.0, 0.0}));
}

TEST(Elimination, TiesKeepTheLowerEquationThenTheLowerUnknown)
{
    Eigen::MatrixXd a(2, 3);
    a << 1, -4, 2, 4, 1, 1;
    systeme s = construit(a);
    ASSERT_EQ(elimine_pivot_total(s.m, s.b, s.ne, s.n, regle_globale), 2);
    EXPECT_EQ(inconnue_du_record(s, 1), 2) << "|-4| of equation 1 comes before 4 of equation 2";
    EXPECT_EQ(s.m[0]->valeurs[1], 1001.0) << "equation 1 stayed first";

    Eigen::MatrixXd egales(2, 2);
    egales << 3, -3, 1, 2;
    systeme t = construit(egales);
    ASSERT_EQ(elimine_pivot_total(t.m, t.b, t.ne, t.n, regle_globale), 2);
    EXPECT_EQ(inconnue_du_record(t, 1), 1) << "equal magnitudes: the lower unknown";
}

// The pivots of a plain Gaussian elimination of a with total pivoting, step by step: the
// largest magnitude of the remaining block, the first met on ties (equations, then unknowns).
std::vector<double> pivots_du_bloc(Eigen::MatrixXd a)
{
    std::vector<double> pivots;
    const Eigen::Index k = std::min(a.rows(), a.cols());
    for (Eigen::Index r = 0; r < k; ++r) {
        Eigen::Index e = r, u = r;
        double plus_grand = 0.0;
        for (Eigen::Index i = r; i < a.rows(); ++i)
            for (Eigen::Index j = r; j < a.cols(); ++j)
                if (std::abs(a(i, j)) > plus_grand) {
                    plus_grand = std::abs(a(i, j));
                    e = i;
                    u = j;
                }
        if (!(plus_grand > seuil_pivot_global)) break;
        a.row(r).swap(a.row(e));
        a.col(r).swap(a.col(u));
        pivots.push_back(a(r, r));
        for (Eigen::Index i = r + 1; i < a.rows(); ++i) a.row(i) -= a(i, r) / a(r, r) * a.row(r);
    }
    return pivots;
}

// Each system of a sequence, as the stages of an integration step give them (the same matrix
// moved a little), takes for each pivot the largest entry of its remaining block, whatever the
// system before it took: the second system keeps the first one's first pivot, 4, at more than
// half of every entry under it, yet its own largest entry is 6. The random sequences are of a
// small size and of one with fewer than 64 equations past the small systems' bound.
TEST(Elimination, EverySystemOfASequenceTakesTheLargestPivotOfItsBlock)
{
    Eigen::MatrixXd premier(3, 3), second(3, 3);
    premier << 4, 1, 0, 1, 3, 1, 0, 1, 2;
    second << 4, 1, 0, 1, 6, 1, 0, 1, 2;
    std::vector<Eigen::MatrixXd> suite = {premier, second};
    std::mt19937 alea(20261218);
    std::uniform_real_distribution<double> entree(-1.0, 1.0);
    for (const Eigen::Index taille : {9, 30}) {
        const Eigen::MatrixXd depart =
            Eigen::MatrixXd::NullaryExpr(taille, taille, [&] { return entree(alea); });
        const Eigen::MatrixXd pente =
            Eigen::MatrixXd::NullaryExpr(taille, taille, [&] { return entree(alea); });
        for (int etape = 0; etape < 20; ++etape) suite.push_back(depart + 0.05 * etape * pente);
    }
    for (size_t i = 0; i < suite.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<double> attendus = pivots_du_bloc(suite[i]);
        systeme s = construit(suite[i]);
        ASSERT_EQ(triangule_global(s.m, s.b, s.ne, s.n), static_cast<int32_t>(attendus.size()));
        for (size_t r = 1; r <= attendus.size(); ++r)
            EXPECT_NEAR(s.m[r]->valeurs[r], attendus[r - 1], 1e-12 * std::abs(attendus[r - 1]))
                << "pivot " << r;
    }
    systeme s = construit(second);
    triangule_global(s.m, s.b, s.ne, s.n);
    EXPECT_EQ(s.m[1]->valeurs[1], 6.0);
}

TEST(Elimination, ThresholdsOfTheThreeSystems)
{
    const struct {
        regle_elimination regle;
        double pivot;
        int32_t rang;
    } cas[] = {
        {regle_cinematique, 1e-8, 1}, {regle_cinematique, 0.99e-8, 0}, {regle_globale, 1e-10, 0},
        {regle_globale, 1.01e-10, 1}, {regle_choc, 1e-8, 0},           {regle_choc, 1.01e-8, 1},
    };
    for (const auto& c : cas) {
        Eigen::MatrixXd a(1, 1);
        a << -c.pivot;
        systeme s = construit(a);
        EXPECT_EQ(elimine_pivot_total(s.m, s.b, s.ne, s.n, c.regle), c.rang) << c.pivot;
    }
}

TEST(Elimination, MoreUnknownsThanEquationsStopAtTheEquationCount)
{
    Eigen::MatrixXd a(2, 4);
    a << 1, 0, 0, 0, 0, 2, 0, 0;
    systeme s = construit(a, Eigen::Vector2d(3, 4));
    const int32_t rang = elimine_pivot_total(s.m, s.b, s.ne, s.n, regle_cinematique);
    ASSERT_EQ(rang, 2);
    const std::vector<double> y = retro_substitution(s.m, s.b, rang);
    EXPECT_EQ(inconnue_du_record(s, 1), 2);
    EXPECT_DOUBLE_EQ(y[1], 2.0);
    EXPECT_DOUBLE_EQ(y[2], 3.0);
    EXPECT_EQ(inconnue_du_record(s, 3) + inconnue_du_record(s, 4), 3 + 4) << "left unsolved";
}

TEST(Elimination, RanksOfRandomMatricesMatchEigen)
{
    std::mt19937 alea(20260214);
    for (int essai = 0; essai < 200; ++essai) {
        std::uniform_int_distribution<int> taille(1, 12);
        const int ne = taille(alea), n = taille(alea);
        const int k = std::uniform_int_distribution<int>(0, std::min(ne, n))(alea);
        const Eigen::MatrixXd a = matrice_de_rang(alea, ne, n, k);
        Eigen::FullPivLU<Eigen::MatrixXd> lu(a);
        lu.setThreshold(1e-10);
        ASSERT_EQ(lu.rank(), k);
        const regle_elimination regles[] = {regle_cinematique, regle_globale, regle_choc};
        for (const auto& regle : regles) {
            systeme s = construit(a);
            EXPECT_EQ(elimine_pivot_total(s.m, s.b, s.ne, s.n, regle), k)
                << ne << "x" << n << " rank " << k;
        }
    }
}

TEST(Elimination, FullRankSystemsSolveLikeEigen)
{
    std::mt19937 alea(7);
    for (int essai = 0; essai < 50; ++essai) {
        const int n = std::uniform_int_distribution<int>(1, 10)(alea);
        const Eigen::MatrixXd a = matrice_de_rang(alea, n, n, n) + Eigen::MatrixXd::Identity(n, n);
        const Eigen::VectorXd rhs = Eigen::VectorXd::LinSpaced(n, -1.0, 2.0);
        const Eigen::VectorXd attendu = a.fullPivLu().solve(rhs);
        systeme s = construit(a, rhs);
        const int32_t rang = elimine_pivot_total(s.m, s.b, s.ne, s.n, regle_globale);
        ASSERT_EQ(rang, n);
        const std::vector<double> y = retro_substitution(s.m, s.b, rang);
        for (int32_t r = 1; r <= rang; ++r)
            EXPECT_NEAR(y[r], attendu(inconnue_du_record(s, r) - 1), 1e-9);
    }
}

// Sparse systems of chained blocks, small and large (both forms of the elimination), some
// with -0.0 entries: the elimination that reports its possibly nonzero entries gives the same
// system bit for bit, every unreported entry is +0.0, and the back-substitution that passes
// over them gives the same values bit for bit, signs of zeros included.
TEST(Elimination, ReportedNonzeroEntriesCoverTheSystemAndKeepItsSolution)
{
    std::mt19937 alea(1717);
    std::uniform_real_distribution<double> uniforme(-1.0, 1.0);
    for (int essai = 0; essai < 40; ++essai) {
        const int blocs = 1 + essai % 8, n = 3 * blocs, ne = 3 * blocs + essai % 3;
        Eigen::MatrixXd a = Eigen::MatrixXd::Zero(ne, n);
        for (int k = 0; k < blocs; ++k)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 4 && 3 * k + j < n; ++j)
                    if (uniforme(alea) > -0.3) a(3 * k + i, 3 * k + j) = uniforme(alea);
        if (essai % 4 == 0) a(0, n - 1) = -0.0;
        Eigen::VectorXd rhs = Eigen::VectorXd::Zero(ne);
        for (int e = 0; e < ne; e += 2) rhs(e) = essai % 5 == 0 ? -0.0 : uniforme(alea);
        systeme s = construit(a, rhs), t = construit(a, rhs);
        presence_elimination non_nulles;
        const int32_t rang = elimine_pivot_total(s.m, s.b, s.ne, s.n, regle_globale, non_nulles);
        ASSERT_EQ(elimine_pivot_total(t.m, t.b, t.ne, t.n, regle_globale), rang);
        for (int32_t u = 1; u <= s.n; ++u)
            for (int32_t e = 1; e <= s.ne; ++e) {
                const double x = s.m[u]->valeurs[e];
                ASSERT_EQ(std::bit_cast<uint64_t>(x), std::bit_cast<uint64_t>(t.m[u]->valeurs[e]));
                const uint64_t mot = non_nulles.bits[static_cast<size_t>(u) * non_nulles.mots +
                                                     static_cast<size_t>(e >> 6)];
                if (((mot >> (e & 63)) & 1) == 0) {
                    EXPECT_EQ(std::bit_cast<uint64_t>(x), uint64_t{0}) << u << "," << e;
                }
            }
        std::vector<double> y_s, y_t;
        retro_substitution(s.m, s.b, rang, y_s, non_nulles);
        retro_substitution(t.m, t.b, rang, y_t);
        ASSERT_EQ(y_s.size(), y_t.size());
        for (size_t r = 0; r < y_s.size(); ++r)
            EXPECT_EQ(std::bit_cast<uint64_t>(y_s[r]), std::bit_cast<uint64_t>(y_t[r])) << r;
    }
}

TEST(Elimination, IdentityAndCompanionRecordsFollowTheirUnknowns)
{
    systeme choc = construit(Eigen::Matrix2d{{0, 5}, {1, 0}});
    Mc_bloc_struct* premier = choc.m[1].get();
    ASSERT_EQ(elimine_pivot_total(choc.m, choc.b, choc.ne, choc.n, regle_choc), 2);
    EXPECT_EQ(choc.m[1].get(), premier) << "the shock system exchanges entries, not records";
    EXPECT_EQ(inconnue_du_record(choc, 1), 2) << "identity entries travel with the unknown";
    EXPECT_EQ(choc.m[1]->valeurs[1], 5.0);

    systeme global = construit(Eigen::Matrix2d{{0, 1}, {5, 0}});
    ASSERT_EQ(elimine_pivot_total(global.m, global.b, global.ne, global.n, regle_globale), 2);
    EXPECT_EQ(global.m[0]->valeurs[1], 1002.0) << "record 0 follows the equations";

    systeme cin = construit(Eigen::Matrix2d{{0, 5}, {1, 0}});
    std::vector<Ac_bloc_ptr> colonnes(3);
    for (int u = 1; u <= 2; ++u) {
        colonnes[u] = std::make_unique<Ac_bloc_struct>();
        colonnes[u]->valeurs[6] = 100 + u;
    }
    ASSERT_EQ(elimine_pivot_total(cin.m, cin.b, cin.ne, cin.n, regle_cinematique, &colonnes), 2);
    EXPECT_EQ(inconnue_du_record(cin, 1), 2);
    EXPECT_EQ(colonnes[1]->valeurs[6], 102.0);
    EXPECT_EQ(cin.m[0]->valeurs[1], 1001.0) << "the kinematic system has no record 0";
    std::vector<Ac_bloc_ptr> courtes(2);
    EXPECT_THROW(elimine_pivot_total(cin.m, cin.b, cin.ne, cin.n, regle_cinematique, &courtes),
                 echec_calcul);
}

TEST(Elimination, NonFiniteOrMisshapenSystemsFail)
{
    Eigen::MatrixXd a(2, 2);
    a << 1, std::numeric_limits<double>::quiet_NaN(), 0, 1;
    systeme s = construit(a);
    EXPECT_THROW(elimine_pivot_total(s.m, s.b, s.ne, s.n, regle_globale), echec_calcul);
    systeme t = construit(Eigen::Matrix2d::Identity());
    EXPECT_THROW(elimine_pivot_total(t.m, t.b, 3, t.n, regle_globale), echec_calcul);
    EXPECT_THROW(elimine_pivot_total(t.m, t.b, t.ne, 3, regle_globale), echec_calcul);
}

TEST(Elimination, FindsUnknownsByJointAndComponent)
{
    const systeme s = construit(Eigen::MatrixXd::Identity(3, 4));
    EXPECT_EQ(cherche_inconnue(s.m, s.ne, 103, 4, 4), 3);
    EXPECT_EQ(cherche_inconnue(s.m, s.ne, 103, 4, 2), -1) << "only records 1..n are searched";
    EXPECT_EQ(cherche_inconnue(s.m, s.ne, 103, 5, 4), -1);
}

namespace {

systeme_3 systeme_de(const Eigen::Matrix3d& a)
{
    systeme_3 s;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) s[i][j] = a(i - 1, j - 1);
    s[4] = {{1.0, 2.0, 3.0}};
    return s;
}

// Solves a·x = rhs with gauss_pivot_total and compares with Eigen's full-pivoting LU.
void compare_a_eigen(const Eigen::Matrix3d& a, const Eigen::Vector3d& rhs, double tolerance)
{
    const Eigen::Vector3d attendu = a.fullPivLu().solve(rhs);
    systeme_3 s = systeme_de(a);
    vecteur_3 b{{rhs(0), rhs(1), rhs(2)}};
    vecteur_3 x;
    ASSERT_TRUE(gauss_pivot_total(x, b, s));
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(x[i], attendu(i - 1), tolerance);
}

}  // namespace

TEST(GaussPivotTotal, SolvesLikeEigen)
{
    std::mt19937 alea(3);
    std::uniform_real_distribution<double> uniforme(-1.0, 1.0);
    for (int essai = 0; essai < 200; ++essai) {
        const Eigen::Matrix3d a = Eigen::Matrix3d::NullaryExpr([&] { return uniforme(alea); });
        if (std::fabs(a.determinant()) < 1e-3) continue;
        compare_a_eigen(a, Eigen::Vector3d(uniforme(alea), uniforme(alea), uniforme(alea)), 1e-9);
    }
}

TEST(GaussPivotTotal, ColumnExchangesOfLaterStepsKeepEarlierRows)
{
    // Step 1 takes 10 at (1, 1); the remaining block has its largest entry in column 3, so
    // step 2 exchanges columns 2 and 3 with row 1 already eliminated.
    Eigen::Matrix3d a;
    a << 10, 1, 2, 0, 1, 8, 0, 3, 1;
    compare_a_eigen(a, Eigen::Vector3d(1, 2, 3), 1e-12);
}

TEST(GaussPivotTotal, RankDeficientMatrixLeavesXUntouched)
{
    Eigen::Matrix3d a;
    a << 1, 2, 3, 2, 4, 6, 1, 0, 1;
    systeme_3 s = systeme_de(a);
    vecteur_3 b{{1, 2, 1}};  // consistent: x = (1, 0, 0)
    vecteur_3 x{{7, 8, 9}};
    EXPECT_FALSE(gauss_pivot_total(x, b, s));
    EXPECT_EQ(x[1], 7);
    EXPECT_EQ(x[3], 9);
}

TEST(AnglesCardan, ExactStartEndsAtOnce)
{
    const vecteur_3 depart{{0.3, -0.4, 1.2}};
    const matrice_3 r = matrice_cardan(depart[1], depart[2], depart[3]);
    std::array<double, 9> cible{};
    for (int i = 0; i < 9; ++i) cible[i] = r[i / 3 + 1][i % 3 + 1];
    vecteur_3 angles = depart;
    angles_cardan(cible, angles);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(angles[i], depart[i], 1e-15);
}

namespace {

// Jacobian of the three matched entries (13, 21, 32) with respect to the angles.
Eigen::Matrix3d jacobien_cardan(const vecteur_3& a)
{
    const double c1 = std::cos(a[1]), s1 = std::sin(a[1]), c2 = std::cos(a[2]), s2 = std::sin(a[2]),
                 c3 = std::cos(a[3]), s3 = std::sin(a[3]);
    Eigen::Matrix3d j;
    j << 0, c2, 0, c1 * s2 * c3 - s1 * s3, s1 * c2 * c3, c1 * c3 - s1 * s2 * s3,
        c1 * c3 - s1 * s2 * s3, c1 * c2 * s3, c1 * s2 * c3 - s1 * s3;
    return j;
}

// Newton stops on steps below 1e-4; with quadratic convergence the angles are then within
// about 1e-8 where the three matched entries determine the angles well.
constexpr double determinant_bien_pose = 0.2;

}  // namespace

TEST(AnglesCardan, RecoversAnglesWithin1em8FromNearbyAngles)
{
    std::mt19937 alea(11);
    std::uniform_real_distribution<double> angle(-2.5, 2.5);
    std::uniform_real_distribution<double> tangage(-1.3, 1.3);
    std::uniform_real_distribution<double> ecart(-0.05, 0.05);
    int essais = 0;
    while (essais < 500) {
        const vecteur_3 vrais{{angle(alea), tangage(alea), angle(alea)}};
        if (std::fabs(jacobien_cardan(vrais).determinant()) < determinant_bien_pose) continue;
        ++essais;
        const matrice_3 r = matrice_cardan(vrais[1], vrais[2], vrais[3]);
        std::array<double, 9> cible{};
        for (int i = 0; i < 9; ++i) cible[i] = r[i / 3 + 1][i % 3 + 1];
        vecteur_3 angles{{vrais[1] + ecart(alea), vrais[2] + ecart(alea), vrais[3] + ecart(alea)}};
        angles_cardan(cible, angles);
        for (int i = 1; i <= 3; ++i)
            ASSERT_NEAR(angles[i], vrais[i], 1e-8) << "trial " << essais << " angle " << i;
    }
}

TEST(AnglesCardan, SingularJacobianKeepsTheAngles)
{
    std::array<double, 9> cible{1, 0, 0, 0, 1, 0, 0, 0, 1};
    vecteur_3 angles{{0.1, std::numbers::pi / 2, 0.2}};
    angles_cardan(cible, angles);
    EXPECT_EQ(angles[1], 0.1) << "cos a2 = 0 makes the first Jacobian row null";
}

namespace {

// The Newton iteration written on the labelled 3×3 solver, step for step: angles_cardan must
// give the same angles bit for bit.
void angles_cardan_par_gauss(const std::array<double, 9>& cible, vecteur_3& angles)
{
    for (int compteur = 0;;) {
        const double c1 = std::cos(angles[1]), s1 = std::sin(angles[1]);
        const double c2 = std::cos(angles[2]), s2 = std::sin(angles[2]);
        const double c3 = std::cos(angles[3]), s3 = std::sin(angles[3]);
        systeme_3 s;
        s[1] = {{0.0, c2, 0.0}};
        s[2] = {{c1 * s2 * c3 - s1 * s3, s1 * c2 * c3, c1 * c3 - s1 * s2 * s3}};
        s[3] = {{c1 * c3 - s1 * s2 * s3, c1 * c2 * s3, c1 * s2 * c3 - s1 * s3}};
        s[4] = {{1.0, 2.0, 3.0}};
        vecteur_3 residu{
            {s2 - cible[2], s1 * s2 * c3 + c1 * s3 - cible[3], c1 * s2 * s3 + s1 * c3 - cible[7]}};
        vecteur_3 pas;
        if (!gauss_pivot_total(pas, residu, s)) return;
        for (int i = 1; i <= 3; ++i) angles[i] -= pas[i];
        ++compteur;
        if ((std::fabs(pas[1]) + std::fabs(pas[2]) + std::fabs(pas[3]) < 1e-4 &&
             std::fabs(residu[1]) + std::fabs(residu[2]) + std::fabs(residu[3]) < 1e-4) ||
            compteur > 50)
            return;
    }
}

// angles_cardan from depart towards cible against the iteration on the labelled solver, bit for
// bit.
testing::AssertionResult memes_angles(const std::array<double, 9>& cible, const vecteur_3& depart)
{
    vecteur_3 attendu = depart, obtenu = depart;
    angles_cardan_par_gauss(cible, attendu);
    angles_cardan(cible, obtenu);
    for (int i = 1; i <= 3; ++i)
        if (std::bit_cast<uint64_t>(obtenu[i]) != std::bit_cast<uint64_t>(attendu[i]))
            return testing::AssertionFailure()
                   << "angle " << i << ": " << obtenu[i] << " instead of " << attendu[i];
    return testing::AssertionSuccess();
}

}  // namespace

// Planar starts (first two angles zeros of either sign) towards targets of every kind: planar
// ones, ones a little off the plane (so that the step leaves it), quarter turns whose cosine
// falls below the pivot threshold, zero and half-turn third angles.
TEST(AnglesCardan, PlanarStartsSameBitsAsTheLabelledSolver)
{
    std::mt19937 alea(23);
    std::uniform_real_distribution<double> angle(-3.2, 3.2);
    std::uniform_real_distribution<double> ecart(-1e-3, 1e-3);
    const double quart = std::numbers::pi / 2;
    const double speciaux[] = {0.0,    -0.0,  quart, -quart, std::numbers::pi, -std::numbers::pi,
                               1e-300, -1e-12};
    for (int essai = 0; essai < 3000; ++essai) {
        double a3 = angle(alea);
        if (essai % 13 == 0) a3 = speciaux[(essai / 13) % std::size(speciaux)];
        vecteur_3 vrais{{0.0, 0.0, a3}};
        if (essai % 3 == 1) vrais = {{ecart(alea), ecart(alea), a3}};
        if (essai % 3 == 2) vrais[3] = a3 + (essai % 2 == 0 ? 1e-9 : -1e-9);
        const matrice_3 r = matrice_cardan(vrais[1], vrais[2], vrais[3]);
        std::array<double, 9> cible{};
        for (int i = 0; i < 9; ++i) cible[i] = r[i / 3 + 1][i % 3 + 1];
        const double debut =
            essai % 17 == 5 ? speciaux[(essai / 17) % std::size(speciaux)] : a3 + 10 * ecart(alea);
        vecteur_3 depart{{essai % 2 == 0 ? 0.0 : -0.0, essai % 4 < 2 ? -0.0 : 0.0, debut}};
        ASSERT_TRUE(memes_angles(cible, depart)) << "trial " << essai;
    }
}

TEST(AnglesCardan, SameBitsAsTheLabelledSolver)
{
    std::mt19937 alea(17);
    std::uniform_real_distribution<double> angle(-3.1, 3.1);
    std::uniform_real_distribution<double> ecart(-0.3, 0.3);
    const double quart = std::numbers::pi / 2;
    for (int essai = 0; essai < 2000; ++essai) {
        // Some trials near the gimbal lock and with exactly zero angles, where pivots tie.
        vecteur_3 vrais{{angle(alea), angle(alea) / 2, angle(alea)}};
        if (essai % 5 == 1) vrais[2] = quart + ecart(alea) * 1e-3;
        if (essai % 7 == 2) vrais = {{0.0, 0.0, 0.0}};
        const matrice_3 r = matrice_cardan(vrais[1], vrais[2], vrais[3]);
        std::array<double, 9> cible{};
        for (int i = 0; i < 9; ++i) cible[i] = r[i / 3 + 1][i % 3 + 1];
        vecteur_3 depart{{vrais[1] + ecart(alea), vrais[2] + ecart(alea), vrais[3] + ecart(alea)}};
        if (essai % 7 == 2) depart = vrais;
        // A planar rotation, about the third axis alone, from first angles of +0 or -0.
        if (essai % 11 == 3) {
            const matrice_3 plane = matrice_cardan(0.0, 0.0, vrais[3]);
            for (int i = 0; i < 9; ++i) cible[i] = plane[i / 3 + 1][i % 3 + 1];
            depart[1] = essai % 2 == 0 ? 0.0 : -0.0;
            depart[2] = essai % 4 < 2 ? -0.0 : 0.0;
        }
        ASSERT_TRUE(memes_angles(cible, depart)) << "trial " << essai;
    }
}

namespace {

// After the refinement the angles give the target to rounding: the entries of a rotation are
// below 1, so a few ulps of each, and the angles within as much where cos a2 is not small.
constexpr double tolerance_affinee = 1e-14;

struct cas_affinage {
    const char* nom;
    vecteur_3 vrais;
    vecteur_3 depart;
};

}  // namespace

// Quarter turns of a1 or a3, where the matched entries hardly move with the angle, reached
// from the position before (the planar crank of a geometric study, 10° a step, either way),
// and a rotation of every angle from a little off.
TEST(AnglesCardan, RefinedThroughTheWholeMatrixToRounding)
{
    const double quart = std::numbers::pi / 2, pas = std::numbers::pi / 18;
    const cas_affinage cas[] = {
        {"a3 at a quarter turn", {{0.0, 0.0, quart}}, {{0.0, 0.0, quart - pas}}},
        {"a3 at minus a quarter turn", {{0.0, 0.0, -quart}}, {{0.0, 0.0, -quart + pas}}},
        {"a3 at three quarters of a turn", {{0.0, 0.0, 3 * quart}}, {{0.0, 0.0, 3 * quart - pas}}},
        {"a1 at a quarter turn", {{quart, 0.3, -0.2}}, {{quart - 0.05, 0.3, -0.2}}},
        {"every angle", {{0.4, -0.7, 1.2}}, {{0.45, -0.68, 1.15}}},
    };
    for (const cas_affinage& c : cas) {
        SCOPED_TRACE(c.nom);
        const matrice_3 r = matrice_cardan(c.vrais[1], c.vrais[2], c.vrais[3]);
        std::array<double, 9> cible{};
        for (int i = 0; i < 9; ++i) cible[i] = r[i / 3 + 1][i % 3 + 1];
        vecteur_3 angles = c.depart;
        angles_cardan(cible, angles);
        affine_angles_cardan(r, angles);
        for (int i = 1; i <= 3; ++i)
            EXPECT_NEAR(angles[i], c.vrais[i], tolerance_affinee) << "angle " << i;
    }
}

// The closed form away from the lock: the angles whose rotation is the target, on the solution
// (a2 or π − a2) and the whole turns nearest to the angles given, wherever a1 and a3 stand.
TEST(AnglesCardan, ClosedFormOnTheNearestSolutionAndTurns)
{
    const double pi = std::numbers::pi, quart = pi / 2, tour = 2 * pi;
    const cas_affinage cas[] = {
        {"a3 at a quarter turn", {{0.0, 0.0, quart}}, {{0.0, 0.0, quart - pi / 18}}},
        {"a3 at minus a quarter turn", {{0.0, 0.0, -quart}}, {{0.0, 0.0, -quart + 0.1}}},
        {"a1 at a quarter turn", {{quart, 0.3, -0.2}}, {{quart - 0.05, 0.3, -0.2}}},
        {"every angle", {{0.4, -0.7, 1.2}}, {{0.45, -0.68, 1.15}}},
        {"a2 near the lock", {{0.4, quart - 0.02, 1.2}}, {{0.41, quart - 0.03, 1.19}}},
        {"three turns on a1, minus two on a3",
         {{0.4 + 3 * tour, 0.2, -0.3 - 2 * tour}},
         {{0.38 + 3 * tour, 0.21, -0.31 - 2 * tour}}},
        {"a3 past a half-turn", {{0.0, 0.0, pi + 0.2}}, {{0.0, 0.0, pi + 0.1}}},
        {"the other solution: a2 past a quarter turn",
         {{0.4, pi - 0.5, 0.3}},
         {{0.41, pi - 0.52, 0.29}}},
    };
    for (const cas_affinage& c : cas) {
        SCOPED_TRACE(c.nom);
        const matrice_3 r = matrice_cardan(c.vrais[1], c.vrais[2], c.vrais[3]);
        vecteur_3 angles = c.depart;
        ASSERT_TRUE(angles_cardan_directs(r, angles));
        for (int i = 1; i <= 3; ++i)
            EXPECT_NEAR(angles[i], c.vrais[i], tolerance_affinee * (1 + std::fabs(c.vrais[i])))
                << "angle " << i;
    }
    // At the lock a1 and a3 are no longer told apart: the angles are left alone.
    const matrice_3 verrou = matrice_cardan(0.2, quart - 1e-3, 0.1);
    vecteur_3 proche{{0.2, quart - 1e-3, 0.1 + 1e-6}};
    const vecteur_3 avant = proche;
    EXPECT_FALSE(angles_cardan_directs(verrou, proche));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(proche[i], avant[i]) << "angle " << i;
}

// The Newton iteration alone stops far off at a quarter turn of a3 reached from 10° away: what
// the refinement is for.
TEST(AnglesCardan, NewtonAloneStopsOffAtAQuarterTurn)
{
    const double quart = std::numbers::pi / 2;
    const matrice_3 r = matrice_cardan(0.0, 0.0, quart);
    vecteur_3 angles{{0.0, 0.0, quart - std::numbers::pi / 18}};
    angles_cardan(r[1][3], r[2][1], r[3][2], angles);
    EXPECT_GT(std::fabs(angles[3] - quart), 1e-6);
}

// Angles of another solution of the matched entries (a2 and π − a2), and angles at the Cardan
// lock, are left as they are.
TEST(AnglesCardan, RefinementLeavesFarOrLockedAnglesAlone)
{
    const vecteur_3 vrais{{0.4, 0.5, 0.3}};
    const matrice_3 r = matrice_cardan(vrais[1], vrais[2], vrais[3]);
    vecteur_3 autre{{0.4, std::numbers::pi - 0.5, 0.3}};
    const vecteur_3 autre_avant = autre;
    affine_angles_cardan(r, autre);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(autre[i], autre_avant[i]) << "angle " << i;
    const matrice_3 verrou = matrice_cardan(0.2, std::numbers::pi / 2 - 1e-3, 0.1);
    vecteur_3 proche{{0.2, std::numbers::pi / 2 - 1e-3, 0.1 + 1e-6}};
    const vecteur_3 proche_avant = proche;
    affine_angles_cardan(verrou, proche);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(proche[i], proche_avant[i]) << "angle " << i;
}
