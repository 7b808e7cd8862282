#pragma once

#include <QWidget>

class ClampedLabel;
class QLabel;

// The title block at the top of a page: the title, and under it a description of at
// most four lines. Texts are shown as given (callers localise them).
class PageHeader : public QWidget {
    Q_OBJECT
public:
    PageHeader(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    void setSubtitle(const QString& subtitle);

private:
    QLabel* m_title;
    ClampedLabel* m_subtitle;
};
