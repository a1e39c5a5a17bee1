// Resource texts: the rotating buffers of CMessage, the resource-module scope and Stavelo's
// own module.
#include "shared/utility/message.h"

#include <algorithm>

namespace {

// Stavelo's string table: the texts of the library's own windows join it.
const tvk::ResourceModule& staveloModule()
{
  static const tvk::ResourceModule module("stavelo", {
      // Curve previews: description, properties and the tip's menu.
      {2000, "Le fichier n'est pas trouvé !"},
      {2001, "Nombre de points: %d"},
      {2002, "Lissage : %s"},
      {2003, "Périodicité : %s"},
      {2004, "Unité : %s"},
      {2005, "Limites de la courbe ( X, Y ) :"},
      {2007, "Consultation de résultats"},  // window title of a consulted table
      {2009, "Propriétés de la courbe:\n\n"},
      {2010, "Propriétés..."},
      {2011, "Consulter..."},
      {2012, "Editer..."},
      // Texts of the wait window.
      {2013, "Construction du mécanisme ..."},
      {2014, "Reconstruction du mécanisme ..."},
      {2015, "Chargement du fichier ..."},
      {2016, "Enregistrement du fichier ..."},
      {2017, "Opération en cours ..."},
      {2018, "Oui"},
      {2019, "Non"},
      {2020, "sans"},
  });
  return module;
}

// The module given to SetResourceModule, null until then.
HINSTANCE resourceModule = nullptr;

}  // namespace

// The library's CMessage, attached to its own table at first use.
struct StaveloMessageInstance : CMessage {
  StaveloMessageInstance() { SetResourceHandle(StaveloResourceHandle()); }
};

CMessage::~CMessage() { FreeResourceLibrary(); }

bool CMessage::LoadResourceLibrary(const std::filesystem::path& path)
{
  FreeResourceLibrary();
  auto library = std::make_unique<tvk::ResourceLibrary>(path);
  if (library->Module() == nullptr) return false;
  m_module = library->Module();
  m_library = std::move(library);
  return true;
}

void CMessage::SetResourceHandle(HINSTANCE module)
{
  FreeResourceLibrary();
  m_module = module;
}

const wchar_t* CMessage::GetText(std::uint32_t id)
{
  // Every call takes its turn of the six buffers, one for a missing text too.
  auto& buffer = m_buffers[m_counter];
  m_counter = (m_counter + 1) % kBufferCount;
  const std::wstring* text = m_module != nullptr ? m_module->String(id) : nullptr;
  if (text == nullptr) return nullptr;
  const std::size_t count = std::min<std::size_t>(text->size(), kBufferLength - 1);
  std::copy_n(text->begin(), count, buffer.begin());
  buffer[count] = L'\0';
  return buffer.data();
}

void CMessage::FreeResourceLibrary()
{
  m_library.reset();
  m_module = nullptr;
}

void SetResourceModule(HINSTANCE module) { resourceModule = module; }

CResourceHelper::CResourceHelper()
    : CResourceHelper(resourceModule != nullptr ? resourceModule : StaveloResourceHandle())
{
}

CResourceHelper::CResourceHelper(HINSTANCE module) : m_saved(tvk::GetResourceHandle())
{
  tvk::SetResourceHandle(module);
}

CResourceHelper::~CResourceHelper() { tvk::SetResourceHandle(m_saved); }

HINSTANCE StaveloResourceHandle() { return &staveloModule(); }

CMessage& StaveloMessage()
{
  static StaveloMessageInstance message;
  return message;
}
