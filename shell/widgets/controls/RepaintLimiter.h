// Limits how often a window is painted while it changes faster than anyone
// can follow, as during a batch of many small files: a repaint that comes
// sooner than kFrameInterval after the last one is held back until the
// interval is over, and every change made meanwhile is painted with it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>

class QWidget;

class TRepaintLimiter : public QObject {
public:
    static constexpr std::chrono::milliseconds kFrameInterval{40};

    // Limits the painting of `window` (a top-level widget) for its lifetime.
    explicit TRepaintLimiter(QWidget& window);
    ~TRepaintLimiter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& FWindow;
    QElapsedTimer FSincePaint;
    QTimer FHeldBack;
};
