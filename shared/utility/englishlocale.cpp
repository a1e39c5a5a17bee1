// The numeric-locale scope: a thread locale that copies the current one with the "C"
// numeric category, installed with uselocale and removed at the end of the scope.
#include "shared/utility/englishlocale.h"

CEnglishLocale::CEnglishLocale()
{
  locale_t current = duplocale(uselocale(nullptr));
  if (current == nullptr) return;
  m_english = newlocale(LC_NUMERIC_MASK, "C", current);
  if (m_english == nullptr) {
    freelocale(current);
    return;
  }
  m_previous = uselocale(m_english);
}

CEnglishLocale::~CEnglishLocale()
{
  if (m_english == nullptr) return;
  uselocale(m_previous);
  freelocale(m_english);
}
