// Driven motions and hyperstatic components as the host reads and chooses them; a curve
// driven motion loads its curve and starts from the curve's values at time 0.
#include "choix_etude.h"

#include <cstring>
#include <memory>
#include <vector>

#include "choix.h"
#include "courbes.h"
#include "donnees.h"
#include "module_state.h"

namespace vorta {

namespace {

// Indices of driven motions and hyperstatic components never exceed this value.
constexpr int32_t indice_choix_max = 255;

// Refuses zero and negative indices, and with a degree of 0 it refuses every index. With a degree
// of 300, index 256 is still refused by the fixed bound.
bool indice_valide(int32_t n, int32_t degre)
{
    return n >= 1 && n <= degre && n <= indice_choix_max;
}

// Unit kind of the curve of a driven motion: angle, angular speed, distance or linear speed.
int32_t unite_ordonnee(int32_t composante, uint8_t type_mouvement)
{
    // Component codes below composante_translation_x are rotations, the others translations.
    const bool rotation = composante < composante_translation_x;
    const bool vitesse = type_mouvement == mouvement_courbe_vitesse;
    if (rotation) return vitesse ? unite_vitesse_angulaire : unite_angle;
    return vitesse ? unite_vitesse_lineaire : unite_distance;
}

// The component, the kind of motion and the file name must already be set in mobilite: the first
// two choose the unit of the block, which has to exist before the file is loaded into it.
// valeur_courbe receives the index n, not the record, so mobilite must be entry n.
void prepare_courbe(int32_t n, Tmobilite& mobilite)
{
    mobilite.courbe = nouveau_bloc_courbe(
        unite_temps, unite_ordonnee(mobilite.composante, mobilite.type_mouvement));
    charge_courbe(mobilite.fichier_courbe, mobilite.courbe,
                  mobilite.type_mouvement == mouvement_courbe_vitesse);
    // A position curve supplies the position itself, so the host's value is dropped; for a
    // velocity curve that value is kept up to the call below.
    if (mobilite.type_mouvement == mouvement_courbe_position) mobilite.position_initiale = 0.0;
    valeur_courbe(n, 0.0, mobilite.position_initiale, mobilite.vitesse_initiale,
                  mobilite.acceleration_initiale);
}

}  // namespace

int32_t lit_mobilite_proposee(int32_t n, mobilite_struct& mobilite)
{
    if (!indice_valide(n, mecanisme.degre_mobilite)) return -1;
    const Tmobilite& m = element(mecanisme.mobilites, n, mecanisme.degre_mobilite);
    // Every field but the two suggestions reads as zero, whatever has been chosen since.
    std::memset(&mobilite, 0, sizeof mobilite);
    mobilite.liaison = m.liaison_proposee;
    mobilite.composante = m.composante_proposee;
    return 0;
}

int32_t lit_mobilite_choisie(int32_t n, mobilite_struct& mobilite)
{
    if (!indice_valide(n, mecanisme.degre_mobilite)) return -1;
    const Tmobilite& m = element(mecanisme.mobilites, n, mecanisme.degre_mobilite);
    ecrit_choix_mobilite(m, mobilite);
    return 0;
}

// Copies each record, so that later changes to the motions do not reach the kept ones; null
// entries stay null to preserve the positions. The courbe pointer is copied as it is, so both
// records share one curve block.
void retient_mobilites()
{
    calcul.mobilites_depart.clear();
    for (const auto& m : mecanisme.mobilites)
        calcul.mobilites_depart.push_back(m ? std::make_shared<Tmobilite>(*m) : nullptr);
    calcul.degre_mobilite_depart = mecanisme.degre_mobilite;
    calcul.mobilites_depart_tenues = true;
}

void rend_mobilites()
{
    // The flag, not the list's size, tells whether a copy is held: a kept list may be empty.
    if (!calcul.mobilites_depart_tenues) return;
    mecanisme.mobilites = std::move(calcul.mobilites_depart);
    mecanisme.degre_mobilite = calcul.degre_mobilite_depart;
    // Must follow the move above, since it clears the kept list; a second call then does nothing.
    oublie_mobilites();
    calcul.nb_mobilites_ajoutees = 0;
    recompte_libres();
}

void oublie_mobilites()
{
    calcul.mobilites_depart.clear();
    calcul.mobilites_depart_tenues = false;
}

int32_t enregistre_mobilite(int32_t n, const mobilite_struct& mobilite)
{
    // Comes before the index test because it may change the degree: with 3 motions now and 1 kept,
    // n = 2 is refused. The restoration stands even when -1 is returned.
    rend_mobilites();
    if (!indice_valide(n, mecanisme.degre_mobilite)) return -1;
    Tmobilite& m = element(mecanisme.mobilites, n, mecanisme.degre_mobilite);
    m.liaison = mobilite.liaison;
    m.composante = mobilite.composante;
    m.vitesse_initiale = mobilite.vitesse_initiale;
    m.acceleration_initiale = 0.0;
    m.position_initiale =
        mecanisme.type_etude == etude_dynamique ? 0.0 : mobilite.position_initiale;
    m.position_finale = mobilite.position_finale;
    // A kind outside the known range leaves the previous one in place, and the curve test below
    // goes by the kind retained.
    if (mobilite.type_mouvement >= mouvement_uniforme && mobilite.type_mouvement <= mouvement_libre)
        m.type_mouvement = static_cast<uint8_t>(mobilite.type_mouvement);
    if (mouvement_courbe(m.type_mouvement)) {
        m.fichier_courbe = texte_champ(mobilite.fichier_courbe);
        prepare_courbe(n, m);
    }
    return 0;
}

int32_t lit_hyperstaticite_proposee(int32_t n, hyper_struct& hyper)
{
    if (!indice_valide(n, mecanisme.degre_hyperstaticite)) return -1;
    const Thyperstaticite& h =
        element(mecanisme.hyperstaticites, n, mecanisme.degre_hyperstaticite);
    hyper.liaison = h.liaison_proposee;
    hyper.composante = h.composante_proposee;
    // The suggestion carries no value: one already recorded is not reported here.
    hyper.valeur = 0.0;
    return 0;
}

int32_t enregistre_hyperstaticite(int32_t n, const hyper_struct& hyper)
{
    if (!indice_valide(n, mecanisme.degre_hyperstaticite)) return -1;
    Thyperstaticite& h = element(mecanisme.hyperstaticites, n, mecanisme.degre_hyperstaticite);
    h.liaison = hyper.liaison;
    h.composante = hyper.composante;
    h.valeur = hyper.valeur;
    return 0;
}

void recompte_libres()
{
    calcul.nb_mobilites_libres = 0;
    for (int32_t i = 1; i <= mecanisme.degre_mobilite; ++i)
        if (element(mecanisme.mobilites, i, mecanisme.degre_mobilite).type_mouvement ==
            mouvement_libre)
            ++calcul.nb_mobilites_libres;
}

}  // namespace vorta
