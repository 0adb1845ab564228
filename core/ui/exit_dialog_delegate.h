#pragma once

// Hears the choices made in the modal exit dialog.
class ExitDialogDelegate {
public:
    virtual void onCloseDialog() = 0;
    virtual void onRestart() = 0;
    // -1 for the previous segment, +1 for the next.
    virtual void onSegment(int step) = 0;
    virtual void onExitConfirm() = 0;

protected:
    ~ExitDialogDelegate() = default;
};
