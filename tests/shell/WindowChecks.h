// Checks of what a window shows, over its controls visible to the user:
// captions with glyphs that no installed font has, captions cut off by their
// control, and accelerators shared by controls shown together. Each returns
// one line per finding, naming the controls by object name.
#pragma once

#include <QStringList>

class QWidget;

// "<control>: \"<caption>\" lacks U+XXXX[, U+YYYY]" for captions, tooltips,
// list items and column titles whose characters the font and its fallbacks
// cannot draw.
QStringList MissingGlyphs(const QWidget& window);

// "<control>: \"<caption>\" needs WxH, has WxH" for labels and buttons
// smaller than their caption.
QStringList CaptionsThatDoNotFit(const QWidget& window);

// "<KEY>: <control>, <control>" for each pair of controls, sorted, whose
// accelerators ("&" in the caption; labels only with a buddy) are one key.
QStringList AcceleratorClashes(const QWidget& window);
