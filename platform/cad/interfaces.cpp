// Out-of-line destructors: the key functions that give every interface one type identity,
// shared by a host and the add-ins it loads.
#include "platform/cad/interfaces.h"

namespace tvk::cad {

// Supplies the behaviour an implementation inherits for the calls it may leave out. Those defaults
// either refuse with false, answer an empty list, or forward to a pure virtual that the concrete
// class must define. Nothing here keeps state, so a refused call leaves the object unchanged.
Object::~Object() = default;
Application::~Application() = default;

// Drops both image paths, so the identifier, or 0 on failure, is whatever AddToolbar answers; a
// frame that shows images has to override this.
int Application::AddToolbarWithBitmaps(const std::string& module, const std::string& title, const std::string&,
                                       const std::string&, int position, int doc_type_mask) {
  return AddToolbar(module, title, position, doc_type_mask);
}
ModelDoc::~ModelDoc() = default;
// Begin, point and end refuse alike, so an implementation that supports curves overrides the three
// together.
bool ModelDoc::InsertCurveFileBegin() { return false; }
bool ModelDoc::InsertCurveFilePoint(double, double, double) { return false; }
bool ModelDoc::InsertCurveFileEnd() { return false; }
bool ModelDoc::ActivateFeatureManagerTab(const std::shared_ptr<FeatureManagerTab>&) { return false; }
PartDoc::~PartDoc() = default;
AssemblyDoc::~AssemblyDoc() = default;
ModelView::~ModelView() = default;
FeatureManagerTab::~FeatureManagerTab() = default;
Configuration::~Configuration() = default;
Component::~Component() = default;
bool Component::SetHidden(bool) { return false; }
bool Component::SetMaterialValues(const Appearance&) { return false; }
bool Component::RemoveMaterialValues() { return false; }
Feature::~Feature() = default;
Mate::~Mate() = default;
MateEntity::~MateEntity() = default;
Entity::~Entity() = default;
Face::~Face() = default;
Surface::~Surface() = default;
Curve::~Curve() = default;
Edge::~Edge() = default;
Vertex::~Vertex() = default;
Body::~Body() = default;
ReferenceCurve::~ReferenceCurve() = default;
RefPlane::~RefPlane() = default;
RefAxis::~RefAxis() = default;
Sketch::~Sketch() = default;
SketchSegment::~SketchSegment() = default;
SketchPoint::~SketchPoint() = default;
SelectionMgr::~SelectionMgr() = default;
AttributeParameter::~AttributeParameter() = default;
Attribute::~Attribute() = default;
AttributeDef::~AttributeDef() = default;
Stream::~Stream() = default;
MassProperty::~MassProperty() = default;
MathUtility::~MathUtility() = default;
MathTransform::~MathTransform() = default;
MathPoint::~MathPoint() = default;
MathVector::~MathVector() = default;
EventSink::~EventSink() = default;
FrameContents::~FrameContents() = default;
EventSource::~EventSource() = default;

std::vector<FrameToolbar> FrameContents::Toolbars() const { return {}; }
// Empty means no image: callers check the size before reading the 40-byte header.
std::vector<std::uint8_t> ModelView::imageDib() { return {}; }
void AssemblyDoc::displayUpdate() { GraphicsRedraw(); }
bool Component::setTransform(const std::shared_ptr<MathTransform>& transform) {
  // The null test comes first because && stops there, before the transform is dereferenced.
  // SetPlacement then decides, so a rotation that is not orthonormal is refused here too.
  return transform && SetPlacement(transform->GetArrayData());
}

}  // namespace tvk::cad
