// The messages that refuse a typed number, naming its field: a text that is no number, a
// value that is not finite.
#pragma once

#include <cstdio>
#include <string>

namespace torvik_10102006 {

/// "%ls" stands for the field's name.
inline constexpr const wchar_t* kFieldNotANumberText = L"Le champ « %ls » doit contenir un nombre !";
inline constexpr const wchar_t* kFieldNotFiniteText = L"Le champ « %ls » doit contenir un nombre fini !";

/// One of the texts above with the field's name in place.
inline std::wstring FieldMessage(const wchar_t* format, const std::wstring& field)
{
  wchar_t text[256];
  std::swprintf(text, 256, format, field.c_str());
  return text;
}

}  // namespace torvik_10102006
