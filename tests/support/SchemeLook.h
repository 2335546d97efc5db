#pragma once
// What a window looks like under a desktop's colour scheme: the palettes a
// desktop hands Qt (the light default and a dark scheme with the colours of
// qt6ct's "darker"), set on the application for a test's span, and counts of
// the dark and light pixels a widget really draws.

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QWidget>

namespace testing_support {

// qt6ct's "darker" scheme: light text on dark windows, buttons and lists.
inline QPalette DarkerScheme() {
    QPalette p;
    const struct {
        QPalette::ColorRole role;
        QRgb colour;
    } roles[] = {
        {QPalette::WindowText, 0xffffff}, {QPalette::Button, 0x424245},         {QPalette::Light, 0x979797},
        {QPalette::Midlight, 0x5e5c5b},   {QPalette::Dark, 0x302f2e},           {QPalette::Mid, 0x4a4947},
        {QPalette::Text, 0xffffff},       {QPalette::BrightText, 0xffffff},     {QPalette::ButtonText, 0xffffff},
        {QPalette::Base, 0x3d3d3d},       {QPalette::Window, 0x222020},         {QPalette::Shadow, 0xe7e4e0},
        {QPalette::Highlight, 0x12608a},  {QPalette::HighlightedText, 0xf9f9f9}};
    for (const auto &r : roles)
        p.setColor(r.role, QColor(r.colour));
    return p;
}

// The application's palette for the life of the object.
class ScopedAppPalette {
public:
    explicit ScopedAppPalette(const QPalette &palette) : m_before(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~ScopedAppPalette() { QApplication::setPalette(m_before); }
    ScopedAppPalette(const ScopedAppPalette &) = delete;
    ScopedAppPalette &operator=(const ScopedAppPalette &) = delete;

private:
    QPalette m_before;
};

// The scheme cases of a table: the light default and the dark scheme.
struct SchemeCase {
    const char *name;
    QPalette palette;
};
inline std::vector<SchemeCase> Schemes() { return {{"light", QPalette(QColor(0xefefef))}, {"darker", DarkerScheme()}}; }

inline int Luminance(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

// Pixels of the widget as it draws itself, within area (widget coordinates;
// the whole widget when empty), darker than 96 of 255.
inline int DarkPixels(QWidget &widget, QRect area = {}) {
    const QImage image = widget.grab(area.isEmpty() ? widget.rect() : area).toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Luminance(image.pixel(x, y)) < 96)
                ++count;
    return count;
}

} // namespace testing_support
