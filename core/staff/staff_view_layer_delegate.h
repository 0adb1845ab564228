#pragma once

// Hears the buttons on the score page viewer.
class StaffViewLayerDelegate {
public:
    // Button tags: the practice button and the favourite toggle.
    static constexpr int kPracticeButton = 0;
    static constexpr int kFavouriteToggle = 4;

    virtual void onStaffViewBtn(int tag) = 0;

protected:
    ~StaffViewLayerDelegate() = default;
};
