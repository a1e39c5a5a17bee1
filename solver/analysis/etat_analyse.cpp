// The analysis layer's work record.
#include "etat_analyse.h"

namespace vorta {

etat_analyse travail_analyse;

}  // namespace vorta
