// Helpers of the CAD stand-in's tests: the example assemblies and small files as text.
#pragma once

#include <memory>
#include <string>

#include "platform/cad/interfaces.h"
#include "platform/cad/memory_model.h"

namespace tvk_cad_test {

/// Path of an example assembly ("four-bar" gives examples/assemblies/four-bar.tvkasm).
std::string ExamplePath(const std::string& name);
std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

/// Opens an example in a new application; fails the test when it cannot.
std::shared_ptr<tvk::cad::ModelDoc> OpenExample(const std::shared_ptr<tvk::cad::Application>& app,
                                                const std::string& name);

/// A small valid assembly: parts Bar and Pin, components A-1 and B-1 (bars, B-1 on top of
/// A-1) and a sub-assembly Sub-1 holding Pin-3; two mates.
std::string SmallAssembly();

/// Replaces the first occurrence of `from` by `to`; fails the test when absent.
std::string Replace(std::string text, const std::string& from, const std::string& to);

}  // namespace tvk_cad_test
