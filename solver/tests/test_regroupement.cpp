// Joint grouping through regroupemt_lsn: the equivalent joint of the pair's rule, and the
// mechanism and the caller's other fields left as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engrenages_test.h"

namespace {

using namespace engrenages_test;

// Joint codes in the host's numbering: they go into the records given to regroupemt_lsn and are
// compared with the code it writes back. They are not the solver's own joint types such as
// vorta::l_piv.
constexpr int32_t code_pt_plan = 28;
constexpr int32_t code_rect = 4;
constexpr int32_t code_helicoidale = 8;
constexpr int32_t code_encastrement = 20;

// One pair of joints and the joint expected in its place. When attendu is -1 the pair must be
// refused and centre, x and pas are not read, so those rows leave them empty.
struct CasRegroupement {
    // Becomes the suffix of the GoogleTest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* nom;
    int32_t code_a;
    axe centre_a, x_a;
    double pas_a;
    int32_t code_b;
    axe centre_b, x_b;
    double pas_b;
    int32_t attendu;  // host code of the equivalent joint, or -1
    axe centre, x;
    double pas;
};

// Serves both TEST_P and TEST_F. GetParam() is valid only in the former, so neither SetUp nor
// joint_de may call it.
class Regroupement : public Mecanisme, public ::testing::WithParamInterface<CasRegroupement> {
protected:
    // Gives the mechanism the two parts that the records of joint_de name, and one real joint
    // whose survival the last test checks.
    void SetUp() override
    {
        Mecanisme::SetUp();
        pieces({"Bati", "Bras"});
        ajoute(liaison(code_pivot, "A", {0, 0, 0}, "Bati", "Bras", gz, gx));
    }
    // Fills a record without adding it to the mechanism: the pair reaches regroupemt_lsn only
    // through pointers.
    static liaison_struct joint_de(int32_t code, axe c, axe x, double pas)
    {
        // y: a unit vector normal to x.
        const axe y = std::abs(x.x) < 0.9 ? axe{0, x.z, -x.y} : axe{x.y, -x.x, 0};
        // The length cannot be zero for a unit x: the first form is taken below 0.9 and keeps at
        // least sqrt(1 - 0.81), about 0.44, the second at least 0.9. For example x = (0, 0, 1)
        // gives y = (0, 1, 0), and x = (1, 0, 0) gives (0, -1, 0).
        const double n = std::sqrt(y.x * y.x + y.y * y.y + y.z * y.z);
        liaison_struct l = liaison(code, "J", c, "Bati", "Bras", x, {y.x / n, y.y / n, y.z / n});
        l.parametres[3] = pas;
        return l;
    }
};

TEST_P(Regroupement, EquivalentDeLaPaire)
{
    const CasRegroupement& c = GetParam();
    const liaison_struct a = joint_de(c.code_a, c.centre_a, c.x_a, c.pas_a);
    const liaison_struct b = joint_de(c.code_b, c.centre_b, c.x_b, c.pas_b);
    // Zeroed so that a refused pair can be seen to have written neither a code nor a part name.
    liaison_struct sortie{};
    // The name and the friction are set beforehand as the caller's own values; the grouping must
    // bring them through unchanged.
    std::strcpy(sortie.nom, "Sortie");
    sortie.frottement = 0.3;
    const int32_t resultat = regroupemt_lsn(&a, &b, &sortie);
    if (c.attendu < 0) {
        EXPECT_EQ(resultat, -1);
        EXPECT_EQ(sortie.code_liaison_hote, 0);
        EXPECT_EQ(sortie.nom_piece_1[0], '\0');
        return;
    }
    // Success is 1, not 0. The test stops here on any other value, since the fields below would
    // then mean nothing.
    ASSERT_EQ(resultat, 1);
    EXPECT_EQ(sortie.code_liaison_hote, c.attendu);
    const double centre[3] = {c.centre.x, c.centre.y, c.centre.z};
    const double x[3] = {c.x.x, c.x.y, c.x.z};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(sortie.centre[k], centre[k], 1e-15) << k;
        // The sense of the axis counts as well as its line: an opposite x would differ by 2 and
        // fail.
        EXPECT_NEAR(sortie.axes[0][k], x[k], 1e-15) << k;
    }
    const double pas = sortie.parametres[3];  // packed field: read by value
    // Compared exactly: the expected pitch is either zero or the very value both joints were
    // given.
    EXPECT_EQ(pas, c.pas);
    EXPECT_STREQ(sortie.nom_piece_1, "Bati");
    EXPECT_STREQ(sortie.nom_piece_2, "Bras");
    EXPECT_STREQ(sortie.nom, "Sortie");
    // Copied first because EXPECT_EQ takes its arguments by reference, which a packed member
    // cannot safely be bound to.
    const double frottement = sortie.frottement;
    EXPECT_EQ(frottement, 0.3);
}

// The expected centre is midway between two joints of one kind: pivots at z = 0 and 0.04 give
// 0.02. With a pivot and a point contact it is the pivot's own, 0.05 and not 0.025. Pitches of
// 0.002 and 0.0021 lock the parts together, while equal pitches keep a helical joint.
INSTANTIATE_TEST_SUITE_P(
    Paires, Regroupement,
    ::testing::Values(
        // Two point contacts of normal x, 10 mm apart along y: a line contact midway, y
        // along the line between the points.
        CasRegroupement{"deux_points_plan",
                        code_pt_plan,
                        {0, 0, 0},
                        gx,
                        0,
                        code_pt_plan,
                        {0, 0.01, 0},
                        gx,
                        0,
                        code_rect,
                        {0, 0.005, 0},
                        gx,
                        0},
        CasRegroupement{"deux_points_confondus",
                        code_pt_plan,
                        {0, 0, 0},
                        gx,
                        0,
                        code_pt_plan,
                        {0, 0, 0},
                        gx,
                        0,
                        -1,
                        {},
                        {},
                        0},
        CasRegroupement{"pivots_coaxiaux",
                        code_pivot,
                        {0, 0, 0},
                        gz,
                        0,
                        code_pivot,
                        {0, 0, 0.04},
                        gz,
                        0,
                        code_pivot,
                        {0, 0, 0.02},
                        gz,
                        0},
        CasRegroupement{"pivots_paralleles",
                        code_pivot,
                        {0, 0, 0},
                        gz,
                        0,
                        code_pivot,
                        {0.03, 0, 0},
                        gz,
                        0,
                        code_encastrement,
                        {0.015, 0, 0},
                        gz,
                        0},
        // The pivot given first is still the second joint of the pair.
        CasRegroupement{"pivot_puis_point",
                        code_pivot,
                        {0, 0, 0.05},
                        gz,
                        0,
                        code_pt_plan,
                        {0, 0, 0},
                        gz,
                        0,
                        code_pivot,
                        {0, 0, 0.05},
                        gz,
                        0},
        CasRegroupement{"helices_de_pas_differents",
                        code_helicoidale,
                        {0, 0, 0},
                        gz,
                        0.002,
                        code_helicoidale,
                        {0, 0, 0.01},
                        gz,
                        0.0021,
                        code_encastrement,
                        {0, 0, 0.005},
                        gz,
                        0},
        CasRegroupement{"helices_de_meme_pas",
                        code_helicoidale,
                        {0, 0, 0},
                        gz,
                        0.002,
                        code_helicoidale,
                        {0, 0, 0.01},
                        gz,
                        0.002,
                        code_helicoidale,
                        {0, 0, 0.005},
                        gz,
                        0.002},
        CasRegroupement{
            "ligne_et_rotule", code_rect, {0, 0, 0}, gx, 0, 1, {0, 0, 0}, gx, 0, -1, {}, {}, 0}),
    [](const auto& info) { return std::string(info.param.nom); });

// Uses a pair that does group, so the comparison covers a complete grouping and not an early
// refusal.
TEST_F(Regroupement, LaisseLeMecanismeCommeIlLeTrouve)
{
    // The mobility and hyperstaticity before the grouping. The analysis is not run again
    // afterwards, so the last two checks read what the grouping itself left in the mechanism.
    const analyse_struct avant = analyse();
    const int32_t liaisons = vorta::mecanisme.nb_liaisons, pieces = vorta::mecanisme.nb_pieces;
    const liaison_struct a = joint_de(code_pivot, {0, 0, 0}, gz, 0);
    const liaison_struct b = joint_de(code_pivot, {0, 0, 0.1}, gz, 0);
    liaison_struct sortie{};
    ASSERT_EQ(regroupemt_lsn(&a, &b, &sortie), 1);
    EXPECT_EQ(vorta::mecanisme.nb_liaisons, liaisons);
    EXPECT_EQ(vorta::mecanisme.nb_pieces, pieces);
    // Joints are numbered from 1: this is the pivot added by SetUp.
    EXPECT_EQ(vorta::mecanisme.liaisons[1]->type_liaison, vorta::l_piv);
    EXPECT_EQ(vorta::mecanisme.degre_mobilite, avant.degre_mobilite);
    EXPECT_EQ(vorta::mecanisme.degre_hyperstaticite, avant.degre_hyperstaticite);
}

}  // namespace
