// The global options: factory values, the option table and its storage in the settings.
#include "addin/model/options.h"

#include "platform/settings/settings.h"
#include "shared/utility/regkey.h"

#include <cstring>
#include <optional>
#include <vector>

namespace torvik_10102006 {

namespace {

// Load and Save must use the same key, under the current user.
const wchar_t* const kOptionsKey = L"Software\\Brano\\Torvik SolidWorks\\Options";

// The lambda captures nothing, so it can serve as a plain function pointer that gives the member's
// address in whichever data it is handed. The address loses its type: the declared type must match
// the member, as Load and Save choose the cast and the byte count by it.
#define TVK_OPTION(name, type, member) \
  {name, OptionField::Type::type, [](COptionsData& d) -> void* { return &d.member; }}

// The texts are the names under which the values are stored, not mere labels. Changing one, even
// an accent or a capital, makes Load miss what was saved under the old text. A new option needs a
// line here to be stored, and a value in SetDefaults.
const OptionField kOptionTable[] = {
    TVK_OPTION(L"ajout répétitif", Int32, repeatAdd),
    TVK_OPTION(L"calcul automatique des car. cinétiques", Int32, autoMassDefault),
    TVK_OPTION(L"récupération du nom des composants", Int32, nameFromComponentDefault),
    TVK_OPTION(L"matériau", String, material),
    TVK_OPTION(L"tangence extérieure", Int32, externalTangency),
    TVK_OPTION(L"angle d'hélice", Double, helixAngle),
    TVK_OPTION(L"angle d'hélice des vis", Double, wormHelixAngle),
    TVK_OPTION(L"angle de pression", Double, pressureAngle),
    TVK_OPTION(L"hélice droite", Int32, rightHandHelix),
    TVK_OPTION(L"rayon des roues", Double, wheelRadius),
    TVK_OPTION(L"rayon des pignons", Double, pinionRadius),
    TVK_OPTION(L"filet droit", Int32, rightHandThread),
    TVK_OPTION(L"pas du filet", Double, threadPitch),
    TVK_OPTION(L"détection de pivots", Int32, detectPivots),
    TVK_OPTION(L"détection de glissières", Int32, detectSliders),
    TVK_OPTION(L"création des engrenages", Int32, createGears),
    TVK_OPTION(L"Taille des symboles OpenGL", Double, symbolSize),
    TVK_OPTION(L"couleur des pièces", Colour, partColour),
    TVK_OPTION(L"couleur des liaisons", Colour, linkColour),
    TVK_OPTION(L"couleur des efforts", Colour, loadColour),
    TVK_OPTION(L"couleur du repère général", Colour, frameColour),
    TVK_OPTION(L"couleur des trajectoires", Colour, trajectoryColour),
    TVK_OPTION(L"couleur des champs", Colour, fieldColour),
    TVK_OPTION(L"couleur des résultantes", Colour, resultantColour),
    TVK_OPTION(L"couleur des moments", Colour, momentColour),
    TVK_OPTION(L"couleur des axes centraux", Colour, centralAxisColour),
    TVK_OPTION(L"couleur des chaines", Colour, chainColour),
    TVK_OPTION(L"couleur des temporaires", Colour, temporaryColour),
    TVK_OPTION(L"pièce isolée seule", Int32, isolatedPartAlone),
    TVK_OPTION(L"simulation fonction du temps", Int32, simulationVsTime),
    TVK_OPTION(L"afficher les commentaires", Int32, showComments),
    TVK_OPTION(L"afficher lien souple filaire", Int32, showFlexibleWire),
    TVK_OPTION(L"défragmenter avant archivage", Int32, defragBeforeArchive),
    TVK_OPTION(L"conversion pièces non visibles", Int32, convertHiddenParts),
    TVK_OPTION(L"régénération quand changement de position", Int32, regenOnPositionChange),
    TVK_OPTION(L"premier nombre limite de positions", Int32, positionLimit1),
    TVK_OPTION(L"second nombre limite de positions", Int32, positionLimit2),
    TVK_OPTION(L"troisième nombre limite de positions", Int32, positionLimit3),
    TVK_OPTION(L"premier incrément de résultats", Int32, resultIncrement1),
    TVK_OPTION(L"second incrément de résultats", Int32, resultIncrement2),
    TVK_OPTION(L"troisième incrément de résultats", Int32, resultIncrement3),
};

#undef TVK_OPTION

// Load and Save treat strings before they ask for a width, so the 4 stands for Int32 and Colour
// fields only. The width is both the size written and the largest size accepted on reading.
std::uint32_t FieldWidth(OptionField::Type type)
{
  return type == OptionField::Type::Double ? 8u : 4u;
}

// The bytes of a stored value whatever its stored type, as the registry hands them out.
std::optional<std::vector<std::uint8_t>> StoredBytes(const HKEY& key, const std::wstring& name)
{
  // A value that isn't there gives no bytes at all, which differs from a stored binary value of
  // length zero.
  const auto value = tvk::settings::GetValue(key.scope, key.path, name);
  if (!value) return std::nullopt;
  switch (value->type) {
    case tvk::settings::ValueType::Binary: return value->bytes;
    case tvk::settings::ValueType::Int32: {
      std::vector<std::uint8_t> bytes(4);
      const auto n = static_cast<std::uint32_t>(value->number);
      // Lowest byte first, the order a little-endian machine has in memory: 500, or 0x1F4, becomes
      // F4 01 00 00.
      for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
      return bytes;
    }
    case tvk::settings::ValueType::String: {
      // Two bytes per character, low one first, then a two-byte terminator: "é" gives E9 00 00 00.
      // An empty text still gives two bytes.
      std::vector<std::uint8_t> bytes;
      for (wchar_t c : value->text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
      }
      bytes.push_back(0);
      bytes.push_back(0);
      return bytes;
    }
  }
  return std::nullopt;
}

// The single set of options that GetData hands out, whichever object it is asked through.
COptions g_options;

}  // namespace

// Sets a value for each option of the table. Load doesn't call it, so an option missing from the
// settings gets its factory value only if this ran earlier.
void COptionsData::SetDefaults()
{
  repeatAdd = 1;
  autoMassDefault = 1;
  nameFromComponentDefault = 1;
  material = L"Unité";
  externalTangency = 1;
  helixAngle = 0.0;
  wormHelixAngle = 20.0;
  pressureAngle = 20.0;
  rightHandHelix = 1;
  wheelRadius = 0.1;
  pinionRadius = 0.1;
  rightHandThread = 1;
  threadPitch = 0.005;
  detectPivots = 1;
  detectSliders = 1;
  createGears = 1;
  symbolSize = 10.0;
  partColour = 0xFF0000;
  linkColour = 0x0000FF;
  loadColour = 0xFFFF80;
  frameColour = 0;
  trajectoryColour = 0x0000FF;
  fieldColour = 0x0000FF;
  resultantColour = 0x0000E1;
  momentColour = 0x00E100;
  centralAxisColour = 0xFF0000;
  chainColour = 0x0000FF;
  temporaryColour = 0xFF50AA;
  isolatedPartAlone = 1;
  simulationVsTime = 0;
  showComments = 1;
  showFlexibleWire = 1;
  defragBeforeArchive = 1;
  convertHiddenParts = 1;
  regenOnPositionChange = 1;
  // The limits and the increments both rise from first to third; keep them in step when changing
  // one.
  positionLimit1 = 100;
  positionLimit2 = 500;
  positionLimit3 = 1000;
  resultIncrement1 = 2;
  resultIncrement2 = 3;
  resultIncrement3 = 5;
}

const OptionField* OptionTable(std::size_t& count)
{
  // The table is static, so the pointer stays valid for as long as the program runs; the count is
  // its only bound, as no end marker closes it.
  count = std::size(kOptionTable);
  return kOptionTable;
}

COptions::COptions() : m_pData(std::make_unique<COptionsData>()) {}

COptions::~COptions() = default;

// Returns a reference to the shared data: a change made through it is seen at once by other users,
// but reaches the settings only through Save.
COptionsData& COptions::GetData()
{
  return *g_options.m_pData;
}

// Overlays the stored values on the present ones. Without the key, or for a value that is absent
// or too long, the option keeps what it had.
void COptions::Load()
{
  CKey key;
  if (!key.Open(HKEY_CURRENT_USER, kOptionsKey, false)) return;
  COptionsData& data = GetData();
  for (const OptionField& option : kOptionTable) {
    void* field = option.field(data);
    if (option.type == OptionField::Type::String) {
      std::wstring text;
      // Read into a local first, so a failed read can't disturb the present text.
      if (key.GetStringValue(text, option.valueName)) *static_cast<std::wstring*>(field) = text;
      continue;
    }
    const auto bytes = StoredBytes(key.Handle(), option.valueName);
    // The store's binary read copies the head of a longer value: a longer value is
    // refused here, before any byte is copied.
    if (!bytes || bytes->size() > FieldWidth(option.type)) continue;
    // A shorter value replaces only the first bytes of the field and leaves the rest as they were.
    // The test for emptiness keeps memcpy from being given the null pointer an empty vector may
    // return.
    if (!bytes->empty()) std::memcpy(field, bytes->data(), bytes->size());
  }
  key.Close();
}

// Writes every option of the table, including those still at their factory value. If the key can't
// be opened nothing is written and the caller isn't told.
void COptions::Save()
{
  CKey key;
  if (!key.Open(HKEY_CURRENT_USER, kOptionsKey, true)) return;
  COptionsData& data = GetData();
  for (const OptionField& option : kOptionTable) {
    void* field = option.field(data);
    if (option.type == OptionField::Type::String) {
      key.SetStringValue(*static_cast<std::wstring*>(field), option.valueName);
    } else {
      // Numbers and colours go out as the raw bytes of the field, 8 for a double and 4 otherwise.
      // Load gets them back through the binary case of StoredBytes with exactly the width it
      // accepts.
      key.SetBinaryValue(field, FieldWidth(option.type), option.valueName);
    }
  }
  key.Close();
}

}  // namespace torvik_10102006
