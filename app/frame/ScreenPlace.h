#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace lumaroll {

// Where windows go on the screens: pure rules over rectangles, so that any
// screen can be tried without one, and the calls that apply them.
namespace ScreenPlace {

// The window moved (not resized) the least so that it lies whole in
// available; a window larger than available keeps its top-left corner in.
QRect WholeOnScreen(QRect window, const QRect& available);
// A window of size beside owner: to its right where it fits whole, else to
// its left, else on the side with more room; its top gap below the owner's
// top; always whole on available.
QRect Beside(const QRect& owner, QSize size, const QRect& available, int gap);
// The main window's place at start: where it was left (stored) when that
// still touches a screen, moved whole onto that screen; else centred on
// primary. Its size is at least minimum.
QRect StartPlace(const std::optional<QRect>& stored, QSize size, QSize minimum,
                 const QList<QRect>& screens, const QRect& primary);

// The available area of the screen at point (the primary one where no
// screen holds it), and of the screen that holds widget's window.
QRect AvailableAt(QPoint point);
QRect AvailableAround(const QWidget* widget);
// Moves a top-level window whole onto the screen that holds parent (its
// own screen without one), keeping its size.
void KeepWhole(QWidget* window, const QWidget* parent);
// Centres a top-level window on parent's window, whole on its screen.
void CentreOn(QWidget* window, const QWidget* parent);

} // namespace ScreenPlace

} // namespace lumaroll
