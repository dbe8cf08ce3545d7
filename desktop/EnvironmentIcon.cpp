/*
 * Renders a text label into a 16-pixel square bitmap and turns that into an icon with a mask. The
 * point size comes from IconLabelPoints, which is handed a function that measures the label's
 * pixel width at a candidate size using a temporary Arial font. The text is then drawn at the
 * origin LabelOrigin gives for its extent. A one-image image list builds the icon and its mask
 * from the bitmap.
 */
#include "desktop/EnvironmentIcon.h"

#include <commctrl.h>

#include "client/ClientView.h"

namespace {

constexpr int kIconSize = 16;
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Arial at a point size, as tall as that size is on this screen.
HFONT ArialAt(HDC dc, int points) {
    // A negative height asks for the character height rather than the cell height; for example, 8
    // points on a 96-dpi screen gives MulDiv(8, 96, 72) = 11, so the height is -11.
    const int height = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial");
}

SIZE TextExtent(HDC dc, HFONT font, const std::string& text) {
    // The old font is put back so the caller can delete the font while the DC stays in use.
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    return extent;
}

}  // namespace

HICON DrawEnvironmentIcon(const std::string& label) {
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, kIconSize, kIconSize);
    // The screen DC is only needed to make the memory DC and bitmap compatible, so it is released
    // at once.
    ReleaseDC(nullptr, screen);
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);

    RECT all{0, 0, kIconSize, kIconSize};
    const HBRUSH white = CreateSolidBrush(kWhite);
    FillRect(dc, &all, white);
    DeleteObject(white);

    const int points = IconLabelPoints([&](int size) {
        const HFONT font = ArialAt(dc, size);
        const LONG width = TextExtent(dc, font, label).cx;
        DeleteObject(font);
        return static_cast<int>(width);
    });
    const HFONT font = ArialAt(dc, points);
    const SIZE extent = TextExtent(dc, font, label);
    const IconTextOrigin origin = LabelOrigin(extent.cx, extent.cy);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, kBlue);
    SetBkColor(dc, kWhite);
    SetBkMode(dc, OPAQUE);
    TextOutA(dc, origin.x, origin.y, label.c_str(), static_cast<int>(label.size()));
    SelectObject(dc, oldFont);
    DeleteObject(font);
    // The bitmap is taken out of the memory DC before the DC is deleted and the bitmap is handed
    // to the image list.
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);

    // The image list makes the mask from the transparent colour.
    const HIMAGELIST list = ImageList_Create(kIconSize, kIconSize, ILC_COLOR24 | ILC_MASK, 1, 0);
    ImageList_AddMasked(list, bitmap, kEnvironmentIconTransparent);
    const HICON icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
    ImageList_Destroy(list);
    DeleteObject(bitmap);
    return icon;
}
