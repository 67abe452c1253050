// The headless screen and script with the desktop window's look: controls paint as they do in
// the window (the screen draws their shapes). Tests derive from it for a measure or a clipboard
// of their own.
#pragma once

#include <memory>
#include <string>

#include "platform/backends/backend.h"
#include "platform/backends/headless.h"

class HeadlessDesktopLook : public BackendDriver {
public:
    HeadlessDesktopLook() : inner_(MakeHeadlessBackend(80, 24)) {}
    bool nextInput(InputEvent& event, int timeoutMs) override { return inner_->nextInput(event, timeoutMs); }
    void present(Screen& screen) override { inner_->present(screen); }
    void beep(UINT type) override { inner_->beep(type); }
    int screenWidth() const override { return inner_->screenWidth(); }
    int screenHeight() const override { return inner_->screenHeight(); }
    int messageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) override {
        return inner_->messageBox(owner, text, caption, flags);
    }
    bool drawsControls() const override { return true; }
    ScreenUnits units() const override { return inner_->units(); }
    int textWidth(const std::string& text, bool bold) const override { return inner_->textWidth(text, bold); }

private:
    std::unique_ptr<BackendDriver> inner_;
};
