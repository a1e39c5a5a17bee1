// Test support of the model: one byte builder for stored forms, archive round trips and a
// fixture that installs a model context with recording doubles and a scripted assembly.
#pragma once

#include "addin/cad/assembly.h"
#include "addin/services/model_context.h"
#include "addin/model/mechanism.h"
#include "platform/archive/archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace torvik_10102006 {
class CLoad;
}

namespace tvk_model_test {

using namespace torvik_10102006;
using Bytes = std::vector<std::uint8_t>;

/// Builds stored bytes by hand, in the framework's archive layout.
class ByteBuilder {
 public:
  ByteBuilder& I32(std::int32_t v);
  ByteBuilder& U16(std::uint16_t v);
  ByteBuilder& F64(double v);
  /// A wide string: FF FE FF, the length (one byte below 255), UTF-16LE units.
  ByteBuilder& WStr(const std::wstring& s);
  /// An element count below 0xFFFF.
  ByteBuilder& Count(std::uint16_t n) { return U16(n); }
  /// A string array: count, then the strings.
  ByteBuilder& Strings(const std::vector<std::wstring>& strings);
  /// A new-class tag: FFFF, schema, name length, name.
  ByteBuilder& NewClass(const std::string& name, std::uint16_t schema);
  /// A point (3 doubles) or a 3x3 matrix (9 doubles, rows).
  ByteBuilder& Doubles(std::initializer_list<double> values);
  ByteBuilder& Identity3x3();
  /// The object header of schema 5.
  ByteBuilder& Header(std::int32_t kind, const std::wstring& name, std::int32_t creation = 100,
                      std::int32_t modification = 200, std::uint32_t colour = 255, std::uint32_t display = 1,
                      std::int32_t identifier = 7, std::uint32_t inactive = 0, const std::wstring& comment = L"");
  ByteBuilder& Raw(const Bytes& bytes);

  const Bytes& bytes() const { return m_bytes; }

 private:
  Bytes m_bytes;
};

/// The bytes an object's Serialize writes.
Bytes Store(CObject& object);
/// Reads an object from bytes through its Serialize; the archive exception goes on.
void Load(CObject& object, const Bytes& bytes);
/// Reads the bytes and reports whether every byte was used.
bool LoadAll(CObject& object, const Bytes& bytes);
/// The bytes of `whole` as the add-in's first versions wrote them with the constant spring
/// load `spring` in it (kind 24): its free length and stiffness after its jack's body. Empty
/// when `spring` is no constant spring of `whole`.
Bytes StoreWithFirstSpringLayout(CObject& whole, CLoad& spring);

/// A test with a model context: recording notifier and dialogs, a scripted assembly, a
/// scripted message service, and a current mechanism built under that context.
class ModelTest : public ::testing::Test {
 protected:
  ModelTest();
  ~ModelTest() override;

  /// The texts of the messages shown so far, in order.
  std::vector<std::wstring> Texts() const;
  /// Makes the current mechanism read its items as of a stored schema.
  void ReadAsVersion(int version) { mechanism->SetArchiveVersion(version); }

  RecordingNotifier notifier;
  RecordingDialogs dialogs;
  ScriptedAssembly assembly;
  std::shared_ptr<tvk::ui::ScriptedMessageService> messages;
  ModelContext context;
  std::unique_ptr<ModelContextScope> scope;
  std::unique_ptr<CMechanism> mechanism;
};

}  // namespace tvk_model_test
