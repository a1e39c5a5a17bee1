// The calculation library's sheet class.
#include "calcwindow/calcul/calcul_sheet.h"

void CCalculSheet::SetCalculInstance(void* module) { m_calculInstance = module; }
