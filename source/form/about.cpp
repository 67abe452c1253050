/*
 * Paints the About box and answers its messages. ABOUTPROC hands WM_PAINT to Paint, which makes
 * each font, draws with it and deletes it before the painting ends. Paint moves one rectangle down
 * the client area, using the heights of the fonts really selected, so the text follows whatever
 * font the system supplies.
 */
#include "form/about.h"

#include "platform/user/dialogs.h"
#include "platform/user/gdi.h"
#include "resources/string_ids.h"

namespace {

HFONT MakeFont(int height, int weight) {
    return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, AboutFontFace);
}

// Measures the font selected into hdc at the time of the call, so the wanted font must be selected
// first.
int FontHeight(HDC hdc) {
    TEXTMETRIC metrics{};
    GetTextMetrics(hdc, &metrics);
    return metrics.tmHeight;
}

void Paint(HWND hwnd) {
    PAINTSTRUCT paint{};
    HDC hdc = BeginPaint(hwnd, &paint);
    RECT area;
    GetClientRect(hwnd, &area);
    SetTextColor(hdc, RGB(255, 0, 0));
    SetBkMode(hdc, TRANSPARENT);

    HFONT titleFont = MakeFont(AboutTitleHeight, AboutTitleWeight);
    HGDIOBJ previous = SelectObject(hdc, titleFont);
    DrawText(hdc, LoadText(IDS_ABOUT_TITLE), -1, &area, DT_CENTER | DT_WORDBREAK);
    int titleHeight = FontHeight(hdc);
    // The old font goes back first, because a font must not be deleted while a device context
    // still has it selected.
    SelectObject(hdc, previous);
    DeleteObject(titleFont);

    HFONT bodyFont = MakeFont(AboutBodyHeight, 0);
    previous = SelectObject(hdc, bodyFont);
    int lineHeight = FontHeight(hdc);
    area.top = static_cast<int16_t>(area.top + titleHeight);
    area.left = static_cast<int16_t>(area.left + AboutBodyMargin);
    area.right = static_cast<int16_t>(area.right - AboutBodyMargin);
    // A blank line under the title, then the author line, a blank line, and the two contact
    // lines together.
    const struct { UINT id; int linesDown; } lines[] = {
        {IDS_ABOUT_AUTHOR, 2}, {IDS_ABOUT_CONTACT, 2}, {IDS_ABOUT_CONTACT_WAY, 1}};
    for (const auto& line : lines) {
        area.top = static_cast<int16_t>(area.top + line.linesDown * lineHeight);
        DrawText(hdc, LoadText(line.id), -1, &area, DT_CENTER | DT_WORDBREAK);
    }
    SelectObject(hdc, previous);
    DeleteObject(bodyFont);
    EndPaint(hwnd, &paint);
}

}  // namespace

BOOL ABOUTPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        return FALSE;
    case WM_PAINT:
        Paint(hwnd);
        return FALSE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            EndDialog(hwnd, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}
