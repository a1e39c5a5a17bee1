// Mates offered from the parts' contacting faces to an assembly that holds none: the user
// ticks the mates found, and the ticked ones join the assembly before the construction reads them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cad/contact_mates.h"

namespace torvik_10102006 {

/// Shows the contacts found (mates, then unrecognised contacts; possibly none) and lets the
/// user tick the mates: `ticked` comes in all true, one per mate, and goes back as chosen.
/// False when the user cancels.
using ContactMateChooser = std::function<bool(const tvk::cad::ContactFindings& found, std::vector<bool>& ticked)>;

/// Installs the chooser the construction asks (the add-in's dialog); with none, nothing is
/// offered and the construction reads the document as it stands.
void SetContactMateChooser(ContactMateChooser chooser);

enum class ContactOffer {
  kNotOffered,  ///< the document holds mates already, or no chooser is installed
  kAdded,       ///< the ticked mates (possibly none) are in the document
  kCancelled,   ///< the user cancelled: nothing changed
  kFailed,      ///< the document refused the mates: nothing added, the reason in *why
};

/// For an assembly without mates: finds the contacts between its components (hidden ones left
/// out unless `withHidden`, as the construction leaves them), asks the chooser and adds the
/// ticked mates to the document as the user's mate command would (saved with it).
ContactOffer OfferContactMates(const std::shared_ptr<tvk::cad::ModelDoc>& doc, bool withHidden, std::string* why);

}  // namespace torvik_10102006
