// The add-in's records: defined here so that the add-in and the window share their classes.
#include "graph/rerero.h"

CPartGraf::~CPartGraf() = default;
CLinkGraf::~CLinkGraf() = default;
CLoadGraf::~CLoadGraf() = default;
