// Circular cams for mechanisms run from a file: a mechanism file cannot carry the cam contact
// callback a host gives with each cam joint, so vorta-run gives one: the cam surface is the
// cylinder of a circle named on the command line, and the joint is given again to the solver
// with the callback (modifie_liaison), its record read from the mechanism file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vorta64.h"

namespace vorta_run {

// --cam-circle NAME=CX,CY,CZ,R[,AX,AY,AZ]: the cam joint NAME's profile is the circle of
// radius R about the centre C (model coordinates, metres), its axis A (global z by default).
struct CamCircle {
  std::string joint;
  double centre[3] = {0, 0, 0};
  double axis[3] = {0, 0, 1};
  double radius = 0.0;
};

// The circle an option's value describes; empty when it is malformed (no name, a number
// missing or unreadable, a radius not positive, a null axis).
std::optional<CamCircle> parse_cam_circle(const std::string& text);

// The cam contact callback of the solver: the point of circle `reference` (an index into
// `set_cam_circles`'s list) nearest to the block's point, the unit vector from it to that
// point and their distance. 0 when the reference names no circle or the point is on the axis.
int32_t circle_cam_contact(int32_t reference, void* block);

// The circles the callback serves, the reference being the index in this list.
void set_cam_circles(const std::vector<CamCircle>& circles);

// The record of the cam joint named `joint` in the mechanism file (Windows-1252), with its
// number (1-based, file order) in `number`: kind, parts, frame and roller radius, the
// callback and reference set. Empty when the file has no cam joint of that name.
std::optional<liaison_struct> read_cam_record(const std::string& path, const std::string& joint,
                                              int32_t reference, int32_t& number);

}  // namespace vorta_run
