// A small text description of a mechanism's graph: one element a line, "part NAME",
// "link NAME PART1 PART2", "load NAME PART1 [PART2]"; blank lines and lines opening with '#'
// are skipped. Names are single words (UTF-8). Links and loads are numbered in their order
// in the file, as the add-in numbers its collections.
#pragma once

#include "graph/rerero.h"

#include <deque>
#include <string>

namespace rerero {

struct Description {
  std::deque<CPartGraf> parts;
  std::deque<CLinkGraf> links;
  std::deque<CLoadGraf> loads;
};

/// Reads a description; false with a message naming the line when a line is malformed.
bool ParseDescription(const std::string& text, Description& out, std::string& error);
/// Reads a description file; false with a message naming the file when it is missing, not a
/// readable file, empty, malformed or describes no part.
bool ReadDescription(const std::string& path, Description& out, std::string& error);

/// Fills a window: InitMecanisme, every part, link and load, EvalueMecanisme.
void FillWindow(void* handle, Description& description);

}  // namespace rerero
