/*
 * Puts folder chips, the Homebrew and Docker chips and the command output into one header widget
 * and hands it to a CleanListView, whose scan request comes back to scan. What the tools report
 * lives in DevCommands: each of its five connected signals calls render, which reads everything
 * again. A tool button does not run its command but passes it to confirm, which holds it in
 * m_confirm until the dialog finishes and runs it only if the run button was clicked.
 */
#include "DevCleanView.h"

#include "CleanListView.h"
#include "DevCommands.h"
#include "FolderChips.h"
#include "Localization.h"
#include "Prefs.h"
#include "ScanModel.h"
#include "Scanners.h"
#include "Style.h"
#include "TintedBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int outputLines = 4;

QString firstLines(const QString& text, int count)
{
    // Text with fewer lines comes back whole; "a", "b", "c" on three lines with a count of 2 gives
    // the first two.
    return text.split(u'\n').mid(0, count).join(u'\n');
}

QFont monoCaption()
{
    return Style::monospaced(Style::Text::caption);
}

} // namespace

DevCleanView::Command DevCleanView::brewCleanup(const QString& path)
{
    // The arguments stay a list, one entry per word, and the last field is the text the
    // confirmation dialog shows.
    return {path,
            {QStringLiteral("cleanup"), QStringLiteral("--prune=all")},
            L("运行 brew cleanup：删除旧版本软件包和下载缓存，已安装的最新版本不受影响。")};
}

DevCleanView::Command DevCleanView::dockerPrune(const QString& path)
{
    // The -f flag turns off Docker's own question on the terminal; the page's dialog asks instead.
    return {path,
            {QStringLiteral("system"), QStringLiteral("prune"), QStringLiteral("-f")},
            L("运行 docker system prune：删除已停止的容器、未使用的网络和悬空镜像。正在运行的容器不受影响。")};
}

DevCleanView::DevCleanView(ScanModel& model, Prefs& prefs, DevCommands& cmds, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_prefs(prefs)
    , m_cmds(cmds)
{
    auto* header = new QWidget;
    auto* stack = new QVBoxLayout(header);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    // The chips read and write the folders through the settings, and the signal below refreshes
    // them, so a change made elsewhere shows up here as well.
    m_chips = new FolderChips([this] { return m_prefs.devRoots(); },
                              [this](const QStringList& roots) { m_prefs.setDevRoots(roots); }, header);
    connect(&prefs, &Prefs::devRootsChanged, m_chips, &FolderChips::refresh);
    stack->addWidget(m_chips);

    auto* tools = new QWidget(header);
    auto* line = new QHBoxLayout(tools);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    m_brewChip = makeChip(QStringLiteral("Homebrew"), &m_brewDetail, &m_brewButton);
    m_brewChip->setObjectName(QStringLiteral("brewChip"));
    m_brewButton->setText(L("清理旧版本"));
    m_brewButton->setObjectName(QStringLiteral("brewButton"));
    connect(m_brewButton, &QPushButton::clicked, this, [this] {
        // The path is looked up at the click, not when the page is built; if the tool is gone by
        // then, nothing is asked or run.
        if (const auto path = DevCommands::brewPath())
            confirm(brewCleanup(*path));
    });
    m_dockerChip = makeChip(QStringLiteral("Docker"), &m_dockerDetail, &m_dockerButton);
    m_dockerChip->setObjectName(QStringLiteral("dockerChip"));
    m_dockerDetail->setText(L("查看占用"));
    m_dockerButton->setText(L("清理未使用的数据"));
    m_dockerButton->setObjectName(QStringLiteral("dockerButton"));
    connect(m_dockerButton, &QPushButton::clicked, this, [this] {
        if (const auto path = DevCommands::dockerPath())
            confirm(dockerPrune(*path));
    });
    line->addWidget(m_brewChip);
    line->addWidget(m_dockerChip);
    m_running = new QProgressBar(tools);
    m_running->setObjectName(QStringLiteral("commandRunning"));
    // An empty range makes the bar a busy indicator, as a command reports no progress figure.
    m_running->setRange(0, 0);
    m_running->setTextVisible(false);
    m_running->setFixedSize(60, 10);
    line->addWidget(m_running);
    line->addStretch();
    stack->addWidget(tools);

    m_output = new QLabel(header);
    m_output->setObjectName(QStringLiteral("commandOutput"));
    // Command output is shown as it is, so angle brackets in it are not read as markup.
    m_output->setTextFormat(Qt::PlainText);
    m_output->setFont(monoCaption());
    Style::setTextColor(m_output, Style::secondary(palette()));
    stack->addWidget(m_output);
    m_failure = new QLabel(header);
    m_failure->setObjectName(QStringLiteral("commandFailure"));
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setFont(monoCaption());
    m_failure->setWordWrap(true);
    Style::setTextColor(m_failure, Style::tint(Style::Tint::red));
    stack->addWidget(m_failure);

    connect(&cmds, &DevCommands::brewChanged, this, &DevCleanView::render);
    connect(&cmds, &DevCommands::dockerChanged, this, &DevCleanView::render);
    connect(&cmds, &DevCommands::runningChanged, this, &DevCleanView::render);
    connect(&cmds, &DevCommands::outputChanged, this, &DevCleanView::render);
    connect(&cmds, &DevCommands::failureChanged, this, &DevCleanView::render);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CleanListView::Options options;
    options.title = L("开发者清理");
    options.subtitle = L(
        "项目里可以重新生成的依赖和编译产物（超过 90 天没动的项目默认勾选），以及 Xcode、Android、各种包管理器的大目录。");
    options.actionTitle = L("移到废纸篓");
    options.header = header;
    options.onScan = [this] { scan(); };
    m_list = new CleanListView(model, std::move(options), this);
    layout->addWidget(m_list);
    // Has to come after every widget exists, since render touches them all; it sets the first
    // visibility of the chips, the busy bar and the output.
    render();
}

QWidget* DevCleanView::makeChip(const QString& name, QLabel** detail, QPushButton** button)
{
    // The chip has no parent until the caller adds it to the tools row. The label and button go
    // back through the pointers, so that each caller can fill and connect its own.
    auto* chip = new TintedBox(Style::primary(palette()), 0.05, 8);
    auto* h = new QHBoxLayout(chip);
    h->setContentsMargins(10, 6, 10, 6);
    h->setSpacing(8);
    auto* title = new QLabel(name, chip);
    title->setFont(Style::font(Style::Text::body, QFont::Medium));
    h->addWidget(title);
    *detail = new QLabel(chip);
    (*detail)->setTextFormat(Qt::PlainText);
    (*detail)->setFont(Style::font(Style::Text::caption));
    Style::setTextColor(*detail, Style::secondary(palette()));
    h->addWidget(*detail);
    *button = new QPushButton(chip);
    (*button)->setFont(Style::font(Style::Text::caption));
    h->addWidget(*button);
    return chip;
}

void DevCleanView::render()
{
    // A chip needs both a figure from the check and a path to the tool: the button would have
    // nothing to run without the path.
    const bool brew = m_cmds.brew().has_value() && DevCommands::brewPath().has_value();
    const bool docker = m_cmds.docker().has_value() && DevCommands::dockerPath().has_value();
    m_brewChip->setVisible(brew);
    m_brewDetail->setText(m_cmds.brew().value_or(QString()));
    m_dockerChip->setVisible(docker);
    // The report keeps its columns only in a fixed-width font; escaped, so nothing
    // the tool prints is taken for markup.
    m_dockerChip->setToolTip(m_cmds.docker()
                                 ? QStringLiteral("<pre>") + m_cmds.docker()->toHtmlEscaped() + QStringLiteral("</pre>")
                                 : QString());
    // A clean-up deletes by itself: a second one is not offered while one runs.
    m_brewButton->setEnabled(!m_cmds.running());
    m_dockerButton->setEnabled(!m_cmds.running());
    m_running->setVisible(m_cmds.running());
    m_output->setVisible(!m_cmds.output().isEmpty());
    m_output->setText(firstLines(m_cmds.output(), outputLines));
    // The failure of an earlier command is hidden while the next one runs.
    m_failure->setVisible(m_cmds.failure().has_value() && !m_cmds.running());
    m_failure->setText(m_cmds.failure().value_or(QString()));
}

void DevCleanView::scan()
{
    // The scanner is bound anew before each scan, so that folders changed since the last one are
    // taken into account.
    m_model.setScanner(Scanners::forPage(Page::dev, m_prefs));
    m_model.scan();
    m_cmds.check();
}

void DevCleanView::confirm(const Command& command)
{
    // The pointer turns null once the closed dialog is deleted, so a request made while one is
    // open is dropped and cannot replace the command being confirmed.
    if (m_dialog)
        return;
    m_confirm = command;
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("commandDialog"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(L("确认执行？"));
    box->setTextFormat(Qt::PlainText);
    box->setText(L("确认执行？") + u'\n' + u'\n' + command.description);
    QPushButton* run = box->addButton(L("执行"), QMessageBox::AcceptRole);
    run->setObjectName(QStringLiteral("runButton"));
    QPushButton* cancel = box->addButton(L("取消"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Enter therefore cancels, and running takes a deliberate choice.
    box->setDefaultButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, run] {
        // Copied and cleared before the run, so pending() is already empty when the command's
        // signals arrive. Any way of closing other than the run button only drops the command.
        const std::optional<Command> command = m_confirm;
        m_confirm.reset();
        if (command && box->clickedButton() == run)
            m_cmds.run(command->path, command->args);
    });
    m_dialog = box;
    // Returns at once, without waiting for an answer; the handler above deals with the result.
    box->open();
}

void DevCleanView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window, and do
    // not start another check.
    if (!event->spontaneous())
        m_cmds.check();
}
