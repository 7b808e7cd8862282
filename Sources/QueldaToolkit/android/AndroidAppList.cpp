/*
 * Shows the manager's packages through a string list model, narrowed by the filter text that the
 * page keeps. Typing stores the text in the page and calls showPackages(), as does the manager's
 * packagesChanged signal. The delegate paints the uninstall button and tests clicks against the
 * same rectangle, uninstallButtonRect(), so picture and click area stay together. Installing and
 * uninstalling are passed on to the page; nothing here runs them.
 */
#include "AndroidAppList.h"

#include "AndroidManager.h"
#include "AndroidView.h"
#include "Localization.h"
#include "Style.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int buttonWidth = 64;
constexpr int buttonHeight = 24;
constexpr int rowPadding = 5;

QFont packageFont()
{
    return Style::monospaced(Style::Text::callout);
}

// A row: the package name in a fixed-width font and, at its end, a painted
// "卸载" button (a real button per row would be a widget per row).
class PackageDelegate : public QStyledItemDelegate {
public:
    // Set by the list after construction; while it is empty, a click on the button is swallowed
    // without effect.
    std::function<void(const QString&)> onUninstall;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Adds room for the button and 8 pixels on either side of it. The height follows the taller of
    // text and button: text 18 pixels high gives 24 + 2 * 5 = 34.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize text = QStyledItemDelegate::sizeHint(option, index);
        return {text.width() + buttonWidth + 16, std::max(text.height(), buttonHeight) + 2 * rowPadding};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem text = option;
        // The base class paints into this narrowed copy, so a long name ends 8 pixels before the
        // button instead of running under it.
        text.rect.setRight(AndroidAppList::uninstallButtonRect(option.rect).left() - 8);
        QStyledItemDelegate::paint(painter, text, index);

        QStyleOptionButton button;
        button.initFrom(option.widget);
        button.rect = AndroidAppList::uninstallButtonRect(option.rect);
        button.text = L("卸载");
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        // The row's hover flag covers the whole row, so the cursor is compared with the button's
        // rectangle before the button is drawn as hovered.
        if (option.state & QStyle::State_MouseOver && option.widget) {
            const QPoint mouse = option.widget->mapFromGlobal(QCursor::pos());
            if (button.rect.contains(mouse))
                button.state |= QStyle::State_MouseOver;
        }
        const QWidget* w = option.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &button, painter, w);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // Press, release and double click inside the button are all consumed, whichever mouse
        // button it was, and do not reach the base class. Only the release of the left button asks
        // to uninstall, so a double click does not ask on its second press.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (AndroidAppList::uninstallButtonRect(option.rect).contains(mouse->position().toPoint())) {
                if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && onUninstall)
                    onUninstall(index.data().toString());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
};

} // namespace

AndroidAppList::AndroidAppList(AndroidManager& manager, AndroidView& page, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_page(page)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* bar = new QHBoxLayout;
    m_filter = new QLineEdit(page.appFilter, this);
    m_filter->setObjectName(QStringLiteral("appFilter"));
    m_filter->setPlaceholderText(L("筛选包名"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setFixedWidth(240);
    // Connected after the field got its initial text. The handler reaches m_model through
    // showPackages(), so the text must not change before the model is created below.
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_page.appFilter = text;
        showPackages();
    });
    bar->addWidget(m_filter);
    bar->addStretch();
    auto* install = new QPushButton(L("安装 APK…"), this);
    install->setObjectName(QStringLiteral("installButton"));
    connect(install, &QPushButton::clicked, this, [this] { m_page.pickAPK(); });
    bar->addWidget(install);
    column->addLayout(bar);

    m_model = new QStringListModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("packageList"));
    m_list->setModel(m_model);
    m_list->setFont(packageFont());
    // Lets the view measure one row and reuse its size, which suits long lists; it requires rows
    // of equal height.
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    // Items of a QStringListModel are editable by default, so without this the user could type
    // over a package name.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setMinimumHeight(360);
    // setItemDelegate() takes no ownership; the list deletes the delegate as its parent.
    auto* delegate = new PackageDelegate(m_list);
    delegate->onUninstall = [this](const QString& package) { m_page.confirmUninstall(package); };
    m_list->setItemDelegate(delegate);
    // Selected names copy as text, one a line.
    auto* copy = new QAction(m_list);
    copy->setShortcut(QKeySequence::Copy);
    // Limits the shortcut to the focused list, so copying in the filter field still copies the
    // field's own text.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] {
        QStringList names;
        // The names come in the selection model's order, which need not be the order of the rows.
        for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes())
            names.append(index.data().toString());
        // With nothing selected the clipboard keeps its content.
        if (!names.isEmpty())
            QApplication::clipboard()->setText(names.join(u'\n'));
    });
    m_list->addAction(copy);
    column->addWidget(m_list, 1);

    auto* caption = Style::label(
        L("这里列出你自己安装的应用（按包名显示，比如 com.tencent.mm 是微信）。系统预装应用不显示，避免误删。"),
        Style::Text::caption, this, true);
    caption->setObjectName(QStringLiteral("appCaption"));
    caption->setWordWrap(true);
    column->addWidget(caption);

    connect(&manager, &AndroidManager::packagesChanged, this, &AndroidAppList::showPackages);
    // Packages loaded before this widget existed send no further signal, so the list is filled
    // once here.
    showPackages();
}

bool AndroidAppList::matches(const QString& package, const QString& filter)
{
    if (filter.isEmpty())
        return true;
    const QLocale locale;
    // Both sides are lowered by the same locale, so "Tencent" finds "com.tencent.mm".
    return locale.toLower(package).contains(locale.toLower(filter));
}

QRect AndroidAppList::uninstallButtonRect(const QRect& row)
{
    // QRect::right() is the last pixel inside the row, hence the + 1. For a row from 0 to 399,
    // left is 399 - 8 - 64 + 1 = 328; the button covers 328 to 391 and leaves 8 pixels free. In a
    // row 34 high it starts 5 pixels below the top.
    return {row.right() - 8 - buttonWidth + 1, row.top() + (row.height() - buttonHeight) / 2, buttonWidth,
            buttonHeight};
}

void AndroidAppList::showPackages()
{
    QStringList shown;
    for (const QString& package : m_manager.packages()) {
        if (matches(package, m_page.appFilter))
            shown.append(package);
    }
    // Setting the list resets the model, which drops the selection, so an unchanged result leaves
    // it alone.
    if (shown != m_model->stringList())
        m_model->setStringList(shown);
}
