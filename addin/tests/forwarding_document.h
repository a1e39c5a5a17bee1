// A CAD document that passes every call on to another one; tests override the calls they
// watch or change.
#pragma once

#include "platform/cad/interfaces.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tvk_model_test {

// Wraps one ModelDoc in another: each method calls its namesake on inner with the same arguments
// and hands back the answer unchanged, so the document's state lives in inner alone. A subclass
// overrides a few methods and calls the ForwardingDocument version when the real work should still
// happen. Only calls made through the wrapper meet those overrides; what inner calls on itself
// bypasses them. Features, views and tabs handed out are inner's, unwrapped. The wrapper is a
// distinct object, so comparing its pointer with inner's gives unequal.
class ForwardingDocument : public tvk::cad::ModelDoc {
 public:
  // Shares ownership of the wrapped document, which therefore lives at least as long as the
  // wrapper holds it. The pointer must not be null: the methods dereference it without a check.
  explicit ForwardingDocument(std::shared_ptr<tvk::cad::ModelDoc> document) : inner(std::move(document)) {}
  std::shared_ptr<tvk::cad::Stream> OpenStream(const std::string& name, bool for_writing) override
  {
    return inner->OpenStream(name, for_writing);
  }
  // Goes by name alone, so a subclass that serves a stream of its own from OpenStream must catch
  // the same name here, or inner is told to release a stream it did not open.
  void ReleaseStream(const std::string& name) override { inner->ReleaseStream(name); }
  int GetType() const override { return inner->GetType(); }
  std::string GetTitle() const override { return inner->GetTitle(); }
  std::string GetPathName() const override { return inner->GetPathName(); }
  int GetLengthUnit() const override { return inner->GetLengthUnit(); }
  void SetLengthUnit(int unit) override { inner->SetLengthUnit(unit); }
  std::int64_t GetUpdateStamp() const override { return inner->GetUpdateStamp(); }
  int GetTessellationQuality() const override { return inner->GetTessellationQuality(); }
  bool SetTessellationQuality(int quality) override { return inner->SetTessellationQuality(quality); }
  // The caller's reference goes straight through, so inner fills the values itself; the same holds
  // for GetMinimumDistance and GetBox.
  bool GetAppearance(tvk::cad::Appearance& values) const override { return inner->GetAppearance(values); }
  std::shared_ptr<tvk::cad::Component> GetOwnerComponent() const override { return inner->GetOwnerComponent(); }
  std::vector<std::shared_ptr<tvk::cad::Feature>> GetFeatures() const override { return inner->GetFeatures(); }
  std::shared_ptr<tvk::cad::Feature> FeatureByName(const std::string& name) const override { return inner->FeatureByName(name); }
  std::vector<std::string> GetConfigurationNames() const override { return inner->GetConfigurationNames(); }
  std::shared_ptr<tvk::cad::Configuration> GetActiveConfiguration() const override { return inner->GetActiveConfiguration(); }
  std::shared_ptr<tvk::cad::Configuration> GetConfiguration(const std::string& name) const override { return inner->GetConfiguration(name); }
  bool ShowConfiguration(const std::string& name) override { return inner->ShowConfiguration(name); }
  std::vector<std::shared_ptr<tvk::cad::Body>> GetBodies() const override { return inner->GetBodies(); }
  std::shared_ptr<tvk::cad::Entity> EntityByName(const std::string& name) const override { return inner->EntityByName(name); }
  std::shared_ptr<tvk::cad::SelectionMgr> GetSelectionMgr() override { return inner->GetSelectionMgr(); }
  void ClearSelection() override { inner->ClearSelection(); }
  bool SelectByID(const std::string& name, const std::string& type_word, double x, double y, double z, bool append, int mark) override { return inner->SelectByID(name, type_word, x, y, z, append, mark); }
  int DeleteSelection() override { return inner->DeleteSelection(); }
  std::vector<std::string> GetStreamNames() const override { return inner->GetStreamNames(); }
  std::shared_ptr<tvk::cad::MassProperty> CreateMassProperty() override { return inner->CreateMassProperty(); }
  bool GetMinimumDistance(const std::shared_ptr<tvk::cad::Entity>& a, const std::shared_ptr<tvk::cad::Entity>& b, double& distance, tvk::cad::Vec3& point_a, tvk::cad::Vec3& point_b) const override { return inner->GetMinimumDistance(a, b, distance, point_a, point_b); }
  bool GetBox(int option, std::array<double, 6>& box) const override { return inner->GetBox(option, box); }
  void GraphicsRedraw() override { inner->GraphicsRedraw(); }
  // Pairs with IsModified: a subclass that swallows this call leaves IsModified answering from
  // inner's unchanged state.
  void SetModified() override { inner->SetModified(); }
  bool IsModified() const override { return inner->IsModified(); }
  // An override that returns false without calling on plays a failed save and leaves inner
  // untouched. The error pointer is passed on unchecked, null included.
  bool Save(std::string* error) override { return inner->Save(error); }
  // Reaches inner's SaveAs directly, so overriding Save alone does not catch a save under a new
  // name.
  bool SaveAs(const std::string& path, std::string* error) override { return inner->SaveAs(path, error); }
  std::shared_ptr<tvk::cad::ModelView> GetActiveView() const override { return inner->GetActiveView(); }
  std::shared_ptr<tvk::cad::FeatureManagerTab> CreateFeatureManagerTab(const std::string& bitmap, const std::string& title, int pane) override { return inner->CreateFeatureManagerTab(bitmap, title, pane); }
  bool RemoveFeatureManagerTab(const std::shared_ptr<tvk::cad::FeatureManagerTab>& tab) override { return inner->RemoveFeatureManagerTab(tab); }
  std::vector<std::shared_ptr<tvk::cad::FeatureManagerTab>> GetFeatureManagerTabs() const override { return inner->GetFeatureManagerTabs(); }
  bool BlockUserInterface(int mode) override { return inner->BlockUserInterface(mode); }
  bool UnblockUserInterface() override { return inner->UnblockUserInterface(); }
  int GetUserInterfaceBlock() const override { return inner->GetUserInterfaceBlock(); }
  bool SetUserInterfaceBlockTitle(const std::string& title) override { return inner->SetUserInterfaceBlockTitle(title); }
  std::string GetUserInterfaceBlockTitle() const override { return inner->GetUserInterfaceBlockTitle(); }

  // Public, so a test can reach the wrapped document past a subclass's overrides; assigning
  // another document redirects all later forwarded calls.
  std::shared_ptr<tvk::cad::ModelDoc> inner;
};

}  // namespace tvk_model_test
