// Test helper: the test's application draws with the fonts the tree pins
// (platform/ui/picture_font.h), whatever fonts the machine has; a font file that cannot be
// loaded fails the test with the file's name.
#pragma once

#include "platform/ui/picture_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvk_test {

inline void PinPictureFont(
    const std::vector<tvk::ui::PictureFontFile>& files = tvk::ui::PictureFontFiles())
{
    const std::string error = tvk::ui::PinPictureFont(files);
    if (!error.empty()) ADD_FAILURE() << error;
}

}  // namespace tvk_test
