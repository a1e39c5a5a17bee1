// The library as a host sees it: every export and the version record found by name with
// dlopen/dlsym, and a short session through those addresses.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "hote_test.h"
#include "vorta64.h"

namespace {

// Each name is resolved separately with dlsym, so a missing export is reported by name.
// EveryExportIsFoundByName also pins the length of this table at 50: a name added or removed here
// needs that number changed too.
const char* const noms_exports[] = {
    "init_donnees",
    "R_a_Z",
    "end_donnees",
    "msg_callback",
    "spl_callback",
    "ajoute_piece",
    "modifie_piece",
    "supprime_piece",
    "ajoute_liaison",
    "modifie_liaison",
    "supprime_liaison",
    "ajoute_effort",
    "modifie_effort",
    "supprime_effort",
    "ajoute_type_etude",
    "info_mobilite",
    "info_mobilite2",
    "ajoute_mobilite",
    "info_hyperstaticite",
    "ajoute_hyperstaticite",
    "test_mobilite",
    "test_hyperstaticite",
    "analyse_hyperstaticite",
    "resultat_hyperstaticite",
    "regroupemt_lsn",
    "test_modele_dynamique",
    "test_modele_statique",
    "nombre_chaines_fermees",
    "nombre_chaines_ouvertes",
    "longueur_chaine_fermee",
    "longueur_chaine_ouverte",
    "liste_chaine_fermee",
    "liste_chaine_ouverte",
    "info_structure",
    "info_structure_simple",
    "analyse_preliminaire",
    "analyse_secondaire",
    "evolution_mecanisme",
    "lecture_fichier_mecanisme",
    "lecture_conditions_initiales",
    "enregistrement_conditions_initiales",
    "init_calcul",
    "verification_donnees",
    "position_suivante",
    "temps_absolu",
    "resultats_piece",
    "resultats_liaison",
    "resultats_effort",
    "get_valeur_prm",
    "set_valeur_prm",
};

class BibliothequeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves the library's undefined functions here, so an unresolved one fails in
        // SetUp with the dlerror text instead of at a later call. RTLD_LOCAL keeps its symbols out
        // of the global lookup.
        bibliotheque = dlopen(VORTA64_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(bibliotheque, nullptr) << dlerror();
    }
    void TearDown() override
    {
        // TearDown still runs after the fatal assertion in SetUp, when the handle is null.
        if (bibliotheque != nullptr) dlclose(bibliotheque);
    }

    // F comes from decltype on the header's declaration, so the call has the declared signature
    // without linking to the function. dlsym supplies only an address: the name in the string and
    // the one in decltype must match.
    template <class F>
    F fonction(const char* nom)
    {
        return reinterpret_cast<F>(dlsym(bibliotheque, nom));
    }

    void* bibliotheque = nullptr;
};

}  // namespace

TEST_F(BibliothequeTest, EveryExportIsFoundByName)
{
    EXPECT_EQ(std::size(noms_exports), 50u);
    for (const char* nom : noms_exports) EXPECT_NE(dlsym(bibliotheque, nom), nullptr) << nom;
    EXPECT_EQ(dlsym(bibliotheque, "remise_a_zero"), nullptr) << "internal names stay hidden";
}

TEST_F(BibliothequeTest, VersionRecordIsReadableWithoutCallingTheSolver)
{
    // This export is data, not a function: dlsym returns the record's own address, which is read
    // directly.
    const auto* version =
        static_cast<const vorta64_version_struct*>(dlsym(bibliotheque, "vorta64_version"));
    ASSERT_NE(version, nullptr);
    EXPECT_GE(version->majeur, 4);
    EXPECT_GE(version->correctif, 1);
}

TEST_F(BibliothequeTest, SessionThroughTheExports)
{
    const std::string dossier = hote_test::dossier_du_test();
    const donnees_init_struct d = hote_test::donnees("/opt/torvik", dossier, "pendule");
    // The session depends on this call, hence the fatal assertion; the message callback registered
    // below must precede the analysis whose message is checked.
    ASSERT_EQ(fonction<decltype(&init_donnees)>("init_donnees")(&d), 0);
    EXPECT_EQ(fonction<decltype(&R_a_Z)>("R_a_Z")(), 0);
    EXPECT_EQ(fonction<decltype(&msg_callback)>("msg_callback")(hote_test::boite_message), 1);
    // The export takes the address of a function pointer, so the service needs a named variable; a
    // null address is refused with -1.
    const fonction_courbe courbe = hote_test::service_courbe;
    EXPECT_EQ(fonction<decltype(&spl_callback)>("spl_callback")(&courbe), 0);
    EXPECT_EQ(fonction<decltype(&spl_callback)>("spl_callback")(nullptr), -1);
    EXPECT_EQ(fonction<decltype(&nombre_chaines_fermees)>("nombre_chaines_fermees")(), 0);
    mobilite_struct m{};
    EXPECT_EQ(fonction<decltype(&info_mobilite)>("info_mobilite")(1, &m), -1);
    EXPECT_EQ(fonction<decltype(&temps_absolu)>("temps_absolu")(), 0.0);

    // The status starts at 0 so that the -1 must have been written by the call; the returned 0.0
    // alone could pass for a real value.
    int32_t valide = 0;
    EXPECT_EQ(fonction<decltype(&get_valeur_prm)>("get_valeur_prm")(1, 1, 1, 7, &valide), 0.0);
    EXPECT_EQ(valide, -1);
    EXPECT_EQ(fonction<decltype(&set_valeur_prm)>("set_valeur_prm")(2, 1, 0, 1, 3.0), 1);

    piece_struct bati{};
    EXPECT_EQ(fonction<decltype(&ajoute_piece)>("ajoute_piece")(&bati), 0);
    analyse_struct analyse{};
    // Emptied here so that the single message counted below comes from the analysis.
    hote_test::messages.clear();
    EXPECT_EQ(fonction<decltype(&analyse_preliminaire)>("analyse_preliminaire")(&analyse), -1)
        << "a frame alone is not a mechanism";
    ASSERT_EQ(hote_test::messages.size(), 1u);
    // With a start position of 0, rfind can match only at the beginning, so this tests the prefix
    // and leaves the rest of the text free.
    EXPECT_EQ(hote_test::messages[0].texte.rfind("Rerero de structure incorrect.", 0), 0u);
    EXPECT_EQ(fonction<decltype(&end_donnees)>("end_donnees")(), 0);
}
