// Choice of the joint class from the host record, and the free joint's unknown lists built
// from its six mobility flags.
#include "classes_liaisons.h"

#include <cstddef>
#include <cstring>

namespace vorta {

namespace {

using Tfabrique = std::unique_ptr<Tlsn_liaison> (*)();

// All instantiations share one signature, so classes can sit in a constant table as plain function
// pointers. The object comes back default-constructed: its initialise must run before use.
template <class T>
std::unique_ptr<Tlsn_liaison> fabrique()
{
    return std::make_unique<T>();
}

struct Tclasse_par_code {
    int32_t code;
    Tfabrique classe;
    Tfabrique classe_roue;  // gear codes: the class when the pressure angle is ±π/2
};

// Codes are distinct, so the order of entries has no effect. Several codes may share a class, as
// 21 and 23 do, and the roller classes are reachable both directly (13, 14, 16) and from a gear
// code.
const Tclasse_par_code table_classes[] = {
    {1, fabrique<Tlsn_rotule>, nullptr},
    {4, fabrique<Tlsn_rect>, nullptr},
    {5, fabrique<Tlsn_lin_an>, nullptr},
    {8, fabrique<Tlsn_gl_h>, nullptr},
    {9, fabrique<Tlsn_eng_cyl>, fabrique<Tlsn_galet_cyl>},
    {10, fabrique<Tlsn_eng_con>, fabrique<Tlsn_galet_con>},
    {11, fabrique<Tlsn_eng_g>, nullptr},
    {12, fabrique<Tlsn_pign_cr>, fabrique<Tlsn_galet_cr>},
    {13, fabrique<Tlsn_galet_cyl>, nullptr},
    {14, fabrique<Tlsn_galet_con>, nullptr},
    {16, fabrique<Tlsn_galet_cr>, nullptr},
    {21, fabrique<Tlsn_came>, nullptr},
    {23, fabrique<Tlsn_came>, nullptr},
    {22, fabrique<Tlsn_contact>, nullptr},
    {26, fabrique<Tlsn_came_rsg>, nullptr},
    {28, fabrique<Tlsn_pt_plan>, nullptr},
    {29, fabrique<Tlsn_pt_cyl>, nullptr},
    {30, fabrique<Tlsn_pt_sph>, nullptr},
    {31, fabrique<Tlsn_pt_cone>, nullptr},
    {35, fabrique<Tlsn_lien_fl>, nullptr},
    {40, fabrique<Tlsn_libre>, nullptr},
};

constexpr int32_t mobilite_libre = 1;

}  // namespace

std::unique_ptr<Tlsn_liaison> cree_liaison(const liaison_struct& r)
{
    for (const Tclasse_par_code& entree : table_classes) {
        if (entree.code != r.code_liaison_hote) continue;
        // The angle is read only for entries with a second class, because other joint kinds give
        // the same parameter another meaning.
        if (entree.classe_roue != nullptr && angle_de_roue(r.parametres[5]))
            return entree.classe_roue();
        return entree.classe();
    }
    // An unlisted code yields a plain base joint, so the caller gets an object and not a null
    // pointer.
    return std::make_unique<Tlsn_liaison>();
}

int32_t Tlsn_libre::initialise(const liaison_struct& r, int32_t n)
{
    const int32_t statut = Tlsn_liaison::initialise(r, n);
    if (statut != 0) return statut;
    int32_t drapeaux[6];
    // Copying 24 raw bytes reads the flags as int32 whatever type or alignment masque has.
    std::memcpy(drapeaux,
                reinterpret_cast<const unsigned char*>(&r) + offsetof(liaison_struct, masque),
                sizeof drapeaux);
    // Slot 0 of both lists is the count and entries start at 1, so both must be cleared before the
    // increments below.
    inconnues_cinematiques = {};
    inconnues_statiques = {};
    for (int k = 1; k <= 6; ++k) {
        if (drapeaux[k - 1] == mobilite_libre)
            inconnues_cinematiques[++inconnues_cinematiques[0]] = k;
    }
    // Forces of the blocked translations first, then moments of the blocked rotations.
    for (int k : {4, 5, 6, 1, 2, 3}) {
        // Flags number rotations 1 to 3 and translations 4 to 6, while forces are 1 to 3 and
        // moments 4 to 6, hence the shift by 3. With flags {0,0,1,1,0,0} the kinematic list is {2;
        // 3, 4} and the static one {4; 2, 3, 4, 5}: the two counts add up to 6.
        if (drapeaux[k - 1] == mobilite_libre) continue;
        inconnues_statiques[++inconnues_statiques[0]] = k <= 3 ? k + 3 : k - 3;
    }
    return statut;
}

}  // namespace vorta
