#pragma once

class QScrollArea;
class QVBoxLayout;
class QWidget;

// The scaffold of a page whose content scrolls: a frameless scroll area filling the
// page, holding one content widget as wide as the page whose rows are laid out top
// to bottom.
struct ScrollPage {
    QScrollArea* area = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* layout = nullptr; // the content's rows

    // Builds the scaffold on `page`, which has no layout yet: `margin` on every side
    // of the content and `spacing` between its rows.
    static ScrollPage install(QWidget* page, int margin, int spacing);
};
