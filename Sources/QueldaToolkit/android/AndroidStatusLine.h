#pragma once

#include "StatusLine.h"

class AndroidManager;

// The manager's status under the phone overview.
class AndroidStatusLine : public StatusLine {
    Q_OBJECT
public:
    explicit AndroidStatusLine(AndroidManager& manager, QWidget* parent = nullptr);

    void refresh();

private:
    AndroidManager& m_manager;
};
