// The frame a live window shows (Engine.nativeFramePixels): the renderer's
// own frame as 0xRRGGBB ints, rows from the top, called through Java as the
// window's engine thread calls it.
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdint>
#include <vector>

#include "stage/autorelease_pool.h"
#include "stage/director.h"
#include "stage/layer_color.h"
#include "stage/renderer.h"
#include "stage/scene.h"
#include "tests/support/jvm_env.h"

namespace {

// Frame and design share this size, so one design unit is one pixel and the tests can work out
// pixel indices from scene coordinates.
constexpr int kWidth = 720;
constexpr int kHeight = 1280;

class FramePixels : public pipa::test::JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        director = stage::Director::getInstance();
        director->setFrameSize(kWidth, kHeight);
        director->setDesignResolutionSize(kWidth, kHeight, stage::ResolutionPolicy::FixedHeight);
    }
    void TearDown() override {
        // The scene and its pooled objects go before the base class tears down its part, the
        // reverse of the order in SetUp.
        director->end();
        stage::AutoreleasePool::getInstance().drain();
        JvmTest::TearDown();
    }

    // Calls the native through Java; `pixels` gets what it wrote.
    bool framePixels(jsize length, std::vector<jint>& pixels) {
        jclass engine = env->FindClass("com/vantorel/stage/Engine");
        // The signature means one int array in and a boolean out.
        jmethodID method = env->GetStaticMethodID(engine, "nativeFramePixels", "([I)Z");
        jintArray array = env->NewIntArray(length);
        // A packed 0xRRGGBB value has a zero top byte and can't be -1, so an entry that is still
        // -1 was not written.
        pixels.assign(static_cast<size_t>(length), -1);
        env->SetIntArrayRegion(array, 0, length, pixels.data());
        const bool drawn = env->CallStaticBooleanMethod(engine, method, array);
        EXPECT_FALSE(env->ExceptionCheck());
        // Copied back even when the call returns false, so that a test can see that a refused call
        // left the array alone.
        env->GetIntArrayRegion(array, 0, length, pixels.data());
        env->DeleteLocalRef(array);
        env->DeleteLocalRef(engine);
        return drawn;
    }

    stage::Director* director = nullptr;
};

TEST_F(FramePixels, AreTheRenderersFrameAsRgbIntsRowsFromTheTop) {
    stage::Scene* scene = stage::Scene::create();
    // A red band along the bottom (y up in the scene) over a blue background.
    scene->addChild(stage::LayerColor::create(stage::Color4B(0, 0, 255, 255)));
    // Added second at the same z-order, the band draws over the blue and fills the lowest 100
    // rows, 1180 to 1279 counted from the top.
    scene->addChild(stage::LayerColor::create(stage::Color4B(255, 0, 0, 255), kWidth, 100));
    director->runWithScene(scene);
    director->mainLoop(0);

    std::vector<jint> pixels;
    ASSERT_TRUE(framePixels(kWidth * kHeight, pixels));
    EXPECT_EQ(pixels[0], 0x0000ff) << "the top left is blue";
    // The first pixel of the last row, index 1279 * 720 = 920880.
    EXPECT_EQ(pixels[static_cast<size_t>(kHeight - 1) * kWidth], 0xff0000) << "the bottom row is red";

    // Draws the same scene again on an opaque black ground as the reference for every pixel.
    stage::Renderer renderer = stage::Renderer::forDirector();
    renderer.clear(stage::Color4B(0, 0, 0, 255));
    renderer.render(scene);
    // Counting the differences gives one failure instead of up to 921600.
    size_t differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* p = &renderer.pixels()[4 * i];
        // Packs the renderer's first three bytes as red, green and blue; alpha is dropped.
        differing += pixels[i] != static_cast<jint>((p[0] << 16) | (p[1] << 8) | p[2]);
    }
    EXPECT_EQ(differing, 0u);
}

TEST_F(FramePixels, NothingIsWrittenWithoutAScreenOrIntoATooSmallArray) {
    std::vector<jint> pixels;
    EXPECT_FALSE(framePixels(kWidth * kHeight, pixels)) << "no scene runs yet";
    EXPECT_EQ(pixels[0], -1);

    director->runWithScene(stage::Scene::create());
    director->mainLoop(0);
    // One int too few refuses the whole frame; the part that would fit is not written either.
    EXPECT_FALSE(framePixels(kWidth * kHeight - 1, pixels));
    EXPECT_EQ(pixels[0], -1);
    EXPECT_TRUE(framePixels(kWidth * kHeight, pixels));
    EXPECT_EQ(pixels[0], 0x000000) << "an empty scene is black";
}

}  // namespace
