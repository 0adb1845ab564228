#pragma once

// Tags of the play scene's children (a node's tag is usually its draw order):
// the scene's files find its nodes by them, and so do the tools and tests.
struct PlaySceneTags {
    static constexpr int kTagBackground = 1;
    static constexpr int kTagMainLayer = 2;
    static constexpr int kTagBody = 3;
    static constexpr int kTagMenuBackground = 4;
    static constexpr int kTagHalfLayer = 50;
    static constexpr int kTagHalfBody = 51;
    static constexpr int kTagSegmentBase = 100;
    static constexpr int kTagStringCapBase = 200;
    static constexpr int kTagGlyphBase = 400;
    static constexpr int kTagSparkBase = 600;
    static constexpr int kTagHomeMenu = 1500;
    static constexpr int kTagPracticeExitMenu = 1650;
    static constexpr int kTagSkillWheel = 1700;
    static constexpr int kTagWheelSpark = 1701;
    static constexpr int kTagStaffView = 1800;
    static constexpr int kTagPlayToggle = 1871;
    static constexpr int kTagFoldToggle = 1872;
    static constexpr int kTagPlayMenu = 1900;
    static constexpr int kTagPassageBadge = 1950;  // the looped passage and its rate
    static constexpr int kTagAdFrame = 2549;
    static constexpr int kTagAdMenu = 2550;
    static constexpr int kTagAdButton = 25;  // in the ad menu
    static constexpr int kTagTipsBar = 2700;
    static constexpr int kTagTipsBackground = 2502;
    static constexpr int kTagTipsMenu = 2701;
    static constexpr int kTagTipsText = 2702;
    static constexpr int kTagExitDialog = 3000;
    static constexpr int kTagLoadingOverlay = 5000;
};
