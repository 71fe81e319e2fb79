// How the parts of a window's picture become Qt values: colours, fonts, rectangles and the replay
// of recorded drawing. Plain functions, used by every control widget (GUI thread only).
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

#include "platform/display/DisplayState.h"

namespace display {

QColor ToQColor(const rgb_color& color);
// Plain: the system's sans font; bold: the same, bold; fixed: the system's fixed-width font. Sizes
// are in pixels, as the pictures' frames are.
QFont ToQFont(const FontSpec& font);
// A picture's rectangle names both edges; Qt's width counts the pixels between them.
QRect ToQRect(const BRect& rect);
QString ToQString(const std::string& text);

// Replays recorded drawing; `origin` is where the drawing's (0,0) lies in the painter.
void ReplayDrawing(QPainter& painter, const DrawList& drawing, QPointF origin, rgb_color high,
                   const FontSpec& font);

// The frame a scrolled list or text view takes: its own frame joined with the scroll bars of its
// scroll view, whose work the Qt widget's own bars do. `parent` may be null.
BRect ScrolledFrame(const ControlState& control, const ControlState* parent, bool* vertical,
                    bool* horizontal);
// Whether a scroll bar's job is done by its target's own Qt scroll bar.
bool ScrollBarIsTargets(const ControlState& bar, const ControlState* parent);

}  // namespace display
