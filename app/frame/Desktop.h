#pragma once

#include <QMargins>
#include <QRegion>

class QWidget;

namespace lumaroll {

// What the desktop the program runs on lets a window do, and the few calls
// of the window system that Qt has no words for.
namespace Desktop {

// Whether a top-level window can have see-through pixels: on Wayland
// always, on X11 while a compositing manager runs. The offscreen platform
// (tests) says yes, so that the see-through frame can be checked there.
bool WindowsCanBeTranslucent();
// Whether a program may place its own windows (Wayland leaves that to the
// compositor).
bool WindowsCanBePlaced();
// Limits where the window takes the mouse to region (window coordinates),
// without clipping what it draws: the pixels outside stay visible (a
// shadow) while clicks fall through to what lies below. An empty region
// takes the mouse everywhere again.
void SetInputShape(QWidget* window, const QRegion& region);
// Tells the window manager how far the window's drawn shadow reaches past
// its visible edges, so that it snaps and tiles by the edges people see.
void SetFrameExtents(QWidget* window, const QMargins& extents);

} // namespace Desktop

} // namespace lumaroll
