#pragma once

#include "HomeCards.h"

#include <QObject>

// Where the home dashboard takes its live figures from. The application reads the
// sources its subsystems registered (HomeFigureSources); tests install a fake.
class HomeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual HomeFigures figures() const = 0;
    // Called each time the dashboard is shown: starts sampling (later calls do nothing).
    virtual void start() = 0;

    // The source over every registered figure source.
    static HomeSource* live(QObject* parent);

signals:
    void changed();
};
