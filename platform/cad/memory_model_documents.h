// The in-memory CAD model's documents, for the files that implement it: components and
// their models, configurations, events, views, tabs and the documents themselves.
#pragma once

#include "platform/cad/memory_model_objects.h"

namespace tvk::cad::memory_detail {

// ---- components ------------------------------------------------------------------------

class OccModel;
class ConfigImpl;

// One node of the component tree. A parent holds its children strongly while links back to the
// parent and the document are weak, so the tree frees itself with its document. The root stands
// for the document: it is never suppressed or hidden, has the identity placement and refuses
// material values, so code walking upwards can end on it.
class CompImpl : public Component, public SelfAware {
 public:
  std::string Name() const override { return name_; }
  // Hands out ordered_, while AssemblyFeatures and CollectComponents walk children_. The two lists
  // can differ in order, so an index into one must not be used on the other.
  std::vector<std::shared_ptr<Component>> GetChildren() const override {
    return {ordered_.begin(), ordered_.end()};
  }
  // A top-level component answers null, as if it had no parent: the root is kept out of sight here
  // and is reached through Configuration::GetRootComponent.
  std::shared_ptr<Component> GetParent() const override {
    auto p = parent_.lock();
    return p && !p->is_root_ ? p : nullptr;
  }
  // Suppression is inherited: when "Sub-1" is suppressed, "Sub-1/Pin-3" answers true whatever its
  // own state says. The recursion ends at the root, which answers false. IsHidden, by contrast,
  // looks at the component's own state alone.
  bool IsSuppressed() const override {
    if (is_root_) return false;
    if (State().suppressed) return true;
    auto p = parent_.lock();
    return p && p->IsSuppressed();
  }
  bool IsHidden() const override { return !is_root_ && State().hidden; }
  bool SetHidden(bool hidden) override;
  // The placement in the document, built by composing the placements of the ancestors with the
  // local one. For "Sub-1/Pin-3" that is Sub-1's placement composed with Pin-3's; for "Sub-1",
  // directly below the root, the local one is returned as it stands.
  Placement GetPlacement() const override {
    if (is_root_) return IdentityPlacement();
    auto p = parent_.lock();
    const Placement local = State().placement;
    if (!p || p->is_root_) return local;
    Placement r = ComposePlacements(p->GetPlacement(), local);
    // Element 12 does not accumulate down the tree: whatever the composition put there is replaced
    // by the component's own value.
    r[12] = local[12];
    return r;
  }
  bool SetPlacement(const Placement& placement) override;
  std::shared_ptr<ModelDoc> GetModelDoc() const override;
  std::string GetReferencedConfiguration() const override;
  std::shared_ptr<Body> GetBody() const override {
    auto b = GetBodies();
    return b.empty() ? nullptr : b.front();
  }
  std::vector<std::shared_ptr<Body>> GetBodies() const override;
  // Session material wins over the appearance of the definition. On false, `values` is left
  // untouched, so a caller can preset a fallback before asking.
  bool GetAppearance(Appearance& values) const override {
    if (!is_root_ && HasAppearance(material_)) {
      values = material_;
      return true;
    }
    if (is_root_ || !HasAppearance(def_.appearance)) return false;
    values = def_.appearance;
    return true;
  }
  // Values that count as no appearance are refused, since storing them would be the same as having
  // none; RemoveMaterialValues is the way back to the appearance of the definition.
  bool SetMaterialValues(const Appearance& values) override {
    if (is_root_ || !HasAppearance(values)) return false;
    material_ = values;
    return true;
  }
  // False means there was nothing to remove. After a removal GetAppearance falls back to
  // def_.appearance, which session values never overwrite.
  bool RemoveMaterialValues() override {
    if (!HasAppearance(material_)) return false;
    material_ = NoAppearance();
    return true;
  }
  bool GetBox(int option, std::array<double, 6>& box) const override;
  bool Select(bool append, int mark) override;

  const ComponentState& State() const;
  ComponentState& MutableState();
  void CollectPoints(int option, std::vector<Vec3>& points) const;

  // The full path from the document, such as "Sub-1/Pin-3", not the last part alone:
  // DocImpl::Resolve appends "/" and a relative path to it, and ReferenceOf puts it before the
  // "#".
  std::string name_;
  bool is_root_ = false;
  ComponentDef def_;
  Appearance material_ = NoAppearance();  // material values given for the session
  // Weak because the document owns the tree through root_ and all_; a strong pointer would keep
  // both alive for ever.
  std::weak_ptr<DocImpl> doc_;
  std::weak_ptr<CompImpl> parent_;
  std::vector<std::shared_ptr<CompImpl>> children_;  // definition order
  std::vector<std::shared_ptr<CompImpl>> ordered_;   // the order children are handed out
  std::vector<ComponentState> states_;               // one per configuration of the document
  // The component owns its model, and OccModel::comp_ points back weakly. A model kept after its
  // component is gone therefore answers with empty values or null.
  std::shared_ptr<OccModel> model_;
  // Must be set before model_ is used: OccModel reads it without a null check. Its `part` is null
  // for a sub-assembly, which is how OccModel knows that there are no part configurations or part
  // appearance.
  std::shared_ptr<PartInstance> inst_;                // part, or a sub-assembly's references
  std::vector<std::shared_ptr<MateImpl>> mates_;      // a sub-assembly's own mates
  std::shared_ptr<FeatureImpl> feature_;              // its "Reference" feature
  // Not owned, so the definition must outlive the component. Null marks a part; GetType and
  // GetFeatures of the model choose their answer by it.
  const AssemblyDef* assembly_ = nullptr;             // for a sub-assembly
};

// The feature tree of an assembly: reference geometry, one "Reference" per component, the
// mate group.
inline std::vector<std::shared_ptr<Feature>> AssemblyFeatures(const PartInstance& refs,
                                                       const std::vector<std::shared_ptr<CompImpl>>& children,
                                                       const std::shared_ptr<FeatureImpl>& mate_group) {
  std::vector<std::shared_ptr<Feature>> out(refs.features.begin(), refs.features.end());
  // Every child needs its feature_ by now: the pointer goes in unchecked, and FindFeature calls
  // Name() on each entry. The mate group may be null and is then left out.
  for (const auto& c : children) out.push_back(c->feature_);
  if (mate_group) out.push_back(mate_group);
  return out;
}

// A top-level feature, or one under a group, by exact name.
inline std::shared_ptr<Feature> FindFeature(const std::vector<std::shared_ptr<Feature>>& features, const std::string& name) {
  // Goes one level deep and in list order, so with duplicate names a sub-feature of an earlier
  // group wins over a later top-level feature. Anything nested deeper is not found.
  for (const auto& f : features) {
    if (f->Name() == name) return f;
    for (const auto& s : f->GetSubFeatures()) {
      if (s->Name() == name) return s;
    }
  }
  return nullptr;
}

// The model of a component seen through it.
class OccModel : public virtual ModelDoc, public SelfAware {
 public:
  int GetType() const override { return comp_.lock() && comp_.lock()->assembly_ ? kDocAssembly : kDocPart; }
  std::string GetTitle() const override {
    auto c = comp_.lock();
    return c ? c->def_.model : std::string();
  }
  std::string GetPathName() const override { return {}; }
  int GetLengthUnit() const override;
  void SetLengthUnit(int) override {}
  std::int64_t GetUpdateStamp() const override;
  int GetTessellationQuality() const override;
  bool SetTessellationQuality(int quality) override;
  // The part's own appearance is the default, and the active configuration's replaces it if it has
  // one. Material given to the component is not considered here; CompImpl::GetAppearance answers
  // for that. A sub-assembly has no part and answers false.
  bool GetAppearance(Appearance& values) const override {
    auto c = comp_.lock();
    if (!c || !c->inst_->part) return false;
    const PartDef& part = *c->inst_->part;
    Appearance a = part.appearance;
    for (const auto& cfg : part.configurations) {
      if (cfg.name == active_ && HasAppearance(cfg.appearance)) a = cfg.appearance;
    }
    if (!HasAppearance(a)) return false;
    values = a;
    return true;
  }
  std::shared_ptr<Component> GetOwnerComponent() const override { return comp_.lock(); }
  // A sub-assembly's tree is assembled from its component's children at each call; a part simply
  // lists the features of its instance.
  std::vector<std::shared_ptr<Feature>> GetFeatures() const override {
    auto c = comp_.lock();
    if (!c) return {};
    if (c->assembly_) return AssemblyFeatures(*c->inst_, c->children_, mate_group_);
    return {c->inst_->features.begin(), c->inst_->features.end()};
  }
  std::shared_ptr<Feature> FeatureByName(const std::string& name) const override {
    return FindFeature(GetFeatures(), name);
  }
  // A part lists all its configurations, but a sub-assembly just the one its component refers to.
  // ShowConfiguration accepts only these names, so a sub-assembly cannot be switched to another
  // one through its model.
  std::vector<std::string> GetConfigurationNames() const override {
    std::vector<std::string> out;
    auto c = comp_.lock();
    if (c && c->inst_->part) {
      for (const auto& cfg : c->inst_->part->configurations) out.push_back(cfg.name);
    } else if (c) {
      out.push_back(c->GetReferencedConfiguration());
    }
    return out;
  }
  std::shared_ptr<Configuration> GetActiveConfiguration() const override { return GetConfiguration(active_); }
  std::shared_ptr<Configuration> GetConfiguration(const std::string& name) const override;
  bool ShowConfiguration(const std::string& name) override {
    for (const auto& n : GetConfigurationNames()) {
      if (n == name) {
        // Switched before the rebuild is told: a listener that reads the model again finds
        // it in its new configuration instead of switching it once more.
        if (active_ != name) {
          active_ = name;
          RaiseStamp();
        }
        // Asking for the configuration already active succeeds without a rebuild.
        // DocImpl::ShowConfiguration differs: it rebuilds each time.
        return true;
      }
    }
    return false;
  }
  std::vector<std::shared_ptr<Body>> GetBodies() const override {
    auto c = comp_.lock();
    return c ? c->inst_->bodies : std::vector<std::shared_ptr<Body>>{};
  }
  std::shared_ptr<Entity> EntityByName(const std::string& name) const override {
    auto c = comp_.lock();
    return c ? c->inst_->Find(name) : nullptr;
  }
  std::shared_ptr<SelectionMgr> GetSelectionMgr() override;
  void ClearSelection() override;
  bool SelectByID(const std::string& name, const std::string& word, double x, double y, double z, bool append,
                  int mark) override;
  // From here on come the calls that need a document of one's own. A component's model has no
  // streams, window, tabs or modified flag, so they do nothing and answer null, empty, zero or
  // false.
  int DeleteSelection() override { return 0; }
  std::shared_ptr<Stream> OpenStream(const std::string&, bool) override { return nullptr; }
  void ReleaseStream(const std::string&) override {}
  std::vector<std::string> GetStreamNames() const override { return {}; }
  std::shared_ptr<MassProperty> CreateMassProperty() override;
  bool GetMinimumDistance(const std::shared_ptr<Entity>& a, const std::shared_ptr<Entity>& b, double& distance,
                          Vec3& point_a, Vec3& point_b) const override;
  bool GetBox(int option, std::array<double, 6>& box) const override;
  void GraphicsRedraw() override {}
  void SetModified() override {}
  bool IsModified() const override { return false; }
  // Always refuses and gives the reason if `error` is set; SaveAs goes through here, so it refuses
  // with the same text.
  bool Save(std::string* error) override {
    if (error) *error = "(save): a component's model is saved with its assembly";
    return false;
  }
  bool SaveAs(const std::string&, std::string* error) override { return Save(error); }
  std::shared_ptr<ModelView> GetActiveView() const override { return nullptr; }
  std::shared_ptr<FeatureManagerTab> CreateFeatureManagerTab(const std::string&, const std::string&, int) override {
    return nullptr;
  }
  bool RemoveFeatureManagerTab(const std::shared_ptr<FeatureManagerTab>&) override { return false; }
  std::vector<std::shared_ptr<FeatureManagerTab>> GetFeatureManagerTabs() const override { return {}; }
  bool BlockUserInterface(int) override { return false; }
  bool UnblockUserInterface() override { return false; }
  int GetUserInterfaceBlock() const override { return 0; }
  bool SetUserInterfaceBlockTitle(const std::string&) override { return false; }
  std::string GetUserInterfaceBlockTitle() const override { return {}; }

  void RaiseStamp();  // a configuration change rebuilds the document
  std::weak_ptr<CompImpl> comp_;
  // Kept as a name, where DocImpl keeps an index. GetActiveConfiguration looks it up in configs_
  // and answers null when no entry bears it.
  std::string active_;
  std::shared_ptr<FeatureImpl> mate_group_;
  std::vector<std::shared_ptr<ConfigImpl>> configs_;  // one object per configuration
};

// Names a configuration and leads to the component tree. The root is held weakly because
// configurations are owned by a document or a component's model, so a strong pointer could close
// an ownership cycle; GetRootComponent answers null once the tree is gone.
class ConfigImpl : public Configuration {
 public:
  ConfigImpl(std::string name, std::weak_ptr<CompImpl> root) : name_(std::move(name)), root_(std::move(root)) {}
  std::string GetName() const override { return name_; }
  std::shared_ptr<Component> GetRootComponent() const override { return root_.lock(); }
  std::string name_;
  std::weak_ptr<CompImpl> root_;
};

inline std::shared_ptr<Configuration> OccModel::GetConfiguration(const std::string& name) const {
  for (const auto& c : configs_) {
    if (c->name_ == name) return c;
  }
  return nullptr;
}

// ---- the document ----------------------------------------------------------------------

// The sinks of one event source, fired in the order they were advised.
class EventHub {
 public:
  // Null and a sink already present are refused, so a sink hears each event once. The hub holds
  // its sinks strongly until Unadvise.
  bool Advise(const std::shared_ptr<EventSink>& sink) {
    if (!sink || std::find(sinks_.begin(), sinks_.end(), sink) != sinks_.end()) return false;
    sinks_.push_back(sink);
    return true;
  }
  bool Unadvise(const std::shared_ptr<EventSink>& sink) {
    auto it = std::find(sinks_.begin(), sinks_.end(), sink);
    if (it == sinks_.end()) return false;
    sinks_.erase(it);
    return true;
  }
  // Every sink hears the event; the answer is the first failure (negative), else 0. A sink
  // that throws counts as a failure.
  long Fire(int dispid, const std::vector<EventArg>& args = {}) {
    const auto sinks = sinks_;  // sinks may come and go while the event runs
    long answer = 0;
    for (const auto& sink : sinks) {
      // A sink that an earlier one removed during this event is skipped. One added meanwhile is
      // not in the copy, so it first hears the next event. As sinks_ is read again between calls,
      // the hub must outlive the whole Fire.
      if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) continue;
      // Starts as a failure, so a sink that throws leaves -1 behind without any work in the catch.
      long r = -1;
      try {
        r = sink->onEvent(dispid, args);
      } catch (...) {
      }
      // Answers of 0, -5 and -1 give -5: the later failure does not replace the first, and no
      // failure stops the remaining sinks from being called. Positive answers are dropped.
      if (r < 0 && answer >= 0) answer = r;
    }
    return answer;
  }

 private:
  std::vector<std::shared_ptr<EventSink>> sinks_;
};

inline EventArg TextArg(const std::string& text) {
  EventArg a;
  a.text = text;
  return a;
}
inline EventArg NumberArg(long number) {
  EventArg a;
  a.number = number;
  return a;
}

// The view of an open document: its value 2 is the document's rebuild count. Its window,
// image and repaints are those the program showing it lends (ViewHost).
class ViewImpl : public ModelView, public EventSource {
 public:
  ViewImpl(const std::shared_ptr<ModelDoc>& doc, std::shared_ptr<ViewHost> host)
      : doc_(doc), host_(std::move(host)) {}
  bool Advise(const std::shared_ptr<EventSink>& sink) override { return events_.Advise(sink); }
  bool Unadvise(const std::shared_ptr<EventSink>& sink) override { return events_.Unadvise(sink); }
  // Null when the document is gone, the host lends no window function, or that function throws;
  // callers see one answer for all three.
  void* GetWindowHandle() const override {
    auto doc = doc_.lock();
    try {
      return doc && host_ && host_->window ? host_->window(doc) : nullptr;
    } catch (...) {
      return nullptr;
    }
  }
  void GraphicsRedraw() override {
    // Counted before the host is asked, so the request is recorded even when there is no host or
    // its repaint throws.
    ++redraws_;
    auto doc = doc_.lock();
    try {
      if (doc && host_ && host_->redraw) host_->redraw(doc);
    } catch (...) {
    }
  }
  std::vector<std::uint8_t> imageDib() override {
    auto doc = doc_.lock();
    try {
      return doc && host_ && host_->image ? host_->image(doc) : std::vector<std::uint8_t>{};
    } catch (...) {
      return {};
    }
  }
  int viewValue(int kind) const override {
    auto doc = doc_.lock();
    // The stamp starts at 1, so a new document gives 0 and a stamp of 3 gives 2. SetLengthUnit
    // raises the stamp too and is therefore counted. Any other kind, or a document that is gone,
    // gives 0.
    return kind == 2 && doc ? static_cast<int>(doc->GetUpdateStamp() - 1) : 0;
  }
  EventHub events_;
  std::weak_ptr<ModelDoc> doc_;
  std::shared_ptr<ViewHost> host_;
  int redraws_ = 0;
};

// A FeatureManager tab an add-in created, with the window the application's factory gave it.
class TabImpl : public FeatureManagerTab, public EventSource {
 public:
  TabImpl(std::string bitmap, std::string title, void* window)
      : bitmap_(std::move(bitmap)), title_(std::move(title)), window_(window) {}
  bool Advise(const std::shared_ptr<EventSink>& sink) override { return events_.Advise(sink); }
  bool Unadvise(const std::shared_ptr<EventSink>& sink) override { return events_.Unadvise(sink); }
  std::string GetTitle() const override { return title_; }
  std::string GetBitmap() const override { return bitmap_; }
  void* GetWindowHandle() const override { return window_; }
  // Tells the sinks that the tab is gone. The document calls it after taking the tab off its list.
  // The window handle is merely kept and handed out; nothing here destroys the window.
  void Destroyed() { events_.Fire(3, {NumberArg(0)}); }
  EventHub events_;

 private:
  std::string bitmap_, title_;
  void* window_;
};

// An open document, part or assembly according to def_.type. It owns the component tree, the
// configurations, the streams, the selection and the view. view_ doubles as the open flag: it is
// null before Show and after Hide, and tabs and curves are refused meanwhile. Event numbers belong
// to their source: 3 is a rebuild here but the end of a tab, and 6 is the save notice here but the
// end of a view.
class DocImpl : public virtual ModelDoc, public EventSource, public SelfAware {
 public:
  bool Advise(const std::shared_ptr<EventSink>& sink) override { return events_.Advise(sink); }
  bool Unadvise(const std::shared_ptr<EventSink>& sink) override { return events_.Unadvise(sink); }
  int GetType() const override { return def_.type; }
  std::string GetTitle() const override { return title_; }
  std::string GetPathName() const override { return path_; }
  std::vector<std::string> GetSourceFiles() const override;
  int GetLengthUnit() const override { return def_.length_unit; }
  void SetLengthUnit(int unit) override {
    // The code stored is that of the unit looked up, not the raw argument. The stamp moves without
    // event 3, so sinks are not told; a reader has to compare stamps to notice.
    def_.length_unit = LengthUnitByCode(unit).code;
    ++stamp_;
  }
  std::int64_t GetUpdateStamp() const override { return stamp_; }
  int GetTessellationQuality() const override { return quality_; }
  bool SetTessellationQuality(int quality) override {
    if (quality < 1 || quality > 100) return false;
    quality_ = quality;
    return true;
  }
  bool GetAppearance(Appearance& values) const override {
    if (!HasAppearance(def_.appearance)) return false;
    values = def_.appearance;
    return true;
  }
  std::shared_ptr<Component> GetOwnerComponent() const override { return nullptr; }
  std::vector<std::shared_ptr<Feature>> GetFeatures() const override {
    std::vector<std::shared_ptr<Feature>> out;
    if (def_.type == kDocPart) out.assign(refs_->features.begin(), refs_->features.end());
    else out = AssemblyFeatures(*refs_, root_->children_, mate_group_);
    out.insert(out.end(), curves_.begin(), curves_.end());
    out.insert(out.end(), attributes_.begin(), attributes_.end());
    return out;
  }
  std::shared_ptr<Feature> FeatureByName(const std::string& name) const override {
    return FindFeature(GetFeatures(), name);
  }
  std::vector<std::string> GetConfigurationNames() const override {
    std::vector<std::string> out;
    for (const auto& c : configs_) out.push_back(c->name_);
    return out;
  }
  // Indexes without a check, so configs_ must not be empty and active_ must stay below its size.
  std::shared_ptr<Configuration> GetActiveConfiguration() const override { return configs_[active_]; }
  std::shared_ptr<Configuration> GetConfiguration(const std::string& name) const override {
    for (const auto& c : configs_) {
      if (c->name_ == name) return c;
    }
    return nullptr;
  }
  bool ShowConfiguration(const std::string& name) override {
    for (size_t i = 0; i < configs_.size(); ++i) {
      if (configs_[i]->name_ == name) {
        if (i != active_) modified_ = true;  // the file keeps the active configuration
        // Set before Rebuilt, so sinks that read the document during event 3 find the new
        // configuration. The event fires even if this configuration was already active.
        active_ = i;
        Rebuilt();
        return true;
      }
    }
    return false;
  }
  std::vector<std::shared_ptr<Body>> GetBodies() const override {
    return def_.type == kDocPart ? refs_->bodies : std::vector<std::shared_ptr<Body>>{};
  }
  std::shared_ptr<Entity> EntityByName(const std::string& name) const override { return refs_->Find(name); }
  std::shared_ptr<SelectionMgr> GetSelectionMgr() override { return selection_; }
  void ClearSelection() override { selection_->items_.clear(); }
  bool SelectByID(const std::string& name, const std::string& word, double, double, double, bool append,
                  int mark) override;
  int DeleteSelection() override;
  std::shared_ptr<Stream> OpenStream(const std::string& name, bool for_writing) override {
    if (name.empty()) return nullptr;
    for (auto& [n, data] : streams_) {
      if (n == name) {
        // Opening for writing starts the stream afresh. The buffer is emptied in place, so the
        // stream keeps its position among the names.
        if (for_writing) data->clear();
        return std::make_shared<StreamImpl>(data, for_writing);
      }
    }
    // Reading never creates a stream: null tells the caller that nothing was stored under this
    // name. Writing adds an empty one at the end of the list.
    if (!for_writing) return nullptr;
    streams_.emplace_back(name, std::make_shared<std::vector<std::uint8_t>>());
    return std::make_shared<StreamImpl>(streams_.back().second, true);
  }
  void ReleaseStream(const std::string&) override {}
  std::vector<std::string> GetStreamNames() const override {
    std::vector<std::string> out;
    for (const auto& s : streams_) out.push_back(s.first);
    return out;
  }
  std::shared_ptr<MassProperty> CreateMassProperty() override;
  bool GetMinimumDistance(const std::shared_ptr<Entity>& a, const std::shared_ptr<Entity>& b, double& distance,
                          Vec3& point_a, Vec3& point_b) const override;
  bool GetBox(int option, std::array<double, 6>& box) const override;
  void GraphicsRedraw() override {
    ++redraws_;
    if (view_) view_->GraphicsRedraw();
  }
  void SetModified() override { modified_ = true; }
  bool IsModified() const override { return modified_; }
  bool InsertCurveFileBegin() override {
    if (!view_) return false;  // closed
    // Beginning again before the end discards the points gathered so far, and the spoiled mark is
    // reset with them.
    pending_curve_.emplace();
    pending_spoiled_ = false;
    return true;
  }
  bool InsertCurveFilePoint(double x, double y, double z) override;
  bool InsertCurveFileEnd() override;
  // The first name "Courbe<n>" that no feature has.
  std::string FreeCurveName() const;
  void AddCurve(const std::string& name, std::vector<Vec3> points);
  // The save notice (6) may be refused: the CAD program's window answers it so when the
  // user keeps a file another window wrote since this one read it.
  bool Save(std::string* error) override {
    if (events_.Fire(6, {TextArg(path_)}) < 0) {
      if (error) *error = "(save): " + path_ + " n'est pas enregistré : il a changé sur le disque depuis qu'il a été lu";
      return false;
    }
    // Order matters: the add-ins put their data into the document before the file is written. If
    // they refuse, the write is skipped and so is event 10, which reports only on a write that was
    // attempted.
    return StoreAddinData(path_, error) && WriteAndTell(path_, error);
  }
  // Writes the file after a store the add-ins accepted, then tells them whether it was
  // written (10: 1 or 0, the file name).
  bool WriteAndTell(const std::string& path, std::string* error) {
    const bool written = WriteTo(path, error);
    // Fired after a failed write as well, with 0. The sinks' answers are ignored because the
    // outcome is already settled.
    events_.Fire(10, {NumberArg(written ? 1 : 0), TextArg(path)});
    return written;
  }
  // The store event (9): an add-in that cannot store its data refuses the save of `path`;
  // the error messages it showed meanwhile (what it could not write, and why) are the
  // refusal's reason.
  bool StoreAddinData(const std::string& path, std::string* error);
  bool WriteTo(const std::string& path, std::string* error);
  bool SaveAs(const std::string& path, std::string* error) override;
  std::shared_ptr<ModelView> GetActiveView() const override { return view_; }
  std::shared_ptr<FeatureManagerTab> CreateFeatureManagerTab(const std::string& bitmap, const std::string& title,
                                                             int) override {
    if (!view_) return nullptr;
    // The factory may be empty, and the tab is then made with a null window. The pointer to it is
    // not checked, so Show must be given a non-null one.
    void* window = *tab_windows_ ? (*tab_windows_)(Self<ModelDoc>(), title) : nullptr;
    tabs_.push_back(std::make_shared<TabImpl>(bitmap, title, window));
    return tabs_.back();
  }
  bool RemoveFeatureManagerTab(const std::shared_ptr<FeatureManagerTab>& tab) override {
    auto it = std::find(tabs_.begin(), tabs_.end(), tab);
    if (it == tabs_.end()) return false;
    // Keeps the tab alive past the erase. It leaves the list before its sinks are told, so a sink
    // that asks for the tabs no longer finds it.
    auto gone = *it;
    tabs_.erase(it);
    gone->Destroyed();
    return true;
  }
  std::vector<std::shared_ptr<FeatureManagerTab>> GetFeatureManagerTabs() const override {
    return {tabs_.begin(), tabs_.end()};
  }
  bool ActivateFeatureManagerTab(const std::shared_ptr<FeatureManagerTab>& tab) override {
    // A tab of another document, or one already removed, is refused before the host sees its
    // window. Otherwise the host's answer is the result, and false when it has no show_tab.
    if (!tab || std::find(tabs_.begin(), tabs_.end(), tab) == tabs_.end()) return false;
    return view_host_ && view_host_->show_tab && view_host_->show_tab(Self<ModelDoc>(), tab->GetWindowHandle());
  }
  bool BlockUserInterface(int mode) override {
    // Blocks do not nest: while one is on, a second is refused and the first mode stays. Zero
    // means unblocked, so it and negative modes are refused.
    if (mode <= 0 || block_ != 0) return false;
    block_ = mode;
    return true;
  }
  bool UnblockUserInterface() override {
    if (block_ == 0) return false;
    block_ = 0;
    block_title_.clear();
    return true;
  }
  int GetUserInterfaceBlock() const override { return block_; }
  bool SetUserInterfaceBlockTitle(const std::string& title) override {
    // A title belongs to a running block: it can be set only after BlockUserInterface, and
    // UnblockUserInterface clears it.
    if (block_ == 0) return false;
    block_title_ = title;
    return true;
  }
  std::string GetUserInterfaceBlockTitle() const override { return block_title_; }
  // The document is shown: it gets its view, whose tabs take windows from `tab_windows`.
  void Show(std::shared_ptr<TabWindowFactory> tab_windows, std::shared_ptr<ViewHost> view_host) {
    tab_windows_ = std::move(tab_windows);
    // Copied here and moved only on the next line, as both the document and its view need the
    // host.
    view_host_ = view_host;
    view_ = std::make_shared<ViewImpl>(Self<ModelDoc>(), std::move(view_host));
  }
  // The document is closing: its view goes (6), then each of its tabs (3).
  void Hide() {
    // View and tabs are taken out before any event fires, so a sink called meanwhile finds no
    // active view and no tabs and cannot create a new one. The local copies keep them alive until
    // told. A second Hide fires nothing.
    auto view = std::move(view_);
    auto tabs = std::move(tabs_);
    tabs_.clear();
    if (view) view->events_.Fire(6);
    for (const auto& t : tabs) t->Destroyed();
  }

  void Select(std::shared_ptr<Object> object, int type, int mark, std::shared_ptr<Component> comp, bool append) {
    // The selection changes first, so that sinks hearing event 5 read the new state.
    // ClearSelection, in contrast, fires nothing.
    selection_->Add(std::move(object), type, mark, std::move(comp), append);
    events_.Fire(5);
  }
  // A rebuild: the stamp grows and the sinks hear of it.
  void Rebuilt() {
    ++stamp_;
    events_.Fire(3);
  }
  EventHub events_;
  std::shared_ptr<CompImpl> FindComponent(const std::string& path) const {
    auto it = all_.find(path);
    return it == all_.end() ? nullptr : it->second;
  }
  // The entity a reference names ("Comp-1#face", "#Plan1", "Sub-1/Pin-3#Esquisse1/3"),
  // components looked for below `base` (null: the document).
  std::shared_ptr<Entity> Resolve(const std::string& ref, const std::shared_ptr<CompImpl>& base,
                                  std::shared_ptr<CompImpl>* comp, std::string* why) const {
    const size_t hash = ref.find('#');
    // The first "#" splits the text: "Sub-1/Pin-3#Esquisse1/3" gives the path "Sub-1/Pin-3" and
    // the name "Esquisse1/3", whose slash is left alone. "#Plan1" gives an empty path.
    const std::string path = ref.substr(0, hash), name = ref.substr(hash + 1);
    if (path.empty()) {
      // An empty path means the base itself: the name is sought in its own instance, or in the
      // document's references without a base. `comp` then receives the base, which may be null,
      // even if no entity is found.
      const PartInstance& inst = base ? *base->inst_ : *refs_;
      auto e = inst.Find(name);
      if (!e && why) *why = "no entity \"" + name + "\"";
      if (comp) *comp = base;
      return e;
    }
    // Paths are relative to the base: with base "Sub-1", "Pin-3" is looked up as "Sub-1/Pin-3". If
    // no such component exists, `comp` stays as the caller left it.
    auto c = FindComponent(base ? base->name_ + "/" + path : path);
    if (!c) {
      if (why) *why = "no component \"" + path + "\"";
      return nullptr;
    }
    auto e = c->inst_->Find(name);
    if (!e && why) *why = "no face, edge, vertex or feature \"" + name + "\" in " + path;
    if (comp) *comp = c;
    return e;
  }
  // The reference that names an entity of this document (inverse of Resolve).
  std::string ReferenceOf(const std::shared_ptr<Entity>& e) const {
    // An entity without a component belongs to the document and gets an empty path, as in
    // "#Plan1". The path is always the full one, so resolve the result with a null base. `e` must
    // not be null.
    auto c = e->GetComponent();
    return (c ? c->Name() : std::string()) + "#" + e->ModelName();
  }

  DocumentDef def_;
  std::string path_, title_;
  std::vector<std::string> notices_;  // what opening changed or left out (a STEP file's)
  std::vector<std::shared_ptr<ConfigImpl>> configs_;
  size_t active_ = 0;
  std::shared_ptr<CompImpl> root_;
  // Components by full path, such as "Sub-1/Pin-3", at whatever depth; the key FindComponent
  // expects.
  std::map<std::string, std::shared_ptr<CompImpl>> all_;
  std::shared_ptr<PartInstance> refs_;  // the part of a part file, or the assembly's references
  std::vector<std::shared_ptr<MateImpl>> mates_;
  std::shared_ptr<FeatureImpl> mate_group_;
  // The "Attribute" features of entity markers, in creation order; each holds its attribute.
  std::vector<std::shared_ptr<FeatureImpl>> attributes_;
  // The curves through points, in creation order, and the one begun and not yet ended.
  std::vector<std::shared_ptr<FeatureImpl>> curves_;
  // Without a value no curve is begun, which is different from a curve begun that has no points
  // yet.
  std::optional<std::vector<Vec3>> pending_curve_;
  bool pending_spoiled_ = false;
  // A list rather than a map, so the names come out in the order the streams were created.
  std::vector<std::pair<std::string, std::shared_ptr<std::vector<std::uint8_t>>>> streams_;
  std::shared_ptr<SelectionMgrImpl> selection_ = std::make_shared<SelectionMgrImpl>();
  // Starts at 1, which ViewImpl::viewValue relies on when it subtracts 1 to get the rebuild count.
  std::int64_t stamp_ = 1;
  int quality_ = kDefaultTessellationQuality;
  int redraws_ = 0;
  bool modified_ = false;
  std::shared_ptr<ViewImpl> view_;
  std::vector<std::shared_ptr<TabImpl>> tabs_;
  // Begins as a default-made factory rather than null, because CreateFeatureManagerTab
  // dereferences the pointer.
  std::shared_ptr<TabWindowFactory> tab_windows_ = std::make_shared<TabWindowFactory>();
  std::shared_ptr<ViewHost> view_host_;
  int block_ = 0;
  std::string block_title_;  // the window the block is for, named in a refusal
};

// The document and component-model classes by role.
inline void CollectComponents(const std::vector<std::shared_ptr<CompImpl>>& children, bool top_level_only,
                       std::vector<std::shared_ptr<Component>>& out) {
  // Each component comes before its own children: A, A/x, A/y, B. With top_level_only the walk
  // stops after A and B. The components whose children are passed in are not listed themselves.
  for (const auto& c : children) {
    out.push_back(c);
    if (!top_level_only) CollectComponents(c->children_, false, out);
  }
}

// Adds the part role to the document. The class chosen at creation must agree with def_.type,
// since GetType, GetFeatures and GetBodies go by that field and not by the class.
class PartDocImpl : public DocImpl, public PartDoc {};

class AssemblyDocImpl : public DocImpl, public AssemblyDoc {
 public:
  // Starts from the root's children, so the root itself is never in the list. Suppressed and
  // hidden components are included, as no state is looked at.
  std::vector<std::shared_ptr<Component>> GetComponents(bool top_level_only) const override {
    std::vector<std::shared_ptr<Component>> out;
    CollectComponents(root_->children_, top_level_only, out);
    return out;
  }
};

// The role of a component's model; it must agree with the component's assembly_ pointer, by which
// GetType answers.
class OccPartModel : public OccModel, public PartDoc {};

class OccAssemblyModel : public OccModel, public AssemblyDoc {
 public:
  std::vector<std::shared_ptr<Component>> GetComponents(bool top_level_only) const override {
    std::vector<std::shared_ptr<Component>> out;
    // Lists what lies below this component, and nothing once the component is gone. The names are
    // still full paths from the document, not relative to the sub-assembly.
    if (auto c = comp_.lock()) CollectComponents(c->children_, top_level_only, out);
    return out;
  }
};

}  // namespace tvk::cad::memory_detail
