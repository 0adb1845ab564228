#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every picture the app loads, with the placeholder art the asset generator
// draws for it. The real pictures ship with the app; these stand in for them on
// the desktop, in the demo and in the tests.
namespace pipa::assets {

enum class Art {
    Background,  // a quiet colour field
    Panel,       // a rounded panel with a border
    Button,      // a rounded button with its caption
    LowButton,   // a button whose lowest 60 lie below the screen: caption above
    Icon,        // a round badge with a symbol
    String,      // a narrow vertical string bar
    Frame,       // a border around a see-through middle
    // The instrument (pipa_art.h), drawn for where the play scene puts it:
    MainBody,      // the main view's neck with its fret bars and bridge
    MainNeckTop,   // the neck above it
    MainNeckFoot,  // the neck below it
    HalfBody,      // the extended view's instrument with its fret bars
    HalfNeckTop,   // its neck above it
    Cap,           // the small cap at a string's end
    Glyph,         // a numbered-notation note: degree, sharp, octave dots
    PressSpark,    // the practice cue over a string segment
    Halo,          // the ring that lights the wheel-finger badge
    Wheel,         // the wheel-finger badge
};

struct Picture {
    std::string folder;  // one of searchPathFolders()
    std::string name;
    int width;
    int height;
    Art art;
    uint32_t colour;      // 0xRRGGBB
    std::string caption;  // text on buttons, icons and panels; glyph text for glyphs
};

// The asset folders the app searches, in its order.
inline std::vector<std::string> searchPathFolders() {
    return {"Audio", "Audio/Mp3", "Loading", "Main", "Setting", "StaffView", "Tips", "yinfu"};
}

// The 70 numbered-notation glyph names of one table: entry i names the note i
// semitones above the degree-three glyph three octaves low.
inline std::vector<std::string> glyphNames(bool ipad) {
    static const char* const kWords[] = {"one",   "one#", "two",   "two#", "three", "four",
                                         "four#", "five", "five#", "six",  "six#",  "seven"};
    static const char* const kMarks[] = {"---", "--", "-", "", "+", "++", "+++"};
    std::vector<std::string> names;
    for (int i = 0; i < 70; ++i) {
        int k = i + 4;
        names.push_back(std::string(kWords[k % 12]) + kMarks[k / 12] +
                        (ipad ? "_ipad.png" : ".png"));
    }
    return names;
}

// "five#--.png" -> "5#" with -2 octave dots.
struct GlyphText {
    char degree;  // '1'..'7'
    bool sharp;
    int octave;  // dots: above when positive, below when negative
};
inline GlyphText glyphText(const std::string& name) {
    static const char* const kWords[] = {"one", "two", "three", "four", "five", "six", "seven"};
    GlyphText text{'?', false, 0};
    for (int d = 0; d < 7; ++d) {
        std::string word = kWords[d];
        if (name.compare(0, word.size(), word) == 0) {
            text.degree = static_cast<char>('1' + d);
            size_t i = word.size();
            if (i < name.size() && name[i] == '#')
                text.sharp = true, ++i;
            for (; i < name.size() && (name[i] == '+' || name[i] == '-'); ++i)
                text.octave += name[i] == '+' ? 1 : -1;
            break;
        }
    }
    return text;
}

inline std::vector<Picture> pictureCatalog() {
    std::vector<Picture> p = {
        // Start-up
        {"Loading", "loading_bg@2x.png", 750, 1334, Art::Background, 0x2F3E46, ""},
        {"Loading", "loading_icon@2x.png", 320, 120, Art::Button, 0xC8553D, "琵琶"},
        {"Loading", "loading_pipa@2x.png", 360, 640, Art::Panel, 0x8D6346, "琵琶"},
        // Dialogs and overlays
        {"Main", "bg_pop.png", 500, 320, Art::Panel, 0x3A3A48, ""},
        {"Main", "bg_option.png", 190, 64, Art::Button, 0x7A5C3E, ""},
        {"Main", "icon_close.png", 48, 48, Art::Icon, 0x9A3B3B, "×"},
        {"Main", "bg_head.png", 720, 120, Art::Panel, 0x3A3A48, ""},
        {"Main", "bg_content.png", 720, 80, Art::Background, 0x34343F, ""},
        {"Main", "bg_foot.png", 720, 40, Art::Background, 0x2E2E38, ""},
        {"Main", "btn_close.png", 48, 48, Art::Icon, 0x9A3B3B, "×"},
        // Play scene
        {"Main", "bg.png", 960, 1280, Art::Background, 0xE9E1D3, ""},
        {"Main", "bg_body.png", 760, 1240, Art::MainBody, 0, ""},
        {"Main", "bg_pipa_extension1.png", 358, 200, Art::MainNeckTop, 0, ""},
        {"Main", "bg_pipa_extension2.png", 516, 200, Art::MainNeckFoot, 0, ""},
        {"Main", "bg_menu.png", 460, 1280, Art::Background, 0xD8CDBA, ""},
        {"Main", "bg_menu_extension1.png", 460, 200, Art::Background, 0xCFC3AE, ""},
        {"Main", "bg_menu_extension2.png", 460, 200, Art::Background, 0xCFC3AE, ""},
        {"Main", "btn_library.png", 136, 80, Art::Button, 0x5B7F95, "曲库"},
        {"Main", "btn_video.png", 136, 80, Art::Button, 0x5B7F95, "视频"},
        {"Main", "btn_setting.png", 200, 160, Art::LowButton, 0x6B8F71, "设置"},
        {"Main", "btn_shop.png", 136, 80, Art::Button, 0x5B7F95, "商城"},
        {"Main", "icon_back.png", 120, 80, Art::Button, 0x8C5E58, "返回"},
        {"Main", "btn_skill_wheel.png", 120, 120, Art::Wheel, 0x7D6B91, "轮指"},
        {"Main", "spark_ipad.png", 150, 150, Art::Halo, 0xFFD166, ""},
        {"Main", "spark_ipad1.png", 78, 90, Art::PressSpark, 0x00EBFF, ""},
        {"Main", "string_normal.png", 23, 400, Art::String, 0xF4F1E8, ""},
        {"Main", "string_green.png", 23, 400, Art::String, 0x7BC67B, ""},
        {"Main", "string_hat.png", 12, 24, Art::Cap, 0xD6B05C, ""},
        {"Main", "btn_exit_songs.png", 100, 64, Art::Button, 0x8C5E58, "退出"},
        {"Main", "btn_repeat.png", 100, 64, Art::Button, 0x5B7F95, "重播"},
        {"Main", "btn_play.png", 100, 64, Art::Button, 0x4F8A5B, "播放"},
        {"Main", "btn_pause.png", 100, 64, Art::Button, 0xB5883E, "暂停"},
        {"Main", "btn_pre.png", 100, 64, Art::Button, 0x5B7F95, "上一个"},
        {"Main", "btn_next.png", 100, 64, Art::Button, 0x5B7F95, "下一个"},
        {"Main", "btn_unfold.png", 100, 64, Art::Button, 0x6B8F71, "展开"},
        {"Main", "btn_fold.png", 100, 64, Art::Button, 0x6B8F71, "收起"},
        {"Main", "bg_opus_pipa.png", 600, 820, Art::HalfBody, 0, ""},
        {"Main", "bg_play_extension.png", 600, 200, Art::HalfNeckTop, 0, ""},
        {"Main", "bg_ad.png", 256, 136, Art::Frame, 0x6D597A, ""},
        {"Main", "ad_default.png", 240, 120, Art::Button, 0x9C89B8, "广告"},
        // Tips bar
        {"Tips", "Rectangle.png", 100, 48, Art::Panel, 0xF6BD60, ""},
        {"Tips", "icon_tips_clear_home.png", 48, 48, Art::Icon, 0x9A3B3B, "×"},
        // Score view
        {"StaffView", "bg_opern.png", 120, 120, Art::Background, 0xF3EFE0, ""},
        {"StaffView", "bg_opern_frame_top.png", 120, 120, Art::Frame, 0x7A6C5D, ""},
        {"StaffView", "bg_opern_frame_bottom.png", 720, 80, Art::Frame, 0x7A6C5D, ""},
        {"StaffView", "btn_subscribe.png", 140, 56, Art::Button, 0xC8553D, "收藏"},
        {"StaffView", "btn_unsubscribe.png", 140, 56, Art::Button, 0x8E8E8E, "取消收藏"},
        {"StaffView", "btn_exercise.png", 140, 56, Art::Button, 0x4F8A5B, "练习"},
        {"StaffView", "icon_note_loading.png", 240, 160, Art::Panel, 0x5B7F95, "加载中"},
        {"StaffView", "icon_note_without.png", 240, 160, Art::Panel, 0x8E8E8E, "暂无曲谱"},
        {"StaffView", "icon_note_failed.png", 240, 160, Art::Panel, 0x9A3B3B, "加载失败"},
        {"StaffView", "staff_guide.png", 600, 900, Art::Panel, 0x2F3E46, "滑动翻页"},
        {"StaffView", "staff_guide_tip.png", 500, 100, Art::Button, 0xF6BD60, "点击关闭"},
    };
    for (bool ipad : {false, true}) {
        for (const std::string& name : glyphNames(ipad)) {
            p.push_back({"yinfu", name, 80, 92, Art::Glyph, ipad ? 0x1D3557u : 0x6A040Fu, name});
        }
    }
    return p;
}

}  // namespace pipa::assets
