#pragma once

#include <QImage>
#include <QObject>
#include <QStringList>

#include <functional>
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

    // The same contents as the owner's bytes: reading them is all that must happen
    // here, where the clipboard is read, and turning them into paths or a picture
    // (a million URLs, a photo of many megapixels) can be left to a worker.
    // The list of URLs ("text/uri-list"), empty when there is none.
    QByteArray uriList() const;
    // The local files of such a list, in their order; callable from any thread.
    static QStringList localFiles(const QByteArray& uriList);
    // Whether such a list names a local file at all, without reading each URL.
    static bool namesLocalFile(const QByteArray& uriList);
    // A picture as copied: the file the owner offers (PNG first), or the image
    // itself when it was copied inside this program.
    struct Picture {
        QByteArray encoded;
        QImage image;
        bool isNull() const { return encoded.isEmpty() && image.isNull(); }
    };
    Picture picture() const;

    // One reading of the contents, bounded (read()).
    struct Request {
        // With one of these types offered only the types are read: what a password
        // manager marks never travels into this program.
        QStringList stopTypes;
        // The most of the owner's bytes kept of each. A list of URLs past its bound
        // is cut at its last whole line, and a text that comes from another process
        // at the bound, both then marked cut; a picture past its bound is not read.
        qsizetype uriListBytes = 0;
        qsizetype textBytes = 0;
        qsizetype pictureBytes = 0;
    };
    struct Snapshot {
        QStringList types;
        QByteArray uriList;
        bool uriListCut = false;
        std::optional<QString> text;
        bool textCut = false;
        // Read only when neither a text nor a list naming a local file came with
        // it: an application copying those may offer a picture of them too.
        Picture picture;
    };
    using Done = std::function<void(Snapshot)>;
    // Reads the contents as they are now and hands them to `done` on the main
    // thread, once. Here the reading happens before this returns; a pasteboard whose
    // contents come from another process may read them on a thread of its own and
    // answer later, with an empty snapshot when the owner did not answer in time.
    virtual void read(const Request& request, Done done);
    // Cuts a list of URLs to at most `bound` bytes ending with a whole line; true
    // when anything was dropped.
    static bool cutUriList(QByteArray& uriList, qsizetype bound);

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
