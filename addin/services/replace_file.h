// A study file written beside its place and put there only once complete.
#pragma once

#include "platform/files/replacing_file.h"

namespace torvik_10102006 {

using CReplacingFile = tvk::ReplacingFile;

}  // namespace torvik_10102006
