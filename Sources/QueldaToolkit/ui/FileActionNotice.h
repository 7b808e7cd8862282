#pragma once

#include "TintedBox.h"

class QLabel;
class QLineEdit;

// The band at the top of the page area that says when nothing on this desktop
// could show or open a place the user asked for (FileActions::reports()): what
// failed and why, with the path selectable so it can be copied into a file manager
// or a terminal. It stays until closed or until the page changes.
class FileActionNotice : public TintedBox {
    Q_OBJECT
public:
    explicit FileActionNotice(QWidget* parent = nullptr);

    QString text() const;
    QString path() const;

    void report(const QString& what, const QString& path, const QString& reason);

private:
    QLabel* m_text = nullptr;
    QLineEdit* m_path = nullptr;
};
