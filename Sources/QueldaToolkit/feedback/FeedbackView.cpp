#include "FeedbackView.h"

#include "Card.h"
#include "Diagnostics.h"
#include "ExportNotes.h"
#include "FeedbackImage.h"
#include "Localization.h"
#include "MainThread.h"
#include "PageHeader.h"
#include "PathBytes.h"
#include "Pools.h"
#include "ScrollPage.h"
#include "SegmentedPicker.h"
#include "Style.h"
#include "Symbols.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString kindTitle(FeedbackSender::Kind kind)
{
    switch (kind) {
    case FeedbackSender::Kind::Bug: return L("问题反馈");
    case FeedbackSender::Kind::Suggestion: return L("意见建议");
    case FeedbackSender::Kind::Feature: return L("功能想法");
    }
    return {};
}

QString kindPlaceholder(FeedbackSender::Kind kind)
{
    switch (kind) {
    case FeedbackSender::Kind::Bug:
        return L("遇到了什么问题？在哪个页面、做了什么操作、期望是什么结果、实际发生了什么。");
    case FeedbackSender::Kind::Suggestion: return L("哪里用着不顺手、文字看不懂、界面可以怎么改进……");
    case FeedbackSender::Kind::Feature: return L("希望加什么功能？在什么场景下用？现在是用什么软件解决的？");
    }
    return {};
}

// User-perceived characters, so a letter with combining marks or an emoji counts once.
int graphemes(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QImage loadImage(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

constexpr QSize thumbSize(96, 64);

// The picture filling a 96 × 64 frame, cropped to a rounded rectangle with a faint border.
QPixmap thumbnail(const QImage& image, const QPalette& palette, qreal dpr)
{
    const QSize px = thumbSize * dpr;
    const QImage filled = image.scaled(px, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QImage cropped =
        filled.copy((filled.width() - px.width()) / 2, (filled.height() - px.height()) / 2, px.width(), px.height());
    QPixmap out(px);
    out.fill(Qt::transparent);
    out.setDevicePixelRatio(dpr);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0.5, 0.5, thumbSize.width() - 1, thumbSize.height() - 1), 6, 6);
    p.setClipPath(clip);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(thumbSize)), cropped);
    p.setClipping(false);
    p.setPen(QPen(Style::primary(palette, 0.12), 1));
    p.drawPath(clip);
    return out;
}

} // namespace

FeedbackView::FeedbackView(QWidget* parent)
    : QWidget(parent)
    , m_sender(FeedbackSender::shared())
    , m_chooseFiles([](QWidget* owner) {
        QFileDialog dialog(owner);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setMimeTypeFilters({QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                                   QStringLiteral("image/gif"), QStringLiteral("image/bmp"),
                                   QStringLiteral("image/webp"), QStringLiteral("image/tiff")});
        dialog.setLabelText(QFileDialog::Accept, L("添加"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    })
{
    const ScrollPage scaffold = ScrollPage::install(this, 20, 14);
    scaffold.area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QWidget* content = scaffold.content;
    QVBoxLayout* page = scaffold.layout;

    page->addWidget(new PageHeader(
        L("反馈与建议"),
        L("现在是测试版，你的每条反馈我们都会看。遇到 bug、哪里不好用、想要什么新功能，都可以告诉我们。"), content));

    // The form.
    auto* form = new Card(L("写反馈"), nullptr, content);
    page->addWidget(form);

    QList<SegmentedPicker::Option> kinds;
    for (FeedbackSender::Kind k : FeedbackSender::allKinds())
        kinds.append({kindTitle(k), qint64(k)});
    m_kinds = new SegmentedPicker(QString(), kinds, 420, form);
    m_kinds->setValue(qint64(m_kind));
    connect(m_kinds, &SegmentedPicker::chosen, this, [this](qint64 id) { setKind(FeedbackSender::Kind(id)); });
    form->addContent(m_kinds);

    m_content = new QPlainTextEdit(form);
    m_content->setMinimumHeight(180);
    m_content->setPlaceholderText(kindPlaceholder(m_kind));
    form->addContent(m_content);
    connect(m_content, &QPlainTextEdit::textChanged, this, &FeedbackView::updateSendState);

    // Attachments: the picture row (also the drop target) and the button row.
    m_pictureRow = new QWidget(form);
    m_pictureRow->setAcceptDrops(true);
    m_pictureRow->installEventFilter(this);
    m_pictures = new QHBoxLayout(m_pictureRow);
    m_pictures->setContentsMargins(0, 0, 0, 0);
    m_pictures->setSpacing(10);
    form->addContent(m_pictureRow);

    auto* buttons = new QWidget(form);
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(10);
    m_addButton = new QPushButton(L("添加图片…"), buttons);
    m_pasteButton = new QPushButton(L("粘贴截图"), buttons);
    buttonLayout->addWidget(m_addButton);
    buttonLayout->addWidget(m_pasteButton);
    QLabel* hint = Style::label(L("最多 3 张。按 ⌃⇧⌘4 截取屏幕区域到剪贴板，再点“粘贴截图”。"), Style::Text::caption,
                                buttons, true);
    hint->setWordWrap(true);
    buttonLayout->addWidget(hint, 1);
    form->addContent(buttons);
    connect(m_addButton, &QPushButton::clicked, this, &FeedbackView::pickImages);
    connect(m_pasteButton, &QPushButton::clicked, this, &FeedbackView::pasteImage);

    m_contact = new QLineEdit(form);
    m_contact->setPlaceholderText(L("联系方式（可选：邮箱或微信，方便我们回复你）"));
    form->addContent(m_contact);

    auto* diagRow = new QWidget(form);
    auto* diagLayout = new QHBoxLayout(diagRow);
    diagLayout->setContentsMargins(0, 0, 0, 0);
    m_includeDiagnostics = new QCheckBox(L("附带诊断信息，帮助我们定位问题"), diagRow);
    m_includeDiagnostics->setChecked(true);
    m_diagnosticsToggle = new QPushButton(diagRow);
    m_diagnosticsToggle->setFlat(true);
    m_diagnosticsToggle->setCursor(Qt::PointingHandCursor);
    Style::setTextColor(m_diagnosticsToggle, Style::accent(palette()));
    diagLayout->addWidget(m_includeDiagnostics);
    diagLayout->addWidget(m_diagnosticsToggle);
    diagLayout->addStretch(1);
    form->addContent(diagRow);
    connect(m_diagnosticsToggle, &QPushButton::clicked, this, [this] {
        m_showDiagnostics = !m_showDiagnostics;
        updateDiagnostics();
    });

    // The summary carries texts read from the system, and the outcome line may be
    // the server's own words; both are shown as they are, never as markup.
    m_summary = new QLabel(form);
    m_summary->setTextFormat(Qt::PlainText);
    QFont mono = Style::font(Style::Text::caption);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    m_summary->setFont(mono);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setMargin(8);
    m_summary->setAutoFillBackground(true);
    QPalette summaryPalette = m_summary->palette();
    summaryPalette.setColor(QPalette::Window, Style::primary(palette(), 0.04));
    summaryPalette.setColor(QPalette::WindowText, Style::secondary(palette()));
    m_summary->setPalette(summaryPalette);
    form->addContent(m_summary);

    QLabel* note =
        Style::label(L("诊断信息只包括版本、系统版本、机型、语言和权限状态，不含你的文件、用户名和任何个人数据。"),
                     Style::Text::caption, form, true);
    note->setWordWrap(true);
    form->addContent(note);

    auto* sendRow = new QWidget(form);
    auto* sendLayout = new QHBoxLayout(sendRow);
    sendLayout->setContentsMargins(0, 0, 0, 0);
    m_sendButton = new QPushButton(Symbols::icon(QStringLiteral("paperplane")), QString(), sendRow);
    m_sendButton->setDefault(true);
    m_resultIcon = new QLabel(sendRow);
    m_resultText = new QLabel(sendRow);
    m_resultText->setTextFormat(Qt::PlainText);
    m_resultText->setWordWrap(true);
    sendLayout->addWidget(m_sendButton);
    sendLayout->addWidget(m_resultIcon);
    sendLayout->addWidget(m_resultText, 1);
    form->addContent(sendRow);
    connect(m_sendButton, &QPushButton::clicked, this, &FeedbackView::send);
    connect(&m_sender, &FeedbackSender::sendingChanged, this, &FeedbackView::updateSendState);
    connect(&m_sender, &FeedbackSender::resultChanged, this, &FeedbackView::updateResult);

    // Other ways.
    auto* other = new Card(L("其他方式"), nullptr, content);
    page->addWidget(other);
    auto* otherRow = new QWidget(other);
    auto* otherLayout = new QHBoxLayout(otherRow);
    otherLayout->setContentsMargins(0, 0, 0, 0);
    otherLayout->setSpacing(12);
    if (const auto web = FeedbackSender::webURL()) {
        auto* webButton = new QPushButton(L("在网页上反馈"), otherRow);
        otherLayout->addWidget(webButton);
        connect(webButton, &QPushButton::clicked, this, [url = *web] { QDesktopServices::openUrl(url); });
    }
    auto* exportButton = new QPushButton(L("导出诊断信息"), otherRow);
    otherLayout->addWidget(exportButton);
    otherLayout->addStretch(1);
    other->addContent(otherRow);
    other->addContent(ExportNotes::follow(exportButton, other));
    QLabel* otherNote = Style::label(
        L("遇到崩溃或复杂的问题，可以导出诊断信息（桌面上的压缩包），在网页反馈里说明情况，我们会联系你取。"),
        Style::Text::caption, other, true);
    otherNote->setWordWrap(true);
    other->addContent(otherNote);

    page->addStretch(1);

    rebuildPictures();
    updateDiagnostics();
    updateSendState();
    updateResult();
}

void FeedbackView::setKind(FeedbackSender::Kind kind)
{
    m_kind = kind;
    m_kinds->setValue(qint64(kind));
    m_content->setPlaceholderText(kindPlaceholder(kind));
}

bool FeedbackView::addImage(const QImage& image)
{
    if (image.isNull() || m_images.size() >= maxImages)
        return false;
    m_images.append(image);
    rebuildPictures();
    return true;
}

void FeedbackView::removeImage(int index)
{
    if (index < 0 || index >= m_images.size())
        return;
    m_images.removeAt(index);
    rebuildPictures();
}

void FeedbackView::addImageFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (m_images.size() >= maxImages)
            break;
        addImage(loadImage(path));
    }
}

void FeedbackView::addDroppedFiles(const QStringList& paths)
{
    QPointer<FeedbackView> self(this);
    for (const QString& path : paths) {
        if (m_images.size() >= maxImages)
            break;
        Pools::tasks().start([self, path] {
            const QImage image = loadImage(path);
            if (image.isNull())
                return;
            MainThread::post(self, [image](FeedbackView* view) { view->addImage(image); });
        });
    }
}

void FeedbackView::pasteImage()
{
    const QImage image = QApplication::clipboard()->image();
    if (!image.isNull())
        addImage(image);
}

void FeedbackView::pickImages()
{
    if (m_chooseFiles)
        addImageFiles(m_chooseFiles(this));
}

bool FeedbackView::canSend() const
{
    return !m_sender.sending() && graphemes(m_content->toPlainText().trimmed()) >= 5;
}

void FeedbackView::send()
{
    if (!canSend())
        return;
    QList<std::optional<QByteArray>> jpegs;
    for (const QImage& image : m_images.mid(0, maxImages))
        jpegs.append(FeedbackImage::jpeg(image));
    QPointer<FeedbackView> self(this);
    m_sender.send(m_kind, m_content->toPlainText(), m_contact->text(), m_includeDiagnostics->isChecked(), jpegs,
                  [self] {
                      if (!self)
                          return;
                      self->m_content->clear();
                      self->m_images.clear();
                      self->rebuildPictures();
                  });
}

void FeedbackView::rebuildPictures()
{
    while (QLayoutItem* item = m_pictures->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const qreal dpr = devicePixelRatioF();
    for (int i = 0; i < m_images.size(); ++i) {
        auto* thumb = new QLabel(m_pictureRow);
        thumb->setObjectName(QStringLiteral("thumbnail"));
        thumb->setFixedSize(thumbSize);
        thumb->setPixmap(thumbnail(m_images[i], palette(), dpr));
        auto* remove = new QToolButton(thumb);
        remove->setObjectName(QStringLiteral("removeImage"));
        remove->setAutoRaise(true);
        remove->setIcon(Symbols::tinted(QStringLiteral("xmark.circle.fill"), Qt::white));
        remove->setIconSize(QSize(14, 14));
        remove->setStyleSheet(
            QStringLiteral("QToolButton { background: rgba(0,0,0,153); border-radius: 9px; padding: 2px; }"));
        remove->setFixedSize(18, 18);
        remove->move(thumbSize.width() - 18 - 3, 3);
        connect(remove, &QToolButton::clicked, this, [this, i] { removeImage(i); });
        m_pictures->addWidget(thumb);
    }
    if (m_images.size() < maxImages) {
        auto* drop = new QLabel(m_pictureRow);
        drop->setObjectName(QStringLiteral("dropField"));
        drop->setFixedSize(thumbSize);
        drop->setAlignment(Qt::AlignCenter);
        const QPixmap icon = Symbols::pixmap(QStringLiteral("photo.badge.plus"), 20, Style::secondary(palette()), dpr);
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            icon.save(&buffer, "PNG");
        }
        drop->setText(QStringLiteral("<img src=\"data:image/png;base64,%1\" width=20 height=20><br><small>%2</small>")
                          .arg(QString::fromLatin1(png.toBase64()), L("拖入截图").toHtmlEscaped()));
        drop->setStyleSheet(QStringLiteral("QLabel#dropField { border: 1px dashed %1; border-radius: 6px; color: %1; }")
                                .arg(Style::secondary(palette()).name(QColor::HexArgb)));
        m_pictures->addWidget(drop);
    }
    m_pictures->addStretch(1);
    const bool room = m_images.size() < maxImages;
    m_addButton->setEnabled(room);
    m_pasteButton->setEnabled(room);
}

void FeedbackView::updateSendState()
{
    m_sendButton->setText(m_sender.sending() ? L("发送中…") : L("发送"));
    m_sendButton->setEnabled(canSend());
}

void FeedbackView::updateResult()
{
    const auto result = m_sender.result();
    m_resultIcon->setVisible(result.has_value());
    m_resultText->setVisible(result.has_value());
    if (!result)
        return;
    const QColor color = Style::tint(result->ok ? Style::Tint::green : Style::Tint::orange);
    m_resultIcon->setPixmap(Symbols::pixmap(result->ok ? QStringLiteral("checkmark.circle.fill")
                                                       : QStringLiteral("exclamationmark.triangle"),
                                            16, color, devicePixelRatioF()));
    m_resultText->setText(result->message);
    Style::setTextColor(m_resultText, color);
}

void FeedbackView::updateDiagnostics()
{
    m_diagnosticsToggle->setText(m_showDiagnostics ? L("收起") : L("查看会发送什么"));
    if (m_showDiagnostics)
        m_summary->setText(Diagnostics::summary().join(u'\n'));
    m_summary->setVisible(m_showDiagnostics);
}

void FeedbackView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The summary is read afresh whenever the page comes back into view.
    if (m_showDiagnostics)
        updateDiagnostics();
}

bool FeedbackView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pictureRow)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData()->hasUrls() || drag->mimeData()->hasImage()) {
            drag->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* data = drop->mimeData();
        if (data->hasImage())
            addImage(qvariant_cast<QImage>(data->imageData()));
        QStringList files;
        for (const QUrl& url : data->urls())
            if (const QString path = PathBytes::fromFileUrl(url); !path.isEmpty())
                files.append(path);
        addDroppedFiles(files);
        drop->acceptProposedAction();
        return true;
    }
    default: return QWidget::eventFilter(watched, event);
    }
}
