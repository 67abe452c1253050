// A headless screen of pixels whose font the test chooses: cells of 8 x 16 pixels, dialog base
// units of 8.8 x 16, text placed where it measures, each text as wide as the test's measure
// says. The screen of 8 x 16 that KESTRUM_TEST_UNITS makes is monospaced, so it cannot tell
// code that counts characters from code that measures them; this one can.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/backends/backend.h"
#include "platform/backends/headless.h"

class ProportionalScreen : public BackendDriver {
public:
    using Measure = std::function<int(const std::string&)>;
    static ScreenUnits Pixels() {
        ScreenUnits u;
        u.cellWidth = 8;
        u.cellHeight = 16;
        u.baseX10 = 88;
        u.baseY10 = 160;
        u.proportional = true;
        return u;
    }
    // Installs the screen in place of the current backend (before the windows are made); with
    // `drawsControls`, in the desktop window's look (the screen draws the controls' shapes).
    static void Install(Measure measure, bool drawsControls = false) {
        InstallBackend(std::unique_ptr<BackendDriver>(new ProportionalScreen(std::move(measure), drawsControls)));
    }

    bool nextInput(InputEvent& event, int timeoutMs) override { return inner_->nextInput(event, timeoutMs); }
    void present(Screen& screen) override { inner_->present(screen); }
    void beep(UINT type) override { inner_->beep(type); }
    int screenWidth() const override { return inner_->screenWidth(); }
    int screenHeight() const override { return inner_->screenHeight(); }
    int messageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) override {
        return inner_->messageBox(owner, text, caption, flags);
    }
    ScreenUnits units() const override { return Pixels(); }
    int textWidth(const std::string& text, bool) const override { return measure_(text); }
    bool drawsControls() const override { return drawsControls_; }

private:
    // The headless screen underneath, 80 x 24 cells of pixels.
    ProportionalScreen(Measure measure, bool drawsControls)
        : measure_(std::move(measure)), drawsControls_(drawsControls) {
        const ScreenUnits saved = headless::TestUnits();
        headless::UseTestUnits(Pixels());
        inner_ = MakeHeadlessBackend(80, 24);
        headless::UseTestUnits(saved);
    }
    Measure measure_;
    bool drawsControls_;
    std::unique_ptr<BackendDriver> inner_;
};
