#include "ExportNotes.h"

#include "DiagnosticsExporter.h"
#include "Localization.h"
#include "Style.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ExportNotes {

QWidget* follow(QPushButton* button, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QLabel* failure = Style::label(QString(), Style::Text::caption, box);
    failure->setObjectName(QStringLiteral("exportFailure"));
    failure->setWordWrap(true);
    Style::setTextColor(failure, Style::tint(Style::Tint::red));
    QLabel* written = Style::label(QString(), Style::Text::caption, box, true);
    written->setObjectName(QStringLiteral("exportWritten"));
    written->setWordWrap(true);
    written->setTextFormat(Qt::PlainText);
    written->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(failure);
    layout->addWidget(written);

    DiagnosticsExporter& exporter = DiagnosticsExporter::shared();
    const auto show = [box, button, failure, written, &exporter] {
        button->setEnabled(!exporter.busy());
        failure->setText(exporter.failure());
        failure->setVisible(!exporter.failure().isEmpty());
        written->setText(exporter.archivePath().isEmpty() ? QString()
                                                          : L("诊断信息已导出到：{0}", exporter.archivePath()));
        written->setVisible(!exporter.archivePath().isEmpty());
        box->setVisible(failure->isVisibleTo(box) || written->isVisibleTo(box));
    };
    QObject::connect(button, &QPushButton::clicked, &exporter, &DiagnosticsExporter::start);
    QObject::connect(&exporter, &DiagnosticsExporter::busyChanged, box, show);
    QObject::connect(&exporter, &DiagnosticsExporter::failureChanged, box, show);
    QObject::connect(&exporter, &DiagnosticsExporter::archivePathChanged, box, show);
    show();
    return box;
}

} // namespace ExportNotes
