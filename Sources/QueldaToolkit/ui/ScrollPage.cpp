#include "ScrollPage.h"

#include <QScrollArea>
#include <QVBoxLayout>

ScrollPage ScrollPage::install(QWidget* page, int margin, int spacing)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    ScrollPage s;
    s.area = new QScrollArea(page);
    s.area->setWidgetResizable(true);
    s.area->setFrameShape(QFrame::NoFrame);
    outer->addWidget(s.area);
    s.content = new QWidget(s.area);
    s.area->setWidget(s.content);
    s.layout = new QVBoxLayout(s.content);
    s.layout->setContentsMargins(margin, margin, margin, margin);
    s.layout->setSpacing(spacing);
    return s;
}
