// The scope object under which the C library reads and writes numbers with a decimal
// point, whatever the process locale.
#pragma once

#include <locale.h>

/// While it lives, the C library's numeric formatting and parsing on the calling thread
/// (printf, strtod and their relatives) use the "C" numeric rules (decimal point "."); the
/// rest of the thread's locale is kept. The process locale is never changed, and the
/// thread's previous locale is back when the object ends. Not copyable: one scope, one
/// restore.
class CEnglishLocale {
 public:
  CEnglishLocale();
  ~CEnglishLocale();
  CEnglishLocale(const CEnglishLocale&) = delete;
  CEnglishLocale& operator=(const CEnglishLocale&) = delete;

 private:
  locale_t m_previous = nullptr;
  locale_t m_english = nullptr;
};
