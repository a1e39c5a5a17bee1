// The private window messages between the numeric controls and their owners: the shared
// control message, under the calculation window's names.
#pragma once

#include "shared/controls/control_message.h"

namespace kinomat {

using tvk::CControlMessage;
using tvk::PostControlMessage;
using tvk::SendControlMessage;

}  // namespace kinomat
