// The headless screen and script as a screen of pixels with a proportional font: cells of 8 x 16
// pixels, and letters of their own widths ('i' 3 pixels, 'm' 13, a blank and any other letter 8;
// bold one pixel wider), or of a measure the test gives it. For tests of code that must measure
// text where counting characters would do on a monospaced screen.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/backends/backend.h"
#include "platform/backends/headless.h"

class ProportionalScreen : public BackendDriver {
public:
    static constexpr ScreenUnits Pixels{8, 16, 88, 160, true};
    static int LetterWidth(char c, bool bold) { return (c == 'i' ? 3 : c == 'm' ? 13 : 8) + (bold ? 1 : 0); }
    static int Width(const std::string& text, bool bold = false) {
        int width = 0;
        for (char c : text) width += LetterWidth(c, bold);
        return width;
    }

    ProportionalScreen() {
        const ScreenUnits before = headless::TestUnits();
        headless::UseTestUnits(Pixels);
        inner_ = MakeHeadlessBackend(80, 24);
        headless::UseTestUnits(before);
    }
    // Letters as wide as `measure` says (plain and bold alike); with `drawsControls`, in the
    // desktop window's look (the screen draws the controls' shapes).
    using Measure = std::function<int(const std::string&)>;
    explicit ProportionalScreen(Measure measure, bool drawsControls = false) : ProportionalScreen() {
        measure_ = std::move(measure);
        drawsControls_ = drawsControls;
    }
    bool nextInput(InputEvent& event, int timeoutMs) override { return inner_->nextInput(event, timeoutMs); }
    void present(Screen& screen) override { inner_->present(screen); }
    void beep(UINT type) override { inner_->beep(type); }
    int screenWidth() const override { return inner_->screenWidth(); }
    int screenHeight() const override { return inner_->screenHeight(); }
    int messageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) override {
        return inner_->messageBox(owner, text, caption, flags);
    }
    ScreenUnits units() const override { return Pixels; }
    int measureText(const std::string& text, bool bold) const override {
        return textWidth(text, bold) * TextUnitsPerCell / Pixels.cellWidth;
    }
    int textWidth(const std::string& text, bool bold) const override {
        return measure_ ? measure_(text) : Width(text, bold);
    }
    bool drawsControls() const override { return drawsControls_; }

private:
    std::unique_ptr<BackendDriver> inner_;
    Measure measure_;
    bool drawsControls_ = false;
};
