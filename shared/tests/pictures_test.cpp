// The picture set: every number of every program draws a picture of its size, numbers of one
// program are not another's, buttons take their icons and hand cursor, the animation plays.
#include "shared/pictures/pictures.h"

#include "shared/controls/buttonst.h"

#include "platform/tests/qt_test_app.h"

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using pictures::PictureKind;
using pictures::PictureOwner;

constexpr PictureOwner kCurvano = PictureOwner::Curvano;
constexpr PictureOwner kRerero = PictureOwner::Rerero;
constexpr PictureOwner kParlux = PictureOwner::Parlux;
constexpr PictureOwner kKinomat = PictureOwner::Kinomat;
constexpr PictureOwner kTorvik = PictureOwner::Torvik;

// How many pixels of the picture are drawn (not transparent).
int DrawnPixels(const QPixmap& pixmap)
{
  // The conversion gives each pixel a plain 8-bit alpha, whatever format the pixmap had, so partly
  // transparent pixels count as drawn as well.
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
  }
  return drawn;
}

// For an image list or an animation, size is that of one image and count says how many there are;
// the other kinds have a count of 1.
struct Expected {
  PictureOwner owner;
  int id;
  PictureKind kind;
  QSize size;
  int count;
};

// The numbers the windows use, with their kind and size.
const Expected kExpected[] = {
    {kCurvano, 128, PictureKind::Icon, {32, 32}, 1},       {kCurvano, 240, PictureKind::Bitmap, {64, 64}, 1},
    {kCurvano, 143, PictureKind::Cursor, {32, 32}, 1},     {kCurvano, 172, PictureKind::Icon, {32, 32}, 1},
    {kCurvano, 185, PictureKind::Icon, {32, 32}, 1},       {kCurvano, 192, PictureKind::Icon, {32, 32}, 1},
    {kCurvano, 199, PictureKind::Bitmap, {96, 16}, 1},     {kCurvano, 215, PictureKind::Bitmap, {16, 16}, 1},
    {kRerero, 118, PictureKind::Icon, {32, 32}, 1},        {kRerero, 108, PictureKind::Icon, {32, 32}, 1},
    {kRerero, 115, PictureKind::Cursor, {32, 32}, 1},      {kRerero, 116, PictureKind::Cursor, {32, 32}, 1},
    {kParlux, 128, PictureKind::Icon, {32, 32}, 1},        {kParlux, 144, PictureKind::Icon, {32, 32}, 1},
    {kParlux, 140, PictureKind::Cursor, {32, 32}, 1},      {kParlux, 129, PictureKind::ImageList, {16, 16}, 2},
    {kKinomat, 3039, PictureKind::Icon, {32, 32}, 1},      {kKinomat, 3047, PictureKind::Icon, {32, 32}, 1},
    {kKinomat, 3057, PictureKind::Icon, {32, 32}, 1},      {kKinomat, 3061, PictureKind::Icon, {32, 32}, 1},
    {kKinomat, 3060, PictureKind::Cursor, {32, 32}, 1},    {kKinomat, 3050, PictureKind::ImageList, {16, 16}, 9},
    {kKinomat, 205, PictureKind::Bitmap, {1, 12}, 1},      {kKinomat, 206, PictureKind::Bitmap, {15, 12}, 1},
    {kKinomat, 3055, PictureKind::Icon, {32, 32}, 1},      {kKinomat, 3054, PictureKind::Icon, {32, 32}, 1},
    {kTorvik, 18164, PictureKind::Icon, {32, 32}, 1},      {kTorvik, 17848, PictureKind::Cursor, {32, 32}, 1},
    {kTorvik, 18168, PictureKind::Bitmap, {16, 18}, 1},    {kTorvik, 17873, PictureKind::Icon, {32, 32}, 1},
    {kTorvik, 17876, PictureKind::Icon, {32, 32}, 1},      {kTorvik, 18167, PictureKind::Icon, {32, 32}, 1},
    {kTorvik, 17883, PictureKind::Icon, {32, 32}, 1},      {kTorvik, 17884, PictureKind::Icon, {32, 32}, 1},
    {kTorvik, 17978, PictureKind::Bitmap, {148, 44}, 1},   {kTorvik, 17923, PictureKind::Bitmap, {240, 120}, 1},   {kTorvik, 18190, PictureKind::Icon, {32, 32}, 1},
    {kTorvik, 18218, PictureKind::Icon, {32, 32}, 1},      {kTorvik, 18194, PictureKind::Icon, {32, 32}, 1},
    {kTorvik, 17895, PictureKind::Icon, {32, 32}, 1},      {kTorvik, 18122, PictureKind::ImageList, {16, 16}, 12},
    {kTorvik, 17909, PictureKind::Icon, {32, 32}, 1},      {kTorvik, 17908, PictureKind::Icon, {32, 32}, 1},
    {kTorvik, 17913, PictureKind::Animation, {32, 32}, 8}, {kTorvik, 134, PictureKind::ImageList, {24, 15}, 2},
    {kTorvik, 17769, PictureKind::ImageList, {16, 16}, 165}, {kTorvik, 17949, PictureKind::ImageList, {65, 42}, 22},
    {kTorvik, 17817, PictureKind::ImageList, {62, 38}, 15},  {kTorvik, 17929, PictureKind::Bitmap, {120, 60}, 1},
    {kTorvik, 17931, PictureKind::Bitmap, {120, 60}, 1},
    {PictureOwner::Stavelo, 149, PictureKind::Animation, {64, 64}, 12},
    {PictureOwner::Stavelo, 4000, PictureKind::Animation, {64, 64}, 12},
    {PictureOwner::Stavelo, 4001, PictureKind::Animation, {64, 64}, 12},
    {PictureOwner::Stavelo, 4002, PictureKind::Animation, {64, 64}, 12},
};

// This test reads only the table's entries and draws nothing. The assertion on the pointer ends
// the test at the first number not found, because the lines after it read through that pointer.
TEST(PictureSet, EveryNumberTheWindowsUseIsInTheTableWithItsKindAndSize)
{
  for (const Expected& expected : kExpected) {
    SCOPED_TRACE(std::string(pictures::OwnerName(expected.owner)) + " " + std::to_string(expected.id));
    const pictures::PictureInfo* info = pictures::FindPicture(expected.owner, expected.id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->kind, expected.kind);
    EXPECT_EQ(info->size, expected.size);
    EXPECT_EQ(info->count, expected.count);
  }
}

// Unlike the test before it, this one walks the table itself, so an entry added there is checked
// without being listed here. Each entry is drawn whole first, then fetched again in the way its
// kind is used.
TEST(PictureSet, EveryPictureOfTheTableIsDrawnAtItsSize)
{
  std::set<std::pair<PictureOwner, int>> seen;
  for (const pictures::PictureInfo& info : pictures::PictureTable()) {
    SCOPED_TRACE(std::string(pictures::OwnerName(info.owner)) + " " + std::to_string(info.id));
    // The key is the pair of program and number, so one number may serve two programs but not
    // appear twice in one.
    EXPECT_TRUE(seen.insert({info.owner, info.id}).second) << "the number is twice in its program's table";
    EXPECT_NE(std::string(info.meaning), "");
    const QPixmap picture = pictures::Bitmap(info.owner, info.id);
    ASSERT_FALSE(picture.isNull());
    // Bitmap gives an image list as one strip, its images side by side: 9 images of 16 by 16 make
    // 144 by 16. An animation comes back at the size of a single frame.
    const QSize whole = info.kind == PictureKind::ImageList
                            ? QSize(info.size.width() * info.count, info.size.height())
                            : info.size;
    EXPECT_EQ(picture.size(), whole);
    EXPECT_GT(DrawnPixels(picture), 0);
    // Drawn without the window system, the same picture.
    EXPECT_EQ(pictures::BitmapImage(info.owner, info.id).convertToFormat(QImage::Format_ARGB32),
              picture.toImage().convertToFormat(QImage::Format_ARGB32));
    switch (info.kind) {
      case PictureKind::Icon: {
        const QIcon icon = pictures::Icon(info.owner, info.id);
        ASSERT_FALSE(icon.isNull());
        // The threshold is one twelfth of the square in whole numbers: at 16 more than 21 pixels
        // must be drawn, at 32 more than 85.
        for (int size : {16, 32}) {
          const QPixmap pixmap = icon.pixmap(size, size);
          EXPECT_EQ(pixmap.size(), QSize(size, size));
          // A glyph fills a fair share of its square, at either size.
          EXPECT_GT(DrawnPixels(pixmap), size * size / 12) << size;
        }
        break;
      }
      case PictureKind::ImageList: {
        const QList<QPixmap> images = pictures::ImageList(info.owner, info.id);
        ASSERT_EQ(images.size(), info.count);
        for (int i = 0; i < images.size(); ++i) {
          EXPECT_EQ(images[i].size(), info.size);
          // The tree's overlay 123 marks the plain state: it adds nothing to the picture.
          const bool plainOverlay = info.owner == kTorvik && info.id == 17769 && i == 123;
          // The comparison works both ways: an ordinary image must have at least one drawn pixel,
          // and the plain overlay must have none.
          EXPECT_EQ(DrawnPixels(images[i]) > 0, !plainOverlay) << i;
        }
        break;
      }
      case PictureKind::Animation:
        EXPECT_EQ(pictures::AnimationFrames(info.owner, info.id).size(), info.count);
        // The interval has to be positive for the playing test at the end, which waits for a
        // multiple of it.
        EXPECT_GT(pictures::AnimationInterval(info.owner, info.id), 0);
        break;
      case PictureKind::Cursor: EXPECT_TRUE(pictures::IsCursor(info.owner, info.id)); break;
      // A bitmap is not offered as an icon, even though its number is known.
      case PictureKind::Bitmap: EXPECT_TRUE(pictures::Icon(info.owner, info.id).isNull()); break;
    }
  }
}

// The pixels of an image as a comparable list.
std::vector<QRgb> Pixels(const QPixmap& pixmap)
{
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  std::vector<QRgb> pixels;
  // Pixels are taken row by row, so the same index means the same position in two images of equal
  // size. The list itself does not carry the width or height.
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) pixels.push_back(image.pixel(x, y));
  }
  return pixels;
}

TEST(PictureSet, TheTreeImagesAndTheKindBarsShowEveryKindApart)
{
  // Every image of the tree is its own (normal, selected and expanded images of a kind too),
  // and so is every button of the two kind bars.
  for (const auto& [id, count] : {std::pair{17769, 165}, std::pair{17949, 22}, std::pair{17817, 15}}) {
    const QList<QPixmap> images = pictures::ImageList(kTorvik, id);
    ASSERT_EQ(images.size(), count) << id;
    // Equal pixel lists collapse into one entry of the set, so a single pair of identical images
    // makes its size fall below the count.
    std::set<std::vector<QRgb>> distinct;
    for (const QPixmap& image : images) distinct.insert(Pixels(image));
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(count)) << id;
  }
  // The overlays error (124), friction (125) and locked (163) stay in the lower right part of
  // the image, where they leave the object's drawing readable.
  const QList<QPixmap> tree = pictures::ImageList(kTorvik, 17769);
  // The loop above has already asserted 165 images in this list, which keeps index 163 in range.
  // An overlay may draw only where x is at least 7 and y at least 6, an area of 9 by 10 pixels,
  // and must fill more than 20 of those 90.
  for (int overlay : {124, 125, 163}) {
    const QImage image = tree[overlay].toImage().convertToFormat(QImage::Format_ARGB32);
    int outside = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) outside += (x < 7 || y < 6) && qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    EXPECT_EQ(outside, 0) << overlay;
    EXPECT_GT(DrawnPixels(tree[overlay]), 20) << overlay;
  }
  // A kind bar's button shows the kind's tree drawing, twice as large: the pivot of the link
  // bar (button 7) is the tree's pivot (image 33), the fixed force of the load bar (button 0)
  // the tree's image 48.
  const auto shrunk = [](const QPixmap& cell) {
    // The middle 32 by 32 pixels are cut out of the button's cell, then halved to the 16 by 16 of
    // a tree image. For a cell of 65 by 42 the cut starts at (16, 5), for one of 62 by 38 at (15,
    // 3).
    const QImage centre = cell.toImage().copy((cell.width() - 32) / 2, (cell.height() - 32) / 2, 32, 32);
    return QPixmap::fromImage(centre.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  };
  // Only the outlines are compared: alpha divided by 128 is 0 or 1, so a pixel counts when one
  // image is at least half opaque there and the other is not. Colours play no part. Both arguments
  // must have the same number of pixels, since the loop runs over the first and indexes the
  // second.
  const auto difference = [](const QPixmap& a, const QPixmap& b) {
    const std::vector<QRgb> pa = Pixels(a), pb = Pixels(b);
    int differing = 0;
    for (std::size_t i = 0; i < pa.size(); ++i) differing += qAlpha(pa[i]) / 128 != qAlpha(pb[i]) / 128 ? 1 : 0;
    return differing;
  };
  const QPixmap pivot = shrunk(pictures::ImageList(kTorvik, 17949)[7]);
  // Smooth scaling blurs the edges, so an exact match cannot be expected. The check is relative
  // instead: the shrunk button must be nearer to its own tree image than to another one.
  EXPECT_LT(difference(pivot, tree[33]), difference(pivot, tree[36]));
  const QPixmap force = shrunk(pictures::ImageList(kTorvik, 17817)[0]);
  EXPECT_LT(difference(force, tree[48]), difference(force, tree[66]));
}

// Several of these numbers do exist, but for another program: 18164 and 17848 are Torvik's, 128
// belongs to Curvano and Parlux. A lookup must therefore use the owner as well as the number. What
// is not found comes back as a null or empty value, or as the arrow in the case of a cursor.
TEST(PictureSet, UnknownNumbersAndOtherKindsGiveNothing)
{
  const std::pair<PictureOwner, int> unknown[] = {
      {kCurvano, 0}, {kCurvano, 18164}, {kRerero, 128}, {kParlux, 17848}, {kKinomat, 128}, {kTorvik, 128}, {kTorvik, -1}};
  for (const auto& [owner, id] : unknown) {
    SCOPED_TRACE(std::string(pictures::OwnerName(owner)) + " " + std::to_string(id));
    EXPECT_EQ(pictures::FindPicture(owner, id), nullptr);
    EXPECT_TRUE(pictures::Icon(owner, id).isNull());
    EXPECT_TRUE(pictures::Bitmap(owner, id).isNull());
    EXPECT_FALSE(pictures::IsCursor(owner, id));
    EXPECT_EQ(pictures::Cursor(owner, id).shape(), Qt::ArrowCursor);
  }
  // A number of another kind: no icon of a bitmap, no frames of an icon, no images of a cursor.
  EXPECT_TRUE(pictures::Icon(kTorvik, 17978).isNull());
  // These numbers are in Torvik's table, so it is the kind that makes the calls come back empty:
  // 18164 is an icon and 17848 a cursor.
  EXPECT_TRUE(pictures::AnimationFrames(kTorvik, 18164).isEmpty());
  EXPECT_TRUE(pictures::ImageList(kTorvik, 17848).isEmpty());
  EXPECT_EQ(pictures::Cursor(kTorvik, 18164).shape(), Qt::ArrowCursor);
}

TEST(PictureSet, OneNumberOfTwoProgramsIsTwoPictures)
{
  const QImage curvano = pictures::Bitmap(kCurvano, 128).toImage();
  const QImage parlux = pictures::Bitmap(kParlux, 128).toImage();
  // A null image would differ from any drawn one and let the comparison below succeed without
  // showing anything, so the first picture is checked beforehand.
  ASSERT_FALSE(curvano.isNull());
  EXPECT_NE(curvano, parlux);
}

// The three numbers are the normal, pressed and disabled pictures of one button, the same that the
// button test below hands to SetButtonPicture in that order.
TEST(PictureSet, TheStatesOfAButtonDifferAndTheDisabledOneIsGrey)
{
  const QImage normal = pictures::Bitmap(kTorvik, 17897).toImage();
  const QImage pressed = pictures::Bitmap(kTorvik, 18033).toImage();
  const QImage disabled = pictures::Bitmap(kTorvik, 18034).toImage();
  EXPECT_NE(normal, pressed);
  EXPECT_NE(normal, disabled);
  // One pixel is sampled from the disabled picture. Grey means equal red, green and blue, so two
  // comparisons are enough.
  const QColor centre = disabled.pixelColor(14, 16);
  EXPECT_EQ(centre.red(), centre.green());
  EXPECT_EQ(centre.green(), centre.blue());
}

// Each program has its own number for the hand, and HandCursorId must return just that number. The
// hand is Qt's standard pointing shape, whereas a cursor drawn from a picture reports BitmapCursor
// and brings its own hot spot.
TEST(PictureSet, CursorsAreTheHandForButtonsAndDrawnForTheGraph)
{
  for (const auto& [owner, id] : {std::pair{kTorvik, 17848}, std::pair{kKinomat, 3060}, std::pair{kCurvano, 143},
                                  std::pair{kRerero, 110}, std::pair{kParlux, 140}}) {
    EXPECT_EQ(pictures::HandCursorId(owner), id);
    EXPECT_EQ(pictures::Cursor(owner, id).shape(), Qt::PointingHandCursor);
    EXPECT_EQ(pictures::HandCursor(owner).shape(), Qt::PointingHandCursor);
  }
  const QCursor zoom = pictures::Cursor(kRerero, 115);
  EXPECT_EQ(zoom.shape(), Qt::BitmapCursor);
  EXPECT_EQ(zoom.hotSpot(), QPoint(12, 12));
  EXPECT_FALSE(zoom.pixmap().isNull());
  // The hot spot (16, 16) is the middle of the 32 by 32 picture; that of the zoom cursor above,
  // (12, 12), lies nearer the upper left.
  EXPECT_EQ(pictures::Cursor(kRerero, 116).hotSpot(), QPoint(16, 16));
}

// Setting the pictures leaves the cursor alone: it stays the arrow until SetBtnCursor is called.
// After that the shown icon follows the button's state, going from normal to checked to disabled.
TEST(PictureSet, AButtonTakesItsThreeIconsAndKeepsItsCursor)
{
  CButtonST button;
  ASSERT_TRUE(pictures::SetButtonPicture(&button, kTorvik, 17897, 18033, 18034));
  EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
  button.SetBtnCursor(pictures::HandCursor(kTorvik));
  EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
  // The icon is read from the button anew at each call, so the same lambda shows what the latest
  // change of state did.
  const auto shown = [&] { return button.icon().pixmap(32, 32).toImage(); };
  EXPECT_EQ(shown(), pictures::Bitmap(kTorvik, 17897).toImage());
  // A Qt button holds a checked state only if it is checkable, so this comes before SetCheck.
  button.setCheckable(true);
  button.SetCheck(1);
  EXPECT_EQ(shown(), pictures::Bitmap(kTorvik, 18033).toImage());
  // The button is still checked here, so the disabled picture must win over the pressed one.
  button.setEnabled(false);
  EXPECT_EQ(shown(), pictures::Bitmap(kTorvik, 18034).toImage());

  QPushButton plain;
  // An ordinary QPushButton is accepted too, and a single number is enough.
  EXPECT_TRUE(pictures::SetButtonPicture(&plain, kKinomat, 3047));
  EXPECT_FALSE(plain.icon().isNull());
  EXPECT_EQ(plain.cursor().shape(), Qt::ArrowCursor);
  // The number 17978 is a bitmap of Torvik and unknown to Kinomat, so the call reports failure. A
  // null button on the next line gives false as well.
  EXPECT_FALSE(pictures::SetButtonPicture(&plain, kKinomat, 17978));
  EXPECT_FALSE(pictures::SetButtonPicture(nullptr, kKinomat, 3047));
}

TEST(PictureSet, TheCollisionAnimationPlaysItsFramesInALoop)
{
  const QList<QPixmap> frames = pictures::AnimationFrames(kTorvik, 17913);
  ASSERT_EQ(frames.size(), 8);
  // If the first two frames were alike, a step of the animation would not show in the picture.
  EXPECT_NE(frames[0].toImage(), frames[1].toImage());

  pictures::CAnimatedPicture picture;
  // An icon's number is refused with false, and the same object can still be given a real
  // animation afterwards.
  EXPECT_FALSE(picture.SetAnimation(kTorvik, 18164));
  ASSERT_TRUE(picture.SetAnimation(kTorvik, 17913));
  EXPECT_EQ(picture.FrameCount(), 8);
  // The first frame is on show as soon as the animation is set, before Play is called.
  EXPECT_EQ(picture.pixmap().toImage(), frames[0].toImage());
  picture.Play();
  EXPECT_TRUE(picture.IsPlaying());
  // qWait keeps the event loop running, so the picture can advance meanwhile. Three intervals are
  // well short of the eight frames of a full loop, so the current frame should not be back at 0
  // when it is checked.
  QTest::qWait(pictures::AnimationInterval(kTorvik, 17913) * 3);
  EXPECT_GT(picture.CurrentFrame(), 0);
  EXPECT_EQ(picture.pixmap().toImage(), frames[picture.CurrentFrame()].toImage());
  picture.Stop();
  EXPECT_FALSE(picture.IsPlaying());
  // Stop also rewinds: the current frame is 0 again, not the one at which playing ended.
  EXPECT_EQ(picture.CurrentFrame(), 0);
}

}  // namespace
