// Kinomat's own texts: the string table of the calculation window (French user texts by
// their resource identifiers).
#pragma once

#include "platform/texts/string_table.h"

#include <cstdint>
#include <string>

namespace kinomat {

/// Resource identifiers of the calculation window's texts.
enum TextId : std::uint32_t {
  IDS_UNIT_SECONDS = 2000,
  IDS_UNIT_POSITIONS = 2001,
  IDS_WARNINGS = 2014,
  IDS_CALCULATION_TIME = 2016,  ///< "%.3f": seconds
  IDS_LOAD_EVENTS = 2018,
  IDS_LAST_OPERATION_EVENTS = 2007,
  IDS_HYPER_TAB = 2077,
  IDS_CURVE_FILTER = 2062,  ///< the curve-file dialog's filter, "text|patterns|...||"
  IDS_BAD_SOLVER_HYPER = 2038,
  IDS_BAD_SOLVER_MOBILITY = 2050,
  IDS_DURATION_LABEL = 3001,
  IDS_COMMENT_LABEL = 3010,
  IDS_KIND_GEOMETRIC = 3064,  ///< first of the five study kind labels, in kind order
  IDS_CAPTION = 3100,
  IDS_KIND_LABEL = 3101,
  IDS_POSITIONS_LABEL = 3102,
  IDS_TIP_HELP = 3103,
  IDS_TIP_CLOSE = 3104,
  IDS_TIP_ANALYSIS = 3105,
  IDS_TIP_RUN = 3106,
  IDS_TIP_PAUSE = 3107,
  IDS_TIP_STOP = 3108,
  IDS_TIP_ANIMATION = 3109,
  IDS_MOTIONS_TAB = 3110,
};

/// The calculation window's string table.
const tvk::ResourceModule& Module();
/// Text id of the table; empty when it has none.
std::wstring Text(std::uint32_t id);

}  // namespace kinomat
