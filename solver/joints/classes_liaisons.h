// The classes of the joint kinds that need more than the base class: gears and rollers,
// point contacts, cams, the contact joint, line, helical, belt, ball and ring joints, and the
// free joint. The kinds' own operations are added to these classes with their kinds.
#pragma once

#include <memory>

#include "came.h"
#include "engrenages.h"
#include "liaison.h"
#include "lineaires.h"

namespace vorta {

// A sphere carried by part 2 on a surface carried by part 1.
class Tlsn_ponctuelle : public Tlsn_liaison {
protected:
    Tlsn_ponctuelle() = default;
};
class Tlsn_pt_plan : public Tlsn_ponctuelle {};
class Tlsn_pt_cyl : public Tlsn_ponctuelle {};
class Tlsn_pt_cone : public Tlsn_ponctuelle {};
class Tlsn_pt_sph : public Tlsn_ponctuelle {};

class Tlsn_contact : public Tlsn_liaison {};

// A joint whose mobilities are chosen one by one: the six int32 flags of the record (rotations
// x, y, z, translations x, y, z) free a motion when equal to 1 and block it otherwise; every
// blocked translation transmits a force and every blocked rotation a moment.
class Tlsn_libre : public Tlsn_liaison {
public:
    int32_t initialise(const liaison_struct& enregistrement, int32_t n) override;
};

// The class a host record asks for, chosen by its code_liaison_hote (and, for the gear codes
// 9, 10 and 12, by its pressure angle); an empty object to be initialised.
std::unique_ptr<Tlsn_liaison> cree_liaison(const liaison_struct& enregistrement);

}  // namespace vorta
