#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class SymbolLabel;

// A manager's status line: the operation in flight with a progress indicator, else
// the outcome of the last one (green when it went well, orange when not), else
// nothing at all, and then the line takes no room.
class StatusLine : public QWidget {
    Q_OBJECT
public:
    struct Outcome {
        bool ok = false;
        QString text;
    };

    explicit StatusLine(QWidget* parent = nullptr);

    void set(const std::optional<QString>& busy, const std::optional<Outcome>& outcome);

    // From a manager's own message type (an `ok` flag and a `text`).
    template <typename Message>
    void set(const std::optional<QString>& busy, const std::optional<Message>& message)
    {
        set(busy, message ? std::optional<Outcome>(Outcome{message->ok, message->text}) : std::nullopt);
    }

private:
    QWidget* m_busyRow;
    QLabel* m_busyText;
    SymbolLabel* m_message;
};
