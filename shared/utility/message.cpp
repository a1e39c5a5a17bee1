// Resource texts: the rotating buffers of CMessage, the resource-module scope and Stavelo's
// own module.
#include "shared/utility/message.h"

#include <algorithm>

namespace {

// Stavelo's string table: the texts of the library's own windows join it.
const tvk::ResourceModule& staveloModule()
{
  static const tvk::ResourceModule module("stavelo", {
      {2007, "Consultation de résultats"},  // window title of a consulted table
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
  const std::wstring* text = m_module != nullptr ? m_module->String(id) : nullptr;
  if (text == nullptr) return nullptr;
  auto& buffer = m_buffers[m_counter];
  m_counter = (m_counter + 1) % kBufferCount;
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
