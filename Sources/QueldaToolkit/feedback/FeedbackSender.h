#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The single uploader behind the feedback page: one piece of feedback becomes one
// multipart POST to the endpoint named in the information dictionary, whose small
// JSON reply decides the outcome shown to the user. No queue, no retry, no copy.
// Main thread only; the transfer itself runs inside the network manager.
class FeedbackSender : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
    Q_PROPERTY(bool resultOk READ resultOk NOTIFY resultChanged)
    Q_PROPERTY(QString resultMessage READ resultMessage NOTIFY resultChanged)
public:
    enum class Kind { Bug, Suggestion, Feature };
    static const QList<Kind>& allKinds();
    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRaw(const QString& raw);

    struct Result {
        bool ok = false;
        QString message;
        bool operator==(const Result&) const = default;
    };

    static constexpr auto endpointKey = "QueldaFeedbackURL";
    static constexpr auto webURLKey = "QueldaFeedbackWebURL";
    // Replies are a few bytes of JSON; anything longer is not a reply of ours.
    static constexpr qint64 maxReplyBytes = 1024 * 1024;

    static FeedbackSender& shared();
    explicit FeedbackSender(QObject* parent = nullptr);
    ~FeedbackSender() override;

    // The upload address: an https URL, or http to this machine's loopback address
    // (a local test server). Anything else counts as not configured, so feedback
    // never travels the network in the clear.
    static std::optional<QUrl> endpoint();
    // The web feedback page: any absolute URL.
    static std::optional<QUrl> webURL();

    bool sending() const { return m_sending; }
    std::optional<Result> result() const { return m_result; }
    bool hasResult() const { return m_result.has_value(); }
    bool resultOk() const { return m_result && m_result->ok; }
    QString resultMessage() const { return m_result ? m_result->message : QString(); }

    // Sends one piece of feedback. `jpegs` are the attached pictures already encoded
    // (FeedbackImage::jpeg); an absent entry is a picture that could not be encoded
    // and is left out without giving its number to the next. Only the first three
    // are considered. onSuccess is called once after the server accepted it.
    void send(Kind kind, const QString& content, const QString& contact, bool includeDiagnostics,
              const QList<std::optional<QByteArray>>& jpegs, std::function<void()> onSuccess = {});

    // The multipart body for the given text fields and pictures.
    static QByteArray multipartBody(const QString& boundary, const QList<QPair<QString, QString>>& fields,
                                    const QList<std::optional<QByteArray>>& jpegs);

    // Milliseconds without progress before an upload is given up (60 s by default).
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

signals:
    void sendingChanged(bool sending);
    void resultChanged();

private:
    void finish(QNetworkReply* reply, const std::function<void()>& onSuccess);
    void setSending(bool value);
    void setResult(std::optional<Result> value);

    QNetworkAccessManager* m_network = nullptr;
    bool m_sending = false;
    std::optional<Result> m_result;
    int m_timeoutMs = 60000;
};
