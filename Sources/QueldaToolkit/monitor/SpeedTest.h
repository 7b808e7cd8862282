#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

// Runs the network-quality tool once on request and publishes the measured
// capacity. One shared instance serves every page that offers the test.
class SpeedTest : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
public:
    struct Result {
        double download = 0;                  // bits per second
        double upload = 0;                    // bits per second; 0 when not reported
        std::optional<double> responsiveness; // round trips per minute
        QDateTime date;
    };

    static SpeedTest& shared();
    explicit SpeedTest(QObject* parent = nullptr);

    bool running() const { return m_running; }
    const std::optional<Result>& result() const { return m_result; }
    const std::optional<QString>& error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }

    // Starts a test unless one is running; returns at once.
    void run();

    // The tool's JSON output as a result; nothing when it carries no download figure.
    static std::optional<Result> parse(const QByteArray& output);
    // What a test without its measuring program says: what is missing and how to get it.
    static QString missingToolText();

signals:
    void changed();

private:
    bool m_running = false;
    std::optional<Result> m_result;
    std::optional<QString> m_error;
};

// Bytes per second as "B/s", "KB/s" or "MB/s" text.
QString fmtRate(double bytesPerSecond);
// Bits per second as "Mbps" text.
QString fmtBits(double bitsPerSecond);
