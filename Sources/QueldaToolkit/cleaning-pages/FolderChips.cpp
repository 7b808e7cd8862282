#include "FolderChips.h"

#include "FS.h"
#include "Localization.h"
#include "Style.h"
#include "Symbols.h"
#include "TintedBox.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

FolderChips::FolderChips(Getter get, Setter set, QWidget* parent)
    : QWidget(parent)
    , m_get(std::move(get))
    , m_set(std::move(set))
    , m_picker(&FolderChips::pickFolders)
{
    setFont(Style::font(Style::Text::callout));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);

    auto* caption = new QLabel(L("扫描位置"), this);
    Style::setTextColor(caption, Style::secondary(palette()));
    line->addWidget(caption);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("chipScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    m_strip = new QWidget(m_scroll);
    m_strip->setAutoFillBackground(false);
    m_chips = new QHBoxLayout(m_strip);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(6);
    m_chips->addStretch();
    m_scroll->setWidget(m_strip);
    line->addWidget(m_scroll, 1);

    auto* add = new QPushButton(Symbols::icon(QStringLiteral("plus")), L("添加文件夹"), this);
    add->setObjectName(QStringLiteral("addFolderButton"));
    connect(add, &QPushButton::clicked, this, &FolderChips::pick);
    line->addWidget(add);

    refresh();
}

QStringList FolderChips::appended(QStringList folders, const QStringList& chosen)
{
    for (const QString& folder : chosen) {
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

QStringList FolderChips::removed(QStringList folders, const QString& folder)
{
    folders.removeAll(folder);
    return folders;
}

std::optional<QStringList> FolderChips::pickFolders(QWidget* parent)
{
    // The desktop's own dialog picks one folder at a time; Qt's dialog allows several
    // when its list views take extended selections.
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLabelText(QFileDialog::Accept, L("添加"));
    dialog.setDirectory(FS::home());
    for (auto* view : dialog.findChildren<QListView*>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (auto* view : dialog.findChildren<QTreeView*>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QStringList chosen;
    for (const QString& path : dialog.selectedFiles()) {
        QString clean = QDir::cleanPath(path);
        if (clean.size() > 1 && clean.endsWith(u'/'))
            clean.chop(1);
        chosen.append(clean);
    }
    return chosen;
}

void FolderChips::pick()
{
    const std::optional<QStringList> chosen = m_picker(this);
    if (!chosen)
        return;
    // One folder at a time, reading the list afresh each time, as the list may be
    // shared with other editors.
    for (const QString& folder : *chosen) {
        const QStringList current = m_get();
        if (!current.contains(folder))
            m_set(appended(current, {folder}));
    }
    refresh();
}

void FolderChips::refresh()
{
    while (m_chips->count() > 1) {
        // Chips are released later: refresh may run inside a chip's own click.
        QLayoutItem* item = m_chips->takeAt(0);
        if (QWidget* chip = item->widget()) {
            chip->hide();
            chip->deleteLater();
        }
        delete item;
    }
    const QStringList folders = m_get();
    for (int i = 0; i < folders.size(); ++i)
        m_chips->insertWidget(i, makeChip(folders[i]));
    const int h = m_strip->sizeHint().height();
    m_scroll->setFixedHeight(qMax(h, 24));
}

QWidget* FolderChips::makeChip(const QString& folder)
{
    auto* chip = new TintedBox(Style::primary(palette()), 0.08, 0, m_strip);
    chip->setCapsule(true);
    chip->setObjectName(QStringLiteral("chip"));
    auto* h = new QHBoxLayout(chip);
    h->setContentsMargins(8, 4, 8, 4);
    h->setSpacing(4);
    auto* icon = new QLabel(chip);
    icon->setPixmap(Symbols::pixmap(QStringLiteral("folder"), 14, Style::secondary(palette()), devicePixelRatioF()));
    h->addWidget(icon);
    auto* path = new QLabel(chip);
    path->setObjectName(QStringLiteral("chipPath"));
    path->setTextFormat(Qt::PlainText);
    path->setText(FS::tilde(folder));
    h->addWidget(path);
    auto* remove = new QToolButton(chip);
    remove->setObjectName(QStringLiteral("removeChip"));
    remove->setAutoRaise(true);
    remove->setIcon(QIcon(
        Symbols::pixmap(QStringLiteral("xmark.circle.fill"), 14, Style::secondary(palette()), devicePixelRatioF())));
    remove->setIconSize(QSize(14, 14));
    remove->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    connect(remove, &QToolButton::clicked, this, [this, folder] {
        m_set(removed(m_get(), folder));
        refresh();
    });
    h->addWidget(remove);
    return chip;
}

bool FolderChips::eventFilter(QObject* watched, QEvent* event)
{
    // Without scroll bars, the wheel moves the line sideways.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        const QPoint delta = wheel->angleDelta();
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        bar->setValue(bar->value() - step / 2);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
