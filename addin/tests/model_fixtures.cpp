// Test support of the model: the byte builder, archive round trips and the context fixture.
#include "model_fixtures.h"

#include "addin/linksloads/loaddata.h"
#include "addin/model/load.h"

#include <algorithm>
#include <cstring>

namespace tvk_model_test {

ByteBuilder& ByteBuilder::I32(std::int32_t v)
{
  // Shifting the unsigned copy keeps the result well defined for negative values. The low byte
  // goes first, so -5 becomes FB FF FF FF.
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  return *this;
}

ByteBuilder& ByteBuilder::U16(std::uint16_t v)
{
  m_bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
  m_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  return *this;
}

ByteBuilder& ByteBuilder::F64(double v)
{
  // The bit pattern is copied, not the value converted, so the double comes back exactly. 1.0
  // gives six zero bytes, then F0 3F.
  std::uint64_t u = 0;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) m_bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  return *this;
}

ByteBuilder& ByteBuilder::WStr(const std::wstring& s)
{
  m_bytes.insert(m_bytes.end(), {0xFF, 0xFE, 0xFF});
  // The length counts wchar_t units, not bytes, and must fit the one-byte form. L"ab" gives FF FE
  // FF 02 61 00 62 00.
  m_bytes.push_back(static_cast<std::uint8_t>(s.size()));
  for (wchar_t c : s) U16(static_cast<std::uint16_t>(c));
  return *this;
}

ByteBuilder& ByteBuilder::Strings(const std::vector<std::wstring>& strings)
{
  Count(static_cast<std::uint16_t>(strings.size()));
  for (const auto& s : strings) WStr(s);
  return *this;
}

ByteBuilder& ByteBuilder::NewClass(const std::string& name, std::uint16_t schema)
{
  U16(0xFFFF).U16(schema).U16(static_cast<std::uint16_t>(name.size()));
  // The name goes in as plain single bytes without a terminator; the length before it marks its
  // end.
  m_bytes.insert(m_bytes.end(), name.begin(), name.end());
  return *this;
}

ByteBuilder& ByteBuilder::Doubles(std::initializer_list<double> values)
{
  for (double v : values) F64(v);
  return *this;
}

ByteBuilder& ByteBuilder::Identity3x3()
{
  return Doubles({1, 0, 0, 0, 1, 0, 0, 0, 1});
}

ByteBuilder& ByteBuilder::Header(std::int32_t kind, const std::wstring& name, std::int32_t creation,
                                 std::int32_t modification, std::uint32_t colour, std::uint32_t display,
                                 std::int32_t identifier, std::uint32_t inactive, const std::wstring& comment)
{
  I32(-5).I32(kind).WStr(name).I32(creation).I32(modification);
  I32(static_cast<std::int32_t>(colour)).I32(static_cast<std::int32_t>(display)).I32(identifier);
  I32(static_cast<std::int32_t>(inactive)).WStr(comment);
  return *this;
}

ByteBuilder& ByteBuilder::Raw(const Bytes& bytes)
{
  m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
  return *this;
}

Bytes Store(CObject& object)
{
  CMemFile file;
  CArchive ar(file, CArchive::store);
  object.Serialize(ar);
  return file.Bytes();
}

void Load(CObject& object, const Bytes& bytes)
{
  CMemFile file(bytes);
  CArchive ar(file, CArchive::load);
  object.Serialize(ar);
}

bool LoadAll(CObject& object, const Bytes& bytes)
{
  CMemFile file(bytes);
  CArchive ar(file, CArchive::load);
  object.Serialize(ar);
  // Bytes left over give false, while an archive exception still passes through to the caller.
  return ar.Remaining() == 0;
}

// Stores the whole and the spring separately, finds the spring's bytes inside the whole, and
// inserts two doubles right behind them.
Bytes StoreWithFirstSpringLayout(CObject& whole, CLoad& spring)
{
  const auto* data = dynamic_cast<const CRessortData*>(spring.GetData());
  if (data == nullptr) return {};
  Bytes all = Store(whole);
  const Bytes alone = Store(spring);
  // The first match is taken, so the spring's stored bytes must be distinctive within the whole.
  const auto at = std::search(all.begin(), all.end(), alone.begin(), alone.end());
  if (at == all.end()) return {};
  // The copy is needed because bytes() refers into a temporary builder that ends with this
  // statement. It holds 16 bytes, free length first.
  const Bytes values = ByteBuilder().F64(data->GetFreeLength()).F64(data->GetStiffness()).bytes();
  all.insert(at + static_cast<std::ptrdiff_t>(alone.size()), values.begin(), values.end());
  return all;
}

ModelTest::ModelTest() : messages(std::make_shared<tvk::ui::ScriptedMessageService>())
{
  context.notifier = &notifier;
  context.dialogs = &dialogs;
  context.assembly = &assembly;
  context.messages = messages;
  // The scope comes before the mechanism so that the mechanism is built under this context. The
  // context's mechanism pointer can only be set afterwards, once the object exists.
  scope = std::make_unique<ModelContextScope>(context);
  mechanism = std::make_unique<CMechanism>();
  mechanism->AttachDocument();
  context.mechanism = mechanism.get();
}

std::vector<std::wstring> ModelTest::Texts() const
{
  std::vector<std::wstring> texts;
  for (const auto& m : messages->Messages()) texts.push_back(m.text);
  return texts;
}

ModelTest::~ModelTest()
{
  // The pointer is cleared first so that the context does not refer to a mechanism being
  // destroyed. The scope goes last, which keeps the context installed while the mechanism is torn
  // down.
  context.mechanism = nullptr;
  mechanism.reset();
  scope.reset();
}

}  // namespace tvk_model_test
