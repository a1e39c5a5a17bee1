// The pictures of the mechanism tree's image strip as Qt images, shared by the tree and the
// dialogs that list model objects with their icons.
#pragma once

#include <QImage>

namespace torvik_10102006 {

struct CTvkImageList;

/// The icon manager's image list (magenta mask), built once.
const CTvkImageList& TreeImageList();
/// One 16 x 16 picture of the list, its mask colour transparent; null out of the list.
QImage TreeImage(int index);

}  // namespace torvik_10102006
