// Tests of the structure graph: chains found for small graphs, their order and
// start parts, directions, paths from the frame and the refusals with their texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphe_structure.h"
#include "messages.h"

using namespace vorta;

namespace {

using Paire = std::array<std::int32_t, 2>;

// Texts from the solver's own message table.
std::string texte(int indice)
{
    // Loading the table on each lookup lets a test ask for a text without any setup of its own.
    vorta::charge_textes();
    return vorta::textes[indice];
}

// Holds one graph together with the messages it emits. The order of the members matters: messages
// is built before graphe, whose callback writes into it. The callback captures this, so a copied
// or moved object would still send its messages to the original.
struct Graphe {
    std::vector<std::string> messages;
    Tgraphe_structure graphe;

    Graphe(std::int32_t nb_pieces, const std::vector<Paire>& liaisons)
        : graphe(connexite(nb_pieces, liaisons),
                 messages_graphe{texte, [this](const std::string& m) { messages.push_back(m); }})
    {}

    // Turns a plain list of pairs into the input of the graph. Callers number a joint by its place
    // in the list plus one.
    static connexite_mecanisme connexite(std::int32_t nb_pieces, const std::vector<Paire>& liaisons)
    {
        connexite_mecanisme c;
        c.nb_pieces = nb_pieces;
        // Slot 0 is a filler, so that joint k sits at index k and the numbers in the expected
        // chains are direct indexes.
        c.pieces_liaisons.push_back({0, 0});
        c.pieces_liaisons.insert(c.pieces_liaisons.end(), liaisons.begin(), liaisons.end());
        // Part 4 is named "P4", the form that the expected text of the isolated part case relies
        // on.
        c.nom_piece = [](std::int32_t p) {
            std::string nom = "P";
            nom += std::to_string(p);
            return nom;
        };
        return c;
    }
};

// A chain as start part then joints, closed or open.
struct ChaineAttendue {
    bool fermee;
    std::vector<std::int32_t> liste;  // start part, then the joints
};

// One graph and the exact chains expected from it, in order. Reordering the pairs of liaisons
// renumbers the joints and so changes the expected lists.
struct CasChaines {
    const char* nom;
    std::int32_t nb_pieces;
    std::vector<Paire> liaisons;
    std::vector<ChaineAttendue> chaines;
};

// Each list reads as a walk. In deux_cycles, {1, 3, 4, 5, 6} leaves part 1 by joint 3 to part 3,
// then joints 4 and 5 lead to parts 4 and 5, and joint 6 comes back to part 1. In cycle_hors_bati
// the cycle does not touch the frame: it starts at part 2, and an open chain of joint 1 ties it to
// part 1.
const std::vector<CasChaines> cas_chaines = {
    {"quadrilatere", 4, {{1, 2}, {2, 3}, {3, 4}, {4, 1}}, {{true, {1, 1, 2, 3, 4}}}},
    {"bras_serie", 3, {{1, 2}, {2, 3}}, {{false, {1, 1, 2}}}},
    {"trois_liaisons_paralleles",
     2,
     {{1, 2}, {1, 2}, {1, 2}},
     {{true, {1, 1, 2}}, {true, {1, 1, 3}}}},
    {"triangle", 3, {{1, 2}, {2, 3}, {3, 1}}, {{true, {1, 1, 2, 3}}}},
    {"cycle_hors_bati",
     4,
     {{1, 2}, {2, 3}, {3, 4}, {2, 4}},
     {{true, {2, 2, 3, 4}}, {false, {1, 1, 2}}}},
    {"deux_cycles",
     5,
     {{1, 2}, {2, 3}, {3, 1}, {3, 4}, {4, 5}, {5, 1}},
     {{true, {1, 1, 2, 3}}, {true, {1, 3, 4, 5, 6}}}},
};

class ChainesDuGraphe : public ::testing::TestWithParam<CasChaines> {};

TEST_P(ChainesDuGraphe, TrouveLesChainesDansLOrdre)
{
    const auto& cas = GetParam();
    Graphe g(cas.nb_pieces, cas.liaisons);
    // A fatal check, as the chains read below mean nothing if the analysis was refused.
    ASSERT_TRUE(g.graphe.analyse_rerero());
    EXPECT_TRUE(g.messages.empty());
    const auto& chaines = g.graphe.chaines();
    ASSERT_EQ(g.graphe.nb_chaines(), static_cast<std::int32_t>(cas.chaines.size()));
    std::int32_t fermees = 0;
    for (const auto& c : cas.chaines) fermees += c.fermee ? 1 : 0;
    EXPECT_EQ(g.graphe.nb_chaines_fermees(), fermees);
    // This checks the table itself: a connected graph has joints - parts + 1 independent cycles.
    // For deux_cycles that is 6 - 5 + 1 = 2, for bras_serie 2 - 3 + 1 = 0. A new case with a wrong
    // flag fails here.
    EXPECT_EQ(fermees, static_cast<std::int32_t>(cas.liaisons.size()) - cas.nb_pieces + 1);
    // The graph numbers its chains from 1 and the expected vector from 0, hence the k + 1.
    for (std::size_t k = 0; k < cas.chaines.size(); ++k) {
        SCOPED_TRACE(k + 1);
        const auto& chaine = *chaines[k + 1];
        const auto& attendue = cas.chaines[k];
        EXPECT_EQ(chaine.fermee, attendue.fermee);
        // n counts the joints alone, while the expected list also holds the start part. The check
        // is fatal because the copy below takes n + 1 entries.
        ASSERT_EQ(chaine.n + 1, static_cast<std::int32_t>(attendue.liste.size()));
        // Slot 0 of liaisons holds the start part and slots 1 to n hold the joints, the same
        // layout as the expected list.
        std::vector<std::int32_t> liste(chaine.liaisons.begin(),
                                        chaine.liaisons.begin() + chaine.n + 1);
        EXPECT_EQ(liste, attendue.liste);
        // The slot after the last joint repeats the first joint when the chain is closed and holds
        // 1 when it is open. For the cycle {2, 2, 3, 4}, n is 3 and slot 4 holds joint 2 again.
        EXPECT_EQ(chaine.liaisons[chaine.n + 1], chaine.fermee ? chaine.liaisons[1] : 1);
        if (chaine.fermee) {
            EXPECT_EQ(chaine.pieces[chaine.n], chaine.pieces[0]);
        }
    }
}

// The case names become parts of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Graphes, ChainesDuGraphe, ::testing::ValuesIn(cas_chaines),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(GrapheStructure, SensEtPiecesSuiventLesLiaisons)
{
    // Joint 3 is given from part 4 to part 3: the cycle crosses it backwards.
    Graphe g(4, {{1, 2}, {2, 3}, {4, 3}, {4, 1}});
    ASSERT_TRUE(g.graphe.analyse_rerero());
    const auto& c = *g.graphe.chaines()[1];
    // A cycle of n joints lists n + 1 parts, as the start part comes back at the end.
    const std::vector<std::int32_t> pieces(c.pieces.begin(), c.pieces.begin() + c.n + 1);
    EXPECT_EQ(pieces, (std::vector<std::int32_t>{1, 2, 3, 4, 1}));
    // sens[m] belongs to the crossing of joint m, so slot 0 is left out. A crossing is direct when
    // it goes from the first part of the pair to the second: joint 4, given as {4, 1}, is crossed
    // from 4 to 1 and stays direct.
    const std::vector<type_sens> sens(c.sens.begin() + 1, c.sens.begin() + c.n + 1);
    EXPECT_EQ(sens, (std::vector<type_sens>{type_sens::direct, type_sens::direct,
                                            type_sens::indirect, type_sens::direct}));
    // Both arrays have n + 2 slots: slot 0, one for each of the n joints, and the closing slot n +
    // 1.
    EXPECT_EQ(static_cast<int>(c.vecteurs.size()), 4 + 2);
    EXPECT_EQ(static_cast<int>(c.liaisons.size()), 4 + 2);
}

// In the ring 1-2-3-4, part 3 is two joints from the frame on either side, and the expected path
// goes round by part 4. Two paths are enough for three moving parts, since part 4 lies on the way
// to part 3.
TEST(GrapheStructure, CheminsDepuisLeBati)
{
    Graphe g(4, {{1, 2}, {2, 3}, {3, 4}, {4, 1}});
    ASSERT_TRUE(g.graphe.analyse_rerero());
    // The paths are built only once the analysis has succeeded, an order kept by each test that
    // calls construit_chemins.
    ASSERT_TRUE(g.graphe.construit_chemins());
    ASSERT_EQ(g.graphe.nb_chemins(), 2);
    // The path to part 3 brings in two new parts through joints 4 and 3.
    const auto& premier = *g.graphe.chemins()[1];
    ASSERT_EQ(premier.n, 2);
    EXPECT_EQ(premier.liaisons[1], 4);
    EXPECT_EQ(premier.liaisons[2], 3);
    // The parts of a path start at index 1 with the frame, so a path of n joints fills slots 1 to
    // n + 1.
    EXPECT_EQ(premier.pieces[1], 1);
    EXPECT_EQ(premier.pieces[2], 4);
    EXPECT_EQ(premier.pieces[3], 3);
    // Joint 4 is given as {4, 1} but crossed from 1 to 4, and joint 3 as {3, 4} but crossed from 4
    // to 3, so both are indirect.
    EXPECT_EQ(premier.sens[1], type_sens::indirect);
    EXPECT_EQ(premier.sens[2], type_sens::indirect);
    const auto& second = *g.graphe.chemins()[2];
    // Only part 2 is left for this path, one joint away from the frame.
    ASSERT_EQ(second.n, 1);
    EXPECT_EQ(second.liaisons[1], 1);
    EXPECT_EQ(second.sens[1], type_sens::direct);
}

TEST(GrapheStructure, LiaisonDoubleNOuvrePasDeBranche)
{
    // Joints 1 and 2 both join the frame and part 2: the tree goes through joint 1 only.
    Graphe g(3, {{1, 2}, {1, 2}, {2, 3}});
    ASSERT_TRUE(g.graphe.analyse_rerero());
    std::int32_t nombre = 0;
    std::vector<std::int32_t> liste;
    ASSERT_TRUE(g.graphe.chemin_piece(3, nombre, liste));
    ASSERT_EQ(nombre, 2);
    // The joints of the path start at index 1 of liste.
    EXPECT_EQ(liste[1], 1);
    EXPECT_EQ(liste[2], 3);
    // The frame reaches itself through no joint: the call succeeds with a count of 0, which is not
    // a failure.
    ASSERT_TRUE(g.graphe.chemin_piece(1, nombre, liste));
    EXPECT_EQ(nombre, 0);
}

struct CasRefus {
    const char* nom;
    std::int32_t nb_pieces;
    std::vector<Paire> liaisons;
    std::string message;
};

// The texts are compared whole, so they must match the message table to the letter, with nothing
// between the pieces of the first one. In cycle_isole each part has a joint, so the isolated part
// refusal does not apply, yet parts 3 and 4 cannot be reached from the frame.
const std::vector<CasRefus> cas_refus = {
    {"une_seule_piece",
     1,
     {{1, 1}},
     "Rerero de structure incorrect.Nombre de pièces:1Nombre de liaisons:1"},
    {"aucune_liaison",
     3,
     {},
     "Rerero de structure incorrect.Nombre de pièces:3Nombre de liaisons:0"},
    {"piece_isolee",
     4,
     {{1, 2}, {2, 3}},
     "La pièce P4 n'est liée à aucune autre.Revoyez le modèle..."},
    {"cycle_isole",
     4,
     {{1, 2}, {3, 4}},
     "Anomalie dans l'analyse de la structure du mécanisme; le rerero présente un (des) "
     "cycle(s) isolé(s)..."},
};

class RefusDuGraphe : public ::testing::TestWithParam<CasRefus> {};

// A refused graph must return false and warn once: a second message for the same defect fails the
// test.
TEST_P(RefusDuGraphe, AvertitUneFois)
{
    const auto& cas = GetParam();
    Graphe g(cas.nb_pieces, cas.liaisons);
    EXPECT_FALSE(g.graphe.analyse_rerero());
    ASSERT_EQ(g.messages.size(), 1u);
    EXPECT_EQ(g.messages[0], cas.message);
}

INSTANTIATE_TEST_SUITE_P(Graphes, RefusDuGraphe, ::testing::ValuesIn(cas_refus),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(GrapheStructure, PieceHorsDeLArbre)
{
    // The graph is a sound one, so the single message counted below can come only from the request
    // for part 7, which does not exist among its 3 parts.
    Graphe g(3, {{1, 2}, {2, 3}});
    ASSERT_TRUE(g.graphe.analyse_rerero());
    std::int32_t nombre = -1;
    std::vector<std::int32_t> liste;
    EXPECT_FALSE(g.graphe.chemin_piece(7, nombre, liste));
    ASSERT_EQ(g.messages.size(), 1u);
    EXPECT_EQ(g.messages[0], "Une pièce ne peut pas être reliée au bâti. (7) Revoyez le modèle...");
}

}  // namespace

namespace {

// Connected graphs drawn from a fixed seed: a random tree from the frame plus
// extra joints, some of them parallel to existing ones.
std::vector<Paire> graphe_aleatoire(std::uint32_t& graine, std::int32_t nb_pieces,
                                    std::int32_t extra)
{
    // Draws a number from 0 to n - 1. The unsigned arithmetic wraps by definition, which gives the
    // same sequence on every platform, and the shift drops the low bits, whose periods are short
    // in this kind of generator. n must not be 0, as it is the divisor.
    auto tire = [&graine](std::int32_t n) {
        graine = graine * 1664525u + 1013904223u;
        return static_cast<std::int32_t>((graine >> 8) % static_cast<std::uint32_t>(n));
    };
    std::vector<Paire> liaisons;
    // Part p is joined to one of the parts 1 to p - 1, so the graph is connected by construction.
    // For p = 2 the only choice is the frame.
    for (std::int32_t p = 2; p <= nb_pieces; ++p) liaisons.push_back({1 + tire(p - 1), p});
    for (std::int32_t e = 0; e < extra; ++e) {
        const std::int32_t a = 1 + tire(nb_pieces);
        std::int32_t b = 1 + tire(nb_pieces - 1);
        // Stepping over a keeps a joint from linking a part to itself. With 4 parts and a = 2, b
        // is drawn from 1 to 3, and 2 and 3 become 3 and 4. This needs at least two parts.
        if (b >= a) ++b;
        liaisons.push_back(tire(2) == 0 ? Paire{a, b} : Paire{b, a});
    }
    // Shuffling the joints keeps the tree joints from always having the lowest numbers, so the
    // analysis cannot lean on their order.
    for (std::size_t k = liaisons.size(); k > 1; --k) {
        std::swap(liaisons[k - 1],
                  liaisons[static_cast<std::size_t>(tire(static_cast<std::int32_t>(k)))]);
    }
    return liaisons;
}

TEST(GrapheStructure, GraphesAleatoiresDonnentDesCyclesVrais)
{
    // The seed is passed by reference and runs on from one trial to the next, so a given trial can
    // be reproduced only by drawing the ones before it.
    std::uint32_t graine = 12345u;
    for (int essai = 0; essai < 300; ++essai) {
        // Sizes go from 2 to 13 parts and extra joints from 0 to 6. As 12 and 7 share no factor,
        // the 84 combinations all come up within the 300 trials.
        const std::int32_t nb_pieces = 2 + essai % 12;
        const std::int32_t extra = essai % 7;
        const auto liaisons = graphe_aleatoire(graine, nb_pieces, extra);
        SCOPED_TRACE(essai);
        Graphe g(nb_pieces, liaisons);
        ASSERT_TRUE(g.graphe.analyse_rerero()) << (g.messages.empty() ? "" : g.messages[0]);
        // The tree has no cycle, and each joint added to it makes exactly one more independent
        // cycle.
        EXPECT_EQ(g.graphe.nb_chaines_fermees(), extra);
        std::vector<bool> couverte(nb_pieces + 1, false);
        // The frame is marked beforehand because the loop marks only the parts a chain enters, and
        // an open chain leaves from the frame without entering it.
        couverte[1] = true;
        for (std::int32_t k = 1; k <= g.graphe.nb_chaines(); ++k) {
            const auto& c = *g.graphe.chaines()[k];
            for (std::int32_t m = 1; m <= c.n; ++m) {
                // Chains number the joints from 1, while this local list has no filler at index 0.
                const auto& pl = liaisons[c.liaisons[m] - 1];
                const std::int32_t avant = c.pieces[m - 1];
                // Each joint must touch the part the chain has just left, otherwise the chain is
                // not a continuous walk.
                ASSERT_TRUE(pl[0] == avant || pl[1] == avant);
                couverte[c.pieces[m]] = true;
            }
            if (c.fermee) {
                EXPECT_EQ(c.pieces[c.n], c.pieces[0]);
            } else {
                EXPECT_EQ(c.pieces[0], 1);
            }
        }
        // The chains together must reach each part, not only those that lie on a cycle.
        for (std::int32_t p = 1; p <= nb_pieces; ++p) EXPECT_TRUE(couverte[p]) << p;
        ASSERT_TRUE(g.graphe.construit_chemins());
    }
}

}  // namespace
