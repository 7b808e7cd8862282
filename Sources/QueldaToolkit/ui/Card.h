#pragma once

#include "RoundedBox.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// A titled, rounded container for one group of controls or figures. The heading row
// holds the title and, at its right end, an optional trailing widget; the body is a
// vertical layout the caller fills.
class Card : public RoundedBox {
    Q_OBJECT
public:
    explicit Card(const QString& title, QWidget* trailing = nullptr, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    QWidget* trailing() const { return m_trailing; }
    // Replaces the trailing widget (nullptr removes it); the card takes ownership.
    void setTrailing(QWidget* trailing);

    // The layout of the body, below the heading row.
    QVBoxLayout* contentLayout() const { return m_content; }
    void addContent(QWidget* widget);

private:
    QLabel* m_title;
    QHBoxLayout* m_heading;
    QVBoxLayout* m_content;
    QWidget* m_trailing = nullptr;
};
