/*
 * Checks the camera's geometry without drawing: which boxes its view volume meets, and how points
 * travel between world and screen. The culling tests turn camera settings and an aspect ratio into
 * planes and test a box against them. The conversion tests go from world to screen and back
 * through the same camera and picture size, which must match in both directions. World space is
 * left-handed with +Z ahead, and screen points count pixels from the bottom left with the distance
 * in z.
 */
#include "engine/render/camera_math.h"

#include <gtest/gtest.h>

namespace ic {
namespace {

// One row of the table. The size is the full edge length, not half of it, so a box of size 1 at x
// = 6 spans 5.5 to 6.5.
struct FrustumCase {
    const char* name;
    bool orthographic;
    Vec3 centre;
    Vec3 size;
    bool expected;
};

class FrustumTest : public ::testing::TestWithParam<FrustumCase> {};

// Camera at the origin looking along +Z, 60 degrees vertical, square aspect,
// near 0.3 and far 100; the orthographic variant has a half height of 5.
TEST_P(FrustumTest, BoxAgainstCameraFrustum) {
    const FrustumCase& c = GetParam();
    CameraParams cam;
    cam.orthographic = c.orthographic;
    cam.fieldOfView = 60;
    cam.orthographicSize = 5;
    cam.nearClip = 0.3f;
    cam.farClip = 100;
    FrustumPlanes planes = CalculateFrustumPlanes(cam, 1.0f);
    // A box counts as visible when any part of it is inside, not just its centre. For "touching
    // right edge" the near face at z = 9.5 starts at x = 5.5, just outside the half width of 5.48,
    // but at z = 10.5 the half width is 6.06, so the box is cut. With its centre at x = 7 it
    // starts at 6.5 and misses.
    EXPECT_EQ(TestPlanesAABB(planes, Bounds::FromCenterSize(c.centre, c.size)), c.expected) << c.name;
}

// At z = 10 the perspective half width is tan(30°) * 10 = 5.77 m.
INSTANTIATE_TEST_SUITE_P(
    Table, FrustumTest,
    ::testing::Values(FrustumCase{"ahead", false, {0, 0, 10}, {1, 1, 1}, true},
                      FrustumCase{"behind", false, {0, 0, -10}, {1, 1, 1}, false},
                      FrustumCase{"beyond far", false, {0, 0, 200}, {1, 1, 1}, false},
                      FrustumCase{"straddles far", false, {0, 0, 100.2f}, {1, 1, 1}, true},
                      FrustumCase{"straddles near", false, {0, 0, 0.2f}, {0.4f, 0.4f, 0.4f}, true},
                      FrustumCase{"just outside right", false, {7, 0, 10}, {1, 1, 1}, false},
                      FrustumCase{"touching right edge", false, {6, 0, 10}, {1, 1, 1}, true},
                      FrustumCase{"outside left", false, {-7, 0, 10}, {1, 1, 1}, false},
                      FrustumCase{"above", false, {0, 7, 10}, {1, 1, 1}, false},
                      FrustumCase{"surrounds camera", false, {0, 0, 0}, {50, 50, 50}, true},
                      FrustumCase{"ortho inside", true, {0, 4.6f, 10}, {1, 1, 1}, true},
                      FrustumCase{"ortho above", true, {0, 6, 10}, {1, 1, 1}, false},
                      FrustumCase{"ortho right edge", true, {5.2f, 0, 50}, {1, 1, 1}, true},
                      FrustumCase{"ortho behind", true, {0, 0, -1}, {1, 1, 1}, false}),
    [](const ::testing::TestParamInfo<FrustumCase>& param) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique within the suite: "beyond far" becomes "beyond_far". The cast matters because
        // isalnum is undefined for negative char values.
        std::string n = param.param.name;
        for (auto& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(CameraMath, FrustumFollowsCameraRotation) {
    CameraParams cam;
    cam.rotation = AngleAxis(90, axis::kUp); // now looking along +X
    FrustumPlanes planes = CalculateFrustumPlanes(cam, 16.0f / 9.0f);
    EXPECT_TRUE(TestPlanesAABB(planes, Bounds::FromCenterSize({10, 0, 0}, Vec3(1))));
    // This box would be straight ahead of an unrotated camera; now it lies off to the side.
    EXPECT_FALSE(TestPlanesAABB(planes, Bounds::FromCenterSize({0, 0, 10}, Vec3(1))));
}

TEST(CameraMath, WorldToScreenAndBack) {
    CameraParams cam;
    cam.position = {1, 2, -5};
    cam.rotation = EulerToQuat({10, 20, 0});
    const int w = 800, h = 600;
    // A point straight ahead lands in the middle at its distance.
    Vec3 ahead = cam.position + cam.rotation * Vec3(0, 0, 7);
    // The middle of 800 x 600 is (400, 300). The z is measured along the camera's forward axis, in
    // world units.
    Vec3 s = WorldToScreenPoint(cam, w, h, ahead);
    EXPECT_NEAR(s.x, 400, 0.01);
    EXPECT_NEAR(s.y, 300, 0.01);
    EXPECT_NEAR(s.z, 7, 1e-3);
    // Right of the camera is right on the screen, up is up (origin bottom-left).
    Vec3 right = WorldToScreenPoint(cam, w, h, ahead + cam.rotation * Vec3(1, 0, 0));
    Vec3 up = WorldToScreenPoint(cam, w, h, ahead + cam.rotation * Vec3(0, 1, 0));
    EXPECT_GT(right.x, s.x);
    EXPECT_GT(up.y, s.y);
    // A ray through a screen point passes through the world point that projects there.
    Vec3 p{3, 1, 4};
    Vec3 sp = WorldToScreenPoint(cam, w, h, p);
    Ray ray = ScreenPointToRay(cam, w, h, {sp.x, sp.y});
    Vec3 toP = p - ray.origin;
    // The cross product vanishes for opposite directions as well as equal ones, so the dot product
    // below rules out a ray that points backwards.
    EXPECT_NEAR(glm::length(glm::cross(ray.direction, glm::normalize(toP))), 0, 1e-3);
    EXPECT_GT(glm::dot(ray.direction, toP), 0);
    // The z from the projection must be passed back in, as x and y alone only fix a ray.
    EXPECT_NEAR(glm::length(ScreenToWorldPoint(cam, w, h, sp) - p), 0, 1e-3);
}

TEST(CameraMath, ViewportRectMapsScreenPoints) {
    CameraParams cam;
    cam.viewport = {0.5f, 0, 0.5f, 1}; // right half
    // The viewport is given in fractions of the picture: x = 0.5 * 1000 = 500 and width 500. The
    // view's centre is then 500 + 250 = 750, so screen points count from the whole picture's
    // corner, not the viewport's.
    Rect px = cam.PixelRect(1000, 500);
    EXPECT_EQ(px, (Rect{500, 0, 500, 500}));
    Vec3 s = WorldToScreenPoint(cam, 1000, 500, {0, 0, 10});
    EXPECT_NEAR(s.x, 750, 0.01);
    EXPECT_NEAR(s.y, 250, 0.01);
}

TEST(CameraMath, OrthographicRayIsParallelToForward) {
    CameraParams cam;
    cam.orthographic = true;
    cam.orthographicSize = 5;
    // A square picture with a half height of 5 is also 5 to each side. Opposite corners therefore
    // start 10 m apart in x and y, with the same direction.
    Ray a = ScreenPointToRay(cam, 100, 100, {0, 0});
    Ray b = ScreenPointToRay(cam, 100, 100, {100, 100});
    EXPECT_NEAR(a.direction.z, 1, 1e-4);
    EXPECT_NEAR(b.direction.z, 1, 1e-4);
    EXPECT_NEAR(a.origin.x, -5, 1e-3);
    EXPECT_NEAR(b.origin.y, 5, 1e-3);
}

TEST(Bounds, TransformedAndDistance) {
    Bounds b = Bounds::FromCenterSize({0, 0, 0}, {2, 2, 2});
    Bounds r = b.Transformed(TRS({10, 0, 0}, AngleAxis(45, axis::kUp), Vec3(1)));
    EXPECT_NEAR(r.Center().x, 10, 1e-5);
    // The result is again axis-aligned and must enclose the turned box: its half width grows to
    // cos 45° + sin 45° = 1.414, while the height along the turning axis stays 1.
    EXPECT_NEAR(r.Extents().x, std::sqrt(2.0f), 1e-4);
    EXPECT_NEAR(r.Extents().y, 1, 1e-5);
    EXPECT_FLOAT_EQ(b.SqrDistance({0, 0.5f, 0}), 0);
    // The nearest face is at x = 1, so the gap is 3 and its square 9; a point inside, as above,
    // has distance 0.
    EXPECT_FLOAT_EQ(b.SqrDistance({4, 0, 0}), 9);
}

} // namespace
} // namespace ic
