/*
 * Checks the generated pictures against the catalogue that describes them. The fixture keeps the
 * build's asset folders on the search paths during each test, and the loading tests fetch pictures
 * by bare name through the texture cache. The first test ties the catalogued sizes to the real
 * files, which lets the later size test read the catalogue alone. The glyph naming and caption
 * tests look only at names and texts and load no picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "stage/autorelease_pool.h"
#include "stage/file_utils.h"
#include "stage/texture.h"
#include "tests/stage/stage_fixtures.h"
#include "tools/assetgen/picture_catalog.h"

namespace {

// The generated pictures, found the way the app finds them: through its
// search paths under the build's asset folder.
class Assets : public ::testing::Test {
protected:
    pipa::test::SearchPathsScope paths{std::string(PIPA_BINARY_DIR) + "/assets",
                                       pipa::assets::searchPathFolders()};
};

TEST_F(Assets, EveryCataloguedPictureLoadsAtItsSize) {
    std::set<std::string> names;
    for (const pipa::assets::Picture& p : pipa::assets::pictureCatalog()) {
        SCOPED_TRACE(p.name);
        // Pictures are looked up by bare name across several folders, so the search could find
        // only one of two namesakes. The insert reports false for a repeated name.
        EXPECT_TRUE(names.insert(p.name).second) << "a name twice would hide one picture";
        std::string path = stage::FileUtils::getInstance().fullPathForFilename(p.name);
        // Comparing the full path also catches a picture that is found in another folder than its
        // catalogued one.
        EXPECT_EQ(path, std::string(PIPA_BINARY_DIR) + "/assets/" + p.folder + "/" + p.name);
        stage::Texture2D* t = stage::TextureCache::getInstance().addImage(p.name);
        // The lines below dereference the texture, so a picture that fails to load ends the whole
        // test here, with its name in the trace.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getPixelsWide(), p.width);
        EXPECT_EQ(t->getPixelsHigh(), p.height);
        bool anyInk = false;
        // Pixels are four bytes each with alpha last, so starting at 3 and stepping by 4 visits
        // alpha bytes only. The loop stops at the first one that is not zero.
        for (size_t i = 3; i < t->getPixels().size() && !anyInk; i += 4)
            anyInk = t->getPixels()[i] != 0;
        EXPECT_TRUE(anyInk) << "a blank picture shows nothing in a snapshot";
        // Backgrounds and strings are solid: what lies below must not show through.
        if (p.art == pipa::assets::Art::Background || p.art == pipa::assets::Art::String) {
            // Only the middle pixel is sampled. In a 720 x 1280 picture it is row 640, column 360,
            // so its bytes start at (640 * 720 + 360) * 4 = 1844640 and its alpha is three further
            // on.
            const size_t centre = (static_cast<size_t>(p.height / 2) * p.width + p.width / 2) * 4;
            EXPECT_EQ(t->getPixels()[centre + 3], 255);
        }
    }
}

TEST_F(Assets, GlyphsKeepTheirInkInsideTheirPictures) {
    // Octave dots, sharps and plates reach close to the edges; none is cut off.
    for (const pipa::assets::Picture& p : pipa::assets::pictureCatalog()) {
        if (p.art != pipa::assets::Art::Glyph)
            continue;
        SCOPED_TRACE(p.name);
        stage::Texture2D* t = stage::TextureCache::getInstance().addImage(p.name);
        ASSERT_NE(t, nullptr);
        // Alpha of the pixel at column x, row y; rows are stored one after another without
        // padding.
        auto alpha = [t](int x, int y) {
            return t->getPixels()[(static_cast<size_t>(y) * t->getPixelsWide() + x) * 4 + 3];
        };
        const int w = t->getPixelsWide(), h = t->getPixelsHigh();
        // A fully transparent border one pixel wide shows that no stroke runs into the edge. The
        // rows are checked here and the columns below, so the corners are read twice.
        for (int x = 0; x < w; ++x) {
            EXPECT_EQ(alpha(x, 0), 0) << x;
            EXPECT_EQ(alpha(x, h - 1), 0) << x;
        }
        for (int y = 0; y < h; ++y) {
            EXPECT_EQ(alpha(0, y), 0) << y;
            EXPECT_EQ(alpha(w - 1, y), 0) << y;
        }
    }
}

TEST(PictureCatalog, CaptionsAreInChineseLikeTheAppsTexts) {
    for (const pipa::assets::Picture& p : pipa::assets::pictureCatalog()) {
        if (p.art == pipa::assets::Art::Glyph)
            continue;  // its caption is the picture's name
        // Only ASCII letters count as Latin; digits and punctuation may appear. The bytes of a
        // Chinese character in UTF-8 all lie outside ASCII, so none can be mistaken for a letter,
        // whether char is signed or not.
        const bool latin = std::any_of(p.caption.begin(), p.caption.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        });
        EXPECT_FALSE(latin) << p.name << ": " << p.caption;
    }
}

TEST_F(Assets, GlyphTablesFollowTheirNamingRule) {
    std::vector<std::string> plain = pipa::assets::glyphNames(false);
    std::vector<std::string> ipad = pipa::assets::glyphNames(true);
    // The sizes are asserted first because the checks below index up to 69.
    ASSERT_EQ(plain.size(), 70u);
    ASSERT_EQ(ipad.size(), 70u);
    EXPECT_EQ(plain[0], "three---.png");
    EXPECT_EQ(ipad[0], "three---_ipad.png");
    EXPECT_EQ(plain[8], "one--.png");
    EXPECT_EQ(plain[20], "one-.png");
    EXPECT_EQ(plain[27], "five-.png");
    EXPECT_EQ(plain[32], "one.png");
    EXPECT_EQ(plain[34], "two.png");
    EXPECT_EQ(plain[39], "five.png");
    EXPECT_EQ(plain[44], "one+.png");
    EXPECT_EQ(plain[68], "one+++.png");
    EXPECT_EQ(ipad[69], "one#+++_ipad.png");
    for (int i = 0; i < 70; ++i) {
        bool sharp = plain[static_cast<size_t>(i)].find('#') != std::string::npos;
        // The names repeat every 12 entries and the table starts on three, so one falls on 8, 20,
        // 32, 44 and 68, all with remainder 8. Remainder 3 is five (27, 39) and remainder 10 is
        // two (34). The remainders tested below are the entries with a sharp; 69, for example,
        // leaves 9 and is one#+++.
        int m = i % 12;
        EXPECT_EQ(sharp, m == 2 || m == 4 || m == 6 || m == 9 || m == 11)
            << plain[static_cast<size_t>(i)];
    }
    // Reads a name back into its parts: the degree comes out as a digit character, each minus
    // lowers the octave by one, and the _ipad ending changes nothing.
    pipa::assets::GlyphText g = pipa::assets::glyphText("five#--_ipad.png");
    EXPECT_EQ(g.degree, '5');
    EXPECT_TRUE(g.sharp);
    EXPECT_EQ(g.octave, -2);
}

TEST_F(Assets, PicturesAreLargeEnoughForHowTheyAreCut) {
    std::set<std::string> seen;
    for (const pipa::assets::Picture& p : pipa::assets::pictureCatalog()) {
        // Collects every catalogued name on the way, for the presence checks after the loop.
        seen.insert(p.name);
        if (p.name == "string_normal.png" || p.name == "string_green.png") {
            EXPECT_GE(p.width, 23);
            // The top segment is 99 plus the edge inset; insets up to 250 are covered.
            EXPECT_GE(p.height, 99 + 250);
        }
        // Nine-slice pictures hold their cap-inset rectangles.
        if (p.name == "Rectangle.png") {
            // Each sum is the inset rectangle's offset plus its extent, so this picture must be at
            // least 50 x 25.
            EXPECT_TRUE(p.width >= 48 + 2 && p.height >= 23 + 2);
        }
        // By the same sum this one must be at least 695 x 60.
        if (p.name == "bg_opern_frame_bottom.png") {
            EXPECT_TRUE(p.width >= 25 + 670 && p.height >= 20 + 40);
        }
    }
    // The app's pictures outside the glyph tables.
    for (const char* name : {"loading_bg@2x.png",
                             "loading_icon@2x.png",
                             "loading_pipa@2x.png",
                             "bg_pop.png",
                             "bg_option.png",
                             "icon_close.png",
                             "bg_head.png",
                             "bg_foot.png",
                             "bg_content.png",
                             "btn_close.png",
                             "staff_guide.png",
                             "staff_guide_tip.png",
                             "bg.png",
                             "bg_body.png",
                             "bg_pipa_extension1.png",
                             "bg_pipa_extension2.png",
                             "bg_menu.png",
                             "bg_menu_extension1.png",
                             "bg_menu_extension2.png",
                             "btn_library.png",
                             "btn_video.png",
                             "btn_setting.png",
                             "btn_shop.png",
                             "icon_back.png",
                             "btn_skill_wheel.png",
                             "spark_ipad.png",
                             "spark_ipad1.png",
                             "string_normal.png",
                             "string_green.png",
                             "string_hat.png",
                             "btn_exit_songs.png",
                             "btn_repeat.png",
                             "btn_play.png",
                             "btn_pause.png",
                             "btn_pre.png",
                             "btn_next.png",
                             "btn_unfold.png",
                             "btn_fold.png",
                             "Rectangle.png",
                             "icon_tips_clear_home.png",
                             "bg_opus_pipa.png",
                             "bg_play_extension.png",
                             "bg_ad.png",
                             "ad_default.png",
                             "bg_opern.png",
                             "bg_opern_frame_top.png",
                             "bg_opern_frame_bottom.png",
                             "btn_subscribe.png",
                             "btn_unsubscribe.png",
                             "btn_exercise.png",
                             "icon_note_loading.png",
                             "icon_note_without.png",
                             "icon_note_failed.png"}) {
        // A set counts a name as 0 or 1, so this checks presence alone. EXPECT lets the loop go on
        // and report every missing picture in one run.
        EXPECT_EQ(seen.count(name), 1u) << name;
    }
    // Both glyph tables must be in the catalogue in full, the plain names and the _ipad ones.
    for (bool ipad : {false, true}) {
        for (const std::string& name : pipa::assets::glyphNames(ipad))
            EXPECT_EQ(seen.count(name), 1u) << name;
    }
}

}  // namespace
