// The offer of mates found from contact: the findings without hidden components, the user's
// choice, and the chosen mates added to the assembly.
#include "addin/cad/contact_mate_offer.h"

#include <algorithm>

#include "platform/cad/memory_model.h"

namespace torvik_10102006 {

namespace {

ContactMateChooser& Chooser()
{
  static ContactMateChooser chooser;
  return chooser;
}

// The component of an entity named "Bati-1#hole_a".
std::string ComponentOf(const std::string& entity) { return entity.substr(0, entity.find('#')); }

bool IsHidden(const std::shared_ptr<tvk::cad::ModelDoc>& doc, const std::string& component)
{
  const auto found = tvk::cad::FindComponentByPath(doc, component);
  return found != nullptr && found->IsHidden();
}

// The findings with every mate and contact of a hidden component left out.
tvk::cad::ContactFindings WithoutHidden(const std::shared_ptr<tvk::cad::ModelDoc>& doc, tvk::cad::ContactFindings found)
{
  std::erase_if(found.mates, [&](const tvk::cad::ContactMate& m) {
    return IsHidden(doc, ComponentOf(m.entities[0])) || IsHidden(doc, ComponentOf(m.entities[1]));
  });
  std::erase_if(found.unrecognised, [&](const tvk::cad::UnrecognisedContact& c) {
    return IsHidden(doc, c.components[0]) || IsHidden(doc, c.components[1]);
  });
  return found;
}

}  // namespace

void SetContactMateChooser(ContactMateChooser chooser) { Chooser() = std::move(chooser); }

ContactOffer OfferContactMates(const std::shared_ptr<tvk::cad::ModelDoc>& doc, bool withHidden, std::string* why)
{
  if (doc == nullptr || !Chooser() || tvk::cad::DocumentHasMates(doc)) return ContactOffer::kNotOffered;
  tvk::cad::ContactFindings found = tvk::cad::FindContactMates(doc);
  if (!withHidden) found = WithoutHidden(doc, std::move(found));
  std::vector<bool> ticked(found.mates.size(), true);
  if (!Chooser()(found, ticked)) return ContactOffer::kCancelled;
  std::vector<tvk::cad::ContactMate> chosen;
  for (std::size_t i = 0; i < found.mates.size() && i < ticked.size(); ++i) {
    if (ticked[i]) chosen.push_back(found.mates[i]);
  }
  if (chosen.empty()) return ContactOffer::kAdded;
  return tvk::cad::AddMates(doc, tvk::cad::ContactMateDefinitions(chosen), why) ? ContactOffer::kAdded
                                                                                 : ContactOffer::kFailed;
}

}  // namespace torvik_10102006
