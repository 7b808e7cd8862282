#pragma once

#include <QImage>
#include <QObject>
#include <QStringList>

#include <optional>

class QMimeData;

// The general pasteboard: what the user last copied in any application, with a
// change count that grows by one each time its owner changes, so a poll compares
// two integers until something new was copied. Reading turns the desktop's formats
// into what the history records (files, text, an image); writing replaces the
// whole contents in one change. Main thread only.
class Pasteboard : public QObject {
    Q_OBJECT
public:
    // The type that password managers add to what should not be kept. Linux password
    // managers say the same with "x-kde-passwordManagerHint" = "secret", which is
    // reported under this type too.
    static constexpr auto concealedType = "org.nspasteboard.ConcealedType";

    // The desktop's clipboard, created on first use (needs the GUI application).
    static Pasteboard& general();

    qint64 changeCount() const { return m_changes; }

    // The formats of the contents (MIME types), plus the concealed type when a
    // password manager marked them secret.
    QStringList types() const;
    // The local files among the contents' URLs, in their order.
    QStringList filePaths() const;
    // The plain text, absent when there is none.
    std::optional<QString> string() const;
    // The image, null when there is none or it does not decode.
    QImage image() const;

    void clear();
    void writeText(const QString& text);
    void writeImage(const QImage& image);
    void writeFiles(const QStringList& paths);

signals:
    // The contents changed (the change count has already grown).
    void changed();

protected:
    // The current contents; may be null.
    virtual const QMimeData* contents() const = 0;
    // Replaces the contents; takes ownership. The implementation reports the change
    // through noteChange(), once.
    virtual void setContents(QMimeData* data) = 0;
    void noteChange();

private:
    qint64 m_changes = 0;
};
