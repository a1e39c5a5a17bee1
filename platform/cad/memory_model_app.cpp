// The in-memory CAD model: a document built from an assembly file's definition and saved
// back, its attribute definitions, the math objects and the application, and the entry points.
#include "platform/cad/memory_model.h"

#include <map>
#include <set>

#include "platform/cad/memory_model_documents.h"
#include "platform/cad/step_file.h"
#include "platform/texts/encoding.h"
#include "platform/ui/message_service.h"

namespace tvk::cad::memory_detail {

// ---- attribute definitions ---------------------------------------------------------------

class AttributeDefImpl : public AttributeDef {
 public:
  // The name given here becomes the definition_ of each attribute CreateInstance makes, which
  // Snapshot saves beside the attribute's own name.
  explicit AttributeDefImpl(std::string name) : name_(std::move(name)) {}
  std::string Name() const override { return name_; }
  // Parameters can be added only until Register. Each must have a non-empty name not used before,
  // type 0 and a finite default; otherwise false is returned and the list stays as it was. The
  // last argument is ignored.
  bool AddParameter(const std::string& name, int type, double default_value, int) override {
    if (registered_ || name.empty() || type != 0 || !std::isfinite(default_value)) return false;
    for (const auto& p : params_) {
      if (p.first == name) return false;
    }
    params_.emplace_back(name, default_value);
    return true;
  }
  // From here on AddParameter refuses and CreateInstance accepts, so the instances of one
  // definition all start with the same parameters. Calling it again changes nothing.
  bool Register() override {
    registered_ = true;
    return true;
  }
  std::shared_ptr<Attribute> CreateInstance(const std::shared_ptr<ModelDoc>& doc, const std::shared_ptr<Entity>& entity,
                                            const std::string& name, int, int) override;
  std::string name_;
  std::vector<std::pair<std::string, double>> params_;
  bool registered_ = false;
};

// Shared by CreateInstance and Builder::Build, and checks nothing itself: both callers make sure
// first that the name is free and the entity was found. Each attribute gets parameter objects of
// its own, starting at the given values, so changing one instance does not change the definition
// or another instance.
std::shared_ptr<AttributeImpl> AttachAttribute(DocImpl& doc, const std::shared_ptr<Entity>& entity,
                                               const std::string& name, const std::string& definition,
                                               const std::vector<std::pair<std::string, double>>& params) {
  auto a = Make<AttributeImpl>();
  a->name_ = name;
  a->definition_ = definition;
  a->entity_ = entity;
  // Here the defaults of a definition or the values of a file become live parameters; Snapshot
  // reads the values back from these objects.
  for (const auto& [n, v] : params) a->params_.push_back(std::make_shared<AttributeParameterImpl>(n, v));
  auto feature = Make<FeatureImpl>(name, kFeatureAttribute, a, std::dynamic_pointer_cast<DocImpl>(doc.self_.lock()));
  a->feature_ = feature;
  doc.attributes_.push_back(feature);
  return a;
}

// Gives null, with nothing attached, unless the definition is registered, the entity belongs to
// this very document and no feature has the name yet. Attributes read from a file do not pass
// here: Build attaches them directly, so they need no registered definition.
std::shared_ptr<Attribute> AttributeDefImpl::CreateInstance(const std::shared_ptr<ModelDoc>& doc,
                                                            const std::shared_ptr<Entity>& entity,
                                                            const std::string& name, int, int) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  auto e = std::dynamic_pointer_cast<EntityBase>(entity);
  if (!registered_ || !d || !e || name.empty() || e->Doc() != d || d->FeatureByName(name)) return nullptr;
  if (name.find_first_of("#@/<>\"") != std::string::npos) return nullptr;
  return AttachAttribute(*d, entity, name, name_, params_);
}

// ---- building a document -----------------------------------------------------------------

class Builder {
 public:
  Builder(std::shared_ptr<DocImpl> doc) : doc_(std::move(doc)) {}

  // Ends the build by throwing. BuildDocument and AddMates catch the error and hand its text to
  // their caller, so `path` should be the key of the offending value in the file, such as
  // "assemblies[0].components[2].name".
  [[noreturn]] static void Refuse(const std::string& path, const std::string& what) { throw BuildError{path + ": " + what}; }
  struct BuildError {
    std::string message;
  };

  // Parts and sub-assemblies by name, and each sub-assembly's key in the file, found in an
  // index: an assembly of thousands of instances looks them up as often.
  void IndexModels() {
    const DocumentDef& d = doc_->def_;
    // emplace leaves an existing entry alone, so the first part of a repeated name is the one
    // found.
    for (const auto& p : d.parts) parts_.emplace(p.name, &p);
    for (size_t i = 0; i < d.assemblies.size(); ++i) {
      assemblies_.emplace(d.assemblies[i].name, &d.assemblies[i]);
      assembly_keys_.emplace(&d.assemblies[i], "assemblies[" + std::to_string(i) + "]");
    }
  }
  const PartDef* FindPart(const std::string& name) const {
    auto it = parts_.find(name);
    return it == parts_.end() ? nullptr : it->second;
  }
  const AssemblyDef* FindAssembly(const std::string& name) const {
    auto it = assemblies_.find(name);
    return it == assemblies_.end() ? nullptr : it->second;
  }

  // An empty name passes, and so does a null part: the configuration named by a sub-assembly
  // component is not checked here. For a part, a name it does not have ends the build.
  void CheckPartConfiguration(const PartDef* part, const std::string& config, const std::string& path) const {
    if (!part || config.empty()) return;
    for (const auto& c : part->configurations) {
      if (c.name == config) return;
    }
    Refuse(path, "part \"" + part->name + "\" has no configuration \"" + config + "\"");
  }

  // Makes one component and, for a sub-assembly, everything below it. The parent must already have
  // its full name, since the child's is built from it. The caller puts the result in the parent's
  // list; this method only enters it in doc_->all_.
  std::shared_ptr<CompImpl> MakeComponent(const ComponentDef& def, const std::shared_ptr<CompImpl>& parent,
                                          const std::string& key) {
    auto c = Make<CompImpl>();
    // Names are full paths from the top: "Pin-3" under "Sub-1" becomes "Sub-1/Pin-3", while a
    // top-level one stays "Sub-1". That is why the same "Pin-3" may also stand under "Sub-2"
    // without counting as a duplicate below.
    c->name_ = parent->is_root_ ? def.name : parent->name_ + "/" + def.name;
    c->def_ = def;
    c->doc_ = doc_;
    c->parent_ = parent;
    if (doc_->all_.count(c->name_)) Refuse(key + ".name", "duplicate component \"" + c->name_ + "\"");
    const PartDef* part = def.is_assembly ? nullptr : FindPart(def.model);
    CheckPartConfiguration(part, def.state.configuration, key + ".configuration");
    // One state per configuration, in the order of the configurations, so states_[k] belongs to
    // configs_[k]. Each starts from the component's own state and takes only the fields its
    // overrides set: with a component shown by default and an override hidden=true in
    // configuration 1, states_[0] stays shown and states_[1] is hidden. When two overrides of one
    // configuration name the component, the later one wins field by field.
    for (const auto& cfg : doc_->def_.configurations) {
      ComponentState state = def.state;
      for (const auto& ov : cfg.overrides) {
        if (ov.component != c->name_) continue;
        if (ov.placement) state.placement = *ov.placement;
        if (ov.suppressed) state.suppressed = *ov.suppressed;
        if (ov.hidden) state.hidden = *ov.hidden;
        if (ov.configuration) {
          CheckPartConfiguration(part, *ov.configuration, "configurations." + cfg.name + ".components." + c->name_ + ".configuration");
          state.configuration = *ov.configuration;
        }
      }
      c->states_.push_back(state);
    }
    doc_->all_[c->name_] = c;
    if (part) {
      c->inst_ = BuildInstance(doc_, c, part, &part->references);
    } else {
      // Reached for sub-assemblies, and also when no part has the model's name. The pointer found
      // is kept, not a copy, because AssemblyKey looks assemblies up by address.
      const AssemblyDef* a = FindAssembly(def.model);
      if (!a) Refuse(key + ".assembly", "no assembly named \"" + def.model + "\"");
      // depth_ counts the sub-assemblies open on the way down to this one, not all those of the
      // document. The limit also stops an assembly that contains itself, directly or through
      // another, which would otherwise recurse without end. A refusal leaves the count raised,
      // which does no harm because the build ends there.
      if (++depth_ > kMaxNesting) Refuse(key + ".assembly", "sub-assemblies nested too deep");
      c->assembly_ = a;
      c->inst_ = BuildInstance(doc_, c, nullptr, &a->references);
      MakeChildren(c, *a, AssemblyKey(*a));
      --depth_;
    }
    // The feature carries the short name, while the component's name_ is the full path. owner_
    // leads back from the feature to the component; RenameFeature uses it to tell a component from
    // a mate or an attribute.
    c->feature_ = Make<FeatureImpl>(def.name, kFeatureComponent, nullptr, doc_);
    c->feature_->owner_ = c;
    c->model_ = c->assembly_ ? std::shared_ptr<OccModel>(Make<OccAssemblyModel>())
                             : std::shared_ptr<OccModel>(Make<OccPartModel>());
    c->model_->comp_ = c;
    c->model_->active_ = c->GetReferencedConfiguration();
    // A sub-assembly's configurations have the component itself as their root; those of a part
    // have none.
    for (const auto& name : c->model_->GetConfigurationNames()) {
      c->model_->configs_.push_back(std::make_shared<ConfigImpl>(name, c->assembly_ ? c : nullptr));
    }
    // The mates come after MakeChildren because their entities are resolved relative to this
    // component, and the children they name must exist by then.
    if (c->assembly_) {
      c->model_->mate_group_ = MakeMates(c->assembly_->mates, c, AssemblyKey(*c->assembly_) , c->mates_);
    }
    return c;
  }

  // Looks up by address, so the argument must be the element inside def_.assemblies; a copy of it
  // would give an empty key, and error messages would lose the place in the file.
  std::string AssemblyKey(const AssemblyDef& a) const {
    auto it = assembly_keys_.find(&a);
    return it == assembly_keys_.end() ? std::string() : it->second;
  }

  // The top level passes an empty prefix and gets "components[2]" rather than ".components[2]"; a
  // sub-assembly gets "assemblies[0].components[2]".
  static std::string Join(const std::string& prefix, const std::string& key) {
    return prefix.empty() ? key : prefix + "." + key;
  }

  // children_ keeps the order of the file, and Snapshot depends on it to match top-level
  // components with their definitions by index. A separate display order goes to ordered_ and must
  // not be applied to children_.
  void MakeChildren(const std::shared_ptr<CompImpl>& parent, const AssemblyDef& a, const std::string& prefix) {
    for (size_t i = 0; i < a.components.size(); ++i) {
      parent->children_.push_back(
          MakeComponent(a.components[i], parent, Join(prefix, "components[" + std::to_string(i) + "]")));
    }
    parent->ordered_ = parent->children_;
    // The list holds short names, so it is compared with def_.name and not with the full path. A
    // name that matches no child adds nothing.
    if (!a.child_order.empty()) {
      parent->ordered_.clear();
      for (const std::string& n : a.child_order) {
        for (const auto& c : parent->children_) {
          if (c->def_.name == n) parent->ordered_.push_back(c);
        }
      }
    }
  }

  // Adds the mates to `out` and to the group it returns, not to the document's own lists, so that
  // AddMates can run it on an open document and drop the result if an entity is not found. `base`
  // is the sub-assembly the entity names are relative to, null for the top level.
  std::shared_ptr<FeatureImpl> MakeMates(const std::vector<MateDef>& defs, const std::shared_ptr<CompImpl>& base,
                                         const std::string& prefix, std::vector<std::shared_ptr<MateImpl>>& out) {
    auto group = Make<FeatureImpl>("Contraintes", kFeatureMateGroup, nullptr, doc_);
    for (size_t i = 0; i < defs.size(); ++i) {
      const std::string key = Join(prefix, "mates[" + std::to_string(i) + "]");
      auto m = Make<MateImpl>();
      m->def_ = defs[i];
      for (size_t k = 0; k < defs[i].entities.size(); ++k) {
        std::shared_ptr<CompImpl> comp;
        std::string why;
        // Resolve also reports the component that holds the entity, and the mate entity keeps
        // both. The first entity that cannot be found ends the whole build with the reason, under
        // a key such as "mates[4].entities[1]".
        auto e = doc_->Resolve(defs[i].entities[k], base, &comp, &why);
        if (!e) Refuse(key + ".entities[" + std::to_string(k) + "]", why);
        auto me = std::make_shared<MateEntityImpl>();
        me->comp_ = comp;
        me->entity_ = e;
        m->entities_.push_back(me);
      }
      auto f = Make<FeatureImpl>(defs[i].name, MateFeatureType(defs[i].type), m, doc_);
      m->feature_ = f;
      group->subs_.push_back(f);
      out.push_back(m);
    }
    return group;
  }

  // The order matters: the index before the components that look models up, the components before
  // the mates and attributes that refer to them, and each named feature before the later ones that
  // are checked against it. A refusal leaves the document half built, and BuildDocument then drops
  // it.
  void Build() {
    DocumentDef& d = doc_->def_;
    IndexModels();
    // The configurations are made without a root, which does not exist yet; an assembly sets it
    // once its tree is ready, and a part document leaves it empty.
    for (const auto& c : d.configurations) doc_->configs_.push_back(std::make_shared<ConfigImpl>(c.name, std::weak_ptr<CompImpl>()));
    // active_ is an index, not a name. If no configuration has the active name it keeps its
    // initial value.
    for (size_t i = 0; i < d.configurations.size(); ++i) {
      if (d.configurations[i].name == d.active_configuration) doc_->active_ = i;
    }
    auto root = Make<CompImpl>();
    root->is_root_ = true;
    root->doc_ = doc_;
    doc_->root_ = root;
    if (d.type == kDocPart) {
      doc_->refs_ = BuildInstance(doc_, std::weak_ptr<CompImpl>(), &d.part, &d.part.references);
    } else {
      doc_->refs_ = BuildInstance(doc_, std::weak_ptr<CompImpl>(), nullptr, &d.top.references);
      MakeChildren(root, d.top, "");
      doc_->mate_group_ = MakeMates(d.top.mates, nullptr, "", doc_->mates_);
      for (auto& c : doc_->configs_) c->root_ = root;
    }
    // MakeComponent passes over overrides that name another component, so a misspelt name would go
    // unnoticed. It can be checked only now, when all_ holds every component of the tree.
    for (size_t k = 0; k < d.configurations.size(); ++k) {
      for (const auto& ov : d.configurations[k].overrides) {
        if (!doc_->all_.count(ov.component)) {
          Refuse("configurations[" + std::to_string(k) + "].components." + ov.component,
                 "no component \"" + ov.component + "\"");
        }
      }
    }
    // Curves go in one at a time, each checked against the features already there, so two curves
    // of the same name are refused as well.
    for (size_t i = 0; i < d.curves.size(); ++i) {
      const auto& c = d.curves[i];
      if (doc_->FeatureByName(c.name)) {
        Refuse("curves[" + std::to_string(i) + "].name", "a feature is already named \"" + c.name + "\"");
      }
      doc_->AddCurve(c.name, c.points);
    }
    // Attributes come after the curves and share their names' space. A saved attribute whose
    // entity can no longer be resolved refuses the whole document.
    for (size_t i = 0; i < d.attributes.size(); ++i) {
      const auto& a = d.attributes[i];
      const std::string key = "attributes[" + std::to_string(i) + "]";
      if (doc_->FeatureByName(a.name)) Refuse(key + ".name", "a feature is already named \"" + a.name + "\"");
      std::string why;
      auto e = doc_->Resolve(a.entity, nullptr, nullptr, &why);
      if (!e) Refuse(key + ".entity", why);
      AttachAttribute(*doc_, e, a.name, a.definition, a.parameters);
    }
    // Each stream gets a shared buffer of its own, separate from the bytes in def_. Snapshot saves
    // these buffers, not the ones that were read.
    for (const auto& s : d.streams) {
      doc_->streams_.emplace_back(s.name, std::make_shared<std::vector<std::uint8_t>>(s.bytes));
    }
  }

 private:
  std::shared_ptr<DocImpl> doc_;
  // Raised and lowered by MakeComponent around the children of a sub-assembly.
  int depth_ = 0;
  std::map<std::string, const PartDef*> parts_;  // the first of a name, as a search in order finds
  std::map<std::string, const AssemblyDef*> assemblies_;
  std::map<const AssemblyDef*, std::string> assembly_keys_;
};

// A path as a CAD program keeps it: absolute (a relative one from the current folder) and
// without "." or ".." steps; empty stays empty.
std::string AbsolutePath(const std::string& path) {
  // Without this test an empty path could not stay the sign of a document that has no file.
  if (path.empty()) return path;
  std::error_code error;
  // The path is worked out from its text alone and the file need not exist: "/a/b/../c.tvkasm"
  // becomes "/a/c.tvkasm". If the current folder cannot be read, the path comes back as given.
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

// Splits at "/" only: "/work/gear.tvkasm" gives "gear.tvkasm", and a text without "/" comes back
// whole.
std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The STEP file as an assembly file at `file` refers to it: relative to its folder, "/" steps.
std::string StepPathFrom(const std::string& file, const std::string& step_path) {
  // With the assembly at "/work/asm/a.tvkasm" and the STEP file at "/work/steps/b.step" the result
  // is "../steps/b.step". LoadStepGeometry does the reverse on opening, so the two files can be
  // moved together.
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  const std::filesystem::path relative = std::filesystem::path(step_path).lexically_relative(folder);
  // An empty result means there is no relative way, for instance between an absolute and a
  // relative path; then only the file's name is kept, which is looked for beside the assembly.
  return relative.empty() ? std::filesystem::path(step_path).filename().string() : relative.generic_string();
}

// The assembly file a document opened from a STEP file saves to: beside it, the same name
// with ".tvkasm"; none when a file of that name is there already (the user then names one,
// and nothing there is replaced unasked).
std::string AssemblyFileBeside(const std::string& step_path) {
  std::filesystem::path p(step_path);
  p.replace_extension(".tvkasm");
  std::error_code ec;
  // The || binds before the ?:, so the name is given up both when the file exists and when that
  // cannot be found out. "/work/gear.step" gives "/work/gear.tvkasm" if that name is free.
  return std::filesystem::exists(p, ec) || ec ? std::string() : p.string();
}

// An assembly file that refers to a STEP file: the geometry read again from there, the rest
// as saved. A STEP file that changed since is said in the notices.
bool LoadStepGeometry(DocumentDef& def, const std::string& file, std::vector<std::string>& notices,
                      std::string* error) {
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  // The saved name is relative to the assembly's folder, whatever the program's current folder is.
  // `file` should therefore be absolute, as OpenDoc passes it.
  const std::string step_path = (folder / def.step->file).lexically_normal().string();
  auto reading = ReadStepFile(step_path, error);
  if (!reading) return false;
  // A different hash does not refuse the document: the file as it is now is used, and the user is
  // told of it through the notices.
  if (reading->step->sha256 != def.step->sha256) {
    notices.push_back("Le fichier STEP " + step_path + " a changé depuis l'enregistrement de " + FileName(file) +
                      " : ses pièces ont été associées de nouveau par leur nom.");
  }
  // The source is copied first because the reading is moved into the merge just below and cannot
  // be used after it.
  StepSource source = *reading->step;
  notices.insert(notices.end(), source.notices.begin(), source.notices.end());
  MergeStepReading(def, std::move(*reading), &notices);
  // From here the definition carries the source as read now, its hash and full path included.
  // WriteTo needs that path to work out the relative one.
  def.step = source;
  return true;
}

// Gives a complete document or null with the reason in *error, which may be null. The document is
// not yet among the application's open ones; Adopt or NewDocument does that, so a failure here
// leaves the application as it was.
std::shared_ptr<DocImpl> BuildDocument(DocumentDef def, const std::string& path, const std::string& title,
                                       std::string* error) {
  try {
    auto doc = def.type == kDocPart ? std::shared_ptr<DocImpl>(Make<PartDocImpl>())
                                    : std::shared_ptr<DocImpl>(Make<AssemblyDocImpl>());
    // The definition must be in its final place before the build, because the index and the
    // sub-assembly components point into it.
    doc->def_ = std::move(def);
    doc->path_ = path;
    doc->title_ = path.empty() ? title : FileName(path);
    Builder(doc).Build();
    // Set after the build, so that the stamp is the saved one whatever building the features did
    // to it.
    doc->stamp_ = doc->def_.update_stamp;
    return doc;
  } catch (const Builder::BuildError& e) {
    if (error) *error = e.message;
  } catch (const std::exception& e) {
    if (error) *error = std::string("(model): ") + e.what();
  }
  return nullptr;
}

// ---- saving ------------------------------------------------------------------------------

void CollectOverrides(const std::shared_ptr<CompImpl>& c, size_t k, bool top, ConfigurationDef& cfg) {
  // Snapshot writes states_[0] of a top-level component as its own state, so that is its base and
  // configuration 0 needs no override. A nested component's definition belongs to an assembly that
  // several instances may share and is left as read, so its base is def_.state, and a change in
  // configuration 0 is saved as an override too.
  const ComponentState& base = top ? c->states_[0] : c->def_.state;
  const ComponentState& s = c->states_[k];
  ConfigurationDef::Override ov;
  ov.component = c->name_;
  bool any = false;
  // The comma joins both assignments under the one condition: `any` is set only when a field
  // differs.
  if (s.placement != base.placement) ov.placement = s.placement, any = true;
  if (s.suppressed != base.suppressed) ov.suppressed = s.suppressed, any = true;
  if (s.hidden != base.hidden) ov.hidden = s.hidden, any = true;
  if (s.configuration != base.configuration) ov.configuration = s.configuration, any = true;
  if (any) cfg.overrides.push_back(ov);
  for (const auto& child : c->children_) CollectOverrides(child, k, false, cfg);
}

// Starts from a copy of def_ and replaces what can change while the document is open. The rest,
// such as the names, mates and child order, is taken from def_ as it is, so code that changes a
// live mate or component name must change def_ too, as RenameFeature and AddMates do.
DocumentDef Snapshot(const DocImpl& doc) {
  DocumentDef d = doc.def_;
  if (d.type == kDocAssembly) {
    // Pairs definitions and components by index, which holds because children_ stays in file
    // order.
    for (size_t i = 0; i < d.top.components.size() && i < doc.root_->children_.size(); ++i) {
      d.top.components[i].state = doc.root_->children_[i]->states_[0];
    }
  }
  // The overrides are worked out afresh for each configuration instead of being patched. They take
  // the components' present names, so a renamed component needs no change in the old overrides.
  for (size_t k = 0; k < d.configurations.size(); ++k) {
    d.configurations[k].overrides.clear();
    for (const auto& c : doc.root_->children_) CollectOverrides(c, k, true, d.configurations[k]);
  }
  d.active_configuration = doc.configs_[doc.active_]->name_;
  d.attributes.clear();
  for (const auto& f : doc.attributes_) {
    auto a = std::dynamic_pointer_cast<AttributeImpl>(f->specific_);
    auto e = a->entity_.lock();
    // An attribute whose entity no longer exists is left out of the file, since there is nothing
    // for it to refer to.
    if (!e) continue;
    AttributeDefRecord r;
    r.name = a->name_;
    r.definition = a->definition_;
    r.entity = doc.ReferenceOf(e);
    // The present values are saved, not the defaults of the definition.
    for (const auto& p : a->params_) r.parameters.emplace_back(p->name_, p->value_);
    d.attributes.push_back(r);
  }
  d.curves.clear();
  for (const auto& f : doc.curves_) {
    d.curves.push_back(CurveDef{f->name_, std::dynamic_pointer_cast<ReferenceCurveImpl>(f->specific_)->points_});
  }
  d.streams.clear();
  for (const auto& [name, data] : doc.streams_) d.streams.push_back(StreamRecord{name, *data});
  d.update_stamp = doc.stamp_;
  return d;
}

bool DocImpl::SaveAs(const std::string& given, std::string* error) {
  // Made absolute once, here, so that the sinks and the file all get the same path.
  const std::string path = AbsolutePath(given);
  // The sinks hear 7 with the path first, then 9 is fired from StoreAddinData, and only then is
  // the file written. A refusal in StoreAddinData skips the writing.
  events_.Fire(7, {TextArg(path)});
  return StoreAddinData(path, error) && WriteAndTell(path, error);
}

namespace {

// Passes every message on to the service it stands in for, keeping the text of the errors.
class ErrorsHeard : public tvk::ui::MessageService {
 public:
  explicit ErrorsHeard(std::shared_ptr<tvk::ui::MessageService> next) : next_(std::move(next)) {}
  tvk::ui::MessageButton Show(const tvk::ui::Message& message) override {
    if (message.icon == tvk::ui::MessageIcon::Error) {
      // Two errors "A" and "B" become "A ; B"; messages with another icon are not kept.
      text += (text.empty() ? "" : " ; ") + tvk::WideToUtf8(message.text);
    }
    return next_->Show(message);
  }
  std::string text;

 private:
  std::shared_ptr<tvk::ui::MessageService> next_;
};

}  // namespace

// Asks the add-ins to store their data before the file is written, since Snapshot saves the
// streams as they stand at that moment. A negative answer stops the save.
bool DocImpl::StoreAddinData(const std::string& path, std::string* error) {
  // Built around the service in place now, so it must be made before the next line replaces that
  // service; otherwise it would have nothing to pass messages on to.
  const auto heard = std::make_shared<ErrorsHeard>(tvk::ui::CurrentMessageService());
  const auto previous = tvk::ui::SetMessageService(heard);
  const long answer = events_.Fire(9);
  // The former service goes back before the answer is looked at, so both ways out leave it in
  // place.
  tvk::ui::SetMessageService(previous);
  if (answer >= 0) return true;
  if (error) {
    *error = "(save): " + path + " n'est pas enregistré : " +
             (heard->text.empty() ? "un complément n'a pas pu enregistrer ses données" : heard->text);
  }
  return false;
}

// The STEP file comes first, then the files it refers to, whose names are relative to its folder
// and not to the assembly's. Empty for a document that has no STEP source.
std::vector<std::string> DocImpl::GetSourceFiles() const {
  std::vector<std::string> files;
  if (!def_.step || def_.step->path.empty()) return files;
  files.push_back(def_.step->path);
  const std::filesystem::path folder = std::filesystem::path(def_.step->path).parent_path();
  for (const std::string& external : def_.step->external_files)
    files.push_back((folder / external).lexically_normal().string());
  return files;
}

// Writes a snapshot and takes the new path, title and unmodified state only once the file is
// written. After a failure the document keeps its former path and still counts as modified if it
// did before.
bool DocImpl::WriteTo(const std::string& path, std::string* error) {
  if (path.empty()) {
    if (error) *error = "(save): the document has no file name";
    return false;
  }
  if (IsStepPath(path)) {
    if (error) *error = "(save): " + path + ": a STEP file is never written; save the assembly as .tvkasm";
    return false;
  }
  try {
    DocumentDef snapshot = Snapshot(*this);
    // Worked out again at each save, because saving to another folder changes the way to the STEP
    // file. Only the snapshot is changed; def_ keeps its own value.
    if (snapshot.step) snapshot.step->file = StepPathFrom(path, snapshot.step->path);
    if (!WriteAssemblyFile(snapshot, path, error)) return false;
  } catch (const std::exception& e) {
    if (error) *error = std::string("(save): ") + e.what();
    return false;
  }
  path_ = path;
  title_ = FileName(path);
  modified_ = false;
  return true;
}

// ---- math objects ------------------------------------------------------------------------

class TransformImpl : public MathTransform {
 public:
  explicit TransformImpl(const Placement& p) : p_(p) {}
  Placement GetArrayData() const override { return p_; }
  // Null when the placement has no inverse, so callers must test the result.
  std::shared_ptr<MathTransform> Inverse() const override {
    const auto inv = InvertPlacement(p_);
    return inv ? std::make_shared<TransformImpl>(*inv) : nullptr;
  }
  // The order of the two operands matters: this transform is the first argument and `other` the
  // second. Neither is changed.
  std::shared_ptr<MathTransform> Multiply(const MathTransform& other) const override {
    return std::make_shared<TransformImpl>(ComposePlacements(p_, other.GetArrayData()));
  }
  Placement p_;
};

class PointImpl : public MathPoint {
 public:
  explicit PointImpl(const Vec3& v) : v_(v) {}
  Vec3 GetArrayData() const override { return v_; }
  // Points and vectors go through different functions, TransformPoint here and TransformVector in
  // VectorImpl, so the two types cannot stand in for each other.
  std::shared_ptr<MathPoint> MultiplyTransform(const MathTransform& t) const override {
    return std::make_shared<PointImpl>(TransformPoint(t.GetArrayData(), v_));
  }
  Vec3 v_;
};

class VectorImpl : public MathVector {
 public:
  explicit VectorImpl(const Vec3& v) : v_(v) {}
  Vec3 GetArrayData() const override { return v_; }
  double GetLength() const override { return Norm(v_); }
  std::shared_ptr<MathVector> MultiplyTransform(const MathTransform& t) const override {
    return std::make_shared<VectorImpl>(TransformVector(t.GetArrayData(), v_));
  }
  std::shared_ptr<MathVector> Scale(double f) const override { return std::make_shared<VectorImpl>(Mul(v_, f)); }
  Vec3 v_;
};

class MathUtilityImpl : public MathUtility {
 public:
  std::shared_ptr<MathTransform> CreateTransform(const double* values, std::size_t count) override {
    // Fewer than 13 values are refused because the loop reads exactly 13. With 16 given, the last
    // three are ignored.
    if (!values || count < 13) return nullptr;
    Placement p{};
    for (std::size_t i = 0; i < 13; ++i) p[i] = values[i];
    // Values handed out end with the scale and three zeros, whatever was given.
    return std::make_shared<TransformImpl>(p);
  }
  // The caller must pass three readable doubles; only a null pointer can be detected here.
  std::shared_ptr<MathPoint> CreatePoint(const double* xyz) override {
    return xyz ? std::make_shared<PointImpl>(Vec3{xyz[0], xyz[1], xyz[2]}) : nullptr;
  }
  std::shared_ptr<MathVector> CreateVector(const double* xyz) override {
    return xyz ? std::make_shared<VectorImpl>(Vec3{xyz[0], xyz[1], xyz[2]}) : nullptr;
  }
};

// ---- the application ---------------------------------------------------------------------

// "module@Callback@Update, hint" parsed; false when malformed. Empty is a separator.
bool ParseCallback(const std::string& text, FrameCommand& c) {
  if (text.empty()) return true;
  // The hint starts at a comma followed by a space; a comma without the space stays part of the
  // name before it.
  const size_t comma = text.find(", ");
  const std::string head = text.substr(0, comma);
  c.hint = comma == std::string::npos ? std::string() : text.substr(comma + 2);
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = head.find('@', start)) != std::string::npos; start = at + 1) parts.push_back(head.substr(start, at - start));
  parts.push_back(head.substr(start));
  if (parts.size() < 2 || parts.size() > 3) return false;
  for (const auto& p : parts) {
    // An empty piece, as in "mod@@CanRun" or "mod@", makes the whole string malformed.
    if (p.empty()) return false;
  }
  c.module = parts[0];
  c.callback = parts[1];
  if (parts.size() == 3) c.update = parts[2];
  return true;
}

// A toolbar button's string: "Callback@Update,hint" or "Callback,hint" (no module: the
// toolbar's; a "module@Callback@Update, hint" string as for items is taken too). Empty is a
// separator.
bool ParseButton(const std::string& text, const std::string& module, FrameCommand& c) {
  if (text.empty()) return true;
  const size_t comma = text.find(',');
  const std::string head = text.substr(0, comma);
  c.hint = comma == std::string::npos ? std::string() : text.substr(comma + 1);
  if (!c.hint.empty() && c.hint[0] == ' ') c.hint.erase(0, 1);
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = head.find('@', start)) != std::string::npos; start = at + 1) parts.push_back(head.substr(start, at - start));
  parts.push_back(head.substr(start));
  for (const auto& p : parts) {
    if (p.empty()) return false;
  }
  // Three parts start with a module, which is dropped in favour of the toolbar's: "mod@Run@CanRun"
  // leaves "Run" and "CanRun". Four parts or more still fail the next test.
  if (parts.size() == 3) parts.erase(parts.begin());
  if (parts.size() > 2) return false;
  c.module = module;
  c.callback = parts[0];
  if (parts.size() == 2) c.update = parts[1];
  return true;
}

// Inserts at a position (-1 or beyond: the end).
template <class T>
void InsertAt(std::vector<T>& list, int position, T value) {
  // In a list of three, position 1 puts the value before the second element, while -1, 3 and 7 all
  // add it at the end. The test for a negative position must come before the cast, which would
  // turn it into a huge number.
  if (position < 0 || static_cast<size_t>(position) >= list.size()) list.push_back(std::move(value));
  else list.insert(list.begin() + position, std::move(value));
}

// Owns the open documents through docs_ and records the menus, items and toolbars that add-ins ask
// for, which the program's frame reads back through Menus, MenuItems, Toolbars and
// ToolbarCommands.
class AppImpl : public Application, public EventSource, public FrameContents {
 public:
  // A submenu's path puts the child first: "Export@Tools" lies under "Tools", which must already
  // exist for the same document type. The position counts in the one list that holds the menus of
  // all document types.
  bool AddMenu(int doc_type, const std::string& path, int position) override {
    if (path.empty() || HasMenu(doc_type, path)) return false;
    const size_t at = path.find('@');
    if (at != std::string::npos && !HasMenu(doc_type, path.substr(at + 1))) return false;
    InsertAt(menus_, position, std::make_pair(doc_type, path));
    return true;
  }
  bool AddMenuItem(int doc_type, const std::string& menu_path, const std::string& text, int position,
                   const std::string& callback) override {
    FrameCommand c;
    c.menu = menu_path;
    c.text = text;
    if (!HasMenu(doc_type, menu_path) || !ParseCallback(callback, c)) return false;
    auto& items = items_[doc_type];
    // Positions count within the menu.
    std::vector<size_t> in_menu;
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].menu == menu_path) in_menu.push_back(i);
    }
    // If the menu's items stand at 2 and 5 of the list, position 1 inserts at 5, and -1 or 2
    // inserts at 6, right after its last one. A menu without items starts at the end of the list.
    if (position < 0 || static_cast<size_t>(position) >= in_menu.size()) {
      size_t after = in_menu.empty() ? items.size() : in_menu.back() + 1;
      items.insert(items.begin() + static_cast<long>(after), c);
    } else {
      items.insert(items.begin() + static_cast<long>(in_menu[position]), c);
    }
    return true;
  }
  bool RemoveMenu(int doc_type, const std::string& path) override {
    if (!HasMenu(doc_type, path)) return false;
    // True for the menu itself and all those below it: for "Tools" it takes "Tools" and
    // "Export@Tools" but not "MyTools", because the "@" is part of the ending compared. The size
    // test keeps the subtraction from going below zero.
    auto under = [&](const std::string& p) { return p == path || (p.size() > path.size() && p.compare(p.size() - path.size() - 1, std::string::npos, "@" + path) == 0); };
    menus_.erase(std::remove_if(menus_.begin(), menus_.end(),
                                [&](const auto& m) { return m.first == doc_type && under(m.second); }),
                 menus_.end());
    auto& items = items_[doc_type];
    items.erase(std::remove_if(items.begin(), items.end(), [&](const FrameCommand& c) { return under(c.menu); }),
                items.end());
    return true;
  }
  // The number returned is the index plus one, so that 0 can mean refused. toolbars_ and
  // toolbar_info_ grow together and must stay the same length. The position is not used.
  int AddToolbar(const std::string& module, const std::string& title, int, int mask) override {
    if (module.empty() || (mask & 14) == 0) return 0;
    toolbars_.push_back(module);
    toolbar_info_.push_back(FrameToolbar{static_cast<int>(toolbars_.size()), module, title, mask});
    return static_cast<int>(toolbars_.size());
  }
  int AddToolbarWithBitmaps(const std::string& module, const std::string& title, const std::string& small_bitmap,
                            const std::string& large_bitmap, int position, int mask) override {
    const int id = AddToolbar(module, title, position, mask);
    if (id > 0) {
      toolbar_info_[id - 1].small_bitmap = small_bitmap;
      toolbar_info_[id - 1].large_bitmap = large_bitmap;
    }
    return id;
  }
  bool AddToolbarCommand(const std::string& module, int toolbar, int image, const std::string& callback) override {
    // The range is tested before the index is used. A module can only add to a toolbar of its own.
    if (toolbar < 1 || static_cast<size_t>(toolbar) > toolbars_.size() || toolbars_[toolbar - 1] != module) return false;
    FrameCommand c;
    c.image = image;
    c.toolbar = toolbar;
    if (!ParseButton(callback, module, c)) return false;
    buttons_.push_back(c);
    return true;
  }
  bool RemoveToolbar(const std::string& module, int toolbar) override {
    if (toolbar < 1 || static_cast<size_t>(toolbar) > toolbars_.size() || toolbars_[toolbar - 1] != module) return false;
    // The entry is emptied, not erased: erasing it would shift the later toolbars, and the numbers
    // already given to add-ins would mean other ones. Toolbars() thus still lists it, with an
    // empty module, which AddToolbar does not accept for a new one.
    toolbars_[toolbar - 1].clear();
    toolbar_info_[toolbar - 1].module.clear();
    buttons_.erase(std::remove_if(buttons_.begin(), buttons_.end(), [&](const FrameCommand& c) { return c.toolbar == toolbar; }),
                   buttons_.end());
    return true;
  }
  std::vector<FrameToolbar> Toolbars() const override { return toolbar_info_; }
  std::vector<std::pair<int, std::string>> Menus() const override { return menus_; }
  std::vector<FrameCommand> MenuItems(int doc_type) const override {
    auto it = items_.find(doc_type);
    return it == items_.end() ? std::vector<FrameCommand>{} : it->second;
  }
  std::vector<FrameCommand> ToolbarCommands() const override { return buttons_; }
  bool HasMenu(int doc_type, const std::string& path) const {
    return std::find(menus_.begin(), menus_.end(), std::make_pair(doc_type, path)) != menus_.end();
  }
  std::vector<std::pair<int, std::string>> menus_;
  std::map<int, std::vector<FrameCommand>> items_;
  std::vector<std::string> toolbars_;
  std::vector<FrameToolbar> toolbar_info_;
  std::vector<FrameCommand> buttons_;

  bool Advise(const std::shared_ptr<EventSink>& sink) override { return events_.Advise(sink); }
  bool Unadvise(const std::shared_ptr<EventSink>& sink) override { return events_.Unadvise(sink); }
  EventHub events_;
  std::string RevisionNumber() const override { return revision_; }
  void SetRevisionNumber(const std::string& r) override { revision_ = r; }
  std::string DateCode() const override { return date_code_; }
  void SetDateCode(const std::string& c) override { date_code_ = c; }
  std::shared_ptr<ModelDoc> ActiveDoc() const override { return active_.lock(); }
  // Only a document that is open here can become active. Activating the one already active
  // succeeds without firing 5 again.
  bool ActivateDoc(const std::shared_ptr<ModelDoc>& doc) override {
    if (!doc || std::find(docs_.begin(), docs_.end(), doc) == docs_.end()) return false;
    const bool changed = active_.lock() != doc;
    active_ = doc;
    if (changed) events_.Fire(5);
    return true;
  }
  std::vector<std::shared_ptr<ModelDoc>> Documents() const override { return docs_; }
  // A STEP file is turned into a new assembly; any other file is read as an assembly file, whose
  // geometry is read again from its STEP file if it names one. Either way the document is built
  // completely before Adopt, so a failure adds no document.
  std::shared_ptr<ModelDoc> OpenDoc(const std::string& path, std::string* error) override {
    try {
      if (IsStepPath(path)) {
        auto def = ReadStepFile(path, error);
        if (!def) return nullptr;
        // The document gets this path although nothing has been written there yet. When it is
        // empty, the STEP file's name serves as the title.
        const std::string beside = AssemblyFileBeside(def->step->path);
        // Copied before the definition is moved into BuildDocument.
        std::vector<std::string> notices = def->step->notices;
        auto doc = BuildDocument(std::move(*def), beside, FileName(path), error);
        if (doc) doc->notices_ = std::move(notices);
        return Adopt(doc);
      }
      auto def = ReadAssemblyFile(path, error);
      if (!def) return nullptr;
      std::vector<std::string> notices;
      if (def->step && !LoadStepGeometry(*def, AbsolutePath(path), notices, error)) return nullptr;
      auto doc = BuildDocument(std::move(*def), AbsolutePath(path), "", error);
      // The notices are set before Adopt fires its events, so a sink can already read them with
      // OpenNotices.
      if (doc) doc->notices_ = std::move(notices);
      return Adopt(doc);
    } catch (const std::exception& e) {
      if (error) *error = std::string("(open): ") + e.what();
      return nullptr;
    }
  }
  std::shared_ptr<ModelDoc> OpenText(const std::string& text, const std::string& title, std::string* error) {
    try {
      auto def = ParseAssemblyText(text, error);
      return def ? Adopt(BuildDocument(std::move(*def), "", title, error)) : nullptr;
    } catch (const std::exception& e) {
      if (error) *error = std::string("(open): ") + e.what();
      return nullptr;
    }
  }
  // An opened document joins the open ones and becomes active; the application's sinks
  // hear 1 and 5 (and may advise the document), then the document's sinks hear 8.
  std::shared_ptr<ModelDoc> Adopt(std::shared_ptr<ModelDoc> doc) {
    // Lets callers pass on the result of BuildDocument untested; the reason is already in their
    // *error.
    if (!doc) return nullptr;
    // The document is listed, active and shown before the first event, so a sink that asks for
    // ActiveDoc or Documents finds it there.
    docs_.push_back(doc);
    active_ = doc;
    auto d = std::dynamic_pointer_cast<DocImpl>(doc);
    if (d) d->Show(tab_windows_, view_host_);
    events_.Fire(1, {TextArg(doc->GetPathName().empty() ? doc->GetTitle() : doc->GetPathName())});
    events_.Fire(5);
    if (d) {
      d->events_.Fire(8);
      if (d->view_) d->view_->events_.Fire(5);  // the first paint
    }
    return doc;
  }
  // Differs from opening: the application's sinks hear 2, with the document and its type, instead
  // of 1, and the document's own sinks do not hear 8. Any type but a part or an assembly gives
  // null.
  std::shared_ptr<ModelDoc> NewDocument(int type, const std::string& title) override {
    if (type != kDocPart && type != kDocAssembly) return nullptr;
    DocumentDef def;
    def.type = type;
    def.part.name = title.empty() ? "Pièce1" : title;
    def.part.configurations.push_back(MakePartConfig("Défaut"));
    def.configurations.push_back(ConfigurationDef{"Défaut", {}});
    // Must be the name of the configuration added just above, since Build finds the active one by
    // name.
    def.active_configuration = "Défaut";
    auto doc = BuildDocument(std::move(def), "", title, nullptr);
    if (!doc) return nullptr;
    if (auto d = std::dynamic_pointer_cast<DocImpl>(doc)) d->Show(tab_windows_, view_host_);
    docs_.push_back(doc);
    active_ = doc;
    EventArg created;
    created.object = doc;
    events_.Fire(2, {created, NumberArg(type)});
    events_.Fire(5);
    return doc;
  }
  bool CloseDoc(const std::shared_ptr<ModelDoc>& doc) override {
    auto it = std::find(docs_.begin(), docs_.end(), doc);
    if (!doc || it == docs_.end()) return false;
    auto d = std::dynamic_pointer_cast<DocImpl>(doc);
    // The document's sinks hear 2 while it is still open and listed, so they can still work with
    // it. They may also change the list, which makes the earlier iterator useless.
    if (d) d->events_.Fire(2);
    it = std::find(docs_.begin(), docs_.end(), doc);  // a sink may have closed it already
    if (it == docs_.end()) return true;
    docs_.erase(it);
    if (d) d->Hide();
    // The most recently added of the remaining documents becomes active. The sinks hear 5 even
    // when none is left, and ActiveDoc then gives null. Closing a document that was not active
    // fires nothing here.
    if (active_.lock() == doc || active_.expired()) {
      active_ = docs_.empty() ? nullptr : docs_.back();
      events_.Fire(5);
    }
    return true;
  }
  // Keeps no register of names: each call gives a new, separate definition, even for a name used
  // before.
  std::shared_ptr<AttributeDef> DefineAttribute(const std::string& name) override {
    if (name.empty()) return nullptr;
    return std::make_shared<AttributeDefImpl>(name);
  }
  std::shared_ptr<MathUtility> GetMathUtility() override { return math_; }
  // A preference that was never set reads as false.
  bool GetUserPreferenceToggle(int preference) const override {
    auto it = prefs_.find(preference);
    return it != prefs_.end() && it->second;
  }
  void SetUserPreferenceToggle(int preference, bool value) override { prefs_[preference] = value; }
  int UnloadAddIn(const std::string& file) override {
    // A copy: the program may set another unloader while this one runs.
    const AddinUnloader unloader = unloader_;
    if (!unloader) return 1;
    try {
      // An exception from the program's unloader must not reach the add-in that called, so it
      // becomes the same answer as having no unloader.
      return unloader(file);
    } catch (...) {
      return 1;
    }
  }

  std::string revision_ = "20.0.0";
  std::string date_code_ = "2012/01/10";
  std::vector<std::shared_ptr<ModelDoc>> docs_;
  // Weak, because docs_ alone keeps the documents open; this must not keep a closed one alive.
  std::weak_ptr<ModelDoc> active_;
  std::shared_ptr<MathUtilityImpl> math_ = std::make_shared<MathUtilityImpl>();
  std::map<int, bool> prefs_;
  // Shared with the open documents, so that a factory set later serves them too.
  std::shared_ptr<TabWindowFactory> tab_windows_ = std::make_shared<TabWindowFactory>();
  std::shared_ptr<ViewHost> view_host_ = std::make_shared<ViewHost>();
  AddinUnloader unloader_;
};

}  // namespace tvk::cad::memory_detail

namespace tvk::cad {

using namespace memory_detail;

// Running out of memory, or another standard exception, gives null instead of leaving this
// function.
std::shared_ptr<Application> CreateApplication() {
  try {
    return std::make_shared<AppImpl>();
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::shared_ptr<ModelDoc> OpenDocumentText(const std::shared_ptr<Application>& app, const std::string& text,
                                           const std::string& title, std::string* error) {
  // The cast gives null both for a null application and for one of another implementation.
  auto a = std::dynamic_pointer_cast<AppImpl>(app);
  if (!a) {
    if (error) *error = "(open): not an in-memory application";
    return nullptr;
  }
  return a->OpenText(text, title, error);
}

std::vector<std::string> OpenNotices(const std::shared_ptr<ModelDoc>& doc) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  return d ? d->notices_ : std::vector<std::string>{};
}

// Goes down one piece at a time: for "Sub-1/Pin-3" it finds the child "Sub-1", then looks in it
// for "Pin-3", comparing only the end of the full name "Sub-1/Pin-3". The first child that matches
// is followed, with no return to its siblings if the rest of the path fails.
std::shared_ptr<Component> FindChildComponent(const std::shared_ptr<Component>& parent, const std::string& path) {
  if (!parent) return nullptr;
  const size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  for (const auto& child : parent->GetChildren()) {
    const std::string name = child->Name();
    const size_t last = name.rfind('/');
    if ((last == std::string::npos ? name : name.substr(last + 1)) != first) continue;
    return slash == std::string::npos ? child : FindChildComponent(child, path.substr(slash + 1));
  }
  return nullptr;
}

std::shared_ptr<Component> FindComponentByPath(const std::shared_ptr<ModelDoc>& doc, const std::string& path) {
  if (!doc) return nullptr;
  auto config = doc->GetActiveConfiguration();
  auto root = config ? config->GetRootComponent() : nullptr;
  return FindChildComponent(root, !path.empty() && path[0] == '/' ? path.substr(1) : path);
}

// A failure while taking the snapshot gives nothing, as for a document of another implementation,
// so callers cannot tell the two apart.
std::optional<DocumentDef> CurrentDefinition(const std::shared_ptr<ModelDoc>& doc) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  if (!d) return std::nullopt;
  try {
    return Snapshot(*d);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool SuppressComponent(const std::shared_ptr<ModelDoc>& doc, const std::string& path, bool suppressed) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  auto c = d ? d->FindComponent(!path.empty() && path[0] == '/' ? path.substr(1) : path) : nullptr;
  // states_ is empty when the document has no configuration, and there would then be no state to
  // change.
  if (!c || c->states_.empty()) return false;
  d->selection_->items_.clear();  // a selection does not outlive the entities it names
  // Compared before the assignment, so repeating the present state does not mark the document
  // modified, though it still counts as a rebuild.
  if (c->MutableState().suppressed != suppressed) d->modified_ = true;
  c->MutableState().suppressed = suppressed;
  d->Rebuilt();
  return true;
}

// All refusals come before the first change, so false leaves the document as it was. A name is
// held in several places, in def_ for the file and in the live objects, and each must follow or
// the next save would mix the old name with the new.
bool RenameFeature(const std::shared_ptr<ModelDoc>& doc, const std::string& old_name, const std::string& new_name,
                   std::string* why) {
  auto refuse = [why](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  if (!d) return refuse("not a document of this program");
  auto f = std::dynamic_pointer_cast<FeatureImpl>(d->FeatureByName(old_name));
  if (!f) return refuse("nothing is named \"" + old_name + "\"");
  auto c = std::dynamic_pointer_cast<CompImpl>(f->owner_.lock());
  // Only names the file's reader takes: a renamed document always opens again.
  if (const std::string reason = c ? ComponentNameRefusal(new_name) : NameRefusal(new_name); !reason.empty()) {
    return refuse("the name \"" + new_name + "\" " + reason);
  }
  // Components are looked for by path as well as among the features. Renaming something to its
  // present name is refused too, as that name is taken by itself.
  if (d->FeatureByName(new_name) || d->all_.count(new_name)) {
    return refuse("the name \"" + new_name + "\" is taken");
  }
  if (c) {
    // A top-level component without components of its own; the mates, the child order and
    // the configurations' changes follow the new name.
    if (c->GetParent() || !c->children_.empty()) return refuse("only a top-level component without components can be renamed");
    // The "#" is part of the comparison, so that only the whole name matches: renaming "Pin-3" to
    // "Bolt-1" turns "Pin-3#Face" into "Bolt-1#Face" but leaves "Pin-30#Face" alone.
    auto follow = [&](std::string& ref) {
      if (ref.compare(0, old_name.size() + 1, old_name + "#") == 0) ref = new_name + ref.substr(old_name.size());
    };
    for (MateDef& m : d->def_.top.mates) {
      for (std::string& e : m.entities) follow(e);
    }
    // The live mates hold copies of their definitions, so they are changed as well as those in
    // def_.
    for (const auto& m : d->mates_) {
      for (std::string& e : m->def_.entities) follow(e);
    }
    for (ComponentDef& cd : d->def_.top.components) {
      if (cd.name == old_name) cd.name = new_name;
    }
    for (std::string& n : d->def_.top.child_order) {
      if (n == old_name) n = new_name;
    }
    // all_ is keyed by full path, which for a top-level component is just its name. Having no
    // children, it leaves no longer paths to change.
    d->all_.erase(old_name);
    d->all_[new_name] = c;
    c->name_ = new_name;
    c->def_.name = new_name;
  } else if (auto a = std::dynamic_pointer_cast<AttributeImpl>(f->specific_)) {
    a->name_ = new_name;
  } else if (auto mate = std::dynamic_pointer_cast<MateImpl>(f->specific_)) {
    // Snapshot saves the mates from def_, so changing only the live mate would lose the new name
    // on saving.
    for (MateDef& m : d->def_.top.mates) {
      if (m.name == old_name) m.name = new_name;
    }
    mate->def_.name = new_name;
  } else {
    return refuse("\"" + old_name + "\" cannot be renamed");
  }
  f->name_ = new_name;
  ++d->stamp_;
  d->modified_ = true;
  d->events_.Fire(19, {NumberArg(2), TextArg(old_name), TextArg(new_name)});
  return true;
}

// Takes all the mates or none: names are checked first, then the entities are resolved into
// temporary lists, and only after both succeed are the document's lists changed. An empty list
// succeeds and still counts as a rebuild.
bool AddMates(const std::shared_ptr<ModelDoc>& doc, const std::vector<MateDef>& mates, std::string* why) {
  auto refuse = [why](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  if (!d || d->def_.type != kDocAssembly || !d->mate_group_) return refuse("not an assembly of this program");
  std::set<std::string> names;
  for (const MateDef& m : mates) {
    if (const std::string reason = NameRefusal(m.name); !reason.empty()) {
      return refuse("the name \"" + m.name + "\" " + reason);
    }
    // insert fails for a name already seen in this call, which catches two new mates of the same
    // name before either is in the document.
    if (d->FeatureByName(m.name) || d->all_.count(m.name) || !names.insert(m.name).second) {
      return refuse("the name \"" + m.name + "\" is taken");
    }
  }
  std::vector<std::shared_ptr<MateImpl>> made;
  std::shared_ptr<FeatureImpl> group;
  try {
    // A new Builder without an index is enough, since MakeMates looks up no models. In its
    // messages "mates[0]" is the first mate of this call, not of the document.
    group = Builder(d).MakeMates(mates, nullptr, "", made);
  } catch (const Builder::BuildError& e) {
    return refuse(e.message);
  }
  // The new features move to the mate group the document already has; the one MakeMates made is
  // then dropped.
  auto& subs = d->mate_group_->subs_;
  subs.insert(subs.end(), group->subs_.begin(), group->subs_.end());
  d->mates_.insert(d->mates_.end(), made.begin(), made.end());
  // Added to the definition as well, from which Snapshot saves them.
  d->def_.top.mates.insert(d->def_.top.mates.end(), mates.begin(), mates.end());
  d->Rebuilt();
  return true;
}

bool HideComponent(const std::shared_ptr<ModelDoc>& doc, const std::string& path, bool hidden) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  auto c = d ? d->FindComponent(!path.empty() && path[0] == '/' ? path.substr(1) : path) : nullptr;
  if (!c || c->states_.empty()) return false;
  if (c->MutableState().hidden != hidden) d->modified_ = true;
  c->MutableState().hidden = hidden;
  // Repaints even when nothing changed; only a real change marks the document modified.
  d->GraphicsRedraw();
  return true;
}

bool UserClearSelection(const std::shared_ptr<ModelDoc>& doc) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  if (!d) return false;
  // Succeeds without an event, so sinks are not told of a change that did not happen.
  if (d->selection_->items_.empty()) return true;
  d->selection_->items_.clear();
  d->events_.Fire(5);
  return true;
}

bool NotifyApplicationClosing(const std::shared_ptr<Application>& app) {
  auto a = std::dynamic_pointer_cast<AppImpl>(app);
  if (!a) return false;
  a->events_.Fire(3);
  return true;
}

bool SetViewHost(const std::shared_ptr<Application>& app, ViewHost host) {
  // The host is assigned into the object the open documents already share, not put in its place,
  // so that they see the new one as well. The factory of SetTabWindowFactory works the same way.
  auto a = std::dynamic_pointer_cast<AppImpl>(app);
  if (!a) return false;
  *a->view_host_ = std::move(host);
  return true;
}

bool UserMoveComponent(const std::shared_ptr<ModelDoc>& doc, const std::string& path, const Placement& placement) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  auto c = d ? d->FindComponent(!path.empty() && path[0] == '/' ? path.substr(1) : path) : nullptr;
  // SetPlacement refuses an invalid placement before anything here has changed.
  if (!c || !c->SetPlacement(placement)) return false;
  d->modified_ = true;
  EventArg moved;
  moved.object = c;
  // The sinks hear 35 with the component when it already stands in its new place, and before the
  // rebuild.
  d->events_.Fire(35, {moved});
  d->Rebuilt();
  return true;
}

bool Rebuild(const std::shared_ptr<ModelDoc>& doc) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  if (!d) return false;
  d->Rebuilt();
  return true;
}

std::int64_t RebuildCount(const std::shared_ptr<ModelDoc>& doc) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  // A stamp of 1 counts as no rebuild.
  return d ? d->stamp_ - 1 : 0;
}

bool RepaintView(const std::shared_ptr<ModelDoc>& doc, const void* gl_context) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  if (!d || !d->view_) return false;
  // The local copy keeps the view alive through the event, even if a sink closes the document. The
  // repaint is counted with or without a GL context.
  auto view = d->view_;
  ++view->redraws_;
  if (gl_context) view->events_.Fire(5);
  return true;
}

bool SetAddinUnloader(const std::shared_ptr<Application>& app, AddinUnloader unloader) {
  auto a = std::dynamic_pointer_cast<AppImpl>(app);
  if (!a) return false;
  // Held by the application alone, unlike the view host and the tab factory, because the documents
  // do not use it.
  a->unloader_ = std::move(unloader);
  return true;
}

bool SetTabWindowFactory(const std::shared_ptr<Application>& app, TabWindowFactory factory) {
  auto a = std::dynamic_pointer_cast<AppImpl>(app);
  if (!a) return false;
  *a->tab_windows_ = std::move(factory);
  return true;
}

}  // namespace tvk::cad
