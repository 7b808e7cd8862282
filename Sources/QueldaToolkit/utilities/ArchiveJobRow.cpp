/*
 * Shows one archive job as a row of widgets and reports clicks on its buttons as signals. The
 * constructor builds and wires the widgets once; refresh() then derives title, status text, colour
 * and visibility from the row's own copy of the job. setJob() replaces that copy and refreshes, so
 * a change in the job reaches the row only through it. The getters for title, status and progress
 * read the widgets back, not the job, and so report what refresh() last set.
 */
#include "ArchiveJobRow.h"

#include "FileIcon.h"
#include "Localization.h"
#include "MiddleElidedLabel.h"
#include "OutsideText.h"
#include "Style.h"
#include "Symbols.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

ArchiveJobRow::ArchiveJobRow(const Extractor::Job& job, QWidget* parent)
    : QWidget(parent)
    , m_job(job)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(10);

    m_icon = new QLabel(this);
    m_icon->setFixedSize(28, 28);
    row->addWidget(m_icon);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    m_title = new MiddleElidedLabel(this);
    m_title->setFont(Style::font(Style::Text::body));
    column->addWidget(m_title);
    m_status = Style::label(QString(), Style::Text::caption, this);
    m_status->setWordWrap(true);
    column->addWidget(m_status);
    m_bar = new QProgressBar(this);
    // Progress is kept in thousandths; refresh() and progress() both rely on this range.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedSize(260, 6);
    // Aligned, so the bar's width limit does not narrow the column.
    column->addWidget(m_bar, 0, Qt::AlignLeft);
    m_spinner = new QProgressBar(this);
    // An empty range makes Qt draw a busy indicator, used while the job's total is below 1.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(40, 6);
    column->addWidget(m_spinner, 0, Qt::AlignLeft);
    row->addLayout(column, 1);

    m_password = new QPushButton(L("输入密码"), this);
    m_retry = new QPushButton(L("重试"), this);
    m_reveal = new QPushButton(L("在访达中显示"), this);
    m_remove = new QToolButton(this);
    m_remove->setObjectName(QStringLiteral("remove"));
    m_remove->setAutoRaise(true);
    m_remove->setIcon(Symbols::icon(QStringLiteral("xmark")));
    m_remove->setToolTip(L("移除"));
    for (QWidget* action : {static_cast<QWidget*>(m_password), static_cast<QWidget*>(m_retry),
                            static_cast<QWidget*>(m_reveal), static_cast<QWidget*>(m_remove)})
        row->addWidget(action);

    // The handlers read m_job when clicked, not when connected, so they follow each setJob().
    connect(m_password, &QPushButton::clicked, this, [this] { emit askPassword(m_job.id); });
    connect(m_retry, &QPushButton::clicked, this, [this] { emit retry(m_job.id, m_job.password); });
    connect(m_reveal, &QPushButton::clicked, this, [this] {
        if (m_job.output)
            emit reveal(*m_job.output);
    });
    connect(m_remove, &QToolButton::clicked, this, [this] { emit remove(m_job.id); });

    // The icon comes from the first source and is set only here: a later setJob() leaves it as it
    // is.
    m_icon->setPixmap(FileIcon::of(m_job.sources.value(0)).pixmap(28, 28));
    refresh();
}

void ArchiveJobRow::setJob(const Extractor::Job& job)
{
    m_job = job;
    refresh();
}

QString ArchiveJobRow::title() const
{
    return static_cast<MiddleElidedLabel*>(m_title)->fullText();
}

QString ArchiveJobRow::statusText() const
{
    // isHidden() tells what refresh() chose even while the window is not on screen, when
    // isVisible() would be false for the label regardless.
    return m_status->isHidden() ? QString() : m_status->text();
}

std::optional<double> ArchiveJobRow::progress() const
{
    if (m_bar->isHidden())
        return std::nullopt;
    return m_bar->value() / 1000.0;
}

bool ArchiveJobRow::busy() const
{
    return !m_spinner->isHidden();
}

void ArchiveJobRow::refresh()
{
    using Status = Extractor::Status;
    static_cast<MiddleElidedLabel*>(m_title)->setFullText(m_job.title());

    const bool running = m_job.status == Status::running;
    m_spinner->setVisible(running && m_job.total < 1);
    m_bar->setVisible(running && m_job.total >= 1);
    // Multiplying first keeps the fraction: 3 of 8 gives 3000 / 8 = 375, which progress() returns
    // as 0.375. The condition rules out a division by zero, and the cap holds a done count beyond
    // the total at 1000.
    if (running && m_job.total >= 1)
        m_bar->setValue(int(qMin<qint64>(1000, qint64(m_job.done) * 1000 / m_job.total)));

    QString text;
    QColor color;
    switch (m_job.status) {
    case Status::waiting:
        text = L("等待中");
        color = Style::secondary(palette());
        break;
    // Text and colour stay unset, since the label is hidden below while the job runs.
    case Status::running: break;
    case Status::done:
        text = m_job.output ? L("完成 → {0}", OutsideText::oneLine(QFileInfo(*m_job.output).fileName())) : L("完成");
        // What the extraction left out is said below, in the colour of a warning.
        if (m_job.message)
            text += u'\n' + *m_job.message;
        color = Style::tint(m_job.message ? Style::Tint::orange : Style::Tint::green);
        break;
    case Status::needsPassword:
    case Status::failed:
        text = m_job.message.value_or(L("失败"));
        color = Style::tint(Style::Tint::orange);
        break;
    }
    m_status->setText(text);
    m_status->setVisible(!running);
    if (!running)
        Style::setTextColor(m_status, color);

    m_password->setVisible(m_job.status == Status::needsPassword);
    m_retry->setVisible(m_job.status == Status::failed);
    // Follows the output, not the status.
    m_reveal->setVisible(m_job.output.has_value());
    m_remove->setVisible(!running);
}
