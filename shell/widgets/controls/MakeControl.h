// Creating child controls named as the code refers to them, so that the style
// sheet and the tests find them by name.
#pragma once

#include <QButtonGroup>
#include <QPushButton>
#include <QString>
#include <QToolButton>

template <typename Control>
Control* Make(QWidget* parent, const char* name)
{
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// A checkable button of a group of tabs, with its tag in the group.
inline QPushButton* MakeTabButton(QWidget* parent, const char* name, QButtonGroup* group, int tag)
{
    auto* button = Make<QPushButton>(parent, name);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::StrongFocus);
    group->addButton(button, tag);
    return button;
}

// A narrow button beside a path field showing `symbol`.
inline QToolButton* MakeBrowseButton(QWidget* parent, const char* name, const QString& symbol)
{
    auto* button = Make<QToolButton>(parent, name);
    button->setText(symbol);
    button->setFixedWidth(34);
    return button;
}

// Shows a Start/Stop button as running ("&Stop Repair", skin "stopbutton") or
// idle ("&Start Repair", skin "startbutton").
void SetStartStopLook(QPushButton* button, bool running);
// The same with the captions given.
void SetStartStopLook(QPushButton* button, bool running, const QString& startCaption, const QString& stopCaption);
