// The display parameters record and its four stored values.
#include "addin/services/dyn_params.h"

#include "platform/settings/settings.h"

#include <cstring>

namespace torvik_10102006 {

namespace {

CDynParams* g_installed = nullptr;

/// The binary value copied into the field when it has exactly the field's size.
void ReadExact(const std::wstring& key, const wchar_t* name, void* field, std::size_t size)
{
  const auto bytes = tvk::settings::GetBinary(tvk::settings::Scope::User, key, name);
  // A longer value is refused, and so is a shorter one: a part of a double or an integer
  // is no value at all.
  if (!bytes || bytes->size() != size) return;
  std::memcpy(field, bytes->data(), size);
}

}  // namespace

const wchar_t* const CDynParams::kOptionsKey = L"Software\\Brano\\Torvik SolidWorks\\Options";

CDynParams::CDynParams()
{
  Load();
}

CDynParams::~CDynParams() = default;

void CDynParams::Load()
{
  const std::wstring key = kOptionsKey;
  if (!tvk::settings::KeyExists(tvk::settings::Scope::User, key)) return;
  ReadExact(key, L"tracé graphique OpenGL", &openGLPlotting, sizeof openGLPlotting);
  ReadExact(key, L"uniformisation vecteurs trajectoires", &uniformisation, sizeof uniformisation);
  ReadExact(key, L"paramètre vecteurs trajectoires", &vectorParameter, sizeof vectorParameter);
  ReadExact(key, L"échelle vecteurs trajectoires", &vectorScale, sizeof vectorScale);
}

CDynParams& CDynParams::Get()
{
  if (g_installed != nullptr) return *g_installed;
  static CDynParams defaults;
  return defaults;
}

CDynParams* CDynParams::Install(CDynParams* params)
{
  CDynParams* previous = g_installed;
  g_installed = params;
  return previous;
}

}  // namespace torvik_10102006
