// A panel that can let its parent's background show through (Transparent),
// while its children are drawn over it.
#pragma once

#include <QFrame>

class TMarlPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool Transparent READ IsTransparent WRITE SetTransparent)
public:
    explicit TMarlPanel(QWidget* parent = nullptr);

    bool IsTransparent() const { return FTransparent; }
    void SetTransparent(bool transparent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool FTransparent = false;
};
