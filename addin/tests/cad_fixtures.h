// Fixtures of the CAD access tests: an in-memory CAD application with the add-in's CAD
// context installed, documents opened from text or from the examples, and a gallery
// assembly holding one solid of every generator.
#pragma once

#include "addin/cad/cad_context.h"
#include "addin/cad/document_assembly.h"
#include "addin/cad/model_doc_data.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "addin/services/model_context.h"
#include "platform/cad/interfaces.h"
#include "platform/cad/memory_model.h"
#include "platform/ui/message_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tvk_model_test {

using namespace torvik_10102006;

class CadFixture : public ::testing::Test {
 protected:
  CadFixture() : context(application), scope(context) {}

  std::shared_ptr<tvk::cad::ModelDoc> OpenText(const std::string& text, const std::string& title = "Assem1.tvkasm")
  {
    std::string error;
    auto document = tvk::cad::OpenDocumentText(application, text, title, &error);
    EXPECT_NE(document, nullptr) << error;
    return document;
  }
  std::shared_ptr<tvk::cad::ModelDoc> OpenExample(const std::string& name)
  {
    std::string error;
    auto document =
        application->OpenDoc(std::string(TORVIK_SOURCE_DIR) + "/examples/assemblies/" + name + ".tvkasm", &error);
    EXPECT_NE(document, nullptr) << error;
    return document;
  }
  /// The wrapper of the active assembly.
  CAssemblyDocData& Data()
  {
    CAssemblyDocData* data = context.GetAssemblyDocData();
    EXPECT_NE(data, nullptr);
    return *data;
  }
  /// An entity of a component (CAD path) by its generator or feature name.
  std::shared_ptr<tvk::cad::Entity> EntityOf(const std::shared_ptr<tvk::cad::ModelDoc>& document,
                                             const std::string& path, const std::string& name)
  {
    const auto component = tvk::cad::FindComponentByPath(document, path);
    EXPECT_NE(component, nullptr) << path;
    const auto model = component != nullptr ? component->GetModelDoc() : nullptr;
    auto entity = model != nullptr ? model->EntityByName(name) : nullptr;
    EXPECT_NE(entity, nullptr) << path << "#" << name;
    return entity;
  }

  std::shared_ptr<tvk::cad::Application> application = tvk::cad::CreateApplication();
  CCadContext context;
  CadContextScope scope;
};

/// An example assembly opened with the model's context over it: its assembly view, a
/// scripted message service and a mechanism.
class ExampleModelFixture : public CadFixture {
 protected:
  void Open(const std::string& example)
  {
    document = OpenExample(example);
    assembly = std::make_unique<CDocumentAssembly>(document);
    model.assembly = assembly.get();
    model.messages = messages;
    model.mechanism = &mechanism;
  }
  CLink* Link(int i) { return static_cast<CLink*>(mechanism.GetLinks().GetAt(i)); }
  CPart* Part(int i) { return static_cast<CPart*>(mechanism.GetParts().GetAt(i)); }
  /// The stored name of a component's entity (CAD path, generator name), marked now.
  std::wstring Mark(const std::string& path, const std::string& name);

  std::shared_ptr<tvk::cad::ModelDoc> document;
  std::unique_ptr<CDocumentAssembly> assembly;
  std::shared_ptr<tvk::ui::ScriptedMessageService> messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  ModelContext model;
  ModelContextScope modelScope{model};
  CMechanism mechanism;
};

/// One component of each kind of solid, the last ones turned and moved: Boite-1 (box
/// 0.1 x 0.02 x 0.01), Barre-1 (bar with holes, turned by 90 degrees about z and moved to
/// (1, 2, 3)), Cone-1 (frustum: radius 0.02 at z = 0, 0.01 at z = 0.01), Boule-1 (sphere),
/// Tore-1 (torus), Maille-1 (mesh), Plaque-1 (part with a plane, an axis and sketches).
std::string GalleryAssembly();

}  // namespace tvk_model_test
