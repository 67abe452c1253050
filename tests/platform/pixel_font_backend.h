// A screen of pixels of the test's own, with the headless script: cells of 8 x 16 pixels, and a
// font whose 'i' is 2 pixels wide, 'm' 14 and every other character 8, so that code that counts
// characters where it should measure, or takes a unit for a cell, shows. A test may give it a
// measure of its own, and the desktop window's look (the screen draws the controls' shapes).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/backends/backend.h"
#include "platform/backends/headless.h"

inline int PixelsOf(const std::string& text) {
    int width = 0;
    for (char c : text) width += c == 'i' ? 2 : c == 'm' ? 14 : 8;
    return width;
}

class PixelFontBackend : public BackendDriver {
public:
    using Measure = std::function<int(const std::string&)>;
    PixelFontBackend() : inner_(MakeHeadlessBackend(80, 24)) {}
    explicit PixelFontBackend(Measure measure, bool drawsControls = false)
        : inner_(MakeHeadlessBackend(80, 24)), measure_(std::move(measure)), drawsControls_(drawsControls) {}
    bool nextInput(InputEvent& event, int timeoutMs) override { return inner_->nextInput(event, timeoutMs); }
    void present(Screen& screen) override { inner_->present(screen); }
    void beep(UINT type) override { inner_->beep(type); }
    int screenWidth() const override { return 80 * 8; }
    int screenHeight() const override { return 24 * 16; }
    int messageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) override {
        return inner_->messageBox(owner, text, caption, flags);
    }
    ScreenUnits units() const override { return ScreenUnits{8, 16, 88, 160, true}; }
    int textWidth(const std::string& text, bool) const override { return measure_ ? measure_(text) : PixelsOf(text); }
    int measureText(const std::string& text, bool bold) const override {
        return textWidth(text, bold) * TextUnitsPerCell / 8;
    }
    bool drawsControls() const override { return drawsControls_; }

private:
    std::unique_ptr<BackendDriver> inner_;
    Measure measure_;
    bool drawsControls_ = false;
};
