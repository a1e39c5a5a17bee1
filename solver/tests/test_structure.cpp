// Structure queries on the chains of the last analysis: counts, lengths, lists into host
// arrays with their bounds checked, and the structure record.
#include "chaines.h"
#include "solveur_test.h"

using namespace vorta;

namespace {

// Builds a chain in the layout the queries read: a filler in slot 0, the joints from index 1 and a
// closing 0 that n does not count. For joints 4, 5, 6 this gives n = 3 and liaisons = {1, 4, 5, 6,
// 0}.
std::shared_ptr<chn_struct> chaine(bool fermee, std::vector<int32_t> joints)
{
    auto c = std::make_shared<chn_struct>();
    c->fermee = fermee;
    c->n = static_cast<int32_t>(joints.size());
    c->liaisons = {1};
    c->liaisons.insert(c->liaisons.end(), joints.begin(), joints.end());
    c->liaisons.push_back(0);
    return c;
}

class StructureTest : public SolveurTest {
protected:
    void SetUp() override
    {
        SolveurTest::SetUp();
        // Chains are numbered from 1, hence the null first slot, and the closed ones come before
        // the open ones. Open chain k is thus chain nb_chaines_fermees + k: open chain 2 is chain
        // 4, with joints 8 and 9.
        vorta::calcul.chaines = {nullptr, chaine(true, {1, 2, 3, 4}), chaine(true, {4, 5, 6}),
                                 chaine(false, {7}), chaine(false, {8, 9})};
        vorta::calcul.nb_chaines = 4;
        vorta::calcul.nb_chaines_fermees = 2;
    }
};

}  // namespace

TEST_F(StructureTest, CountsAndLengths)
{
    EXPECT_EQ(nombre_chaines_fermees(), 2);
    EXPECT_EQ(nombre_chaines_ouvertes(), 2);
    EXPECT_EQ(longueur_chaine_fermee(1), 4);
    EXPECT_EQ(longueur_chaine_fermee(2), 3);
    EXPECT_EQ(longueur_chaine_fermee(0), -1);
    // Chain 3 exists but is open, so the bound is the number of closed chains and not the total.
    EXPECT_EQ(longueur_chaine_fermee(3), -1);
    EXPECT_EQ(longueur_chaine_ouverte(1), 1);
    EXPECT_EQ(longueur_chaine_ouverte(2), 2);
    EXPECT_EQ(longueur_chaine_ouverte(0), -1);
    EXPECT_EQ(longueur_chaine_ouverte(3), -1);
    EXPECT_TRUE(journal().empty()) << "index checks are not failures";
}

TEST_F(StructureTest, ListsFillFromIndexOne)
{
    // The -7 marks slot 0, which the fill must leave alone. A capacity of 4 means that index 4 is
    // writable, so the array needs five elements.
    int32_t tableau[5] = {-7, 0, 0, 0, 0};
    EXPECT_EQ(liste_chaine_fermee(1, tableau, 4), 4);
    EXPECT_EQ(std::vector<int32_t>(tableau, tableau + 5), (std::vector<int32_t>{-7, 1, 2, 3, 4}));
    EXPECT_EQ(liste_chaine_ouverte(2, tableau, 4), 2);
    EXPECT_EQ(tableau[1], 8);
    EXPECT_EQ(tableau[2], 9);
    EXPECT_EQ(liste_chaine_fermee(0, tableau, 4), -1);
    EXPECT_EQ(liste_chaine_ouverte(3, tableau, 4), -1);
}

TEST_F(StructureTest, ShortOrNullArraysAreRefusedUntouched)
{
    int32_t tableau[4] = {-1, -1, -1, -1};
    // Chain 1 has four joints and the capacity is 3: the list is refused whole, not cut short.
    EXPECT_EQ(liste_chaine_fermee(1, tableau, 3), -1);
    EXPECT_EQ(liste_chaine_ouverte(2, tableau, 1), -1);
    EXPECT_EQ(liste_chaine_fermee(1, nullptr, 10), -1);
    EXPECT_EQ(liste_chaine_fermee(1, tableau, -5), -1);
    EXPECT_EQ(std::vector<int32_t>(tableau, tableau + 4), std::vector<int32_t>(4, -1));
    // The literal is split because the d after \xE9 is a hexadecimal digit and would be absorbed
    // into the escape.
    EXPECT_NE(journal().find("dans la proc\xE9"
                             "dure Liste_chaine\r\n"),
              std::string::npos);
}

TEST_F(StructureTest, StructureRecordReceivesEveryChain)
{
    std::vector<std::vector<int32_t>> tableaux(5, std::vector<int32_t>(8, -1));
    int32_t* adresses[5] = {nullptr};
    for (int c = 1; c <= 4; ++c) adresses[c] = tableaux[c].data();
    structure_struct s{0, 0, adresses};
    EXPECT_EQ(info_structure(&s), 0);
    EXPECT_EQ(s.nb_chaines_fermees, 2);
    EXPECT_EQ(s.nb_chaines_ouvertes, 2);
    // Each array receives its chain's length first, then the joints. The remaining -1 shows that
    // writing stops at the last joint, without the chain's closing 0.
    EXPECT_EQ(std::vector<int32_t>(tableaux[2].begin(), tableaux[2].begin() + 5),
              (std::vector<int32_t>{3, 4, 5, 6, -1}));
    EXPECT_EQ(tableaux[4][0], 2);
    EXPECT_EQ(tableaux[4][2], 9);
}

TEST_F(StructureTest, StructureRecordWithAMissingArrayIsRefused)
{
    std::vector<int32_t> un(8, -1);
    int32_t* adresses[5] = {nullptr, un.data(), nullptr, nullptr, nullptr};
    structure_struct s{0, 0, adresses};
    EXPECT_EQ(info_structure(&s), -1);
    // Chain 1 has a valid array, yet it stays unwritten: the addresses must all be checked before
    // the first copy.
    EXPECT_EQ(un[0], -1);
    EXPECT_EQ(info_structure(nullptr), -1);
}

TEST_F(StructureTest, SimpleStructureFillsFromIndexZero)
{
    int32_t tableau[32];
    // Here the index runs over closed and open chains together, so 3 is the first open one. The
    // return value is the joint count, and the array is uninitialised beyond it.
    EXPECT_EQ(info_structure_simple(3, tableau), 1);
    EXPECT_EQ(tableau[0], 7);
    EXPECT_EQ(info_structure_simple(1, tableau), 4);
    EXPECT_EQ(tableau[3], 4);
    EXPECT_EQ(info_structure_simple(5, tableau), -1);
    EXPECT_EQ(info_structure_simple(0, tableau), -1);
    EXPECT_EQ(info_structure_simple(1, nullptr), -1);
}
