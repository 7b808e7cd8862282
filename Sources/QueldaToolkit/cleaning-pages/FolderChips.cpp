#include "FolderChips.h"

#include "FS.h"
#include "Localization.h"
#include "Style.h"
#include "Symbols.h"
#include "TintedBox.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

namespace {

// The chips from left to right, each line holding as many as fit and the next
// chip starting a new line, so every folder shows in full however narrow the page.
class ChipFlow : public QWidget {
public:
    explicit ChipFlow(int spacing, QWidget* parent)
        : QWidget(parent)
        , m_spacing(spacing)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Lays the chips out again after chips came or went.
    void relayout()
    {
        updateGeometry();
        place(width(), true);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override
    {
        int width = 0;
        for (const QWidget* chip : chips())
            width += (width ? m_spacing : 0) + chip->sizeHint().width();
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override
    {
        int widest = 0;
        for (const QWidget* chip : chips())
            widest = std::max(widest, chip->minimumSizeHint().width());
        return {widest, heightForWidth(widest)};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place(width(), true);
    }
    bool event(QEvent* event) override
    {
        // A chip that grew or shrank changes the lines.
        if (event->type() == QEvent::LayoutRequest)
            relayout();
        return QWidget::event(event);
    }

private:
    // The chips still shown, in the order they were made; those being released
    // are hidden first.
    QList<QWidget*> chips() const
    {
        QList<QWidget*> shown;
        for (QWidget* chip : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!chip->isHidden())
                shown.append(chip);
        return shown;
    }
    // Lays the chips out in the width (when `apply`) and returns the height taken.
    int place(int width, bool apply) const
    {
        int x = 0, y = 0, line = 0;
        for (QWidget* chip : chips()) {
            const QSize size = chip->sizeHint();
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += line + m_spacing;
                line = 0;
            }
            if (apply)
                chip->setGeometry(
                    QRect(QPoint(x, y), QSize(std::min(size.width(), std::max(width, 0)), size.height())));
            x += size.width() + m_spacing;
            line = std::max(line, size.height());
        }
        return y + line;
    }

    int m_spacing;
};

} // namespace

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

    // The caption and the button stay level with the first line of chips.
    m_caption = new QLabel(L("扫描位置"), this);
    Style::setTextColor(m_caption, Style::secondary(palette()));
    line->addWidget(m_caption, 0, Qt::AlignTop);

    m_strip = new ChipFlow(6, this);
    line->addWidget(m_strip, 1);

    auto* add = new QPushButton(Symbols::icon(QStringLiteral("plus")), L("添加文件夹"), this);
    add->setObjectName(QStringLiteral("addFolderButton"));
    connect(add, &QPushButton::clicked, this, &FolderChips::pick);
    line->addWidget(add, 0, Qt::AlignTop);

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
    for (QWidget* chip : m_strip->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Chips are released later: refresh may run inside a chip's own click.
        chip->hide();
        chip->deleteLater();
    }
    int lineHeight = 0;
    for (const QString& folder : m_get()) {
        QWidget* chip = makeChip(folder);
        chip->show();
        lineHeight = std::max(lineHeight, chip->sizeHint().height());
    }
    m_caption->setMinimumHeight(lineHeight);
    static_cast<ChipFlow*>(m_strip)->relayout();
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
