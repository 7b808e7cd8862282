#include "FeedbackSender.h"

#include "BundleInfo.h"
#include "Diagnostics.h"
#include "Localization.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

namespace {

std::optional<QUrl> absoluteUrl(const char* key)
{
    const auto text = BundleInfo::string(QString::fromLatin1(key));
    if (!text || text->isEmpty())
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

bool isLoopback(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString versionText()
{
    const auto version = BundleInfo::string(QStringLiteral("CFBundleShortVersionString"));
    const auto build = BundleInfo::string(QStringLiteral("CFBundleVersion"));
    return version.value_or(QStringLiteral("?")) + QStringLiteral(" (") + build.value_or(QStringLiteral("?")) + u')';
}

} // namespace

const QList<FeedbackSender::Kind>& FeedbackSender::allKinds()
{
    static const QList<Kind> kinds{Kind::Bug, Kind::Suggestion, Kind::Feature};
    return kinds;
}

QString FeedbackSender::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::Bug: return QStringLiteral("bug");
    case Kind::Suggestion: return QStringLiteral("suggestion");
    case Kind::Feature: return QStringLiteral("feature");
    }
    return {};
}

std::optional<FeedbackSender::Kind> FeedbackSender::kindFromRaw(const QString& raw)
{
    for (Kind k : allKinds())
        if (rawValue(k) == raw)
            return k;
    return std::nullopt;
}

FeedbackSender& FeedbackSender::shared()
{
    static FeedbackSender* instance = new FeedbackSender;
    return *instance;
}

FeedbackSender::FeedbackSender(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

FeedbackSender::~FeedbackSender() = default;

std::optional<QUrl> FeedbackSender::endpoint()
{
    auto url = absoluteUrl(endpointKey);
    if (!url || url->host().isEmpty())
        return std::nullopt;
    const QString scheme = url->scheme().toLower();
    if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(*url)))
        return url;
    return std::nullopt;
}

std::optional<QUrl> FeedbackSender::webURL()
{
    return absoluteUrl(webURLKey);
}

QByteArray FeedbackSender::multipartBody(const QString& boundary, const QList<QPair<QString, QString>>& fields,
                                         const QList<std::optional<QByteArray>>& jpegs)
{
    const QByteArray dash = "--" + boundary.toUtf8();
    QByteArray body;
    for (const auto& [name, value] : fields) {
        body += dash + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n";
        body += value.toUtf8() + "\r\n";
    }
    for (qsizetype i = 0; i < qMin<qsizetype>(jpegs.size(), 3); ++i) {
        if (!jpegs[i])
            continue;
        body += dash + "\r\n";
        body += "Content-Disposition: form-data; name=\"images[]\"; filename=\"screenshot" + QByteArray::number(i + 1)
            + ".jpg\"\r\n";
        body += "Content-Type: image/jpeg\r\n\r\n";
        body += *jpegs[i] + "\r\n";
    }
    body += dash + "--\r\n";
    return body;
}

void FeedbackSender::send(Kind kind, const QString& content, const QString& contact, bool includeDiagnostics,
                          const QList<std::optional<QByteArray>>& jpegs, std::function<void()> onSuccess)
{
    const auto url = endpoint();
    if (!url) {
        setResult(Result{false, L("没有配置反馈地址")});
        return;
    }
    setSending(true);
    setResult(std::nullopt);

    const QList<QPair<QString, QString>> fields{
        {QStringLiteral("type"), rawValue(kind)},
        {QStringLiteral("content"), content},
        {QStringLiteral("contact"), contact},
        {QStringLiteral("version"), versionText()},
        {QStringLiteral("system"), includeDiagnostics ? Diagnostics::summary().join(u'\n') : QString()},
        {QStringLiteral("source"), QStringLiteral("app")},
    };
    const QString boundary =
        QStringLiteral("QueldaBoundary") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();

    QNetworkRequest request(*url);
    request.setTransferTimeout(m_timeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("multipart/form-data; boundary=") + boundary);
    QNetworkReply* reply = m_network->post(request, multipartBody(boundary, fields, jpegs));

    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxReplyBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, onSuccess = std::move(onSuccess)] {
        finish(reply, onSuccess);
        reply->deleteLater();
    });
}

void FeedbackSender::finish(QNetworkReply* reply, const std::function<void()>& onSuccess)
{
    const QString failure = L("发送失败，请检查网络后重试");
    // A reply of any HTTP status counts; only a transfer that never produced one,
    // or was cut off, is a network failure.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
        && reply->error() != QNetworkReply::OperationCanceledError && reply->error() != QNetworkReply::TimeoutError;
    const QByteArray data = answered ? reply->read(maxReplyBytes + 1) : QByteArray();

    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (!answered || data.size() > maxReplyBytes || parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        setSending(false);
        setResult(Result{false, failure});
        return;
    }
    const QJsonObject answer = doc.object();
    if (answer.value(QLatin1String("ok")).isBool() && answer.value(QLatin1String("ok")).toBool()) {
        setSending(false);
        setResult(Result{true, L("已收到，谢谢你的反馈！")});
        if (onSuccess)
            onSuccess();
        return;
    }
    const QJsonValue error = answer.value(QLatin1String("error"));
    setSending(false);
    setResult(Result{false, error.isString() ? error.toString() : failure});
}

void FeedbackSender::setSending(bool value)
{
    if (m_sending == value)
        return;
    m_sending = value;
    emit sendingChanged(value);
}

void FeedbackSender::setResult(std::optional<Result> value)
{
    if (m_result == value)
        return;
    m_result = std::move(value);
    emit resultChanged();
}
